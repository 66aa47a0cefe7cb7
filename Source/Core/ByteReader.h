// The one reader of the engine's binary file formats: a bounds-checked cursor
// over a byte buffer that came from outside. Every read checks what is left
// first; a read past the end reads nothing, zeroes its output and marks the
// reader failed, so a reader can take a whole record and test Failed() once.
// The failure is sticky: once failed, every later read reads nothing either,
// so no value read out of step with the record can size an allocation.
// Values are little-endian, as every format of the engine stores them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelcore {

class CByteReader {
  public:
    CByteReader() = default;
    CByteReader(const void* data, std::size_t size) : m_Data(static_cast<const unsigned char*>(data)), m_Size(size) {}

    std::size_t Size() const { return m_Size; }
    std::size_t Offset() const { return m_Offset; }
    std::size_t Remaining() const { return m_Size - m_Offset; }
    bool Failed() const { return m_Failed; }
    // Marks the reader failed, for a value that was read but is invalid.
    void Fail() { m_Failed = true; }

    // Moves to an absolute offset; past the end fails and stays put.
    bool Seek(std::size_t offset)
    {
        if (m_Failed || offset > m_Size) return Refuse();
        m_Offset = offset;
        return true;
    }

    bool Skip(std::size_t count)
    {
        if (!Ensure(count)) return false;
        m_Offset += count;
        return true;
    }

    // Whether count elements of size bytes each are left, without overflow;
    // never for a failed reader.
    bool Has(std::size_t count, std::size_t size) const
    {
        return !m_Failed && (size == 0 || count <= Remaining() / size);
    }

    // The next count bytes, or null (and failed) if fewer are left. Zero
    // bytes of an empty buffer may also give null: test Failed().
    const unsigned char* Take(std::size_t count)
    {
        if (!Ensure(count)) return nullptr;
        const unsigned char* p = m_Data + m_Offset;
        m_Offset += count;
        return p;
    }

    // A reader over the next count bytes; this one moves past them. A failed
    // reader gives a failed one.
    CByteReader Sub(std::size_t count)
    {
        if (!Ensure(count)) return Refused();
        CByteReader sub(m_Data + m_Offset, count);
        m_Offset += count;
        return sub;
    }

    bool Bytes(void* out, std::size_t count)
    {
        if (!Ensure(count)) {
            if (count) std::memset(out, 0, count);
            return false;
        }
        if (count) std::memcpy(out, m_Data + m_Offset, count);
        m_Offset += count;
        return true;
    }

    // count elements of size bytes each into out, checked against overflow;
    // on failure nothing is written (the byte count may not fit a size_t).
    bool Array(void* out, std::size_t count, std::size_t size)
    {
        if (!Has(count, size)) return Refuse();
        return Bytes(out, count * size);
    }

    uint8_t U8() { return Little<uint8_t>(); }
    uint16_t U16() { return Little<uint16_t>(); }
    uint32_t U32() { return Little<uint32_t>(); }
    int32_t I32() { return static_cast<int32_t>(Little<uint32_t>()); }
    uint64_t U64() { return Little<uint64_t>(); }
    float F32() { return std::bit_cast<float>(Little<uint32_t>()); }

    // A fixed field of size bytes that must hold a zero terminator; copies it
    // to out (size bytes). A field without one fails and zeroes out; the
    // reader has moved past it all the same.
    bool TerminatedField(char* out, std::size_t size)
    {
        const unsigned char* p = Take(size);
        if (m_Failed || size == 0 || std::memchr(p, 0, size) == nullptr) {
            if (size) std::memset(out, 0, size);
            return Refuse();
        }
        std::memcpy(out, p, size);
        return true;
    }

  private:
    template <class T> T Little()
    {
        const unsigned char* p = Take(sizeof(T));
        if (!p) return T(0);
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>(value | static_cast<T>(static_cast<T>(p[i]) << (8 * i)));
        return value;
    }

    bool Ensure(std::size_t count) { return !m_Failed && count <= Remaining() ? true : Refuse(); }

    bool Refuse()
    {
        m_Failed = true;
        return false;
    }

    static CByteReader Refused()
    {
        CByteReader r;
        r.m_Failed = true;
        return r;
    }

    const unsigned char* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_Offset = 0;
    bool m_Failed = false;
};

} // namespace zelcore
