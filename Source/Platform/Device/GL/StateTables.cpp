// The state tables.
#include "Platform/Device/GL/StateTables.h"

#include <array>

namespace zelplat {

namespace {

// Turns Direct3D state numbers and values into GL terms. Two short lists pair each state with the
// groups it feeds, and they are expanded on first use into arrays indexed by state number. The
// other tables are arrays of GL enums indexed directly by the Direct3D value and read through
// Lookup, which supplies a default for values outside the table. The filter, vertex count and
// opaque target functions compute their answer with a switch or comparison instead. Apart from the
// two arrays built once, nothing is stored, so calls may come in any order.
struct SGroupEntry {
    DWORD state;
    // A mask of EStateGroup bits, since one state can feed several groups: D3DRS_LIGHTING sets
    // both kGroupKey and kGroupLights.
    uint32_t group;
};

// States left out of this list report kGroupNone, so a newly supported state has to be added here
// or its changes mark nothing dirty. The alpha test shows the split: its function is part of the
// program key, while its reference value is only a constant and needs no other program.
const SGroupEntry kRenderStateGroups[] = {
    {D3DRS_ZENABLE, kGroupDepth},
    {D3DRS_FILLMODE, kGroupRaster},
    {D3DRS_SHADEMODE, kGroupKey},
    {D3DRS_ZWRITEENABLE, kGroupDepth},
    {D3DRS_ALPHATESTENABLE, kGroupKey},
    {D3DRS_SRCBLEND, kGroupBlend},
    {D3DRS_DESTBLEND, kGroupBlend},
    {D3DRS_CULLMODE, kGroupRaster},
    {D3DRS_ZFUNC, kGroupDepth},
    {D3DRS_ALPHAREF, kGroupConstants},
    {D3DRS_ALPHAFUNC, kGroupKey},
    {D3DRS_ALPHABLENDENABLE, kGroupBlend},
    {D3DRS_FOGENABLE, kGroupKey},
    {D3DRS_SPECULARENABLE, kGroupKey},
    {D3DRS_FOGCOLOR, kGroupConstants},
    {D3DRS_FOGTABLEMODE, kGroupKey},
    {D3DRS_FOGSTART, kGroupConstants},
    {D3DRS_FOGEND, kGroupConstants},
    {D3DRS_FOGDENSITY, kGroupConstants},
    {D3DRS_RANGEFOGENABLE, kGroupKey},
    {D3DRS_STENCILENABLE, kGroupStencil},
    {D3DRS_STENCILFAIL, kGroupStencil},
    {D3DRS_STENCILZFAIL, kGroupStencil},
    {D3DRS_STENCILPASS, kGroupStencil},
    {D3DRS_STENCILFUNC, kGroupStencil},
    {D3DRS_STENCILREF, kGroupStencil},
    {D3DRS_STENCILMASK, kGroupStencil},
    {D3DRS_STENCILWRITEMASK, kGroupStencil},
    {D3DRS_TEXTUREFACTOR, kGroupConstants},
    {D3DRS_LIGHTING, kGroupKey | kGroupLights},
    {D3DRS_AMBIENT, kGroupConstants},
    {D3DRS_FOGVERTEXMODE, kGroupKey},
    {D3DRS_COLORVERTEX, kGroupKey},
    {D3DRS_LOCALVIEWER, kGroupKey},
    {D3DRS_NORMALIZENORMALS, kGroupKey},
    {D3DRS_DIFFUSEMATERIALSOURCE, kGroupKey},
    {D3DRS_SPECULARMATERIALSOURCE, kGroupKey},
    {D3DRS_AMBIENTMATERIALSOURCE, kGroupKey},
    {D3DRS_EMISSIVEMATERIALSOURCE, kGroupKey},
    {D3DRS_VERTEXBLEND, kGroupKey | kGroupTransforms},
    {D3DRS_COLORWRITEENABLE, kGroupRaster},
    {D3DRS_BLENDOP, kGroupBlend},
    {D3DRS_SCISSORTESTENABLE, kGroupRaster},
    {D3DRS_SLOPESCALEDEPTHBIAS, kGroupKey | kGroupConstants},
    {D3DRS_TWOSIDEDSTENCILMODE, kGroupStencil},
    {D3DRS_CCW_STENCILFAIL, kGroupStencil},
    {D3DRS_CCW_STENCILZFAIL, kGroupStencil},
    {D3DRS_CCW_STENCILPASS, kGroupStencil},
    {D3DRS_CCW_STENCILFUNC, kGroupStencil},
    {D3DRS_BLENDFACTOR, kGroupBlend},
    {D3DRS_DEPTHBIAS, kGroupKey | kGroupConstants},
    {D3DRS_SEPARATEALPHABLENDENABLE, kGroupBlend},
    {D3DRS_SRCBLENDALPHA, kGroupBlend},
    {D3DRS_DESTBLENDALPHA, kGroupBlend},
    {D3DRS_BLENDOPALPHA, kGroupBlend},
};

const SGroupEntry kStageStateGroups[] = {
    {D3DTSS_COLOROP, kGroupKey},       {D3DTSS_COLORARG1, kGroupKey},     {D3DTSS_COLORARG2, kGroupKey},
    {D3DTSS_ALPHAOP, kGroupKey},       {D3DTSS_ALPHAARG1, kGroupKey},     {D3DTSS_ALPHAARG2, kGroupKey},
    {D3DTSS_TEXCOORDINDEX, kGroupKey}, {D3DTSS_TEXTURETRANSFORMFLAGS, kGroupKey},
    {D3DTSS_COLORARG0, kGroupKey},     {D3DTSS_ALPHAARG0, kGroupKey},     {D3DTSS_RESULTARG, kGroupKey},
    {D3DTSS_CONSTANT, kGroupConstants},
};

// N cannot be deduced and is named by the caller; M comes from the list. The write is unchecked,
// so each listed state must be below N.
template <size_t N, size_t M>
std::array<uint32_t, N> BuildGroups(const SGroupEntry (&entries)[M])
{
    // The braces zero the array, which makes kGroupNone the answer for unlisted states.
    std::array<uint32_t, N> groups{};
    for (const SGroupEntry& e : entries)
        groups[e.state] = e.group;
    return groups;
}

// Marks a Direct3D value with no GL counterpart (GL_ZERO is 0, so 0 cannot).
constexpr GLenum kNone = ~0u;

// N follows the table's length, so adding an entry widens the accepted range by itself. With the
// six entries of kBlendOps, 5 gives GL_MAX, while 0 (a kNone entry) and 6 (past the end) both give
// the fallback.
template <size_t N>
GLenum Lookup(const GLenum (&table)[N], DWORD value, GLenum fallback)
{
    return value < N && table[value] != kNone ? table[value] : fallback;
}

// Indexed by the Direct3D value.
const GLenum kBlendFactors[] = {kNone,
                                GL_ZERO,
                                GL_ONE,
                                GL_SRC_COLOR,
                                GL_ONE_MINUS_SRC_COLOR,
                                GL_SRC_ALPHA,
                                GL_ONE_MINUS_SRC_ALPHA,
                                GL_DST_ALPHA,
                                GL_ONE_MINUS_DST_ALPHA,
                                GL_DST_COLOR,
                                GL_ONE_MINUS_DST_COLOR,
                                GL_SRC_ALPHA_SATURATE,
                                GL_SRC_ALPHA,
                                GL_ONE_MINUS_SRC_ALPHA,
                                GL_CONSTANT_COLOR,
                                GL_ONE_MINUS_CONSTANT_COLOR};
const GLenum kBlendOps[] = {kNone, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const GLenum kCompare[] = {kNone, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Direct3D's saturating INCRSAT and DECRSAT (4 and 5) are GL's plain GL_INCR and GL_DECR, which
// clamp; its INCR and DECR (7 and 8) wrap.
const GLenum kStencilOps[] = {kNone, GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const GLenum kFill[] = {kNone, GL_POINT, GL_LINE, GL_FILL};
const GLenum kAddress[] = {kNone, GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_BORDER,
                           GL_MIRROR_CLAMP_TO_EDGE};
const GLenum kPrimitives[] = {kNone, GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};

}  // namespace

uint32_t RenderStateGroup(DWORD state)
{
    // Built on the first call and only read afterwards.
    static const auto groups = BuildGroups<kRenderStateCount>(kRenderStateGroups);
    return state < kRenderStateCount ? groups[state] : kGroupNone;
}

uint32_t StageStateGroup(DWORD state)
{
    static const auto groups = BuildGroups<kStageStateCount>(kStageStateGroups);
    return state < kStageStateCount ? groups[state] : kGroupNone;
}

GLenum BlendFactor(DWORD d3dBlend)
{
    return Lookup(kBlendFactors, d3dBlend, GL_ONE);
}

GLenum BlendOperation(DWORD d3dBlendOp)
{
    return Lookup(kBlendOps, d3dBlendOp, GL_FUNC_ADD);
}

bool BackBufferHasAlpha(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A2R10G10B10;
}

// Takes a GL factor, such as BlendFactor returns, not a Direct3D value. Each case puts 1 in place
// of the destination alpha: 1 - Ad becomes 0, and min(As, 1 - Ad) becomes min(As, 0), also 0.
GLenum FactorOverOpaqueTarget(GLenum factor)
{
    switch (factor) {
    case GL_DST_ALPHA: return GL_ONE;
    case GL_ONE_MINUS_DST_ALPHA: return GL_ZERO;
    case GL_SRC_ALPHA_SATURATE: return GL_ZERO;  // min(As, 1 - Ad)
    default: return factor;
    }
}

// An unknown comparison passes everything, so it hides no pixels.
GLenum CompareFunction(DWORD d3dCmp)
{
    return Lookup(kCompare, d3dCmp, GL_ALWAYS);
}

GLenum StencilOperation(DWORD d3dStencilOp)
{
    return Lookup(kStencilOps, d3dStencilOp, GL_KEEP);
}

GLenum FillMode(DWORD d3dFill)
{
    return Lookup(kFill, d3dFill, GL_FILL);
}

GLenum AddressMode(DWORD d3dAddress)
{
    return Lookup(kAddress, d3dAddress, GL_REPEAT);
}

GLenum MinFilter(DWORD minFilter, DWORD mipFilter)
{
    // Anisotropic filtering and the values above it count as linear too; only none and point give
    // nearest.
    const bool linear = minFilter >= D3DTEXF_LINEAR;
    switch (mipFilter) {
    // Without a mip filter the GL enum must be one without MIPMAP, so that only the base level is
    // sampled.
    case D3DTEXF_NONE:
        return linear ? GL_LINEAR : GL_NEAREST;
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    default:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

GLenum MagFilter(DWORD magFilter)
{
    return magFilter >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
}

// Unknown types come out as triangles here, but VertexCount gives 0 vertices for them.
GLenum PrimitiveMode(DWORD d3dPrimitive)
{
    return Lookup(kPrimitives, d3dPrimitive, GL_TRIANGLES);
}

// Lists use separate vertices for each primitive, while strips and fans share them: 10 triangles
// take 30 vertices as a list but 12 as a strip, three for the first and one for each of the other
// nine.
UINT VertexCount(DWORD d3dPrimitive, UINT count)
{
    switch (d3dPrimitive) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count + 1;
    case D3DPT_TRIANGLELIST: return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return count + 2;
    default: return 0;
    }
}

}  // namespace zelplat
