// The skinned character of the animation benchmarks: assimp's "Testwuson.X"
// (a bison that walks and runs: 11,196 vertices, 3,732 triangles, 37 bones
// and 3 animations, split into 65 bone groups), converted by zelconv into the
// scratch directory when the benchmark starts and loaded through
// LoadAnimationMesh; and the source vertices a processor skinning needs,
// read back from the converted file.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Text/WideConvert.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshLoader/ZelModel.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "Render/MeshManager/MeshServices.h"
#include "Render/MeshManager/VertexTypes.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zelbench {

constexpr const char* kCharacterSample = "X/Testwuson.X";
constexpr const char* kCharacterFile = "character.zel";

// Converts the sample into dir / kCharacterFile; false, after saying why,
// when the sample or the converter is missing or the conversion fails.
inline bool ConvertCharacter(const std::filesystem::path& dir)
{
    const std::filesystem::path sample = std::filesystem::path(ZEL_ASSIMP_MODELS) / kCharacterSample;
    if (!std::filesystem::exists(sample)) {
        std::fprintf(stderr, "bench: %s is missing (assimp-testmodels)\n", sample.string().c_str());
        return false;
    }
    const std::string command = std::string("\"") + ZELCONV_EXE + "\" --animated \"" + sample.string() + "\" \"" +
                                (dir / kCharacterFile).string() + "\" > /dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bench: zelconv cannot convert %s\n", sample.string().c_str());
        return false;
    }
    return true;
}

// One source vertex: position, normal and the weights of palette slots 0 to
// 3, the last one what the others leave, as the device blends them.
struct SSkinVertex {
    float m_Position[3];
    float m_Normal[3];
    float m_Weights[4];
};

// The source vertices of each sub-mesh, in stream 0's order.
struct SSkinSource {
    std::vector<std::vector<SSkinVertex>> m_SubMeshes;
};

// Reads stream 0 of every sub-mesh of the converted character (a loader of
// its own: the file is read before the device holds anything); false when
// the file cannot be read or a stream holds no position and normal.
inline bool ReadSkinSource(const zelplat::WString& file, SSkinSource& out)
{
    const zelcore::SMeshServices services;
    zelcore::CMeshLoader loader(&services);
    zelcore::SZelModel model;
    if (loader.GetAnimationModel(file.c_str(), 0, false, model) != 1) return false;
    for (const zelcore::SZelSubMesh& sub : model.m_SubMeshes) {
        const zelcore::SZelVertexType* type =
            sub.m_Streams.empty() ? nullptr : zelcore::FindZelVertexType(sub.m_Streams[0].m_Type);
        if (type == nullptr || type->m_Size < 24 || type->m_Size > 40) return false;
        const uint32_t weights = (type->m_Size - 24) / 4;
        std::vector<SSkinVertex>& vertices = out.m_SubMeshes.emplace_back(sub.VertexCount());
        for (uint32_t v = 0; v < sub.VertexCount(); ++v) {
            float raw[10];
            std::memcpy(raw, sub.m_Streams[0].m_Vertices + std::size_t(v) * type->m_Size, type->m_Size);
            SSkinVertex& s = vertices[v];
            std::memcpy(s.m_Position, raw, sizeof s.m_Position);
            std::memcpy(s.m_Normal, raw + 3 + weights, sizeof s.m_Normal);
            float rest = 1.0f;
            for (uint32_t w = 0; w < 4; ++w) {
                s.m_Weights[w] = w < weights ? raw[3 + w] : 0.0f;
                rest -= s.m_Weights[w];
            }
            s.m_Weights[weights < 4 ? weights : 3] = weights < 4 ? rest : s.m_Weights[3];
        }
    }
    return true;
}

// The length of the character's animation of that index: its last key.
inline float AnimationLength(const zelcore::CAnimationMesh& mesh, int index)
{
    float end = 0.0f;
    zelcore::CAnimationSet* set = mesh.GetController()->GetAnimation(index);
    for (DWORD k = 0; set != nullptr && k < set->GetCountKeys(); ++k)
        end = std::max(end, set->GetKey(k)->GetEndTime());
    return end;
}

} // namespace zelbench
