// The base of every mesh record: which model of which file it holds, its box
// and transform, how the manager holds it and, for 2D records, the back-buffer
// size and scales its coordinates were last fitted to.
#pragma once

#include <cstdint>

#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

// How the mesh manager holds a record. A kind other than shared and unique
// behaves as a copy.
enum EMeshKind : int32_t { MeshShared = 0, MeshUnique = 1, MeshCopy = 2 };

struct SBaseMeshInfo {
    SBaseMeshInfo() = default;
    SBaseMeshInfo(const SBaseMeshInfo&) = delete;
    SBaseMeshInfo& operator=(const SBaseMeshInfo&) = delete;
    virtual ~SBaseMeshInfo() = default;

    // Copies the descriptive fields of src (names, number, box, transform,
    // 2D flag, screen size and scales); kind := unique or copy, count := 0.
    // A null src does nothing.
    virtual void CopyInfo(const SBaseMeshInfo* src, int unique);
    // Frees the record's data.
    virtual void Release() {}

    // The file name as the game passed it: the manager's search key.
    zelplat::WString m_FileName;
    // The resolved path the reader opened.
    zelplat::WString m_NameMesh;
    zelplat::WString m_NameModel;
    int32_t m_NumberModel = 0;
    zelmath::AABBox3<float> m_Box;
    zelmath::Mat4<float> m_Transform = zelmath::Mat4<float>::Identity();
    int32_t m_Kind = MeshShared;
    int32_t m_RefCount = 0;
    int32_t m_Is2D = 0;
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
};

} // namespace zelcore
