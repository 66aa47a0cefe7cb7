// One model of an animated model file as its bytes describe it, read and
// checked in full before anything is made from it: the sub-meshes with their
// vertex streams (pointing into the file's bytes), materials and bone groups
// and, for the animated reading, the bones, the frame tree and the animations.
// Every count is checked against the bytes left before it sizes anything, the
// frame tree's depth is bounded and every palette names a bone of the list, so
// a corrupt model is refused with nothing made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Animation/AnimationBone.h"
#include "Animation/AnimationController.h"
#include "Animation/AnimationFrame.h"
#include "Core/ByteReader.h"
#include "Core/CoreTypes.h"
#include "Platform/Device/D3D9Types.h"
#include "Platform/Text/WideString.h"
#include "Render/MeshManager/BoneGroup.h"

namespace zelcore {

// Vertex types of a stream, by their number in the file.
struct SZelVertexType {
    uint32_t m_Size;
    DWORD m_FVF;
    // Reported when the buffer cannot be made.
    const unsigned short* m_CreateMessage;
};
// The type of a number, or null for a number that is no vertex type.
const SZelVertexType* FindZelVertexType(uint32_t type);

struct SZelStream {
    uint32_t m_Type = 0;
    uint32_t m_Count = 0;
    // m_Count vertices of the type's size inside the file's bytes.
    const unsigned char* m_Vertices = nullptr;
};

struct SZelSubMesh {
    // Stream 0 first; every stream holds at least stream 0's count.
    std::vector<SZelStream> m_Streams;
    D3DMATERIAL9 m_Material{};
    zelplat::WString m_Declaration;
    zelplat::WString m_RenderSeting;
    // Texture file names, stage 0 first.
    std::vector<zelplat::WString> m_Textures;
    // Each draws vertices inside stream 0.
    std::vector<SBoneGroup> m_BoneGroups;

    uint32_t VertexCount() const { return m_Streams.empty() ? 0 : m_Streams[0].m_Count; }
};

struct SZelModel {
    std::vector<SZelSubMesh> m_SubMeshes;
    // The animated reading only.
    std::vector<SAnimationBone> m_Bones;
    CAnimationFrame m_Frame;
    CAnimationController m_Controller;
};

// The most levels of frames read, the root's included: the frame code walks
// trees by recursion. Real skeletons run deeper than one might think (a
// chain of 64 bones under a scene node is 66 levels; converters add pivot
// nodes), and a level costs the recursion little stack.
constexpr int kMaxZelFrameDepth = 1024;

// The body readers of the variant. Each takes the cursor by reference, leaves
// it behind what it read and returns 0, or 0x80004005 after reporting why.
ZELRESULT LoadSubMeshZel(CByteReader& cursor, SZelSubMesh& sub);
ZELRESULT LoadVertexBufferZel(CByteReader& cursor, SZelStream& stream);
ZELRESULT LoadMaterialZel(CByteReader& cursor, SZelSubMesh& sub);
ZELRESULT LoadBoneGroupZel(CByteReader& cursor, SBoneGroup& group);
ZELRESULT LoadBoneZel(CByteReader& cursor, std::vector<SAnimationBone>& bones);
// depth counts the frames above this one.
ZELRESULT LoadFrameZel(CByteReader& cursor, CAnimationFrame& frame, int depth);
ZELRESULT LoadAnimationZel(CByteReader& cursor, CAnimationController& controller);
ZELRESULT LoadAnimationSetZel(CByteReader& cursor, CAnimationSet& set, int index);
ZELRESULT LoadAnimationKeyZel(CByteReader& cursor, CAnimationKey& track);

// The mesh block into model's sub-meshes.
ZELRESULT LoadMeshBlockZel(CByteReader& cursor, SZelModel& model);
// 0 when every palette slot of every bone group is unused or names a bone of
// the list; else reported.
ZELRESULT CheckBonePalettesZel(const SZelModel& model);

} // namespace zelcore
