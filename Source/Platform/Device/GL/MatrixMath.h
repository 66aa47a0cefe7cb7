// The few matrix operations the device needs, on Direct3D's row-major,
// row-vector matrices.
#pragma once

#include "Platform/Device/D3D9Types.h"

namespace zelplat {

D3DMATRIX IdentityMatrix();
// a then b: a point goes through a first, as v * a * b.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
// The matrix that carries normals for m: the inverse transpose of its upper
// 3x3, in a 4x4 with no translation. A singular m gives the identity.
D3DMATRIX NormalMatrix(const D3DMATRIX& m);
// out = NormalMatrix(Multiply(x, y)), without the rest of the product.
void NormalMatrixOfProduct(const D3DMATRIX& x, const D3DMATRIX& y, D3DMATRIX& out);
// v * m for a direction (w 0) or a point (w 1).
D3DVECTOR TransformVector(const D3DVECTOR& v, const D3DMATRIX& m, float w);

}  // namespace zelplat
