// Where the three static mesh variants keep their fields, and the names they
// report under: the readers and the flat converter walk the same tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/ByteReader.h"
#include "Platform/Device/D3D9Types.h"

namespace zelcore {

struct SStaticVariant {
    // The reader's name, the first word of its messages ("LoadMeshZelm").
    const unsigned short* m_Reader;
    const unsigned short* m_NoTextureMessage;
    // Record fields, from the record's first byte.
    std::size_t m_VertexDataAt;
    std::size_t m_VertexTotalAt;
    // 0: texture coordinates are interleaved with the vertices.
    std::size_t m_TexCoordBlockAt;
    std::size_t m_MaterialTableAt;
    std::size_t m_MaterialCountAt;
    // Material entries.
    std::size_t m_MaterialSize;
    std::size_t m_ColoursAt;
    // The bytes before the colours are the material's name (else reserved).
    bool m_NamedMaterials;
    std::size_t m_TextureNameSize;
    // The high 4 bits of the flags ask for the smooth setting.
    bool m_SmoothBits;
    // Bytes of one file vertex and of one stream-0 vertex.
    std::size_t m_FileVertexSize;
    UINT m_Stride;
    DWORD m_FVF;
    const unsigned short* m_Declaration;
    const unsigned short* m_TexturedDeclaration;
    // Column of the setting-name table.
    int m_SetingColumn;
};

extern const SStaticVariant kZelmVariant;
extern const SStaticVariant kFm2dVariant;
extern const SStaticVariant kEffVariant;

// One material table entry as read.
struct SMaterialEntry {
    std::string m_Name;
    D3DMATERIAL9 m_Material{};
    uint32_t m_Kind = 0;
    bool m_Smooth = false;
    uint32_t m_Triangles = 0;
    // 8-bit, empty for no texture.
    std::string m_Texture;
    uint32_t m_AlphaTexture = 0;
};

// One sub-mesh to build: its material and the vertices it owns.
struct SPlannedSubMesh {
    SMaterialEntry m_Entry;
    uint64_t m_FirstVertex = 0;
    uint64_t m_VertexCount = 0;
    bool Textured() const { return !m_Entry.m_Texture.empty(); }
};

// A static model's materials and where its vertex data lies, every range
// checked against the file.
struct SModelData {
    // No material table: one sub-mesh of the record's vertex total.
    bool m_WholeModel = false;
    uint32_t m_VertexTotal = 0;
    uint32_t m_MaterialCount = 0;
    // Byte offsets in the file of the first vertex and the first texture
    // coordinate (0 for interleaved coordinates).
    std::size_t m_Vertices = 0;
    std::size_t m_TexCoords = 0;
    std::vector<SPlannedSubMesh> m_SubMeshes;
};

// Reads and checks the model record at recordAt: the material table lies in
// the file, each entry is whole, the vertices of all materials and the
// texture coordinates of the textured ones lie in the file. False after
// reporting the first fault under the variant's name.
bool PlanStaticModel(CByteReader file, std::size_t recordAt, const SStaticVariant& variant, int number,
                     SModelData& model);

// Reads the entry at the reader's position; false (reader failed) when it is
// cut short or its texture name has no terminator inside its field.
bool ReadMaterialEntry(CByteReader& reader, const SStaticVariant& variant, SMaterialEntry& entry);

// The render setting a material asks for.
const unsigned short* SetingNameFor(const SStaticVariant& variant, const SMaterialEntry& entry);

} // namespace zelcore
