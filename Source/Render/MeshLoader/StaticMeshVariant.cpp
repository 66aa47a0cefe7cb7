// The field tables of the static mesh variants and their material entries.
#include "Render/MeshLoader/StaticMeshVariant.h"

#include <cstring>

#include "Core/Report.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

// Defined constexpr so that the flat variant can start from a copy of it.
constexpr SStaticVariant kZelmVariant = {
    .m_Reader = ZW("LoadMeshZelm"),
    .m_NoTextureMessage = ZW("LoadMeshZelm. No load texture:  %s "),
    .m_VertexDataAt = 58,
    .m_VertexTotalAt = 62,
    .m_TexCoordBlockAt = 66,
    .m_MaterialTableAt = 70,
    .m_MaterialCountAt = 74,
    .m_MaterialSize = 222,
    .m_ColoursAt = 50,
    .m_NamedMaterials = true,
    .m_TextureNameSize = 100,
    .m_SmoothBits = true,
    .m_FileVertexSize = 24,
    .m_Stride = 24,
    .m_FVF = D3DFVF_XYZ | D3DFVF_NORMAL,
    .m_Declaration = ZW("XYZNormal"),
    .m_TexturedDeclaration = ZW("XYZNormal_Tex1"),
    .m_SetingColumn = 0,
};
// The flat variant: Zelm's layout with positions only.
constinit const SStaticVariant kFm2dVariant = [] {
    // Everything not overwritten below, such as the record offsets, entry size and smooth bits,
    // follows Zelm, so changing one of those there changes this variant as well.
    SStaticVariant flat = kZelmVariant;
    flat.m_Reader = ZW("LoadMeshFm2d");
    flat.m_NoTextureMessage = ZW("LoadMeshFm2d. No load texture: %s ");
    // File size and stride must stay equal here: the coordinates come from a separate block, and
    // the loader copies positions in one block only when the two match.
    flat.m_FileVertexSize = 12;
    flat.m_Stride = 12;
    flat.m_FVF = D3DFVF_XYZ;
    flat.m_Declaration = ZW("XYZ");
    flat.m_TexturedDeclaration = ZW("XYZ_Tex1");
    flat.m_SetingColumn = 1;
    return flat;
}();
// Interleaved 32-byte vertices; no coordinate block, names or smooth bits.
const SStaticVariant kEffVariant = {
    .m_Reader = ZW("LoadMeshEff"),
    .m_NoTextureMessage = ZW("LoadMeshEff. No load texture: %s "),
    .m_VertexDataAt = 58,
    .m_VertexTotalAt = 62,
    .m_TexCoordBlockAt = 0,
    .m_MaterialTableAt = 66,
    .m_MaterialCountAt = 70,
    .m_MaterialSize = 132,
    .m_ColoursAt = 30,
    .m_NamedMaterials = false,
    .m_TextureNameSize = 30,
    .m_SmoothBits = false,
    .m_FileVertexSize = 32,
    .m_Stride = 24,
    .m_FVF = D3DFVF_XYZ | D3DFVF_NORMAL,
    .m_Declaration = ZW("XYZNormal"),
    .m_TexturedDeclaration = ZW("XYZNormal_Tex1"),
    .m_SetingColumn = 2,
};

namespace {

constexpr uint32_t kSmoothMask = 0xF0000000u;
constexpr uint32_t kAlphaKind = 1;

// Rows: alpha texture, alpha colour over a texture, solid texture, alpha
// colour, solid colour. Columns: Zelm, Fm2d, Eff; each plain then smooth.
const unsigned short* const kSetingNames[5][3][2] = {
    {{ZW("MT_TEXTURE_ALPHA"), ZW("MT_TEXTURE_ALPHA_SMOOTH")},
     {ZW("MT_TEXTURE_ALPHA_2D"), ZW("MT_TEXTURE_ALPHA_2D_SMOOTH")},
     {ZW("MT_TEXTURE_ALPHA"), ZW("MT_TEXTURE_ALPHA")}},
    {{ZW("MT_DIFFUSE_ALPHA_TEXTURE"), ZW("MT_DIFFUSE_ALPHA_TEXTURE_SMOOTH")},
     {ZW("MT_DIFFUSE_ALPHA_TEXTURE_2D"), ZW("MT_DIFFUSE_ALPHA_TEXTURE_2D_SMOOTH")},
     {ZW("MT_DIFFUSE_ALPHA_TEXTURE"), ZW("MT_DIFFUSE_ALPHA_TEXTURE")}},
    {{ZW("MT_TEXTURE_SOLID"), ZW("MT_TEXTURE_SOLID_SMOOTH")},
     {ZW("MT_TEXTURE_SOLID_2D"), ZW("MT_TEXTURE_SOLID_2D_SMOOTH")},
     {ZW("MT_TEXTURE_SOLID"), ZW("MT_TEXTURE_SOLID")}},
    {{ZW("MT_DIFFUSE_ALPHA"), ZW("MT_DIFFUSE_ALPHA_SMOOTH")},
     {ZW("MT_DIFFUSE_ALPHA_2D"), ZW("MT_DIFFUSE_ALPHA_2D_SMOOTH")},
     {ZW("MT_DIFFUSE_ALPHA"), ZW("MT_DIFFUSE_ALPHA")}},
    {{ZW("MT_DIFFUSE_SOLID"), ZW("MT_DIFFUSE_SOLID_SMOOTH")},
     {ZW("MT_DIFFUSE_SOLID_2D"), ZW("MT_DIFFUSE_SOLID_2D_SMOOTH")},
     {ZW("MT_DIFFUSE_SOLID"), ZW("MT_DIFFUSE_SOLID")}},
};

// Four separate statements fix the order of the reads as r, g, b, a. Put into the arguments of one
// call, they could run in any order. Each colour takes 16 bytes.
D3DCOLORVALUE ReadColour(CByteReader& reader)
{
    D3DCOLORVALUE colour;
    colour.r = reader.F32();
    colour.g = reader.F32();
    colour.b = reader.F32();
    colour.a = reader.F32();
    return colour;
}

std::string ReadTerminated(CByteReader& reader, std::size_t size)
{
    std::string field(size, '\0');
    // An empty result means either a failed read or a truly empty name, so the caller has to test
    // the reader to tell them apart.
    if (!reader.TerminatedField(field.data(), size)) return {};
    // Drops the terminator and whatever follows it: a 30-byte field holding 5 characters and a
    // zero becomes a string of length 5, and a leading zero gives the empty name that stands for
    // no texture.
    field.resize(std::strlen(field.c_str()));
    return field;
}

} // namespace

bool ReadMaterialEntry(CByteReader& reader, const SStaticVariant& variant, SMaterialEntry& entry)
{
    // The entry gets a reader of its own, so no field can run into the next entry. The fields read
    // below end 4 bytes short of the entry in both layouts (218 of 222 for Zelm, 128 of 132 for
    // Eff), and the next call still starts at the following entry.
    CByteReader field = reader.Sub(variant.m_MaterialSize);
    if (reader.Failed()) return false;
    // The name is the flat converter's; the mesh readers do not need its end.
    std::string name(variant.m_ColoursAt, '\0');
    // These bytes are read even where they are not a name, because the colours begin right after
    // them.
    field.Bytes(name.data(), name.size());
    // The length is bounded by the field, so a Zelm name that fills all 50 bytes without a zero is
    // kept whole.
    entry.m_Name = variant.m_NamedMaterials ? std::string(name.c_str(), strnlen(name.c_str(), name.size())) : "";
    entry.m_Material = D3DMATERIAL9{};
    entry.m_Material.Diffuse = ReadColour(field);
    entry.m_Material.Ambient = ReadColour(field);
    entry.m_Material.Specular = ReadColour(field);
    entry.m_Material.Power = field.F32();
    const uint32_t flags = field.U32();
    // With smooth bits, flags of 0x10000001 give kind 1 and smooth. Without them the whole value
    // is the kind, so the same flags would not equal kAlphaKind and would count as solid.
    entry.m_Kind = variant.m_SmoothBits ? flags & ~kSmoothMask : flags;
    entry.m_Smooth = variant.m_SmoothBits && (flags & kSmoothMask) != 0;
    field.Skip(4);
    entry.m_Triangles = field.U32();
    entry.m_Texture = ReadTerminated(field, variant.m_TextureNameSize);
    entry.m_AlphaTexture = field.U32();
    // The failure of the inner reader does not show in the outer one by itself; passing it on also
    // catches a texture name without a terminator.
    if (field.Failed()) reader.Fail();
    return !reader.Failed();
}

bool PlanStaticModel(CByteReader file, std::size_t recordAt, const SStaticVariant& variant, int number,
                     SModelData& model)
{
    constexpr std::size_t kTexCoordSkip = 4;
    constexpr std::size_t kTexCoordSize = 8;
    CByteReader reader = file;
    reader.Seek(recordAt + variant.m_VertexDataAt);
    const uint32_t vertexData = reader.U32();
    // Read straight after the vertex offset, so the total must sit 4 bytes past it, as 62 does
    // after 58 in the variant tables.
    model.m_VertexTotal = reader.U32();
    reader.Seek(recordAt + variant.m_MaterialTableAt);
    const uint32_t materialTable = reader.U32();
    reader.Seek(recordAt + variant.m_MaterialCountAt);
    model.m_MaterialCount = reader.U32();
    uint32_t texCoordBlock = 0;
    if (variant.m_TexCoordBlockAt != 0) {
        reader.Seek(recordAt + variant.m_TexCoordBlockAt);
        texCoordBlock = reader.U32();
    }
    model.m_SubMeshes.clear();
    // No materials means that the vertex total of the record sizes the single sub-mesh; with a
    // table, the triangle counts decide and the total is not consulted.
    model.m_WholeModel = model.m_MaterialCount == 0;
    if (model.m_WholeModel) {
        SPlannedSubMesh whole;
        whole.m_VertexCount = model.m_VertexTotal;
        model.m_SubMeshes.push_back(whole);
    } else {
        // The table is checked as a whole before the resize below, so a huge count in a damaged
        // file is refused before memory is taken for it.
        if (!reader.Seek(recordAt + materialTable) || !reader.Has(model.m_MaterialCount, variant.m_MaterialSize)) {
            ReportError(ZW("%s. Material table outside the file. Number = %i."), variant.m_Reader, number);
            return false;
        }
        model.m_SubMeshes.resize(model.m_MaterialCount);
        uint64_t first = 0;
        for (uint32_t i = 0; i < model.m_MaterialCount; ++i) {
            SPlannedSubMesh& planned = model.m_SubMeshes[i];
            if (!ReadMaterialEntry(reader, variant, planned.m_Entry)) {
                ReportError(ZW("%s. Invalid material. Number = %i Material = %i."), variant.m_Reader, number,
                            static_cast<int>(i));
                return false;
            }
            planned.m_FirstVertex = first;
            // Widened to 64 bits before multiplying, as 3 times a 32-bit count can exceed 32 bits.
            planned.m_VertexCount = 3ull * planned.m_Entry.m_Triangles;
            // Ranges follow each other without gaps in table order: entries of 2 and 4 triangles
            // own vertices 0 to 5 and 6 to 17.
            first += planned.m_VertexCount;
        }
    }

    // As the ranges are contiguous from 0, the end of the last is the end of all: 18 vertices in
    // that example, or 432 bytes at 24 each. The list is never empty here, since a whole model
    // adds one entry and a table has at least one.
    const SPlannedSubMesh& last = model.m_SubMeshes.back();
    CByteReader range = file;
    if (!range.Seek(recordAt + vertexData) ||
        !range.Has(last.m_FirstVertex + last.m_VertexCount, variant.m_FileVertexSize)) {
        ReportError(ZW("%s. Vertex data outside the file. Number = %i."), variant.m_Reader, number);
        return false;
    }
    model.m_Vertices = recordAt + vertexData;
    model.m_TexCoords = 0;
    if (variant.m_TexCoordBlockAt == 0) return true;
    // Ends with the last textured range, so untextured materials after it need no coordinates.
    // Those before it do count, because coordinates are indexed like positions.
    uint64_t texEnd = 0;
    for (const SPlannedSubMesh& planned : model.m_SubMeshes)
        if (planned.Textured()) texEnd = planned.m_FirstVertex + planned.m_VertexCount;
    // Untextured models need no coordinate block at all.
    if (texEnd == 0) return true;
    // Starts again from the untouched copy, so the earlier seek has no effect on this check.
    range = file;
    if (!range.Seek(recordAt + texCoordBlock) || !range.Skip(kTexCoordSkip) || !range.Has(texEnd, kTexCoordSize)) {
        ReportError(ZW("%s. Texture coordinates outside the file. Number = %i."), variant.m_Reader, number);
        return false;
    }
    // Taken after the skip, so it points at the coordinate of vertex 0 and not at the start of the
    // block.
    model.m_TexCoords = range.Offset();
    return true;
}

const unsigned short* SetingNameFor(const SStaticVariant& variant, const SMaterialEntry& entry)
{
    // A texture with its own alpha wins over the kind, which matters only when m_AlphaTexture is
    // 0. For example, a smooth Fm2d entry with a texture, no alpha texture and kind 1 picks row 1,
    // column 1: MT_DIFFUSE_ALPHA_TEXTURE_2D_SMOOTH.
    int row;
    if (!entry.m_Texture.empty())
        row = entry.m_AlphaTexture != 0 ? 0 : (entry.m_Kind == kAlphaKind ? 1 : 2);
    else
        row = entry.m_Kind == kAlphaKind ? 3 : 4;
    return kSetingNames[row][variant.m_SetingColumn][entry.m_Smooth ? 1 : 0];
}

} // namespace zelcore
