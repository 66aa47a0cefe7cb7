// Tables from Direct3D state values to GL enums, and from state numbers to the
// group of GL state (or program key) they feed. The device marks a group dirty
// when one of its states changes and rebuilds only dirty groups at draw time.
#pragma once

#include "Platform/Device/D3D9Types.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>

namespace zelplat {

enum EStateGroup : uint32_t {
    kGroupNone = 0,
    kGroupBlend = 1u << 0,
    kGroupDepth = 1u << 1,
    kGroupStencil = 1u << 2,
    kGroupRaster = 1u << 3,
    kGroupKey = 1u << 4,        // changes the generated program
    kGroupConstants = 1u << 5,  // the fixed-function uniform block
    kGroupTransforms = 1u << 6,
    kGroupLights = 1u << 7,
    kGroupVertexInput = 1u << 8,
    kGroupStreams = 1u << 9,
    kGroupTextures = 1u << 10,
    kGroupSamplers = 1u << 11,
    kGroupViewport = 1u << 12,
    kGroupProjection = 1u << 13,  // projection, viewport and depth range uniforms
    kGroupAll = 0x3fff
};

constexpr DWORD kRenderStateCount = 210;
constexpr DWORD kStageStateCount = 33;
constexpr DWORD kSamplerStateCount = 14;

uint32_t RenderStateGroup(DWORD state);
uint32_t StageStateGroup(DWORD state);

GLenum BlendFactor(DWORD d3dBlend);
GLenum BlendOperation(DWORD d3dBlendOp);
// Whether a back buffer of the format keeps alpha (A8R8G8B8 does, X8R8G8B8 not).
bool BackBufferHasAlpha(D3DFORMAT format);
// A blend factor as it comes out over a target without alpha, whose
// destination alpha Direct3D reads as 1 whatever the GL buffer holds.
GLenum FactorOverOpaqueTarget(GLenum factor);
GLenum CompareFunction(DWORD d3dCmp);
GLenum StencilOperation(DWORD d3dStencilOp);
GLenum FillMode(DWORD d3dFill);
GLenum AddressMode(DWORD d3dAddress);
// The GL minification filter for Direct3D's min and mip filter pair.
GLenum MinFilter(DWORD minFilter, DWORD mipFilter);
GLenum MagFilter(DWORD magFilter);
GLenum PrimitiveMode(DWORD d3dPrimitive);
// Vertices used by count primitives of the type; 0 for unknown types.
UINT VertexCount(DWORD d3dPrimitive, UINT count);

// Float states travel as the bit pattern of the float.
inline float AsFloat(DWORD bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// A D3DCOLOR (0xAARRGGBB) as red, green, blue, alpha in 0..1.
inline void ColorToFloats(D3DCOLOR c, float out[4])
{
    out[0] = ((c >> 16) & 0xff) / 255.f;
    out[1] = ((c >> 8) & 0xff) / 255.f;
    out[2] = (c & 0xff) / 255.f;
    out[3] = (c >> 24) / 255.f;
}

}  // namespace zelplat
