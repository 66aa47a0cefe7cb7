// A hidden window and a real device drawing into it, for tests that create
// device objects, count the device's calls or read back rendered pixels. The
// fixture also collects the library's reports so tests can check messages.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Platform/Device/D3D9Interfaces.h"

namespace zeltest {

class DeviceFixture : public ::testing::Test {
protected:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 64;

    void SetUp() override;
    void TearDown() override;

    // Releases the device and makes a new one on the same window, as a
    // display-mode change does. Null on failure.
    IDirect3DDevice9* RecreateDevice();
    // Calls of each kind since the device was created.
    SDeviceStatistics Statistics();
    // Clears the back buffer, begins a scene; EndFrame ends and presents it.
    void BeginFrame(D3DCOLOR clear);
    void EndFrame();
    // The back-buffer pixel at (x, y) from the top left, as 0xAARRGGBB.
    D3DCOLOR ReadPixel(UINT x, UINT y);

    // True when a report since SetUp (or ClearReports) contained the text.
    bool Reported(const std::string& text) const { return m_Reports.find(text) != std::string::npos; }
    void ClearReports() { m_Reports.clear(); }

    // Set before SetUp for a D24S8 depth buffer, which BeginFrame then clears to 1.
    bool m_WithDepth = false;
    HWND m_Window = nullptr;
    IDirect3D9* m_D3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
    // The presentation parameters the device was made with, for Reset.
    D3DPRESENT_PARAMETERS m_Params = {};

private:
    static void CaptureReport(const unsigned short* text, void* user);
    IDirect3DDevice9* CreateDevice();

    std::string m_Reports;
};

} // namespace zeltest
