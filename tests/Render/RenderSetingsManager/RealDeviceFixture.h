// A headless device on a small window for the manager tests that count what
// the real device receives.
#pragma once

#include <gtest/gtest.h>

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Window/WindowApi.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"

namespace zeltest {

class RealDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = ZW("SetingsTest");
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_Window = CreateWindowExW(0, ZW("SetingsTest"), ZW("settings test"), WS_POPUP, 0, 0, 64, 64, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_Window);
        m_D3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, m_D3D);
        m_Params.BackBufferWidth = 64;
        m_Params.BackBufferHeight = 64;
        m_Params.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_Params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        m_Params.Windowed = TRUE;
        m_Params.EnableAutoDepthStencil = TRUE;
        m_Params.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(D3D_OK, m_D3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_Window,
                                              D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_Params, &m_Device));
    }
    void TearDown() override
    {
        if (m_Device != nullptr) m_Device->Release();
        if (m_D3D != nullptr) m_D3D->Release();
        if (m_Window != nullptr) DestroyWindow(m_Window);
    }
    SDeviceStatistics Sent()
    {
        SDeviceStatistics s{};
        m_Device->GetStatistics(&s, FALSE);
        return s;
    }

    DataDirScope m_InData;
    HWND m_Window = nullptr;
    IDirect3D9* m_D3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
    D3DPRESENT_PARAMETERS m_Params = {};
};

} // namespace zeltest
