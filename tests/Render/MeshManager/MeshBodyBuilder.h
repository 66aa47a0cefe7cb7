// Builds model files with bodies byte by byte from the record layouts: static
// meshes (Zelm, Fm2d, Eff) with material tables, vertices and texture
// coordinates, point sets and triangle sets. Each record keeps its fixed
// fields first and its body after them; the offsets of what a test may want to
// break are returned with the bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Render/MeshLoader/ModelFileBuilder.h"

namespace modeltest {

struct SMaterialDesc {
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {1, 1, 1, 1};
    float specular[4] = {0, 0, 0, 0};
    float power = 0;
    uint32_t flags = 0;
    uint32_t triangles = 0;
    std::string texture;
    uint32_t alphaTexture = 0;
    std::string name = "material";
};

struct SStaticDesc {
    std::string name = "model";
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float box[6] = {-1, -2, -3, 1, 2, 3};
    std::vector<SMaterialDesc> materials;
    // Per vertex: Zelm 6 floats (position, normal), Fm2d 3, Eff 8 (position,
    // normal, u, v).
    std::vector<float> vertices;
    // Per vertex u, v (Zelm and Fm2d).
    std::vector<float> texCoords;
    // Written as the record's total; -1 = the vertex count.
    int64_t vertexTotal = -1;
};

// Where the parts of one record are, from the start of the file.
struct SRecordParts {
    std::size_t record = 0;
    std::size_t materials = 0;
    std::size_t vertices = 0;
    std::size_t texBlock = 0;
    std::size_t end = 0;
};

struct SBuilt {
    std::vector<unsigned char> bytes;
    std::vector<SRecordParts> records;
};

inline std::size_t FloatsPerVertex(uint32_t type)
{
    return type == 0x0EFF ? 8 : (type == 0x0C3D ? 3 : 6);
}

inline void PutFloats(std::vector<unsigned char>& b, std::size_t at, const float* f, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        PutF32(b, at + 4 * i, f[i]);
}

inline void PutText(std::vector<unsigned char>& b, std::size_t at, const std::string& text, std::size_t field)
{
    std::memcpy(&b[at], text.data(), std::min(text.size(), field));
}

inline SBuilt BuildStatic(uint32_t type, const std::vector<SStaticDesc>& models)
{
    const bool eff = type == 0x0EFF;
    const SLayout layout = LayoutOf(type);
    const std::size_t entrySize = eff ? 132 : 222, colours = eff ? 30 : 50, texField = eff ? 30 : 100;
    SBuilt built;
    built.bytes.assign(8, 0);
    PutU32(built.bytes, 0, type);
    PutU32(built.bytes, 4, static_cast<uint32_t>(models.size()));
    for (const SStaticDesc& m : models) {
        const std::size_t vertexCount = m.vertices.size() / FloatsPerVertex(type);
        const std::size_t fixed = layout.Fixed();
        const std::size_t materials = fixed, vertices = materials + m.materials.size() * entrySize;
        const std::size_t texBlock = vertices + m.vertices.size() * 4;
        const std::size_t length = eff ? texBlock : texBlock + 4 + m.texCoords.size() * 4;
        const std::size_t r = built.bytes.size();
        built.bytes.resize(r + length, 0);
        std::vector<unsigned char>& b = built.bytes;
        PutU32(b, r, static_cast<uint32_t>(length));
        PutText(b, r + 4, m.name, 49);
        PutU32(b, r + 58, static_cast<uint32_t>(vertices));
        PutU32(b, r + 62,
               m.vertexTotal < 0 ? static_cast<uint32_t>(vertexCount) : static_cast<uint32_t>(m.vertexTotal));
        if (eff) {
            PutU32(b, r + 66, static_cast<uint32_t>(materials));
            PutU32(b, r + 70, static_cast<uint32_t>(m.materials.size()));
        } else {
            PutU32(b, r + 66, static_cast<uint32_t>(texBlock));
            PutU32(b, r + 70, static_cast<uint32_t>(materials));
            PutU32(b, r + 74, static_cast<uint32_t>(m.materials.size()));
        }
        PutFloats(b, r + layout.transform, m.transform, 16);
        PutFloats(b, r + layout.box, m.box, 6);
        for (std::size_t i = 0; i < m.materials.size(); ++i) {
            const SMaterialDesc& s = m.materials[i];
            const std::size_t e = r + materials + i * entrySize;
            if (!eff) PutText(b, e, s.name, 49);
            PutFloats(b, e + colours, s.diffuse, 4);
            PutFloats(b, e + colours + 16, s.ambient, 4);
            PutFloats(b, e + colours + 32, s.specular, 4);
            PutF32(b, e + colours + 48, s.power);
            PutU32(b, e + colours + 52, s.flags);
            PutU32(b, e + colours + 60, s.triangles);
            PutText(b, e + colours + 64, s.texture, texField - 1);
            PutU32(b, e + colours + 64 + texField, s.alphaTexture);
        }
        PutFloats(b, r + vertices, m.vertices.data(), m.vertices.size());
        if (!eff) PutFloats(b, r + texBlock + 4, m.texCoords.data(), m.texCoords.size());
        built.records.push_back({r, r + materials, r + vertices, r + texBlock, r + length});
    }
    return built;
}

struct SPointDesc {
    std::string name = "points";
    float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<float> points;       // x, y, z each
    std::vector<uint32_t> triangles; // Zelt only: three indices each
};

// Zelp (0x0C3C, 0x0C3F) or Zelt (0x0C3B, 0x0C3E).
inline SBuilt BuildPoints(uint32_t type, const std::vector<SPointDesc>& models)
{
    const bool zelt = type == 0x0C3B || type == 0x0C3E;
    const SLayout layout = LayoutOf(type);
    SBuilt built;
    built.bytes.assign(8, 0);
    PutU32(built.bytes, 0, type);
    PutU32(built.bytes, 4, static_cast<uint32_t>(models.size()));
    for (const SPointDesc& m : models) {
        const std::size_t points = layout.Fixed(), triangles = points + m.points.size() * 4;
        const std::size_t length = triangles + m.triangles.size() * 4;
        const std::size_t r = built.bytes.size();
        built.bytes.resize(r + length, 0);
        std::vector<unsigned char>& b = built.bytes;
        PutU32(b, r, static_cast<uint32_t>(length));
        PutText(b, r + 4, m.name, 49);
        PutU32(b, r + 54, static_cast<uint32_t>(points));
        PutU32(b, r + 58, static_cast<uint32_t>(m.points.size() / 3));
        if (zelt) {
            PutU32(b, r + 62, static_cast<uint32_t>(triangles));
            PutU32(b, r + 66, static_cast<uint32_t>(m.triangles.size() / 3));
        }
        PutFloats(b, r + layout.transform, m.transform, 16);
        for (std::size_t i = 0; i < m.points.size(); ++i)
            PutF32(b, r + points + 4 * i, m.points[i]);
        for (std::size_t i = 0; i < m.triangles.size(); ++i)
            PutU32(b, r + triangles + 4 * i, m.triangles[i]);
        built.records.push_back({r, 0, r + points, r + triangles, r + length});
    }
    return built;
}

// A flat (Fm2d) rectangle in pixels from (x1, y1) to (x2, y2) as two
// clockwise triangles, with texture coordinates 0 to 1 across it.
inline void AddFlatQuad(SStaticDesc& desc, float x1, float y1, float x2, float y2)
{
    const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners) {
        desc.vertices.insert(desc.vertices.end(), {x1 + c[0] * (x2 - x1), y1 + c[1] * (y2 - y1), 0.5f});
        desc.texCoords.insert(desc.texCoords.end(), {c[0], c[1]});
    }
}

} // namespace modeltest
