// Feeds arbitrary bytes to the model file container through its memory entry
// and asks every query of every model, then reads every model's body (the
// checks of the static readers, point and triangle sets, and a static load
// that stops where it would make a vertex buffer; for animated models both
// readings and both loads, and then a pose played and updated with every
// animation of the model), so any read outside the buffer shows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshLoader/ZelModel.h"
#include "Render/MeshManager/AnimationMeshInfo.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshServices.h"
#include "Render/MeshManager/MeshTriInfo.h"

using namespace zelplat::literals;

namespace {

// What the reader promises of a model it accepts: every bone group inside its
// vertices, every palette slot unused or naming a bone.
void CheckAccepted(const zelcore::SZelModel& model, bool animated)
{
    for (const zelcore::SZelSubMesh& sub : model.m_SubMeshes) {
        for (const zelcore::SZelStream& stream : sub.m_Streams)
            if (stream.m_Count < sub.VertexCount()) __builtin_trap();
        for (const zelcore::SBoneGroup& group : sub.m_BoneGroups) {
            if (uint64_t(group.m_StartVertex) + 3 * uint64_t(group.m_PrimitiveCount) > sub.VertexCount())
                __builtin_trap();
            for (uint32_t bone : group.m_Bones)
                if (animated && bone != zelcore::SBoneGroup::kUnusedSlot && bone >= model.m_Bones.size())
                    __builtin_trap();
        }
    }
}

// A pose as a handle makes one: its own tree, bound tracks and bones, and
// every animation played through its keys.
void PlayEveryAnimation(zelcore::SZelModel& model)
{
    zelcore::CAnimationFrame tree = model.m_Frame;
    zelcore::CAnimationController controller = model.m_Controller;
    controller.SetFrame(&tree);
    for (zelcore::SAnimationBone& bone : model.m_Bones) {
        const zelcore::CAnimationFrame* frame = tree.FindFrame(bone.m_Name.c_str());
        bone.m_pCombinedMatrix = frame != nullptr ? &frame->m_CombinedMatrix : nullptr;
    }
    for (int i = 0; i < controller.GetCountAnimations() && i < 8; ++i) {
        controller.PlayAnimation(controller.GetAnimation(i)->GetNameAnimation());
        for (float time : {0.0f, 0.5f, 1e9f}) {
            controller.SetTime(time);
            tree.UpdateMatrix(nullptr);
            for (zelcore::SAnimationBone& bone : model.m_Bones)
                if (bone.m_pCombinedMatrix != nullptr)
                    bone.m_FinalMatrix = bone.m_OffsetMatrix * *bone.m_pCombinedMatrix;
        }
    }
}

void ReadAnimatedModel(zelcore::CMeshLoader& loader, const unsigned short* file, int number)
{
    zelcore::SZelModel flat;
    if (loader.GetAnimationModel(file, number, false, flat)) CheckAccepted(flat, false);
    zelcore::SZelModel model;
    if (loader.GetAnimationModel(file, number, true, model)) {
        CheckAccepted(model, true);
        PlayEveryAnimation(model);
    }
    zelcore::SMeshInfo mesh;
    loader.LoadMesh(file, &mesh, number, false, false, false);
    zelcore::SAnimationMeshInfo record;
    loader.LoadAnimationMesh(file, record, number, false, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zelcore::SMeshServices services;
    zelcore::CMeshLoader loader(&services);
    const unsigned short* file = u"fuzz.mdl"_w;
    if (loader.LoadFileFromMemory(file, data, size) != 0) return 0;
    const DWORD count = loader.GetCountModel(file);
    std::vector<zel_string> names(count < 64 ? count + 1 : 64);
    DWORD listed = 0;
    loader.GetListNameModel(file, names, listed);
    loader.Is2DFileModel(file);
    loader.TestFileName(u"fuzz.mdl"_w);
    zelmath::Mat4<float> transform;
    zelmath::AABBox3<float> box;
    for (int number = -1; number <= static_cast<int>(listed); ++number) {
        loader.GetMatrixTransform(transform, file, number);
        loader.GetAABBox(box, file, number);
    }
    if (listed > 0) {
        loader.GetMatrixTransform(transform, file, names[listed - 1].str);
        loader.GetAABBox(box, file, names[0].str);
    }
    loader.GetNumberModelFromName(file, u"none"_w);
    for (int number = 0; number < static_cast<int>(listed); ++number) {
        zelcore::CMeshLoader::SModelSummary summary;
        loader.GetModelSummary(file, number, summary);
        zelcore::SMeshPointInfo points;
        loader.LoadPoint(file, &points, number);
        zelcore::SMeshTriInfo triangles;
        loader.LoadTriangle(file, &triangles, number);
        for (const zelcore::TTriangleIndices& t : triangles.m_Tris)
            for (uint32_t index : t)
                if (index >= triangles.m_Points.size()) __builtin_trap();
        zelcore::SMeshInfo mesh;
        loader.LoadMesh(file, &mesh, number, false, false, false);
    }
    const DWORD animated = loader.GetCountAnimationModel(file);
    for (int number = -1; animated > 0 && number <= static_cast<int>(animated < 4 ? animated : 4); ++number)
        ReadAnimatedModel(loader, file, number);
    return 0;
}
