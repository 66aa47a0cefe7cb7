// An independent reading of a static model file, field by field from the
// format's layout, for checking what the converter wrote: the record chain,
// each record's fixed fields, its material table and its vertex blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Vec3.h"

namespace zeltest {

struct SParsedMaterial {
    std::string m_Name;
    float m_Diffuse[4], m_Ambient[4], m_Specular[4];
    float m_Power;
    uint32_t m_Flags;
    uint32_t m_Triangles;
    std::string m_Texture;
    uint32_t m_AlphaTexture;
};

struct SParsedModel {
    std::size_t m_Offset = 0;
    uint32_t m_Length = 0;
    std::string m_Name;
    uint32_t m_PositionOffset = 0, m_VertexCount = 0, m_TexCoordOffset = 0, m_MaterialOffset = 0;
    zelmath::Mat4f m_Transform;
    zelmath::AABBox3f m_Box{};
    std::vector<SParsedMaterial> m_Materials;
    std::vector<zelmath::Vec3f> m_Positions, m_Normals;
    std::vector<float> m_UVs;
};

struct SParsedFile {
    uint32_t m_Type = 0;
    std::vector<SParsedModel> m_Models;
};

// False, with what was wrong, when a field lies outside the file or its record,
// a text field lacks its terminator, or the records do not end the file.
bool ParseZelm(const std::vector<unsigned char>& bytes, SParsedFile& out, std::string& error);

std::vector<unsigned char> ReadFileBytes(const std::string& path);

} // namespace zeltest
