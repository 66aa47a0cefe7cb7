// The writer of zelconv: lays static models out as the engine's Zelm model
// file, byte for byte as the mesh loader and the static mesh reader read it.
// Names are 8-bit text in the model files' code page, already converted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Vec3.h"

namespace zelconv {

// Material flags: the low 28 bits are the kind, any of the high 4 bits smooth.
constexpr uint32_t kKindSolid = 0;
constexpr uint32_t kKindAlphaColour = 1;
constexpr uint32_t kFlagSmooth = 1u << 28;

// Longest texts the fixed fields hold with their terminating zero.
constexpr std::size_t kMaxModelName = 49;
constexpr std::size_t kMaxMaterialName = 49;
constexpr std::size_t kMaxTextureName = 99;

struct SZelmMaterial {
    std::string m_Name;
    float m_Diffuse[4] = {1, 1, 1, 1};
    float m_Ambient[4] = {1, 1, 1, 1};
    float m_Specular[4] = {0, 0, 0, 1};
    float m_Power = 0.0f;
    uint32_t m_Flags = kKindSolid;
    uint32_t m_TriangleCount = 0;
    // Empty: untextured.
    std::string m_Texture;
    // Non-zero: the texture's alpha channel drives the blending.
    uint32_t m_AlphaTexture = 0;
};

struct SZelmVertex {
    zelmath::Vec3f m_Position;
    zelmath::Vec3f m_Normal;
};

struct SZelmTexCoord {
    float u = 0.0f;
    float v = 0.0f;
};

// One model: the vertices of material 0 first, then those of material 1 and
// so on, three per triangle, with one texture coordinate per vertex.
struct SZelmModel {
    std::string m_Name;
    zelmath::Mat4f m_Transform = zelmath::Mat4f::Identity();
    zelmath::AABBox3f m_Box{};
    std::vector<SZelmMaterial> m_Materials;
    std::vector<SZelmVertex> m_Vertices;
    std::vector<SZelmTexCoord> m_TexCoords;
};

// The whole file into out. False, with the reason in error and out untouched,
// for models that do not fit the layout: a text too long for its field or
// holding a zero byte, vertex or coordinate counts other than three per
// triangle of the materials, or a file past 4 GiB.
bool WriteZelm(const std::vector<SZelmModel>& models, std::vector<unsigned char>& out, std::string& error);

} // namespace zelconv
