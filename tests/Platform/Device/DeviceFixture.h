// A headless device on a small window, and helpers to draw and read pixels.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Window/WindowObject.h"
#include "Platform/Device/GL/GLDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Gives each test a fresh windowed device of 64x64 pixels with a depth buffer, and the means to
// draw screen-space triangles and compare the resulting pixels. SetUp makes window, Direct3D
// object and device in that order, and TearDown releases them in reverse, checking that both
// counts reach 0. A test therefore has to release the objects it created, or the teardown fails.
// Drawing goes from Quad through DrawScreen into the back buffer, and Pixel with ColorNear brings
// it back.
struct SScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// The code fixes the order in memory: position with rhw, diffuse colour, one pair of texture
// coordinates, 16 + 4 + 8 = 28 bytes. SScreenVertex has to keep the same order and size.
constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override
    {
        // A class name can be registered once per process, while SetUp runs for each test, so the
        // static keeps the first result.
        static const bool registered = [] {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = ZW("DeviceTest");
            return RegisterClassExW(&wc) != 0;
        }();
        // A failed ASSERT leaves SetUp at once. The members not yet set stay null, which TearDown
        // checks for.
        ASSERT_TRUE(registered);
        m_Window = CreateWindowExW(0, ZW("DeviceTest"), ZW("device test"), WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_Window, nullptr);
        m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_D3D, nullptr);
        m_Params = {};
        m_Params.BackBufferWidth = kWidth;
        m_Params.BackBufferHeight = kHeight;
        m_Params.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_Params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        m_Params.Windowed = TRUE;
        // The tests clear with D3DCLEAR_ZBUFFER, which Direct3D 9 refuses when no depth buffer is
        // attached.
        m_Params.EnableAutoDepthStencil = TRUE;
        m_Params.AutoDepthStencilFormat = D3DFMT_D24S8;
        m_Params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(m_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_Window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_Params, &m_Device),
                  D3D_OK);
    }

    void TearDown() override
    {
        if (m_Device) {
            // Anything other than 0 means that a reference is left, such as the one a live vertex
            // buffer holds on its device.
            EXPECT_EQ(m_Device->Release(), 0u);
        }
        if (m_D3D) {
            EXPECT_EQ(m_D3D->Release(), 0u);
        }
        if (m_Window)
            DestroyWindow(m_Window);
    }

    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels;
        UINT w = 0, h = 0;
        // The cast holds as long as the device behind the interface is a CGLDevice. The size comes
        // back in w and h and is dropped here.
        static_cast<zelplat::CGLDevice*>(m_Device)->ReadBackBuffer(pixels, w, h);
        return pixels;
    }

    // Reads back the whole buffer for one pixel. Row 0 is the top, and the index relies on rows of
    // kWidth pixels: (4, 8) is element 516. Nothing checks the range.
    uint32_t Pixel(int x, int y) { return Pixels()[static_cast<size_t>(y) * kWidth + x]; }

    // A screen-space rectangle of two clockwise triangles.
    static std::vector<SScreenVertex> Quad(float x1, float y1, float x2, float y2, D3DCOLOR color, float z = 0.5f)
    {
        // Each triangle lists its corners clockwise as seen with y pointing down, which the
        // default cull mode keeps. The texture coordinates run from 0 to 1 across the rectangle.
        return {{x1, y1, z, 1.f, color, 0.f, 0.f}, {x2, y1, z, 1.f, color, 1.f, 0.f}, {x1, y2, z, 1.f, color, 0.f, 1.f},
                {x2, y1, z, 1.f, color, 1.f, 0.f}, {x2, y2, z, 1.f, color, 1.f, 1.f}, {x1, y2, z, 1.f, color, 0.f, 1.f}};
    }

    // Replaces the device with one made from m_Params, changed by the caller.
    void RecreateDevice()
    {
        // Reaches 0 if the caller has released what it made. The pointer is cleared next so that
        // TearDown skips it if the creation fails.
        ASSERT_EQ(m_Device->Release(), 0u);
        m_Device = nullptr;
        ASSERT_EQ(m_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_Window,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_Params, &m_Device),
                  D3D_OK);
    }

    // A failed ASSERT in here ends this helper and not the calling test. Each call makes one
    // SetFVF and one draw, which the statistics test counts on.
    void DrawScreen(const std::vector<SScreenVertex>& vertices)
    {
        ASSERT_EQ(m_Device->SetFVF(kScreenFVF), D3D_OK);
        ASSERT_EQ(m_Device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3), vertices.data(),
                                            sizeof(SScreenVertex)),
                  D3D_OK);
    }

    HWND m_Window = nullptr;
    IDirect3D9* m_D3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
    D3DPRESENT_PARAMETERS m_Params = {};
};

// Channel-wise comparison of two 0xAARRGGBB colours, alpha ignored.
inline ::testing::AssertionResult ColorNear(uint32_t actual, uint32_t expected, int tolerance = 3)
{
    // Shifts 0, 8 and 16 pick blue, green and red. The loop ends before 24, where alpha sits.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (actual >> shift) & 0xff, e = (expected >> shift) & 0xff;
        if (std::abs(a - e) > tolerance) {
            // Each << of an assertion result is a stream of its own, so the hex goes in one piece.
            char text[64];
            std::snprintf(text, sizeof(text), "0x%08x is not near 0x%06x", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}
