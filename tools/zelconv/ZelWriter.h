// The writer of zelconv's animated output: lays one skinned model out as the
// engine's animated model file, byte for byte as the mesh loader reads it
// (the mesh block, the bones, the frame tree, the animations). Names are
// UTF-16 in fixed fields of 100 code units, terminator included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Math/Mat4.h"
#include "Core/Math/Vec3.h"
#include "Platform/Text/WideString.h"
#include "ZelmWriter.h"

namespace zelconv {

// Longest name a 100-unit field holds with its terminating zero.
constexpr std::size_t kMaxZelName = 99;
// Matrices a draw can blend on the device, so the most bones a palette holds.
constexpr std::size_t kMaxPaletteBones = 4;

// A skinned vertex: weights per palette slot of its bone group; the weight of
// the group's last slot is what the others leave of 1, as the device blends.
struct SZelVertex {
    zelmath::Vec3f m_Position;
    float m_Weights[kMaxPaletteBones - 1] = {};
    zelmath::Vec3f m_Normal;
};

// One draw: the triangles from m_StartVertex on, blended with the bones of
// m_Bones (indices into the model's bone list), slot j being matrix j.
struct SZelBoneGroup {
    uint32_t m_StartVertex = 0;
    uint32_t m_PrimitiveCount = 0;
    std::vector<uint32_t> m_Bones;
};

struct SZelSubMesh {
    // Weights each vertex carries (0 to 3): the vertex record of stream 0.
    uint32_t m_WeightCount = 0;
    // Three per triangle, group after group.
    std::vector<SZelVertex> m_Vertices;
    // One per vertex in stream 1, or none at all.
    std::vector<SZelmTexCoord> m_TexCoords;
    // Diffuse, ambient, specular, emissive (r, g, b, a each), then power.
    float m_Material[17] = {};
    std::string m_Declaration;
    std::string m_RenderSeting;
    std::vector<std::string> m_Textures;
    std::vector<SZelBoneGroup> m_Groups;
};

struct SZelBone {
    zelplat::WString m_Name;
    zelmath::Mat4f m_Offset = zelmath::Mat4f::Identity();
};

struct SZelFrame {
    zelplat::WString m_Name;
    zelmath::Mat4f m_Transform = zelmath::Mat4f::Identity();
    std::vector<SZelFrame> m_Children;
};

struct SZelKey {
    float m_Time = 0.0f;
    zelmath::Mat4f m_Matrix = zelmath::Mat4f::Identity();
};

struct SZelTrack {
    zelplat::WString m_FrameName;
    std::vector<SZelKey> m_Keys;
};

struct SZelAnimation {
    // Empty: the engine names the set by its index.
    zelplat::WString m_Name;
    std::vector<SZelTrack> m_Tracks;
};

struct SZelModel {
    std::vector<SZelSubMesh> m_SubMeshes;
    std::vector<SZelBone> m_Bones;
    SZelFrame m_Root;
    std::vector<SZelAnimation> m_Animations;
};

// The whole file (one model) into out. False, with the reason in error and
// out untouched, for a model that does not fit the layout: no bones, a name
// too long for its field or holding a zero unit, a texture or setting name
// that is not ASCII, vertex counts other than three per triangle, texture
// coordinates not one per vertex, bone groups that do not cover their
// sub-mesh's triangles in order or use more than four bones or bones the
// model lacks, a negative key time, or a file past 4 GiB.
bool WriteZel(const SZelModel& model, std::vector<unsigned char>& out, std::string& error);

} // namespace zelconv
