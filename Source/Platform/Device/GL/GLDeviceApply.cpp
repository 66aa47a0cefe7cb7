// The draw-time half of the device: dirty state groups become GL state, the
// fixed-function key picks a cached program, and the uniform blocks are
// refreshed when their inputs changed.
#include "Platform/Device/GL/GLDevice.h"

#include "Platform/Device/GL/GLTexture.h"
#include "Platform/Device/GL/GLVertexBuffer.h"
#include "Platform/Device/GL/GLVertexDeclaration.h"
#include "Platform/Device/GL/MatrixMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelplat {

namespace {

void CopyColor(const D3DCOLORVALUE& c, float out[4])
{
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// A vertex with n weights blends n + 1 matrices, because the last weight is implied as one minus
// the others: D3DVBF_2WEIGHTS gives 3. Every other value, disabled blending included, uses the
// first world matrix alone.
uint8_t MatricesForBlend(DWORD vertexBlend)
{
    switch (vertexBlend) {
    case D3DVBF_1WEIGHTS: return 2;
    case D3DVBF_2WEIGHTS: return 3;
    case D3DVBF_3WEIGHTS: return 4;
    default: return 1;
    }
}

// With colour vertex off, the vertex colours are ignored whatever source is set. An unknown source
// also falls back to the material.
uint8_t ColorSource(DWORD source, bool colorVertex)
{
    if (!colorVertex)
        return kFromMaterial;
    return source == D3DMCS_COLOR1 ? kFromDiffuse : source == D3DMCS_COLOR2 ? kFromSpecular : kFromMaterial;
}

// Direct3D's pixel centres are at integer coordinates, GL's half a pixel
// further. The shift is a little short of half a pixel so that edges on
// integer coordinates fall just inside the top and left pixels, which is
// Direct3D's fill rule, whatever GL's tie-break on the flipped y axis.
constexpr float kPixelShift = 0.5f - 1.f / 128.f;

// The world-view matrix as the camera-space position sees it: x, y and z, w dropped.
D3DMATRIX Affine(const D3DMATRIX& m)
{
    D3DMATRIX r = m;
    // The fourth column makes w from a row vector. With 0, 0, 0, 1 there, a position of w 1 comes
    // out with w 1.
    r._14 = r._24 = r._34 = 0.f;
    r._44 = 1.f;
    return r;
}

// The comparison is exact on purpose: a matrix that is off by rounding only sends
// DeriveWorldViewProj down its longer path.
bool IsAffine(const D3DMATRIX& m)
{
    return m._14 == 0.f && m._24 == 0.f && m._34 == 0.f && m._44 == 1.f;
}

// Alpha is left 0, since the alphas do not come from the light products: ApplyConstants puts them
// in sceneColor and specularAlpha.
void MultiplyColor(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b, float out[4])
{
    out[0] = a.r * b.r;
    out[1] = a.g * b.g;
    out[2] = a.b * b.b;
    out[3] = 0.f;
}

}  // namespace

// The order of the steps matters. Vertex input and lights raise further groups, the key reads the
// lights collected just before it, and the uniforms go to the program the key picked. An early
// return leaves m_Dirty as it is, so the next draw applies those groups again. Stream bindings are
// not made here but in ApplyStreams.
HRESULT CGLDevice::PrepareDraw()
{
    if (!m_Context->MakeCurrentForDraw())
        return D3DERR_INVALIDCALL;
    CGLVertexDeclaration* layout = CurrentLayout();
    if (!layout)
        return D3DERR_INVALIDCALL;
    // Forgetting what GL holds takes more than the dirty bits: the context, the samplers, the
    // layout's streams and the uploaded block each filter out unchanged values on their own.
    if (ReapplyEverything()) {
        m_Context->Invalidate();
        for (auto& applied : m_AppliedSamplers)
            applied.known = false;
        m_Dirty = kGroupAll;
        m_DirtySamplers = 0xffff;
        m_AppliedLayout = 0;
        m_Program = nullptr;
        m_BlockUploaded = false;
        layout->ForgetStreams();
    }
    // Layouts are told apart by serial, as a new object may get the address of a released one. A
    // new layout can change the key as well, because its traits are part of it.
    if (layout->Serial() != m_AppliedLayout)
        m_Dirty |= kGroupVertexInput | kGroupKey;
    m_Context->BindDrawFramebuffer(m_SwapChain.Framebuffer());
    m_Context->BindVertexArray(layout->VertexArray());
    if (m_Dirty & kGroupBlend)
        ApplyBlend();
    if (m_Dirty & kGroupDepth)
        ApplyDepth();
    if (m_Dirty & kGroupStencil)
        ApplyStencil();
    if (m_Dirty & kGroupRaster)
        ApplyRaster();
    if (m_Dirty & kGroupViewport)
        ApplyViewport();
    if (m_Dirty & kGroupVertexInput)
        ApplyVertexInput();
    if (m_Dirty & kGroupTextures)
        ApplyTextures();
    if (m_Dirty & kGroupSamplers)
        ApplySamplers();
    if (m_Dirty & kGroupLights)
        ApplyLights();
    if (m_Dirty & kGroupKey) {
        // Most changes that may touch the key leave it as it was: a lookup only for a new key.
        const SFixedFunctionKey key = BuildKey();
        if (!m_Program || !(key == m_Key)) {
            m_Key = key;
            m_Program = m_Programs.ProgramFor(key);
        }
    }
    // The failed program stays in m_Program, so later draws with the same key fail here without
    // another lookup.
    if (!m_Program->name)
        return D3DERR_DRIVERINTERNALERROR;
    m_Context->UseProgram(m_Program->name);
    // A change is turned into a new version because only the current program is served now. If
    // program A got version 5 and version 6 arises while B draws, A sees the difference when it is
    // picked again, long after the dirty bit is gone.
    if (m_Dirty & kGroupTransforms)
        ++m_TransformVersion;
    if (m_Dirty & kGroupProjection) {
        // The world-view-projection product carries the projection too.
        ++m_ProjectionVersion;
        ++m_TransformVersion;
    }
    if (m_Program->transformsSet != m_TransformVersion)
        ApplyTransforms();
    if (m_Program->projectionSet != m_ProjectionVersion)
        ApplyProjection();
    if (m_Dirty & kGroupConstants)
        ApplyConstants();
    // The streams bit outlives this call, since ApplyStreams has yet to act on it and clears it
    // itself.
    m_Dirty &= kGroupStreams;
    return D3D_OK;
}

void CGLDevice::ApplyBlend()
{
    const DWORD* rs = m_RenderStates;
    m_Context->Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
    // Shared by the colour and the alpha pair, so the "both" factors work the same way in each.
    auto factors = [](DWORD src, DWORD dst, GLenum& glSrc, GLenum& glDst) {
        glSrc = BlendFactor(src);
        glDst = BlendFactor(dst);
        // The "both" factors set the destination factor too.
        if (src == D3DBLEND_BOTHSRCALPHA)
            glDst = GL_ONE_MINUS_SRC_ALPHA;
        else if (src == D3DBLEND_BOTHINVSRCALPHA) {
            // Here the source factor is replaced too: with a source alpha of 0.25, the source
            // counts 0.75 and the destination 0.25.
            glSrc = GL_ONE_MINUS_SRC_ALPHA;
            glDst = GL_SRC_ALPHA;
        }
    };
    GLenum srcRgb, dstRgb, srcAlpha, dstAlpha;
    factors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], srcRgb, dstRgb);
    GLenum opAlpha = BlendOperation(rs[D3DRS_BLENDOP]);
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        factors(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], srcAlpha, dstAlpha);
        opAlpha = BlendOperation(rs[D3DRS_BLENDOPALPHA]);
    } else {
        // Direct3D has one equation for all four channels unless separate alpha blending is on,
        // while GL's call takes both pairs every time.
        srcAlpha = srcRgb;
        dstAlpha = dstRgb;
    }
    // A target without alpha reads as alpha 1 in Direct3D, and the format asked for decides this.
    // The step comes last so that it covers all four factors, those set by the "both" cases
    // included.
    if (!BackBufferHasAlpha(m_Params.BackBufferFormat)) {
        srcRgb = FactorOverOpaqueTarget(srcRgb);
        dstRgb = FactorOverOpaqueTarget(dstRgb);
        srcAlpha = FactorOverOpaqueTarget(srcAlpha);
        dstAlpha = FactorOverOpaqueTarget(dstAlpha);
    }
    m_Context->BlendFunc(srcRgb, dstRgb, srcAlpha, dstAlpha);
    m_Context->BlendEquation(BlendOperation(rs[D3DRS_BLENDOP]), opAlpha);
    m_Context->BlendColor(rs[D3DRS_BLENDFACTOR]);
}

void CGLDevice::ApplyDepth()
{
    const DWORD* rs = m_RenderStates;
    // Without a depth buffer the test stays off whatever the state says. Turning the test off also
    // stops depth writes in GL, as it does in Direct3D, so the mask needs no special case.
    // D3DZB_USEW counts as on.
    m_Context->Enable(GL_DEPTH_TEST, m_SwapChain.HasDepth() && rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    m_Context->DepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
    m_Context->DepthMask(rs[D3DRS_ZWRITEENABLE] != FALSE);
}

void CGLDevice::ApplyStencil()
{
    const DWORD* rs = m_RenderStates;
    m_Context->Enable(GL_STENCIL_TEST, rs[D3DRS_STENCILENABLE] != FALSE);
    // Only the low eight bits count. GL would clamp a larger reference instead of wrapping it:
    // 0x101 becomes 1 here, where an eight-bit buffer would otherwise compare with 255.
    const GLint ref = static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xff);
    const GLuint mask = rs[D3DRS_STENCILMASK];
    const bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != FALSE;
    // GL's front faces are Direct3D's clockwise ones (see the front-face setup).
    m_Context->StencilFunc(GL_FRONT, CompareFunction(rs[D3DRS_STENCILFUNC]), ref, mask);
    m_Context->StencilOp(GL_FRONT, StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                         StencilOperation(rs[D3DRS_STENCILPASS]));
    // GL keeps separate state for back faces, so one-sided mode must copy the front settings to
    // them; otherwise values from an earlier two-sided draw would stay in force. Reference and
    // masks are shared by both sides in Direct3D.
    const D3DRENDERSTATETYPE func = twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC;
    const D3DRENDERSTATETYPE fail = twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL;
    const D3DRENDERSTATETYPE zfail = twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL;
    const D3DRENDERSTATETYPE pass = twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS;
    m_Context->StencilFunc(GL_BACK, CompareFunction(rs[func]), ref, mask);
    m_Context->StencilOp(GL_BACK, StencilOperation(rs[fail]), StencilOperation(rs[zfail]), StencilOperation(rs[pass]));
    m_Context->StencilMask(rs[D3DRS_STENCILWRITEMASK]);
}

void CGLDevice::ApplyRaster()
{
    const DWORD* rs = m_RenderStates;
    const DWORD cull = rs[D3DRS_CULLMODE];
    m_Context->Enable(GL_CULL_FACE, cull == D3DCULL_CW || cull == D3DCULL_CCW);
    // Clockwise faces are GL's front faces here, so D3DCULL_CW removes the front. With culling off
    // the face chosen has no effect.
    m_Context->CullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    m_Context->PolygonMode(FillMode(rs[D3DRS_FILLMODE]));
    // The low four bits are red, green, blue and alpha, in that order from bit 0.
    m_Context->ColorMask(rs[D3DRS_COLORWRITEENABLE] & 0xf);
    // Turned off explicitly so that a scissor test left on by other work in the context cannot cut
    // a draw.
    m_Context->Enable(GL_SCISSOR_TEST, false);
}

void CGLDevice::ApplyViewport()
{
    // Y is passed without a flip because the device renders with a top-left origin.
    m_Context->Viewport(static_cast<GLint>(m_Viewport.X), static_cast<GLint>(m_Viewport.Y),
                        static_cast<GLsizei>(m_Viewport.Width), static_cast<GLsizei>(m_Viewport.Height));
    m_Context->DepthRange(m_Viewport.MinZ, m_Viewport.MaxZ);
}

void CGLDevice::ApplyVertexInput()
{
    // Each layout keeps its formats in a vertex array of its own, but the
    // stream bindings of the one now bound may lag behind the device's.
    m_AppliedLayout = CurrentLayout()->Serial();
    m_Dirty |= kGroupStreams;
}

// Binds the device's streams to the current layout's vertex array. It has to follow PrepareDraw,
// which settles the layout and may raise the streams bit, and it costs nothing when no binding
// changed.
void CGLDevice::ApplyStreams()
{
    if (!(m_Dirty & kGroupStreams))
        return;
    CGLVertexDeclaration* layout = CurrentLayout();
    const uint16_t streams = layout->Traits().streamMask;
    for (int s = 0; s < kStreams; ++s) {
        const SStream& stream = m_Streams[s];
        // Streams the layout does not read are skipped, even if their bindings changed. Nothing is
        // lost: a switch to another layout raises the streams group again, and that layout then
        // gets the bindings it reads.
        if (!(streams & (1u << s)))
            continue;
        // GL may give a deleted buffer's name to a new one, so the serial goes along with the name
        // to tell them apart.
        if (stream.buffer)
            layout->BindStream(s, stream.buffer->Name(), stream.buffer->Serial(), stream.offset,
                               static_cast<GLsizei>(stream.stride));
        else
            layout->UnbindStream(s);
    }
    m_Dirty &= ~kGroupStreams;
}

// An empty stage gets the white texture, so each of the eight units has a texture bound. BuildKey
// records separately whether the stage had one.
void CGLDevice::ApplyTextures()
{
    for (int s = 0; s < kStages; ++s)
        m_Context->BindTexture(s, m_Textures[s] ? m_Textures[s]->Name() : m_WhiteTexture);
}

void CGLDevice::ApplySamplers()
{
    for (int s = 0; s < kSamplers; ++s) {
        if (!(m_DirtySamplers & (1u << s)))
            continue;
        const DWORD* v = m_SamplerStates[s];
        SAppliedSampler& applied = m_AppliedSamplers[s];
        const GLuint sampler = m_Samplers[s];
        // Compares with the values last given to GL, not with the last call. A state changed and
        // set back between two draws therefore costs no GL call.
        auto changed = [&](DWORD state) { return !applied.known || applied.values[state] != v[state]; };
        static const GLenum kWrap[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
        // Relies on the U, V and W address states having consecutive numbers, in the order of
        // kWrap.
        for (int i = 0; i < 3; ++i)
            if (changed(D3DSAMP_ADDRESSU + i))
                glSamplerParameteri(sampler, kWrap[i], static_cast<GLint>(AddressMode(v[D3DSAMP_ADDRESSU + i])));
        if (changed(D3DSAMP_BORDERCOLOR)) {
            float color[4];
            ColorToFloats(v[D3DSAMP_BORDERCOLOR], color);
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, color);
        }
        if (changed(D3DSAMP_MAGFILTER))
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(MagFilter(v[D3DSAMP_MAGFILTER])));
        // GL holds the minification and mip filters in a single value, so a change to either one
        // sets both.
        if (changed(D3DSAMP_MINFILTER) || changed(D3DSAMP_MIPFILTER))
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                                static_cast<GLint>(MinFilter(v[D3DSAMP_MINFILTER], v[D3DSAMP_MIPFILTER])));
        // Direct3D passes the bias as the bits of a float inside a DWORD.
        if (changed(D3DSAMP_MIPMAPLODBIAS))
            glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, AsFloat(v[D3DSAMP_MIPMAPLODBIAS]));
        // The state names the largest mip level allowed, and larger levels have smaller numbers,
        // so it is a lower bound in GL: a value of 2 keeps levels 0 and 1 out.
        if (changed(D3DSAMP_MAXMIPLEVEL))
            glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(v[D3DSAMP_MAXMIPLEVEL]));
        const bool anisotropic = v[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || v[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // The degree counts only while a filter is anisotropic, so a filter change must set it
        // again. It is kept between 1 and 16: 0 becomes 1 and 40 becomes 16.
        if (changed(D3DSAMP_MAXANISOTROPY) || changed(D3DSAMP_MINFILTER) || changed(D3DSAMP_MAGFILTER))
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY,
                                anisotropic ? static_cast<float>(std::clamp<DWORD>(v[D3DSAMP_MAXANISOTROPY], 1, 16)) : 1.f);
        std::memcpy(applied.values, v, sizeof(applied.values));
        applied.known = true;
    }
    m_DirtySamplers = 0;
}

// The map is ordered by index, so the enabled lights with the lowest indices win and are packed
// without gaps: lights 0, 3 and 100 take slots 0, 1 and 2. The limit of 8 bounds the slots that
// ApplyLights, BuildKey and ApplyConstants write. The list points into m_Lights, so it must be
// collected again before use if an entry is removed.
void CGLDevice::CollectActiveLights()
{
    m_ActiveLights.clear();
    if (!m_RenderStates[D3DRS_LIGHTING])
        return;
    for (const auto& entry : m_Lights) {
        if (entry.second.enabled)
            m_ActiveLights.push_back(&entry.second.light);
        if (m_ActiveLights.size() == 8)
            break;
    }
}

// Lights are stored in camera space, so a change of the view has to mark this group as well as a
// change of a light. Slots past the active count keep their old contents; the key gives them type
// 0.
void CGLDevice::ApplyLights()
{
    CollectActiveLights();
    for (size_t i = 0; i < m_ActiveLights.size(); ++i) {
        const D3DLIGHT9& l = *m_ActiveLights[i];
        SLightBlock& b = m_ConstantBlock.lights[i];
        CopyColor(l.Diffuse, b.diffuse);
        CopyColor(l.Specular, b.specular);
        CopyColor(l.Ambient, b.ambient);
        const D3DVECTOR p = TransformVector(l.Position, m_View, 1.f);
        // A w of 0 keeps the view's translation out of the direction.
        D3DVECTOR d = TransformVector(l.Direction, m_View, 0.f);
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A zero direction stays zero, where dividing would put NaNs into the block.
        if (length > 0.f)
            d = {d.x / length, d.y / length, d.z / length};
        b.position[0] = p.x, b.position[1] = p.y, b.position[2] = p.z, b.position[3] = 1.f;
        b.direction[0] = d.x, b.direction[1] = d.y, b.direction[2] = d.z, b.direction[3] = 0.f;
        b.attenuation[0] = l.Attenuation0, b.attenuation[1] = l.Attenuation1, b.attenuation[2] = l.Attenuation2;
        b.attenuation[3] = l.Range;
        // Theta and Phi are full cone angles, so half of each is the angle from the axis. Stored
        // as cosines, they compare directly with a dot product: a Phi of 90 degrees gives about
        // 0.707.
        b.spot[0] = std::cos(l.Theta * 0.5f), b.spot[1] = std::cos(l.Phi * 0.5f), b.spot[2] = l.Falloff;
    }
    // The number and types of the lights are in the key, and their values are in the constant
    // block. PrepareDraw tests both groups after this call, so they take effect in the same draw.
    m_Dirty |= kGroupKey | kGroupConstants;
}

// Starts from zeros and fills in only what affects the result, so states that differ in unused
// settings share one program. With lighting off, for example, the colour sources stay 0. The light
// types come from m_ActiveLights, which must be up to date.
SFixedFunctionKey CGLDevice::BuildKey() const
{
    const SVertexLayoutTraits& traits = CurrentLayout()->Traits();
    const DWORD* rs = m_RenderStates;
    SFixedFunctionKey key = {};
    key.pretransformed = traits.pretransformed;
    key.hasNormal = traits.hasNormal;
    key.hasDiffuse = traits.hasDiffuse;
    key.hasSpecular = traits.hasSpecular;
    key.blendWeights = traits.blendWeights;
    std::memcpy(key.texDims, traits.texDims, sizeof(key.texDims));
    // Pre-transformed vertices skip the world matrices and lighting, whatever the render states
    // say.
    key.blendMatrices = key.pretransformed ? 1 : MatricesForBlend(rs[D3DRS_VERTEXBLEND]);
    key.lighting = rs[D3DRS_LIGHTING] && !key.pretransformed;
    key.specular = rs[D3DRS_SPECULARENABLE] != FALSE;
    if (key.lighting) {
        const bool colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
        key.localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
        key.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != FALSE;
        key.diffuseSource = ColorSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], colorVertex);
        key.ambientSource = ColorSource(rs[D3DRS_AMBIENTMATERIALSOURCE], colorVertex);
        key.specularSource = ColorSource(rs[D3DRS_SPECULARMATERIALSOURCE], colorVertex);
        key.emissiveSource = ColorSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], colorVertex);
        for (size_t i = 0; i < m_ActiveLights.size(); ++i)
            key.lightTypes[i] = static_cast<uint8_t>(m_ActiveLights[i]->Type);
    }
    // Table fog wins over vertex fog. Pre-transformed vertices cannot use vertex fog, so with
    // table mode none and vertex mode linear they take the fog factor from the specular alpha, as
    // do vertices with both modes none.
    if (rs[D3DRS_FOGENABLE]) {
        if (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE) {
            key.fogPlace = kFogTable;
            key.fogMode = static_cast<uint8_t>(rs[D3DRS_FOGTABLEMODE]);
        } else if (rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE && !key.pretransformed) {
            key.fogPlace = kFogVertex;
            key.fogMode = static_cast<uint8_t>(rs[D3DRS_FOGVERTEXMODE]);
            key.rangeFog = rs[D3DRS_RANGEFOGENABLE] != FALSE;
        } else {
            key.fogPlace = kFogFromSpecularAlpha;
        }
    }
    key.flatShade = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    // Only whether there is a bias goes into the key; the amounts are uniforms, so changing them
    // needs no new program.
    key.depthBias = AsFloat(rs[D3DRS_DEPTHBIAS]) != 0.f || AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]) != 0.f;
    // A zero alphaFunc means no test. That cannot clash with a real function, since D3DCMP_NEVER
    // is 1, and an out-of-range 0 is raised to it.
    if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] != D3DCMP_ALWAYS)
        key.alphaFunc = static_cast<uint8_t>(std::clamp<DWORD>(rs[D3DRS_ALPHAFUNC], D3DCMP_NEVER, D3DCMP_ALWAYS));
    for (int s = 0; s < kStages; ++s) {
        const DWORD* st = m_StageStates[s];
        // The first disabled stage ends the cascade, as in Direct3D, even if later stages are set
        // up. Those stay zero in the key, so their states cause no extra programs.
        if (st[D3DTSS_COLOROP] == D3DTOP_DISABLE || st[D3DTSS_COLOROP] > D3DTOP_LERP)
            break;
        SStageKey& k = key.stages[s];
        k.colorOp = static_cast<uint8_t>(st[D3DTSS_COLOROP]);
        k.colorArg[0] = static_cast<uint8_t>(st[D3DTSS_COLORARG0]);
        k.colorArg[1] = static_cast<uint8_t>(st[D3DTSS_COLORARG1]);
        k.colorArg[2] = static_cast<uint8_t>(st[D3DTSS_COLORARG2]);
        k.alphaOp = static_cast<uint8_t>(std::min<DWORD>(st[D3DTSS_ALPHAOP], D3DTOP_LERP));
        k.alphaArg[0] = static_cast<uint8_t>(st[D3DTSS_ALPHAARG0]);
        k.alphaArg[1] = static_cast<uint8_t>(st[D3DTSS_ALPHAARG1]);
        k.alphaArg[2] = static_cast<uint8_t>(st[D3DTSS_ALPHAARG2]);
        k.resultTemp = st[D3DTSS_RESULTARG] == D3DTA_TEMP;
        // The low bits select the coordinate set and the upper half the generation mode:
        // 0x00020001 means set 1 with mode 2, the camera-space position.
        k.texCoordIndex = static_cast<uint8_t>(st[D3DTSS_TEXCOORDINDEX] & 7);
        k.texGen = static_cast<uint8_t>((st[D3DTSS_TEXCOORDINDEX] >> 16) & 0xf);
        // The count shares its DWORD with the projected flag at bit 8: 0x103 gives a count of 3
        // and projected.
        k.transformCount = static_cast<uint8_t>(std::min<DWORD>(st[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xff, 4));
        k.projected = (st[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0;
        k.hasTexture = m_Textures[s] != nullptr;
        key.stageCount = static_cast<uint8_t>(s + 1);
        // Both modes depend on the direction to the eye, so the viewer setting matters here even
        // with lighting off, when it would otherwise be left out of the key.
        if (k.texGen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16 || k.texGen == D3DTSS_TCI_SPHEREMAP >> 16)
            key.localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
    }
    return key;
}

// Brings the cached products up to the current versions: the single world-view-projection when
// asked for, else the separate world-view pairs. The projection comes first because
// DeriveWorldViewProj reads the shifted matrix and its version. m_Key must already be that of the
// program in use, as it gives the number of matrices.
void CGLDevice::UpdateDerivedTransforms(bool worldViewProj)
{
    SDerivedTransforms& d = m_Derived;
    if (d.projectionVersion != m_ProjectionVersion) {
        // The half-pixel shift moves clip x and y by a fixed share of w.
        const float dx = 2.f * kPixelShift / static_cast<float>(m_Viewport.Width);
        // Negative because clip y points up while screen y points down. For a height of 480 this
        // is -0.984375 / 480, about -0.00205.
        const float dy = -2.f * kPixelShift / static_cast<float>(m_Viewport.Height);
        d.shiftedProjection = m_Projection;
        for (int i = 0; i < 4; ++i) {
            // Column 3 makes w, so adding a share of it to column 0 turns x into x + w * dx. After
            // the division by w, the shift is the same at any depth.
            d.shiftedProjection.m[i][0] += m_Projection.m[i][3] * dx;
            d.shiftedProjection.m[i][1] += m_Projection.m[i][3] * dy;
        }
        d.projectionVersion = m_ProjectionVersion;
    }
    if (d.transformVersion != m_TransformVersion) {
        d.transformVersion = m_TransformVersion;
        // The pairs are only marked as outdated here and worked out when a program needs them.
        d.worldViews = 0;
        d.worldViewProjKnown = false;
    }
    if (worldViewProj) {
        if (!d.worldViewProjKnown)
            DeriveWorldViewProj();
        return;
    }
    // Continues from the pairs already done: after a program with one matrix, a program with three
    // adds only the second and third. Four matrices at most fill the eight entries.
    for (const int matrices = std::max<int>(m_Key.blendMatrices, 1); d.worldViews < matrices; ++d.worldViews) {
        D3DMATRIX& worldView = d.worldView[2 * d.worldViews];
        worldView = Multiply(m_World[d.worldViews], m_View);
        d.worldView[2 * d.worldViews + 1] = NormalMatrix(worldView);
    }
}

void CGLDevice::DeriveWorldViewProj()
{
    SDerivedTransforms& d = m_Derived;
    d.worldViewProjKnown = true;
    const D3DMATRIX& world = m_World[0];
    if (!IsAffine(world) || !IsAffine(m_View)) {
        // The camera-space position drops the w of a projective world-view.
        const D3DMATRIX worldView = Multiply(world, m_View);
        // The w is dropped before the projection, so the projection works on the same camera-space
        // position as the separate world-view path.
        d.worldViewProj[0] = Multiply(Affine(worldView), d.shiftedProjection);
        d.worldViewProj[1] = NormalMatrix(worldView);
        return;
    }
    // The usual case: one product a draw with the view-projection, which changes far less often.
    if (d.viewProjectionVersion != d.projectionVersion || d.viewOfViewProjection != m_ViewVersion) {
        d.viewProjection = Multiply(m_View, d.shiftedProjection);
        // The view has its own version because m_TransformVersion also rises when a world matrix
        // changes, which would throw this product away for each object drawn.
        d.viewOfViewProjection = m_ViewVersion;
        d.viewProjectionVersion = d.projectionVersion;
    }
    // Both matrices are affine here, so their product is too and there is no w to drop. Grouping
    // view with projection then gives the same result.
    d.worldViewProj[0] = Multiply(world, d.viewProjection);
    NormalMatrixOfProduct(world, m_View, d.worldViewProj[1]);
}

// The program is current when the uniforms go up, so they need no lookup of
// the program by name, and a program that reads no transform (pre-transformed
// vertices) costs neither the products nor the calls.
void CGLDevice::ApplyTransforms()
{
    // Recorded even if the program reads no transform, so that it is not asked again until the
    // next change. A location below 0 means the program has no such uniform.
    m_Program->transformsSet = m_TransformVersion;
    if (m_Program->worldViewProj >= 0) {
        UpdateDerivedTransforms(true);
        // Uploads the product and its normal matrix together, so they must stay neighbours in the
        // array. No transpose is asked for: Direct3D's rows are read as GL's columns, which turns
        // its row-vector products into column-vector ones.
        glUniformMatrix4fv(m_Program->worldViewProj, 2, GL_FALSE, &m_Derived.worldViewProj[0].m[0][0]);
    } else if (m_Program->world >= 0) {
        UpdateDerivedTransforms(false);
        glUniformMatrix4fv(m_Program->world, 2 * std::max<int>(m_Key.blendMatrices, 1), GL_FALSE,
                           &m_Derived.worldView[0].m[0][0]);
    }
}

// These uniforms depend on the viewport as well as the projection, so a viewport change reaches
// them only through a new m_ProjectionVersion.
void CGLDevice::ApplyProjection()
{
    m_Program->projectionSet = m_ProjectionVersion;
    if (m_Program->projection >= 0) {
        UpdateDerivedTransforms(false);
        glUniformMatrix4fv(m_Program->projection, 1, GL_FALSE, &m_Derived.shiftedProjection.m[0][0]);
    }
    // Used below as scale and offset. In a viewport 640 wide at X 0, pixel 0 lands at 0.984375 /
    // 640 - 1, about -0.99846, just short of the pixel's centre in GL.
    const float x = static_cast<float>(m_Viewport.X), y = static_cast<float>(m_Viewport.Y);
    const float w = static_cast<float>(m_Viewport.Width), h = static_cast<float>(m_Viewport.Height);
    // Screen pixels to clip space, the half-pixel shift included.
    if (m_Program->screenToClip >= 0)
        glUniform4f(m_Program->screenToClip, 2.f / w, -2.f / h, 2.f * (kPixelShift - x) / w - 1.f,
                    1.f - 2.f * (kPixelShift - y) / h);
    // Undoes the depth range that the viewport applies later, so a pre-transformed z is stored as
    // given: with MinZ 0.25 and MaxZ 0.75, 0.25 goes to 0 and 0.75 to 1. The floor prevents a
    // division by zero when both are equal.
    const float range = std::max(m_Viewport.MaxZ - m_Viewport.MinZ, 1e-6f);
    if (m_Program->depthToClip >= 0)
        glUniform2f(m_Program->depthToClip, 1.f / range, -m_Viewport.MinZ / range);
}

// Fills the rest of the block whose lights ApplyLights wrote, then uploads it whole if anything
// differs. The bytes are copied as they are, so the struct's layout must match the uniform block
// in the programs.
void CGLDevice::ApplyConstants()
{
    SFixedFunctionBlock& b = m_ConstantBlock;
    const DWORD* rs = m_RenderStates;
    CopyColor(m_Material.Diffuse, b.materialDiffuse);
    CopyColor(m_Material.Ambient, b.materialAmbient);
    CopyColor(m_Material.Specular, b.materialSpecular);
    CopyColor(m_Material.Emissive, b.materialEmissive);
    b.materialPower[0] = m_Material.Power;
    ColorToFloats(rs[D3DRS_AMBIENT], b.globalAmbient);
    ColorToFloats(rs[D3DRS_FOGCOLOR], b.fogColor);
    b.fogParams[0] = AsFloat(rs[D3DRS_FOGSTART]);
    b.fogParams[1] = AsFloat(rs[D3DRS_FOGEND]);
    b.fogParams[2] = AsFloat(rs[D3DRS_FOGDENSITY]);
    ColorToFloats(rs[D3DRS_TEXTUREFACTOR], b.textureFactor);
    // Kept on the 0 to 255 scale, not divided down to 0 to 1.
    b.alphaRef[0] = static_cast<float>(rs[D3DRS_ALPHAREF] & 0xff);
    b.depthBias[0] = AsFloat(rs[D3DRS_DEPTHBIAS]);
    b.depthBias[1] = AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    for (int s = 0; s < kStages; ++s) {
        ColorToFloats(m_StageStates[s][D3DTSS_CONSTANT], b.stageConstant[s]);
        std::memcpy(b.textureMatrix[s], &m_TextureTransforms[s], sizeof(D3DMATRIX));
    }
    // What the programs of material colours take ready: the products of the
    // material's and the lights' colours, and what does not depend on the vertex.
    float ambient[4];
    ColorToFloats(rs[D3DRS_AMBIENT], ambient);
    for (size_t i = 0; i < m_ActiveLights.size(); ++i) {
        const D3DLIGHT9& l = *m_ActiveLights[i];
        MultiplyColor(m_Material.Diffuse, l.Diffuse, b.lightProducts[i].diffuse);
        MultiplyColor(m_Material.Specular, l.Specular, b.lightProducts[i].specular);
        MultiplyColor(m_Material.Ambient, l.Ambient, b.lightProducts[i].ambient);
        // A directional light has no attenuation, so its ambient part is the same at every vertex
        // and can be added in advance. For other types it varies with distance and stays with the
        // light.
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            ambient[0] += l.Ambient.r;
            ambient[1] += l.Ambient.g;
            ambient[2] += l.Ambient.b;
        }
    }
    // With material ambient 0.5, global ambient 0.2, one directional light of ambient 0.4 and no
    // emission, this gives 0.5 * 0.6 = 0.3.
    b.sceneColor[0] = m_Material.Emissive.r + m_Material.Ambient.r * ambient[0];
    b.sceneColor[1] = m_Material.Emissive.g + m_Material.Ambient.g * ambient[1];
    b.sceneColor[2] = m_Material.Emissive.b + m_Material.Ambient.b * ambient[2];
    b.sceneColor[3] = std::clamp(m_Material.Diffuse.a, 0.f, 1.f);
    b.specularAlpha[0] = std::clamp(m_Material.Specular.a, 0.f, 1.f);
    // The view moving each frame marks the lights, which mostly come out the same.
    if (m_BlockUploaded && std::memcmp(&b, &m_UploadedBlock, sizeof(b)) == 0)
        return;
    glNamedBufferSubData(m_ConstantUbo, 0, sizeof(b), &b);
    // The copy is what the next call compares with, so it must change only together with the
    // buffer.
    m_UploadedBlock = b;
    m_BlockUploaded = true;
}

}  // namespace zelplat
