// Clears, pre-transformed draws, culling and the pixel-centre rule.
#include "DeviceFixture.h"

// Small scenes are cleared and drawn on the fixture's 64x64 back buffer, and single pixels are
// read back to check them. The probes sit just inside and just outside an edge, so an image
// shifted by one pixel fails. The draws go through DrawScreen with pre-transformed vertices, with
// lighting off and stage 0 set to pass either the diffuse colour or the texture through unchanged.
TEST_F(DeviceTest, ClearFillsTheViewportAndHonoursRectangles)
{
    ASSERT_EQ(m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(10, 20, 30), 1.f, 0), D3D_OK);
    // Right and bottom are exclusive: columns 4 to 11 and rows 8 to 9 are filled, so (11, 9)
    // changes while (12, 9) and (4, 10) keep the first colour.
    const D3DRECT rect = {4, 8, 12, 10};
    ASSERT_EQ(m_Device->Clear(1, &rect, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 100, 50), 1.f, 0), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(0, 0), 0x0a141e));
    EXPECT_TRUE(ColorNear(Pixel(4, 8), 0xc86432));
    EXPECT_TRUE(ColorNear(Pixel(11, 9), 0xc86432));
    EXPECT_TRUE(ColorNear(Pixel(12, 9), 0x0a141e));
    EXPECT_TRUE(ColorNear(Pixel(4, 10), 0x0a141e));
    // A count without rectangles clears the whole viewport.
    EXPECT_EQ(m_Device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0), D3D_OK);
    EXPECT_TRUE(ColorNear(Pixel(4, 8), 0));
}

TEST_F(DeviceTest, PretransformedQuadCoversItsPixelsTopLeftFirst)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Direct3D 9 puts pixel centres on whole coordinates, so these edges run exactly through
    // centres. The top-left rule keeps the left and top edges and drops the right and bottom ones,
    // which leaves columns 2 to 9 and rows 3 to 6.
    DrawScreen(Quad(2, 3, 10, 7, D3DCOLOR_XRGB(255, 0, 0)));
    EXPECT_TRUE(ColorNear(Pixel(2, 3), 0xff0000));
    EXPECT_TRUE(ColorNear(Pixel(9, 6), 0xff0000));
    EXPECT_TRUE(ColorNear(Pixel(10, 6), 0));
    EXPECT_TRUE(ColorNear(Pixel(9, 7), 0));
    EXPECT_TRUE(ColorNear(Pixel(1, 3), 0));
    EXPECT_TRUE(ColorNear(Pixel(2, 2), 0));
}

TEST_F(DeviceTest, DefaultCullModeDropsCounterClockwiseTriangles)
{
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    std::vector<SScreenVertex> clockwise = Quad(0, 0, 16, 16, D3DCOLOR_XRGB(0, 255, 0));
    std::vector<SScreenVertex> counter = Quad(32, 0, 48, 16, D3DCOLOR_XRGB(0, 0, 255));
    // Swapping the second and third corner of each triangle reverses its winding and leaves its
    // area as it was.
    std::swap(counter[1], counter[2]);
    std::swap(counter[4], counter[5]);
    DrawScreen(clockwise);
    DrawScreen(counter);
    EXPECT_TRUE(ColorNear(Pixel(8, 8), 0x00ff00));
    EXPECT_TRUE(ColorNear(Pixel(40, 8), 0));
    m_Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    DrawScreen(clockwise);
    DrawScreen(counter);
    // There is no clear between the two rounds, so the green quad's pixels would be green whether
    // or not it was culled now. The blue quad is the one that tells.
    EXPECT_TRUE(ColorNear(Pixel(40, 8), 0x0000ff));
}

TEST_F(DeviceTest, IntegerBoundQuadWithPointSamplingMapsTexelsOneToOne)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Red holds the column, green the row and blue a checkerboard, so a shifted, flipped or
    // blended texel shows. Texel (3, 2), for example, is red 96, green 64, blue 255. Rows are
    // stepped by Pitch, which is in bytes.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                D3DCOLOR_ARGB(255, x * 32, y * 32, (x + y) % 2 ? 255 : 0);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    m_Device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_Device->SetTexture(0, texture);
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    // Pixel 16 + x gets u = x / 8, which lies right on the edge between texels x - 1 and x. The
    // lookup must settle on x for each pixel, hence the tolerance of 0 below.
    DrawScreen(Quad(16, 16, 24, 24, 0xffffffff));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(ColorNear(Pixel(16 + x, 16 + y), D3DCOLOR_XRGB(x * 32, y * 32, (x + y) % 2 ? 255 : 0), 0))
                << x << "," << y;
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(texture->Release(), 0u);
}
