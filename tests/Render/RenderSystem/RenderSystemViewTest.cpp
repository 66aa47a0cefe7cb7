// The 2D pixel space on the real device: rectangles on exact pixels, the lazy
// switch between the 3D and 2D matrices counted in the device's statistics,
// world matrices snapped to pixels, and the wide-screen correction.
#include "RenderSystemFixture.h"

using namespace zelcore;
using zelmath::Mat4f;
using zeltest::RenderSystemTest;

namespace {

constexpr D3DCOLOR kBackground = 0xFF000040, kPaint = 0xFFFFC000;

Mat4f Camera(float z)
{
    return Mat4f::Translation(0, 0, z);
}

} // namespace

// A quad 12 by 8 placed at (10.7, 20.2) with half-pixel snapping covers
// pixels 10 to 21 across and 20 to 27 down, and not one pixel more.
TEST_F(RenderSystemTest, A2DRectangleCoversExactlyItsPixels)
{
    ASSERT_TRUE(Open());
    BeginFrame(kBackground);
    Plain2DStates();
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    const Mat4f place = Mat4f::Translation(10.7f, 20.2f, 0);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform2DWorld2D(&place, 1));
    DrawQuad(0, 0, 12, 8, kPaint);
    // The far corner of the back buffer is (W, H) in 2D coordinates.
    const Mat4f corner = Mat4f::Translation(kWidth - 3, kHeight - 2, 0);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform2DWorld2D(&corner, 1));
    DrawQuad(0, 0, 3, 2, kPaint);
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    const D3DCOLOR paint = kPaint & 0xFFFFFF, back = kBackground & 0xFFFFFF;
    for (int x = 8; x <= 23; ++x) {
        for (int y = 18; y <= 29; ++y) {
            const bool inside = x >= 10 && x <= 21 && y >= 20 && y <= 27;
            ASSERT_EQ(inside ? paint : back, Pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(paint, Pixel(kWidth - 1, kHeight - 1));
    EXPECT_EQ(paint, Pixel(kWidth - 3, kHeight - 2));
    EXPECT_EQ(back, Pixel(kWidth - 4, kHeight - 1));
    EXPECT_EQ(back, Pixel(kWidth - 1, kHeight - 3));
}

TEST_F(RenderSystemTest, TwoDWorldMatricesSnapToWholePixels)
{
    ASSERT_TRUE(Open());
    struct SCase {
        float in;
        int halfPixel;
        float out;
    };
    for (const SCase& c : {SCase{10.7f, 0, 10.0f}, SCase{10.7f, 1, 9.5f}, SCase{-3.7f, 0, -3.0f},
                           SCase{-3.7f, 1, -3.5f}, SCase{4.0f, 0, 4.0f}}) {
        Mat4f m = Mat4f::Translation(c.in, c.in, 5.25f);
        ASSERT_EQ(D3D_OK, m_Render->SetTransform2DWorld2D(&m, c.halfPixel));
        Mat4f world;
        ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_WORLD, &world));
        EXPECT_FLOAT_EQ(c.out, world(3, 0)) << c.in << " " << c.halfPixel;
        EXPECT_FLOAT_EQ(c.out, world(3, 1)) << c.in << " " << c.halfPixel;
        EXPECT_FLOAT_EQ(5.25f, world(3, 2));
    }
}

// The default view is 40 by 30 units: on 160 by 120 pixels one pixel is a
// quarter unit, so x 0.03 goes to 0 and z 0.13 to 0.25 (pixel 59 from the top).
TEST_F(RenderSystemTest, ThreeDWorldMatricesSnapToTheOrthographicPixelGrid)
{
    ASSERT_TRUE(Open());
    EXPECT_FLOAT_EQ(40.0f, m_Render->GetOrthoFovX());
    EXPECT_FLOAT_EQ(30.0f, m_Render->GetOrthoFovY());
    Mat4f m = Mat4f::Translation(0.03f, 7.0f, 0.13f);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform3DWorld2D(&m, 0));
    Mat4f world;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_WORLD, &world));
    EXPECT_NEAR(0.0f, world(3, 0), 1e-6);
    EXPECT_FLOAT_EQ(7.0f, world(3, 1));
    EXPECT_NEAR(0.25f, world(3, 2), 1e-6);

    m_Render->Set2DOrthoInfo(16.0f, 12.0f);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform3DWorld2D(&m, 1));
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_WORLD, &world));
    // Ten pixels a unit: pixel 80 less a half is x -0.05; pixel 58 less a half is z 0.25.
    EXPECT_NEAR(-0.05f, world(3, 0), 1e-5);
    EXPECT_NEAR(0.25f, world(3, 2), 1e-5);
}

// Begin, End, Begin without force sends the 2D matrices once and keeps the
// 3D ones saved; a draw after the lazy end puts the 3D ones back.
TEST_F(RenderSystemTest, TheLazy2DBlockSwitchesMatricesOnlyWhenNeeded)
{
    ASSERT_TRUE(Open());
    const Mat4f view = Camera(5.0f), projection = Mat4f::Scaling(0.5f, 0.5f, 1.0f);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_VIEW, &view));
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_PROJECTION, &projection));
    const DWORD start = Stats().Transforms;
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    EXPECT_EQ(start + 2, Stats().Transforms);
    Mat4f onDevice;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_VIEW, &onDevice));
    EXPECT_FLOAT_EQ(-1.0f, onDevice(1, 1));
    EXPECT_FLOAT_EQ(-(kWidth / 2), onDevice(3, 0));
    EXPECT_FLOAT_EQ(kHeight / 2, onDevice(3, 1));
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &onDevice));
    EXPECT_FLOAT_EQ(2.0f / kWidth, onDevice(0, 0));
    EXPECT_FLOAT_EQ(2.0f / kHeight, onDevice(1, 1));

    BeginFrame(kBackground);
    SDeviceStatistics before = Stats();
    zeltest::SColourVertex v[3] = {};
    ASSERT_EQ(D3D_OK, m_Render->SetFVF(zeltest::kColourFVF));
    ASSERT_EQ(D3D_OK, m_Render->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]));
    EXPECT_EQ(before.Transforms + 2, Stats().Transforms);
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_VIEW, &onDevice));
    EXPECT_EQ(view, onDevice);
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &onDevice));
    EXPECT_EQ(projection, onDevice);

    // In an open block a draw stays in 2D.
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    before = Stats();
    ASSERT_EQ(D3D_OK, m_Render->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]));
    EXPECT_EQ(before.Transforms, Stats().Transforms);
    // A view change closes the block first: the 3D matrices go back, then the new view.
    const Mat4f other = Camera(9.0f);
    before = Stats();
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_VIEW, &other));
    EXPECT_EQ(before.Transforms + 3, Stats().Transforms);
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &onDevice));
    EXPECT_EQ(projection, onDevice);
    ASSERT_EQ(ZEL_OK, m_Render->End());
}

TEST_F(RenderSystemTest, ForcedBeginKeepsTheSaved3DMatrices)
{
    ASSERT_TRUE(Open());
    const Mat4f view = Camera(3.0f);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_VIEW, &view));
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    const DWORD start = Stats().Transforms;
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(true));
    EXPECT_EQ(start + 2, Stats().Transforms);
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(true));
    Mat4f onDevice;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_VIEW, &onDevice));
    EXPECT_EQ(view, onDevice);
}

TEST_F(RenderSystemTest, AnIdentityWorldIsSentOnceUntilAnotherWorldIsSet)
{
    ASSERT_TRUE(Open());
    const DWORD start = Stats().Transforms;
    ASSERT_EQ(D3D_OK, m_Render->SetTransformIdentity());
    ASSERT_EQ(D3D_OK, m_Render->SetTransformIdentity());
    EXPECT_EQ(start + 1, Stats().Transforms);
    const Mat4f moved = Mat4f::Translation(1, 2, 3);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_WORLD, &moved));
    ASSERT_EQ(D3D_OK, m_Render->SetTransformIdentity());
    EXPECT_EQ(start + 3, Stats().Transforms);
    Mat4f world;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_WORLD, &world));
    EXPECT_EQ(Mat4f::Identity(), world);
    // A view change leaves the world alone and the flag set.
    ASSERT_EQ(D3D_OK, m_Render->SetTransform(D3DTS_VIEW, &moved));
    ASSERT_EQ(D3D_OK, m_Render->SetTransformIdentity());
    EXPECT_EQ(start + 4, Stats().Transforms);
}

// The reset device holds identity matrices: a 2D block left open lazily
// before the loss must set its matrices again, or 2D draws land off screen.
TEST_F(RenderSystemTest, A2DBlockAfterADeviceResetSetsItsMatricesAgain)
{
    ASSERT_TRUE(Open());
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    m_Render->GetDevice()->SimulateDeviceLoss();
    BeginFrame(kBackground);
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_EQ(ZEL_FAIL, m_Render->TestCooperativeLevel());
    ASSERT_TRUE(Reported("RenderSystem Reset: D3D_OK"));

    ASSERT_EQ(ZEL_OK, m_Render->TestCooperativeLevel());
    BeginFrame(kBackground);
    Plain2DStates();
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    const Mat4f place = Mat4f::Translation(30, 40, 0);
    ASSERT_EQ(D3D_OK, m_Render->SetTransform2DWorld2D(&place, 1));
    DrawQuad(0, 0, 10, 10, kPaint);
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    EXPECT_EQ(kPaint & 0xFFFFFF, Pixel(30, 40));
    EXPECT_EQ(kPaint & 0xFFFFFF, Pixel(39, 49));
    EXPECT_EQ(kBackground & 0xFFFFFF, Pixel(40, 50));
}

TEST_F(RenderSystemTest, AWindowedDeviceIsNeverCorrectedForAWideDesktop)
{
    zelplat::SetDesktopSizeOverride(1680, 1050);
    ASSERT_TRUE(Open(kWidth, kHeight, 0, 1));
    EXPECT_EQ(0, m_Params.m_Wide);
    EXPECT_FLOAT_EQ(1.0f, m_Render->GetWideKoef());
    EXPECT_FALSE(m_Render->IsWideMode());
    EXPECT_TRUE(m_Render->GetTempWideRegim());
}

struct SWideCase {
    int desktopWidth, desktopHeight;
    bool wideDesktop;
    float koef;
};

class RenderSystemWideTest : public RenderSystemTest, public ::testing::WithParamInterface<SWideCase> {};

// A full-screen device asking for the correction: a desktop wider than four
// to three widens the 2D projection by its ratio times 0.75; any other
// desktop leaves it alone and clears the request.
TEST_P(RenderSystemWideTest, FullScreenWideCorrectionFollowsTheDesktop)
{
    const SWideCase c = GetParam();
    zelplat::SetDesktopSizeOverride(c.desktopWidth, c.desktopHeight);
    ASSERT_TRUE(Open(kWidth, kHeight, 1, 1)) << Reports();
    EXPECT_EQ(c.wideDesktop, m_Render->GetTempWideRegim());
    EXPECT_FLOAT_EQ(c.koef, m_Render->GetWideKoef());
    EXPECT_EQ(c.koef > 1.0f, m_Render->IsWideMode());
    EXPECT_EQ(c.koef > 1.0f ? 1 : 0, m_Params.m_Wide);

    BeginFrame(kBackground);
    Plain2DStates();
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    Mat4f projection;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &projection));
    EXPECT_FLOAT_EQ(2.0f / (kWidth * c.koef), projection(0, 0));
    // The whole back buffer in 2D coordinates is drawn narrower by the coefficient.
    ASSERT_EQ(D3D_OK, m_Render->SetTransformIdentity());
    DrawQuad(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, kPaint);
    ASSERT_EQ(ZEL_OK, m_Render->End2DDraw(false));
    ASSERT_EQ(ZEL_OK, m_Render->End());
    ASSERT_TRUE(Screen());
    const int margin = static_cast<int>(kWidth * (1.0f - 1.0f / c.koef) / 2.0f);
    EXPECT_EQ(kPaint & 0xFFFFFF, Pixel(margin + 1, kHeight / 2));
    EXPECT_EQ(kPaint & 0xFFFFFF, Pixel(kWidth - margin - 2, kHeight / 2));
    if (margin > 1) {
        EXPECT_EQ(kBackground & 0xFFFFFF, Pixel(margin - 2, kHeight / 2));
        EXPECT_EQ(kBackground & 0xFFFFFF, Pixel(kWidth - margin + 1, kHeight / 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, RenderSystemWideTest,
                         ::testing::Values(SWideCase{1680, 1050, true, 1.2f}, SWideCase{1280, 1024, false, 1.0f},
                                           SWideCase{1024, 768, false, 1.0f},
                                           SWideCase{1920, 1080, true, 4.0f / 3.0f}));

// ReWide applies to the running full-screen size only; with it the wide
// request can be switched on and off without a new device.
TEST_F(RenderSystemTest, ReWideChangesOnlyTheRunningFullScreenMode)
{
    zelplat::SetDesktopSizeOverride(1680, 1050);
    ASSERT_TRUE(Open(kWidth, kHeight, 1, 0));
    EXPECT_FLOAT_EQ(1.0f, m_Render->GetWideKoef());

    SDevInitParams other = Params(kWidth + 2, kHeight, 1, 1);
    EXPECT_EQ(ZEL_OK, m_Render->ReWide(other));
    EXPECT_FLOAT_EQ(1.0f, m_Render->GetWideKoef());
    SDevInitParams windowed = Params(kWidth, kHeight, 0, 1);
    EXPECT_EQ(ZEL_OK, m_Render->ReWide(windowed));
    EXPECT_FLOAT_EQ(1.0f, m_Render->GetWideKoef());
    EXPECT_FALSE(Reported("INFO: 12\n"));

    SDevInitParams wide = Params(kWidth, kHeight, 1, 1);
    EXPECT_EQ(ZEL_OK, m_Render->ReWide(wide));
    EXPECT_FLOAT_EQ(1.2f, m_Render->GetWideKoef());
    EXPECT_EQ(1, wide.m_Wide);
    EXPECT_TRUE(Reported("INFO: 12\n\nINFO: 22\n\nINFO: 23\n")) << Reports();
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    Mat4f projection;
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &projection));
    EXPECT_FLOAT_EQ(2.0f / (kWidth * 1.2f), projection(0, 0));

    // Switched off while a block holds the old 2D matrices: the 3D ones go back first.
    SDevInitParams narrow = Params(kWidth, kHeight, 1, 0);
    EXPECT_EQ(ZEL_OK, m_Render->ReWide(narrow));
    EXPECT_FLOAT_EQ(1.0f, m_Render->GetWideKoef());
    EXPECT_TRUE(Reported("INFO: 12\n\nINFO: 25\n"));
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &projection));
    EXPECT_EQ(Mat4f::Identity(), projection);
    ASSERT_EQ(ZEL_OK, m_Render->Begin2DDraw(false));
    ASSERT_EQ(D3D_OK, m_Render->GetTransform(D3DTS_PROJECTION, &projection));
    EXPECT_FLOAT_EQ(2.0f / kWidth, projection(0, 0));
}
