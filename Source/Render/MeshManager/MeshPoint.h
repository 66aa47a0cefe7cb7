// The handle of a point set. Points are read back as stored or moved by the
// record's transform.
#pragma once

#include <vector>

#include "Core/Math/Vec3.h"
#include "Render/MeshManager/BaseMesh.h"

namespace zelcore {

class CMeshPoint : public CBaseMesh {
  public:
    CMeshPoint() = default;
    // A copy of a bound handle is another reference to the same record.
    CMeshPoint(const CMeshPoint& source);
    CMeshPoint& operator=(const CMeshPoint& source);

    ZELRESULT ReInit() override;

    virtual DWORD GetCountPoint() const { return m_CountPoint; }
    // The zero vector without a manager or for an index past the end.
    virtual zelmath::Vec3<float> GetPoint(DWORD index, bool transformed) const;
    // count := at most count (and out.size()) points written; out untouched
    // without a manager.
    virtual void GetListPoint(std::vector<zelmath::Vec3<float>>& out, DWORD& count, bool transformed) const;
    virtual void GetListPoint(zelmath::Vec3<float>* out, DWORD& count, bool transformed) const;
    // This handle drops its record and refers to a new copy of src's.
    virtual ZELRESULT Clone(const CMeshPoint& src);

  protected:
    friend class CMeshManager;
    uint32_t m_CountPoint = 0;
};

} // namespace zelcore
