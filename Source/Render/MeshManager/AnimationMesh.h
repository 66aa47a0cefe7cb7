// The handle of an animated (skinned) mesh. The record in the mesh manager's
// animated registry holds what every handle shares (sub-meshes, vertex
// buffers, materials); the handle owns its pose: its own copies of the frame
// tree, the bones and the controller. Two handles on one record thus play
// different animations at different times while sharing all device data.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Animation/AnimationBone.h"
#include "Animation/AnimationController.h"
#include "Animation/AnimationFrame.h"
#include "Core/CoreTypes.h"
#include "Core/Math/AABBox3.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

class CMeshManager;
class CSubMesh;

// Without an owner: GetSubMeshCount 0, GetSubMesh and PlayAnimation
// 0x80004005, Update 0; nothing is reported. The manager must outlive its
// handles.
// The virtual members are declared in the order of their slots.
class CAnimationMesh {
  protected:
    // Points every bone at the combined matrix of its frame in this handle's
    // tree (null when the tree has no frame of the name).
    virtual void UpdateBone();

  public:
    CAnimationMesh() = default;
    // A second handle on source's record (its count rises) with a pose of its
    // own that plays nothing; empty when source has no owner.
    CAnimationMesh(const CAnimationMesh& source);
    CAnimationMesh& operator=(const CAnimationMesh& source);
    // The source's reference and pose, playing on; the source is left empty.
    // A container that grows moves its handles, so they keep playing.
    CAnimationMesh(CAnimationMesh&& source) noexcept;
    // Gives this handle's reference back first, then moves as above.
    CAnimationMesh& operator=(CAnimationMesh&& source) noexcept;

    virtual DWORD GetVertexCount() const { return m_VertexCount; }
    virtual DWORD GetFacesCount() const { return m_FacesCount; }
    virtual zelmath::AABBox3<float> GetBox() const { return m_Box; }
    // Copies the name with its terminator into out, which holds 260 units.
    virtual void GetNameMesh(unsigned short* out) const;
    virtual int GetSubMeshCount() const;
    virtual ZELRESULT GetSubMesh(int n, CSubMesh& out) const;
    // Plays the animations of that name from time 0 (none when no animation
    // bears it).
    virtual ZELRESULT PlayAnimation(const unsigned short* name);
    // The playing animations to the time (held at their last keys past the
    // end: the caller wraps the time to loop), then the frame tree's combined
    // matrices and the bones' final matrices. Allocates nothing; returns 0.
    virtual ZELRESULT Update(float time);
    // Gives the record back (destroyed at once when force is non-zero or the
    // record is not shared and no handle is left) and drops the pose; 0.
    virtual ZELRESULT Release(int force = 0);
    virtual ~CAnimationMesh();

    int GetID() const { return m_ID; }
    CMeshManager* GetManager() const { return m_Manager; }
    const unsigned short* GetNameMesh() const { return m_NameMesh.c_str(); }
    // This handle's pose: bone i feeds the world matrix of blend index i.
    const std::vector<SAnimationBone>& GetBones() const { return m_Bones; }
    // Null for an empty handle.
    CAnimationFrame* GetFrame() const { return m_pFrame.get(); }
    CAnimationController* GetController() const { return m_pController.get(); }

  protected:
    friend class CMeshManager;

    // Drops the frame tree, the controller and the bones.
    void DropPose();
    // Takes source's ID, owner, name, counts, box and pose; source is left
    // empty. The bones keep pointing into the tree they are moved with.
    void TakeFrom(CAnimationMesh& source) noexcept;

    int32_t m_ID = -1;
    uint32_t m_VertexCount = 0;
    uint32_t m_FacesCount = 0;
    zelplat::WString m_NameMesh;
    std::vector<SAnimationBone> m_Bones;
    std::unique_ptr<CAnimationFrame> m_pFrame;
    std::unique_ptr<CAnimationController> m_pController;
    zelmath::AABBox3<float> m_Box;
    CMeshManager* m_Manager = nullptr;
};

} // namespace zelcore
