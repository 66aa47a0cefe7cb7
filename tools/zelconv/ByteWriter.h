// Appends little-endian values and fixed text fields to a byte vector: how
// both of zelconv's writers lay their files out.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Math/Vec3.h"
#include "Platform/Text/WideString.h"

namespace zelconv {

class CByteWriter {
  public:
    explicit CByteWriter(std::vector<unsigned char>& out) : m_Out(out) {}
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void F32s(const float* v, int count)
    {
        for (int i = 0; i < count; ++i)
            F32(v[i]);
    }
    void Vec3(const zelmath::Vec3f& v)
    {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Zeros(std::size_t count) { m_Out.insert(m_Out.end(), count, 0); }
    // The text, then zeros to the field's size; the caller checked the length.
    void Field(const std::string& text, std::size_t size)
    {
        m_Out.insert(m_Out.end(), text.begin(), text.end());
        Zeros(size - text.size());
    }

    // UTF-16 units, little-endian, then zeros to the field's size in bytes.
    void WideField(const zelplat::WString& text, std::size_t size)
    {
        for (zelplat::wchar16 unit : text) {
            m_Out.push_back(static_cast<unsigned char>(unit & 0xFF));
            m_Out.push_back(static_cast<unsigned char>(unit >> 8));
        }
        Zeros(size - 2 * text.size());
    }
    std::size_t Size() const { return m_Out.size(); }
    // Overwrites a u32 written before, for lengths and offsets known late.
    void PatchU32(std::size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Out[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }

  private:
    std::vector<unsigned char>& m_Out;
};

} // namespace zelconv
