// The base of the mesh handles: the record's ID in the mesh manager, a cached
// copy of the record's descriptive fields and the manager itself. Every other
// operation is forwarded to the manager with the ID.
#pragma once

#include <cstdint>

#include "Core/CoreTypes.h"
#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

class CMeshManager;

class CBaseMesh {
  public:
    CBaseMesh() = default;
    // Drops the reference through the manager (DeleteMesh). The manager must
    // outlive its handles.
    virtual ~CBaseMesh();

    virtual const zelmath::AABBox3<float>& GetBox() const { return m_Box; }
    virtual const zelmath::Mat4<float>& GetTransform() const { return m_Transform; }
    virtual const unsigned short* GetNameMesh() const { return m_NameMesh.c_str(); }
    // Copies the name with its terminator into out, which holds 260 units.
    virtual void GetNameMesh(unsigned short* out) const;
    virtual const unsigned short* GetNameModel() const { return m_NameModel.c_str(); }
    virtual void GetNameModel(unsigned short* out) const;
    virtual int GetNumberModel() const { return m_NumberModel; }
    virtual bool Empty() const { return m_ID == -1; }
    virtual int Is2DModel() const { return m_Is2D; }
    // Rescales a 2D record to the back buffer; 0 here.
    virtual ZELRESULT ReInit() { return 0; }
    // With a manager, DeleteMesh(this, flag) and its result; else 0.
    virtual ZELRESULT Release(int flag = 0);

    int GetID() const { return m_ID; }
    CMeshManager* GetManager() const { return m_Manager; }

  protected:
    friend class CMeshManager;

    CBaseMesh(const CBaseMesh&) = delete;
    CBaseMesh& operator=(const CBaseMesh&) = delete;
    // Drops this handle's record before it takes another one.
    void Drop();

    // The copies and rescaling of the handle types, through the manager's
    // member for each type (AddRefMesh, ReInitMesh): the target shares the
    // source's record; a source without a manager leaves the target empty.
    template <typename Handle> static void CopyHandle(const Handle& source, Handle& target)
    {
        if (source.m_Manager != nullptr) source.m_Manager->AddRefMesh(source, target);
    }
    template <typename Handle> static Handle& AssignHandle(const Handle& source, Handle& target)
    {
        if (&source == &target) return target;
        if (source.m_Manager != nullptr)
            source.m_Manager->AddRefMesh(source, target);
        else
            target.Drop();
        return target;
    }
    template <typename Handle> static ZELRESULT ReInitHandle(Handle& handle)
    {
        return handle.m_Manager != nullptr ? handle.m_Manager->ReInitMesh(handle) : 0;
    }

    int32_t m_ID = -1;
    zelplat::WString m_NameMesh;
    zelplat::WString m_NameModel;
    int32_t m_NumberModel = 0;
    zelmath::AABBox3<float> m_Box;
    zelmath::Mat4<float> m_Transform = zelmath::Mat4<float>::Identity();
    CMeshManager* m_Manager = nullptr;
    int32_t m_Is2D = 0;
};

} // namespace zelcore
