// The handle of an indexed triangle set.
#pragma once

#include <vector>

#include "Core/Math/Triangle3.h"
#include "Render/MeshManager/MeshPoint.h"

namespace zelcore {

class CMeshTri : public CMeshPoint {
  public:
    CMeshTri() = default;
    CMeshTri(const CMeshTri& source);
    CMeshTri& operator=(const CMeshTri& source);

    ZELRESULT ReInit() override;

    // 0 without a manager.
    virtual DWORD GetCountTri() const;
    virtual void GetListTri(std::vector<zelmath::Triangle3<float>>& out, DWORD& count, bool transformed) const;
    virtual void GetListTri(zelmath::Triangle3<float>* out, DWORD& count, bool transformed) const;
    // The zero triangle without a manager or for an index past the end.
    virtual zelmath::Triangle3<float> GetTri(DWORD index, bool transformed) const;
    virtual ZELRESULT Clone(const CMeshTri& src);

  private:
    using CMeshPoint::Clone;
};

} // namespace zelcore
