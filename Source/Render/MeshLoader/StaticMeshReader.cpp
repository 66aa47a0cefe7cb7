// The body readers of the static mesh variants (Zelm, Fm2d, Eff). A model is
// read in two passes: the first checks the material table and every vertex
// range against the file, the second creates the sub-meshes. So a corrupt
// model is refused before a texture or vertex buffer is made for it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/Report.h"
#include "Platform/Text/CodePage.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshLoader/StaticMeshVariant.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshServices.h"
#include "Render/RenderSetingsManager/RenderSeting.h"

namespace zelcore {

namespace {

// Builds the sub-meshes of one static model, with their managed vertex buffers, textures and
// render settings. The three public loaders only choose a variant table; LoadStaticMesh does the
// work, taking from PlanStaticModel the file offsets and the vertex range of each sub-mesh. The
// buffer copies do no range check of their own, so they rely on that plan having succeeded on the
// same m_Buffer bytes. A sub-mesh holds its positions in the first buffer and, if textured, its
// coordinates in a second. A buffer failure ends the load with E_FAIL, while a texture failure is
// only reported.
constexpr std::size_t kTexCoordSize = 8;

// The setting named, or a new one carrying only the name; -1 when neither
// exists (the settings manager reports why).
int SetingIDFor(const SMeshServices& services, const unsigned short* name)
{
    const int id = services.GetRenderSetingID(name);
    if (id != -1) return id;
    CRenderSeting seting;
    seting.m_Name = name;
    return services.CreateRenderSeting(seting);
}

// What a failed buffer step reports, after the reader's name.
struct SBufferMessages {
    const unsigned short* m_Create;
    const unsigned short* m_Lock;
    const unsigned short* m_Unlock;
};
const SBufferMessages kPositionMessages = {ZW("%s. Create vertex buffer."), ZW("%s. Lock vertex buffer."),
                                           ZW("%s. Unlock vertex buffer .")};
const SBufferMessages kTexCoordMessages = {ZW("%s. Create vertex buffer texture coord."),
                                           ZW("%s. Lock vertex buffer texture coord."),
                                           ZW("%s. Unlock vertex buffer texture coord.")};
// Chosen when the model has no material table. Only the wording of the reports differs; the buffer
// is made in the same way.
const SBufferMessages kWholeModelMessages = {ZW("%s. Create vertex buffer."), ZW("%s. Lock buffer."),
                                             ZW("%s. Unlock buffer.")};

// A buffer of count vertices of stride bytes filled by fill(destination).
template <class Fill>
bool MakeBuffer(const SMeshServices& services, UINT count, UINT stride, DWORD fvf, CVertexBuffer& buffer,
                const unsigned short* reader, const SBufferMessages& messages, Fill fill)
{
    // The size is in bytes: 6 vertices of stride 24 ask for 144. The fill callback must write
    // exactly that many, since nothing here limits it.
    if (services.CreateVertexBuffer(count * stride, stride, 0, fvf, D3DPOOL_MANAGED, buffer) != 0) {
        ReportError(messages.m_Create, reader);
        return false;
    }
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer. A lock that succeeds but gives no pointer
    // counts as a failure too, because fill writes through it unchecked.
    if (buffer.Lock(0, 0, &data, 0) != 0 || data == nullptr) {
        ReportError(messages.m_Lock, reader);
        return false;
    }
    fill(static_cast<unsigned char*>(data));
    if (buffer.Unlock(0) != 0) {
        ReportError(messages.m_Unlock, reader);
        return false;
    }
    return true;
}

} // namespace

// Like the two loaders after it, this differs only in the table it passes, so a change in
// LoadStaticMesh reaches all three formats while a change of layout belongs in the variant tables.
ZELRESULT CMeshLoader::LoadMeshFromZelm(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures,
                                        bool keepColours)
{
    return LoadStaticMesh(kZelmVariant, record, number, loadTextures, uniqueTextures, keepColours);
}

ZELRESULT CMeshLoader::LoadMeshFromFm2d(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures,
                                        bool keepColours)
{
    return LoadStaticMesh(kFm2dVariant, record, number, loadTextures, uniqueTextures, keepColours);
}

ZELRESULT CMeshLoader::LoadMeshFromEff(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures,
                                       bool keepColours)
{
    return LoadStaticMesh(kEffVariant, record, number, loadTextures, uniqueTextures, keepColours);
}

ZELRESULT CMeshLoader::LoadStaticMesh(const SStaticVariant& variant, SBaseMeshInfo* record, int number,
                                      bool loadTextures, bool uniqueTextures, bool keepColours)
{
    auto* mesh = dynamic_cast<SMeshInfo*>(record);
    // The cast gives null both for a null record and for one that is not an SMeshInfo, so one test
    // covers both.
    if (mesh == nullptr) {
        ReportError(ZW("%s. Null memory"), variant.m_Reader);
        return E_FAIL;
    }
    if (m_Services == nullptr) {
        ReportError(ZW("%s. Null render system!!!"), variant.m_Reader);
        return E_FAIL;
    }
    const std::size_t recordAt = RecordOffset(number);
    // Offset 0 serves as the "no such model" answer of RecordOffset.
    if (recordAt == 0) {
        ReportError(ZW("%s. Invalid number model. Number = %i."), variant.m_Reader, number);
        return E_FAIL;
    }

    // First pass: the material table and the vertex ranges it names.
    SModelData model;
    // Until this succeeds the caller's record is untouched, so a refused model leaves its earlier
    // contents in place.
    if (!PlanStaticModel(FileReader(), recordAt, variant, number, model)) return E_FAIL;
    const bool wholeModel = model.m_WholeModel;

    // Second pass: the record.
    ReadModelHeader(*CachedFormat()->m_Layout, recordAt, *mesh);
    mesh->Release();
    // Both totals are built up by the loop below, so they have to start from zero.
    mesh->m_VertexCount = 0;
    mesh->m_FacesCount = 0;
    const SMeshServices* services = m_Services;
    const unsigned char* bytes = m_Buffer.data();
    for (const SPlannedSubMesh& planned : model.m_SubMeshes) {
        CSubMesh subMesh;
        const SMaterialEntry& entry = planned.m_Entry;
        const UINT count = static_cast<UINT>(planned.m_VertexCount);
        subMesh.m_D3DMaterial = entry.m_Material;
        // Only red, green and blue of these two colours turn white; alpha and the specular colour
        // stay as read. A diffuse of (0.2, 0.4, 0.6, 0.5) becomes (1, 1, 1, 0.5).
        if (!keepColours) {
            for (D3DCOLORVALUE* colour : {&subMesh.m_D3DMaterial.Diffuse, &subMesh.m_D3DMaterial.Ambient})
                colour->r = colour->g = colour->b = 1.0f;
        }
        subMesh.m_VertexCount = static_cast<int>(count);
        // With a material table count is 3 times the triangles, so this is exact. A whole model
        // may leave a remainder: 10 vertices give 3 faces, though the buffer still holds all 10.
        subMesh.m_FacesCount = static_cast<int>(count / 3);
        // A whole model carries a default entry, with no texture and kind 0, and so gets the plain
        // solid colour setting of its variant.
        subMesh.m_RenderSeting = SetingIDFor(*services, SetingNameFor(variant, entry));
        subMesh.m_Declaration =
            services->GetDeclarationID(planned.Textured() ? variant.m_TexturedDeclaration : variant.m_Declaration);
        if (planned.Textured()) {
            const zelplat::WString name = zelplat::AnsiToWide(entry.m_Texture.data(), entry.m_Texture.size());
            CTexture texture;
            if (services->LoadTexture(m_ModelDir, name.c_str(), texture, loadTextures, uniqueTextures) != 0)
                ReportError(variant.m_NoTextureMessage, name.c_str());
            // Pushed even when loading failed, so a textured sub-mesh has its texture slot either
            // way, matching the textured declaration chosen above.
            subMesh.PushTexture(texture);
        }
        // An empty range has nothing to draw and gets no buffers.
        if (count > 0) {
            // The range start is counted in file vertices, so it is scaled by the file size and
            // not by the stride: for Eff, first vertex 6 lies 6 * 32 = 192 bytes in.
            const unsigned char* vertices = bytes + model.m_Vertices + planned.m_FirstVertex * variant.m_FileVertexSize;
            const std::size_t fileSize = variant.m_FileVertexSize;
            const UINT stride = variant.m_Stride;
            CVertexBuffer positions;
            const bool made = MakeBuffer(*services, count, stride, variant.m_FVF, positions, variant.m_Reader,
                                         wholeModel ? kWholeModelMessages : kPositionMessages, [&](unsigned char* out) {
                                             // Zelm and Fm2d vertices match the stream layout and
                                             // are copied in one block. Eff has 32 bytes in the
                                             // file against a stride of 24, so each vertex is
                                             // copied alone and its last 8 bytes are left for the
                                             // coordinate buffer.
                                             if (fileSize == stride) {
                                                 std::memcpy(out, vertices, std::size_t(count) * stride);
                                                 return;
                                             }
                                             for (UINT v = 0; v < count; ++v)
                                                 std::memcpy(out + v * stride, vertices + v * fileSize, stride);
                                         });
            // The unfinished sub-mesh is still stored, with its material and texture but without
            // this buffer, and is not counted in the totals. A caller that gets E_FAIL may
            // therefore hold a partly filled record.
            if (!made) {
                mesh->m_SubMeshes.push_back(subMesh);
                return E_FAIL;
            }
            subMesh.m_VertexBuffers.push_back(positions);
            if (planned.Textured()) {
                // A separate block is indexed by the same first vertex as the positions.
                // Interleaved coordinates start right after the 24 bytes of position and normal.
                const unsigned char* coords = variant.m_TexCoordBlockAt != 0
                                                  ? bytes + model.m_TexCoords + planned.m_FirstVertex * kTexCoordSize
                                                  : vertices + stride;
                const std::size_t step = variant.m_TexCoordBlockAt != 0 ? kTexCoordSize : fileSize;
                CVertexBuffer texCoords;
                const bool madeCoords =
                    MakeBuffer(*services, count, kTexCoordSize, D3DFVF_TEX1, texCoords, variant.m_Reader,
                               kTexCoordMessages, [&](unsigned char* out) {
                                   // A separate block is already packed and is copied whole. For
                                   // Eff the step is 32, so vertex 2 is read at byte 64 and
                                   // written at byte 16.
                                   if (step == kTexCoordSize) {
                                       std::memcpy(out, coords, std::size_t(count) * kTexCoordSize);
                                       return;
                                   }
                                   for (UINT v = 0; v < count; ++v)
                                       std::memcpy(out + v * kTexCoordSize, coords + v * step, kTexCoordSize);
                               });
                if (!madeCoords) {
                    mesh->m_SubMeshes.push_back(subMesh);
                    return E_FAIL;
                }
                // Must follow the positions, which are stream 0.
                subMesh.m_VertexBuffers.push_back(texCoords);
            }
        }
        mesh->m_SubMeshes.push_back(subMesh);
        mesh->m_VertexCount += count;
        mesh->m_FacesCount += count / 3;
    }
    return 0;
}

} // namespace zelcore
