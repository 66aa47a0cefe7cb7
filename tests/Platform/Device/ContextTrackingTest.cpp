// Draws trust the GL context the device made current last instead of asking
// SDL each time: a second device, or a context other code made current, must
// still never take a device's draws.
#include "DeviceFixture.h"

namespace {

std::vector<uint32_t> PixelsOf(IDirect3DDevice9* device)
{
    std::vector<uint32_t> pixels;
    UINT w = 0, h = 0;
    static_cast<zelplat::CGLDevice*>(device)->ReadBackBuffer(pixels, w, h);
    return pixels;
}

class ContextTrackingTest : public DeviceTest {
protected:
    void PrepareFlatDraws(IDirect3DDevice9* device)
    {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        device->SetFVF(kScreenFVF);
    }

    void Draw(IDirect3DDevice9* device, float x1, float x2, D3DCOLOR color)
    {
        const std::vector<SScreenVertex> quad = Quad(x1, 0, x2, kHeight, color);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(SScreenVertex)), D3D_OK);
    }
};

}  // namespace

TEST_F(ContextTrackingTest, DrawsOfTwoDevicesInTurnLandInTheirOwnBackBuffers)
{
    HWND window = CreateWindowExW(0, ZW("DeviceTest"), ZW("second"), WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    PrepareFlatDraws(m_Device);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    Draw(m_Device, 0, 16, D3DCOLOR_XRGB(255, 0, 0));
    IDirect3DDevice9* second = nullptr;
    ASSERT_EQ(m_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &m_Params, &second),
              D3D_OK);
    PrepareFlatDraws(second);
    second->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    // Nothing but draws between the switches from one device to the other.
    Draw(second, 16, 32, D3DCOLOR_XRGB(0, 255, 0));
    Draw(m_Device, 32, 48, D3DCOLOR_XRGB(0, 0, 255));
    Draw(second, 48, 64, D3DCOLOR_XRGB(255, 255, 0));
    const std::vector<uint32_t> first = PixelsOf(m_Device), other = PixelsOf(second);
    const int row = 20 * kWidth;
    EXPECT_TRUE(ColorNear(first[row + 8], D3DCOLOR_XRGB(255, 0, 0)));
    EXPECT_TRUE(ColorNear(first[row + 24], 0));
    EXPECT_TRUE(ColorNear(first[row + 40], D3DCOLOR_XRGB(0, 0, 255)));
    EXPECT_TRUE(ColorNear(first[row + 56], 0));
    EXPECT_TRUE(ColorNear(other[row + 8], 0));
    EXPECT_TRUE(ColorNear(other[row + 24], D3DCOLOR_XRGB(0, 255, 0)));
    EXPECT_TRUE(ColorNear(other[row + 40], 0));
    EXPECT_TRUE(ColorNear(other[row + 56], D3DCOLOR_XRGB(255, 255, 0)));
    EXPECT_EQ(second->Release(), 0u);
    DestroyWindow(window);
}

// Code outside the library that makes its own context current between
// frames: the next frame's clear finds out, and its draws land in the device.
TEST_F(ContextTrackingTest, AContextMadeCurrentBehindTheDevicesBackIsSeenAtTheNextClear)
{
    PrepareFlatDraws(m_Device);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    Draw(m_Device, 0, 16, D3DCOLOR_XRGB(255, 0, 0));
    SDL_Window* window = SDL_CreateWindow("foreign", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr);
    SDL_GLContext foreign = SDL_GL_CreateContext(window);
    ASSERT_NE(foreign, nullptr);
    ASSERT_EQ(SDL_GL_GetCurrentContext(), foreign);
    m_Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 64), 1.f, 0);
    Draw(m_Device, 32, 48, D3DCOLOR_XRGB(0, 255, 0));
    const std::vector<uint32_t> pixels = PixelsOf(m_Device);
    const int row = 20 * kWidth;
    EXPECT_TRUE(ColorNear(pixels[row + 8], D3DCOLOR_XRGB(0, 0, 64)));
    EXPECT_TRUE(ColorNear(pixels[row + 40], D3DCOLOR_XRGB(0, 255, 0)));
    SDL_GL_DeleteContext(foreign);
    SDL_DestroyWindow(window);
}
