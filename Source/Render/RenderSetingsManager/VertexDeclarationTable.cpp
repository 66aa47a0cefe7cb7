// Element lists of the named vertex layouts; offsets follow the vertex records
// of the model files (three floats of position, blend weights, three of normal,
// a packed colour, two floats per texture coordinate set).
#include "Render/RenderSetingsManager/VertexDeclarationTable.h"

namespace zelcore {
namespace {

// Builds one element with the default method. The type and usage are cast because the structure
// stores them as bytes and brace initialisation refuses an implicit narrowing of a parameter. The
// index tells apart elements of the same usage, such as the first and second texture coordinate
// sets.
constexpr D3DVERTEXELEMENT9 E(WORD stream, WORD offset, D3DDECLTYPE type, D3DDECLUSAGE usage, BYTE index = 0)
{
    return {stream, offset, static_cast<BYTE>(type), D3DDECLMETHOD_DEFAULT, static_cast<BYTE>(usage), index};
}

// The lists carry no length, so Direct3D finds the end of one only by this marker. Each list must
// close with it, or the reader would run on into unrelated memory.
constexpr D3DVERTEXELEMENT9 kEnd = D3DDECL_END();
// The position fills bytes 0 to 11 of stream 0 in every layout here, so whatever follows it in
// that stream starts at 12.
constexpr D3DVERTEXELEMENT9 kPos = E(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
// The normal sits directly behind the position and ends at byte 24. This constant fits only
// layouts without blend weights, since weights push the normal further back.
constexpr D3DVERTEXELEMENT9 kNormal12 = E(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL);

const D3DVERTEXELEMENT9 kXYZ[] = {kPos, kEnd};
const D3DVERTEXELEMENT9 kXYZNormal[] = {kPos, kNormal12, kEnd};
// Without a normal, the packed colour takes offset 12 and the record ends at 16 bytes.
const D3DVERTEXELEMENT9 kXYZDiffuse[] = {kPos, E(0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR), kEnd};
// The offsets are running sums: 12 bytes of position plus 12 of normal put the colour at 24, and
// its 4 bytes end the record at 28.
const D3DVERTEXELEMENT9 kXYZNormalDiffuse[] = {kPos, kNormal12, E(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                               kEnd};
const D3DVERTEXELEMENT9 kXYZTex1[] = {kPos, E(0, 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};
const D3DVERTEXELEMENT9 kXYZNormalTex1[] = {kPos, kNormal12, E(0, 24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                            kEnd};
// Both sets share the usage and differ in index, 0 and 1. Each takes 8 bytes, so they lie at 24
// and 32 and the record is 40 bytes long.
const D3DVERTEXELEMENT9 kXYZNormalTex2[] = {kPos, kNormal12, E(0, 24, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                            E(0, 32, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1), kEnd};
// The colour occupies bytes 24 to 27, which moves the texture coordinates to 28, where the layout
// without colour has them at 24.
const D3DVERTEXELEMENT9 kXYZNormalDiffuseTex1[] = {kPos, kNormal12,
                                                   E(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                                   E(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};
// The longest interleaved record of the table: 12 + 12 + 4 + 8 + 8 = 44 bytes. Inserting an
// element in the middle means shifting each offset behind it.
const D3DVERTEXELEMENT9 kXYZNormalDiffuseTex2[] = {kPos,
                                                   kNormal12,
                                                   E(0, 24, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                                   E(0, 28, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                                   E(0, 36, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
                                                   kEnd};
// With no normal, the colour is at 12 and the coordinates at 16, for a record of 24 bytes.
const D3DVERTEXELEMENT9 kXYZDiffuseTex1[] = {kPos, E(0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                             E(0, 16, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};
// The colour has a stream of its own, so its offset starts again at 0. Stream 0 stays the plain
// 24-byte position and normal record, which lets the same geometry buffer serve with or without
// colours.
const D3DVERTEXELEMENT9 kXYZNormal_Diffuse[] = {kPos, kNormal12, E(1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                                kEnd};
const D3DVERTEXELEMENT9 kXYZ_Tex1[] = {kPos, E(1, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};
const D3DVERTEXELEMENT9 kXYZNormal_Tex1[] = {kPos, kNormal12, E(1, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                             kEnd};
// The number after "Tex" counts coordinate sets, and each set takes a separate stream: set 0 is
// read from stream 1 and set 1 from stream 2. A buffer with both sets interleaved does not fit
// this layout.
const D3DVERTEXELEMENT9 kXYZNormal_Tex2[] = {kPos, kNormal12, E(1, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                             E(2, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1), kEnd};
// The stream number runs one ahead of the usage index here: streams 1, 2 and 3 feed sets 0, 1 and
// 2.
const D3DVERTEXELEMENT9 kXYZNormal_Tex3[] = {kPos,
                                             kNormal12,
                                             E(1, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                             E(2, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
                                             E(3, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 2),
                                             kEnd};
// The colour comes first and takes stream 1, so the texture coordinates move to stream 2, whereas
// the layout without colour reads them from stream 1. Buffers have to be bound to match.
const D3DVERTEXELEMENT9 kXYZNormal_Diffuse_Tex1[] = {kPos, kNormal12,
                                                     E(1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                                     E(2, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};
const D3DVERTEXELEMENT9 kXYZNormal_Diffuse_Tex2[] = {kPos,
                                                     kNormal12,
                                                     E(1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                                     E(2, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                                     E(3, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
                                                     kEnd};
// Uses five streams, 0 to 4: geometry, colour, then three coordinate sets. The gap between stream
// number and usage index is two here because of the colour stream.
const D3DVERTEXELEMENT9 kXYZNormal_Diffuse_Tex3[] = {kPos,
                                                     kNormal12,
                                                     E(1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                                     E(2, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD),
                                                     E(3, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1),
                                                     E(4, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 2),
                                                     kEnd};
// The digit after "B" is the number of blend weights, stored as floats between the position and
// the normal. One weight takes 4 bytes, so the normal starts at 16 and the record is 28 bytes
// long.
const D3DVERTEXELEMENT9 kXYZB1Normal[] = {kPos, E(0, 12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT),
                                          E(0, 16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL), kEnd};
const D3DVERTEXELEMENT9 kXYZB1Normal_Tex1[] = {kPos, E(0, 12, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_BLENDWEIGHT),
                                               E(0, 16, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
                                               E(1, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};
// Two weights take 8 bytes, which puts the normal at 20 and ends the record at 32.
const D3DVERTEXELEMENT9 kXYZB2Normal[] = {kPos, E(0, 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT),
                                          E(0, 20, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL), kEnd};
const D3DVERTEXELEMENT9 kXYZB2Normal_Tex1[] = {kPos, E(0, 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT),
                                               E(0, 20, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
                                               E(1, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};
// Three weights fill bytes 12 to 23, so the normal starts at 24 and the record is 36 bytes long.
// This matches the first 24 bytes of a position and normal record in size only: bytes 12 to 23 are
// weights here.
const D3DVERTEXELEMENT9 kXYZB3Normal[] = {kPos, E(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT),
                                          E(0, 24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL), kEnd};
const D3DVERTEXELEMENT9 kXYZB3Normal_Tex1[] = {kPos, E(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDWEIGHT),
                                               E(0, 24, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
                                               E(1, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), kEnd};

// The array size is fixed by the constant in the header, so the two must change together. A row
// too many does not compile, but a row too few compiles and leaves a last entry with null
// pointers. Order matters as well, since callers see the rows by position.
const SVertexDeclarationRow kRows[kVertexDeclarationCount] = {
    {"XYZ", kXYZ},
    {"XYZNormal", kXYZNormal},
    {"XYZDiffuse", kXYZDiffuse},
    {"XYZNormalDiffuse", kXYZNormalDiffuse},
    {"XYZTex1", kXYZTex1},
    {"XYZNormalTex1", kXYZNormalTex1},
    {"XYZNormalTex2", kXYZNormalTex2},
    {"XYZNormalDiffuseTex1", kXYZNormalDiffuseTex1},
    {"XYZNormalDiffuseTex2", kXYZNormalDiffuseTex2},
    {"XYZDiffuseTex1", kXYZDiffuseTex1},
    {"XYZNormal_Diffuse", kXYZNormal_Diffuse},
    {"XYZ_Tex1", kXYZ_Tex1},
    {"XYZNormal_Tex1", kXYZNormal_Tex1},
    {"XYZNormal_Tex2", kXYZNormal_Tex2},
    {"XYZNormal_Tex3", kXYZNormal_Tex3},
    {"XYZNormal_Diffuse_Tex1", kXYZNormal_Diffuse_Tex1},
    {"XYZNormal_Diffuse_Tex2", kXYZNormal_Diffuse_Tex2},
    {"XYZNormal_Diffuse_Tex3", kXYZNormal_Diffuse_Tex3},
    {"XYZB1Normal", kXYZB1Normal},
    {"XYZB1Normal_Tex1", kXYZB1Normal_Tex1},
    {"XYZB2Normal", kXYZB2Normal},
    {"XYZB2Normal_Tex1", kXYZB2Normal_Tex1},
    {"XYZB3Normal", kXYZB3Normal},
    {"XYZB3Normal_Tex1", kXYZB3Normal_Tex1},
};

} // namespace

// The rows are static and stay valid for the whole run. The pointer carries no size, so a caller
// must stop at kVertexDeclarationCount.
const SVertexDeclarationRow* VertexDeclarationRows() { return kRows; }

} // namespace zelcore
