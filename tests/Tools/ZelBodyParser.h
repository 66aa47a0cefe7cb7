// An independent reading of an animated model file, field by field from the
// format's layout, for checking what the converter wrote: the header, the
// record's offsets, and the mesh, bone, frame and animation blocks, which must
// follow one another at the offsets given and end the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Math/Mat4.h"

namespace zeltest {

struct SParsedStream {
    uint32_t m_Type = 0;
    uint32_t m_Count = 0;
    // The vertices as 32-bit floats (colours as their bits), record by record.
    std::vector<float> m_Values;
    std::size_t m_Stride = 0; // floats per vertex
};

struct SParsedGroup {
    uint32_t m_Start = 0;
    uint32_t m_Triangles = 0;
    std::vector<uint32_t> m_Bones;
};

struct SParsedSubMesh {
    std::vector<SParsedStream> m_Streams;
    float m_Material[17] = {};
    std::string m_Declaration;
    std::string m_RenderSeting;
    std::vector<std::string> m_Textures;
    std::vector<SParsedGroup> m_Groups;
};

struct SParsedBone {
    std::string m_Name;
    zelmath::Mat4f m_Offset;
};

struct SParsedFrame {
    std::string m_Name;
    zelmath::Mat4f m_Transform;
    std::vector<SParsedFrame> m_Children;
};

struct SParsedKey {
    float m_Time = 0.0f;
    zelmath::Mat4f m_Matrix;
};

struct SParsedTrack {
    std::string m_Frame;
    std::vector<SParsedKey> m_Keys;
};

struct SParsedAnimation {
    std::string m_Name;
    std::vector<SParsedTrack> m_Tracks;
};

struct SParsedZel {
    uint32_t m_Type = 0;
    uint32_t m_ModelCount = 0;
    uint32_t m_Length = 0;
    uint32_t m_Offsets[4] = {}; // mesh, bone, frame, animation
    std::vector<SParsedSubMesh> m_SubMeshes;
    std::vector<SParsedBone> m_Bones;
    SParsedFrame m_Root;
    std::vector<SParsedAnimation> m_Animations;
};

// False, with what was wrong, when a field lies outside the file, a name
// field lacks its terminator, a vertex type is unknown, a block does not
// start at its offset, or the blocks do not end the record and the file.
bool ParseZel(const std::vector<unsigned char>& bytes, SParsedZel& out, std::string& error);

} // namespace zeltest
