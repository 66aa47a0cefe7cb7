// Direct3D's answers where GL would answer otherwise: clear rectangles,
// elements of unbound streams, stages without a texture, a back buffer
// without alpha.
#include "DeviceFixture.h"

#include <cstring>

namespace {

// Each test puts the device into one state, clears, draws flat shapes in screen space and compares
// single pixels with a colour worked out beforehand. The device m_Device comes from the base
// fixture and keeps its states between steps, so later checks in a test build on the clears,
// bindings and stage states of earlier ones. DrawDiffuseOnly sets the states under which a drawn
// pixel is just the vertex colour, which leaves a clear, a missing stream or a blend factor as the
// sole cause of a difference. Where a rule depends on the back buffer's format, the device is
// recreated and its states are set again.
class Direct3DRulesTest : public DeviceTest {
protected:
    // Draws nothing itself; it only sets states. With lighting off and both operations on
    // SELECTARG2, stage 0 hands on the vertex's diffuse colour and alpha and reads no texture.
    // Alpha is selected too because the blend tests feed it into their factors.
    void DrawDiffuseOnly()
    {
        m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
};

}  // namespace

TEST_F(Direct3DRulesTest, ClearTakesItsRectanglesOnlyFromANonZeroCount)
{
    const D3DRECT rect = {4, 4, 8, 8};
    // Lays down a known background over the whole target: 10, 20, 30 is 0x0a141e, the value that
    // the pixels left alone must still have at the end.
    ASSERT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 20, 30), 1.f, 0), D3D_OK);
    // A rectangle given with a count of 0 clears nothing, not the whole viewport.
    EXPECT_EQ(m_Device->Clear(0, &rect, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 0, 0), 1.f, 0), D3D_OK);
    // Pixel (5, 5) lies inside the rectangle and (40, 40) outside, so a clear of the rectangle and
    // a clear of the whole target would each be noticed.
    EXPECT_TRUE(ColorNear(Pixel(5, 5), 0x0a141e));
    EXPECT_TRUE(ColorNear(Pixel(40, 40), 0x0a141e));
    // A count without rectangles clears the whole viewport.
    D3DVIEWPORT9 viewport = {16, 16, 32, 32, 0.f, 1.f};
    // Clear is limited to the viewport, here columns and rows 16 to 47. The pixels checked below
    // are its first and last corners and their neighbours one column outside, so an error of a
    // single pixel shows.
    m_Device->SetViewport(&viewport);
    EXPECT_EQ(m_Device->Clear(1, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 200, 0), 1.f, 0), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(16, 16), 0x00c800));
    EXPECT_TRUE(ColorNear(Pixel(47, 47), 0x00c800));
    EXPECT_TRUE(ColorNear(Pixel(15, 16), 0x0a141e));
    EXPECT_TRUE(ColorNear(Pixel(48, 47), 0x0a141e));
}

TEST_F(Direct3DRulesTest, AnElementOnAStreamWithoutABufferReadsAsItsDefault)
{
    struct SPosition {
        float x, y, z, rhw;
    };
    const SPosition positions[6] = {{0, 0, 0.5f, 1}, {8, 0, 0.5f, 1}, {0, 8, 0.5f, 1},
                                    {8, 0, 0.5f, 1}, {8, 8, 0.5f, 1}, {0, 8, 0.5f, 1}};
    // Opaque blue differs from both the black clear and the white default, so the pixel tells a
    // bound stream from an unbound one and from nothing drawn.
    const D3DCOLOR colors[6] = {0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff, 0xff0000ff};
    IDirect3DVertexBuffer9* buffers[2] = {};
    ASSERT_EQ(m_Device->CreateVertexBuffer(sizeof(positions), 0, 0, D3DPOOL_MANAGED, &buffers[0], nullptr), D3D_OK);
    ASSERT_EQ(m_Device->CreateVertexBuffer(sizeof(colors), 0, 0, D3DPOOL_MANAGED, &buffers[1], nullptr), D3D_OK);
    void* data;
    buffers[0]->Lock(0, 0, &data, 0);
    std::memcpy(data, positions, sizeof(positions));
    buffers[0]->Unlock();
    buffers[1]->Lock(0, 0, &data, 0);
    std::memcpy(data, colors, sizeof(colors));
    buffers[1]->Unlock();
    // Diffuse on stream 1, specular on stream 2, which never gets a buffer.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          {2, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_Device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    m_Device->SetVertexDeclaration(declaration);
    // Specular is added after the texture stage. If the unbound specular element read as white, as
    // an unbound diffuse does, the first draw would give white instead of blue.
    m_Device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    DrawDiffuseOnly();
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetStreamSource(0, buffers[0], 0, sizeof(SPosition));
    m_Device->SetStreamSource(1, buffers[1], 0, sizeof(D3DCOLOR));
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0x0000ff));  // the missing specular adds nothing
    // The colour's stream loses its buffer: the colour is the default white,
    // not black and not what the buffer held.
    m_Device->SetStreamSource(1, nullptr, 0, 0);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0xffffff));
    // And it reads the buffer again once it is bound again.
    m_Device->SetStreamSource(1, buffers[1], 0, sizeof(D3DCOLOR));
    // No clear is needed before this draw: the default depth comparison is less-or-equal, so the
    // same depth of 0.5 passes and blue replaces the white pixel.
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 4), 0x0000ff));
    // The device lets go of the streams and the declaration before the test drops its own
    // references, because the releases below must each bring the count to 0.
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    m_Device->SetStreamSource(1, nullptr, 0, 0);
    m_Device->SetVertexDeclaration(nullptr);
    EXPECT_EQ(declaration->Release(), 0u);
    EXPECT_EQ(buffers[0]->Release(), 0u);
    EXPECT_EQ(buffers[1]->Release(), 0u);
}

TEST_F(Direct3DRulesTest, AStageReadingNoBoundTexturePassesItsInputThrough)
{
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const D3DCOLOR diffuse = D3DCOLOR_ARGB(0x60, 0x20, 0x80, 0xc0);
    // Only the alpha shows it: the result's alpha goes into blending.
    m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const float a = 0x60 / 255.f;
    // Source-alpha blending done per 8-bit channel, with 0.5 added to round. For the diffuse
    // 0x2080c0 over yellow 0xffff00, a is 96 / 255, so red is 32 * 0.376 + 255 * 0.624 = 171, and
    // the whole pixel is 0xabcf48. The loop stops before bit 24, so alpha bytes in the arguments
    // are ignored.
    auto blended = [a](uint32_t src, uint32_t dst) {
        uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const float s = ((src >> shift) & 0xff), d = ((dst >> shift) & 0xff);
            out |= static_cast<uint32_t>(s * a + d * (1 - a) + 0.5f) << shift;
        }
        return out;
    };
    struct SCase {
        DWORD colorOp, colorArg1, colorArg2;
        DWORD alphaOp, alphaArg1, alphaArg2;
    };
    const SCase cases[] = {
        // The default stage 0: texture times diffuse, texture alpha.
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
        {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE},
    };
    // The three cases reach the texture by an argument or, with BLENDTEXTUREALPHA, by the
    // operation itself. Each must give the diffuse colour and alpha unchanged. Were the missing
    // texture read as opaque, the first case would have alpha 1 and the yellow background would
    // vanish.
    for (const SCase& c : cases) {
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0xff, 0xff, 0), 1.f, 0);
        DrawScreen(Quad(0, 0, 8, 8, diffuse));
        EXPECT_TRUE(ColorNear(Pixel(4, 4), blended(diffuse, 0xffff00))) << "colour op " << c.colorOp;
    }
    // A stage that does not read the texture is left as it is.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    // The texture is named in an argument that SELECTARG2 does not use. A check that looked at the
    // arguments without the operation would wrongly turn this stage into a pass and show the
    // diffuse colour instead of the factor.
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    m_Device->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_XRGB(0x10, 0x20, 0x30));
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0xff, 0xff, 0), 1.f, 0);
    DrawScreen(Quad(0, 0, 8, 8, diffuse));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), blended(0x102030, 0xffff00)));
    // A later stage without a texture passes the earlier stage's result on.
    IDirect3DTexture9* texture = nullptr;
    // The texel has the same alpha as the diffuse colour, 0x60, so the blended helper still
    // applies, while its grey 0x40 tells the two colours apart.
    ASSERT_EQ(m_Device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    *static_cast<uint32_t*>(locked.pBits) = D3DCOLOR_ARGB(0x60, 0x40, 0x40, 0x40);
    texture->UnlockRect(0);
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Stage 1 keeps its default arguments, texture and current, and has no texture bound. It must
    // hand on stage 0's grey and its alpha.
    m_Device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_Device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0xff, 0xff, 0), 1.f, 0);
    DrawScreen(Quad(0, 0, 8, 8, diffuse));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), blended(0x404040, 0xffff00)));
    // Binding alone, with no state changed, turns stage 0 into a pass and back.
    m_Device->SetTexture(0, nullptr);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0xff, 0xff, 0), 1.f, 0);
    DrawScreen(Quad(0, 0, 8, 8, diffuse));
    EXPECT_TRUE(ColorNear(Pixel(4, 4), blended(diffuse, 0xffff00)));
    m_Device->SetTexture(0, texture);
    // This quad goes beside the previous one, onto pixels still yellow from the last clear, so the
    // blend starts from a known destination.
    DrawScreen(Quad(8, 0, 16, 8, diffuse));
    EXPECT_TRUE(ColorNear(Pixel(12, 4), blended(0x404040, 0xffff00)));
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(Direct3DRulesTest, AnXRGBBackBufferBlendsWithADestinationAlphaOfOne)
{
    // The source is 0x20c0ff with alpha 1 over a destination of 0x804000. With a destination alpha
    // of 1, DESTALPHA with INVDESTALPHA gives the source, and the swapped pair keeps the
    // destination. SRCALPHASAT is min(source alpha, 1 - destination alpha) = 0, so adding the
    // destination once keeps it too. A real alpha channel holding 0 turns the first two results
    // around.
    struct SCase {
        D3DFORMAT format;
        DWORD srcBlend, destBlend;
        uint32_t expected;
    };
    // The target holds alpha 0 from the clear and from the first draw alike.
    const SCase cases[] = {
        {D3DFMT_X8R8G8B8, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, 0x20c0ff},
        {D3DFMT_X8R8G8B8, D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, 0x804000},
        {D3DFMT_X8R8G8B8, D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, 0x804000},
        {D3DFMT_A8R8G8B8, D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, 0x804000},
        {D3DFMT_A8R8G8B8, D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, 0x20c0ff},
    };
    for (const SCase& c : cases) {
        // The format takes effect when the device is created, so it is set first; the render and
        // stage states follow because they belong to the new device.
        m_Params.BackBufferFormat = c.format;
        RecreateDevice();
        DrawDiffuseOnly();
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(0, 0, 0, 0), 1.f, 0);
        // Rows 0 to 3 get the destination colour from a clear and rows 4 to 7 from a draw. The
        // blended quad then covers both, and pixels (4, 2) and (4, 6) check one half each.
        const D3DRECT top = {0, 0, 64, 4};
        m_Device->Clear(1, &top, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 0x80, 0x40, 0), 1.f, 0);
        DrawScreen(Quad(0, 4, 8, 8, D3DCOLOR_ARGB(0, 0x80, 0x40, 0)));
        m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        m_Device->SetRenderState(D3DRS_SRCBLEND, c.srcBlend);
        m_Device->SetRenderState(D3DRS_DESTBLEND, c.destBlend);
        DrawScreen(Quad(0, 0, 8, 8, D3DCOLOR_ARGB(0xff, 0x20, 0xc0, 0xff)));
        EXPECT_TRUE(ColorNear(Pixel(4, 2), c.expected)) << c.format << " " << c.srcBlend;
        EXPECT_TRUE(ColorNear(Pixel(4, 6), c.expected)) << c.format << " " << c.srcBlend;
    }
}
