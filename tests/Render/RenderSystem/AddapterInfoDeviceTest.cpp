// The adapter table built from the real device headless: every mode the
// adapter lists must be found again, and no size may be left without a rate.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "Render/RenderSystem/AddapterInfo.h"

using namespace zelcore;

namespace {

// The display format the windowed records are built with: the first candidate that has modes.
D3DFORMAT FirstDisplayFormat(IDirect3D9* d3d)
{
    for (D3DFORMAT format :
         {D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10}) {
        if (d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format) != 0) return format;
    }
    return D3DFMT_UNKNOWN;
}

} // namespace

TEST(AddapterInfoDevice, FindsEveryModeTheAdapterLists)
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d);
    {
        CAddapterInfo info(d3d);
        const D3DFORMAT format = D3DFMT_X8R8G8B8;
        const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
        ASSERT_GT(count, 0u);
        for (UINT index = 0; index < count; ++index) {
            D3DDISPLAYMODE mode = {};
            ASSERT_EQ(D3D_OK, d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, index, &mode));
            mode.Format = format;
            EXPECT_EQ(S_OK, info.FindMode(D3DDEVTYPE_HAL, 1, mode))
                << mode.Width << "x" << mode.Height << "@" << mode.RefreshRate;
        }

        SFindModeParams params;
        params.m_BitsPerPixel = 0;
        SDisplayModeI windowed;
        ASSERT_EQ(S_OK, info.FindMode(params, windowed));
        ASSERT_FALSE(windowed.m_Modes.empty());
        for (const SBackBufferFormatInfo& mode : windowed.m_Modes) {
            ASSERT_FALSE(mode.m_Rates.empty());
            EXPECT_NE(0u, mode.m_Rates.front()) << mode.m_Width << "x" << mode.m_Height;
        }

        // The largest size of the first display format, widest then tallest.
        const D3DFORMAT first = FirstDisplayFormat(d3d);
        SBackBufferFormatInfo expected;
        for (UINT index = 0; index < d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, first); ++index) {
            D3DDISPLAYMODE mode = {};
            ASSERT_EQ(D3D_OK, d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, first, index, &mode));
            if (mode.Width > expected.m_Width || (mode.Width == expected.m_Width && mode.Height > expected.m_Height)) {
                expected.m_Width = mode.Width;
                expected.m_Height = mode.Height;
            }
        }
        EXPECT_EQ(expected.m_Width, info.GetMaxMode().m_Width);
        EXPECT_EQ(expected.m_Height, info.GetMaxMode().m_Height);

        EXPECT_NE(D3DFMT_UNKNOWN, info.GetDepthFormat(D3DDEVTYPE_HAL, format));

        // SDL's headless display is 1024x768 and knows no refresh rate.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) {
            EXPECT_EQ(S_OK, info.FindMode(D3DDEVTYPE_HAL, 1, D3DDISPLAYMODE{1024, 768, 60, format}));
        }
    }
    d3d->Release();
}
