// Builds small model files byte by byte from the record layouts, for the tests
// of the container (and the seeds of its fuzzer).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace modeltest {

struct SModel {
    std::string name; // 8-bit, as stored
    float transform[16];
    float box[6];
};

// Offsets of the transform and box and the fixed size of one record.
struct SLayout {
    std::size_t transform;
    std::size_t box;
    std::size_t Fixed() const { return box + 24; }
};

inline SLayout LayoutOf(uint32_t type)
{
    switch (type) {
    case 0x0EFF:
        return {74, 151};
    case 0x0C3A:
    case 0x0C3D:
        return {78, 155};
    case 0x0C3B:
    case 0x0C3E:
        return {70, 146};
    default:
        return {62, 138};
    }
}

inline void PutU32(std::vector<unsigned char>& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void PutF32(std::vector<unsigned char>& b, std::size_t at, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(b, at, v);
}

// A model whose floats are all distinct: transform base+0..15, box base+20..25.
inline SModel MakeModel(const std::string& name, float base)
{
    SModel m{name, {}, {}};
    for (int i = 0; i < 16; ++i)
        m.transform[i] = base + static_cast<float>(i);
    for (int i = 0; i < 6; ++i)
        m.box[i] = base + 20.0f + static_cast<float>(i);
    return m;
}

// A named model file; each record carries `extra` bytes of body after its fixed fields.
inline std::vector<unsigned char> BuildNamed(uint32_t type, const std::vector<SModel>& models, std::size_t extra = 8)
{
    const SLayout layout = LayoutOf(type);
    const std::size_t length = layout.Fixed() + extra;
    std::vector<unsigned char> b(8 + models.size() * length, 0);
    PutU32(b, 0, type);
    PutU32(b, 4, static_cast<uint32_t>(models.size()));
    for (std::size_t n = 0; n < models.size(); ++n) {
        const std::size_t r = 8 + n * length;
        PutU32(b, r, static_cast<uint32_t>(length));
        std::memcpy(&b[r + 4], models[n].name.data(), std::min<std::size_t>(models[n].name.size(), 50));
        for (int i = 0; i < 16; ++i)
            PutF32(b, r + layout.transform + 4 * i, models[n].transform[i]);
        for (int i = 0; i < 6; ++i)
            PutF32(b, r + layout.box + 4 * i, models[n].box[i]);
    }
    return b;
}

// An animated mesh file: header and one record of five u32 fields.
inline std::vector<unsigned char> BuildZel()
{
    std::vector<unsigned char> b(8 + 20, 0);
    PutU32(b, 0, 0xC3);
    PutU32(b, 4, 1);
    PutU32(b, 8, 20);
    return b;
}

} // namespace modeltest
