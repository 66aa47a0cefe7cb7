// A counted reference to an object of the Direct3D interfaces: taking one
// calls AddRef, giving it back (reset, reassignment, destruction) calls
// Release, and a copy takes a reference of its own. For holders that must
// keep a device or resource alive as long as they use it.
#pragma once

#include <cstddef>
#include <utility>

namespace zelplat {

template <class T>
class TRefPtr {
public:
    TRefPtr() = default;
    // Takes a reference of its own on object (which may be null).
    explicit TRefPtr(T* object) : m_Object(object) { AddRef(); }
    TRefPtr(const TRefPtr& other) : m_Object(other.m_Object) { AddRef(); }
    TRefPtr(TRefPtr&& other) noexcept : m_Object(std::exchange(other.m_Object, nullptr)) {}
    ~TRefPtr() { Reset(); }

    TRefPtr& operator=(const TRefPtr& other)
    {
        TRefPtr copy(other);
        std::swap(m_Object, copy.m_Object);
        return *this;
    }
    TRefPtr& operator=(TRefPtr&& other) noexcept
    {
        TRefPtr taken(std::move(other));
        std::swap(m_Object, taken.m_Object);
        return *this;
    }

    // Gives the reference back; the pointer is null afterwards.
    void Reset()
    {
        if (m_Object)
            std::exchange(m_Object, nullptr)->Release();
    }
    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    bool operator==(std::nullptr_t) const { return m_Object == nullptr; }

private:
    void AddRef()
    {
        if (m_Object)
            m_Object->AddRef();
    }

    T* m_Object = nullptr;
};

}  // namespace zelplat
