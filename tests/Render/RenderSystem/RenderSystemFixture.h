// A game's start-up in miniature for the render system tests: the window
// system's window on a known desktop, a scratch current directory holding the
// data files a game ships with, and a render system without a core object.
// Pixels are read from the presented image, as a game's screenshot would be.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Debug/DebugOutput.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Image/ImageDecoder.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/WindowApi.h"
#include "Platform/Window/WindowSimulation.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Window/WindowSystem.h"

namespace zeltest {

// One vertex of the 2D and the textured quads the tests draw.
struct SColourVertex {
    float x, y, z;
    D3DCOLOR colour;
};
struct STexturedVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kColourFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kTexturedFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Two clockwise triangles covering (x1, y1) to (x2, y2).
template <class Vertex> void QuadVertices(Vertex* v, float x1, float y1, float x2, float y2, D3DCOLOR colour)
{
    const float xs[6] = {x1, x2, x1, x1, x2, x2}, ys[6] = {y1, y1, y2, y2, y1, y2};
    for (int i = 0; i < 6; ++i) {
        v[i] = {};
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].colour = colour;
    }
}

class RenderSystemTest : public ::testing::Test {
  protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override
    {
        zelplat::SetDesktopSizeOverride(1280, 1024);
        zelplat::SetDebugOutputEnabled(false);
        zelplat::SetDebugOutputHook(&RenderSystemTest::Capture, &m_Reports);
        m_OldDir = std::filesystem::current_path();
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        m_Dir = std::filesystem::temp_directory_path() / ("zel_rendersystem_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        const std::filesystem::path data = DataDir();
        for (const char* file : {"RenderConst.xml", "RenderSetings.xml"})
            std::filesystem::copy_file(data / file, m_Dir / file);
        std::filesystem::current_path(m_Dir);
        m_Window = std::make_unique<zelcore::CWindowSystem>(reinterpret_cast<zelcore::CCore*>(&m_CoreStandIn));
        m_Render = std::make_unique<zelcore::CRenderSystem>(nullptr);
    }

    void TearDown() override
    {
        m_Render.reset();
        m_Window.reset();
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        std::filesystem::current_path(m_OldDir);
        std::filesystem::remove_all(m_Dir);
        zelplat::SetDebugOutputHook(nullptr, nullptr);
        zelplat::SetDesktopSizeOverride(0, 0);
    }

    static std::string DataDir()
    {
        const char* dir = std::getenv("ZELCORE_TEST_DATA");
        return dir ? dir : "data";
    }

    // Opens the window and the device in it; false when either fails.
    bool Open(int width = kWidth, int height = kHeight, int fullScreen = 0, int wide = 0)
    {
        int windowFullScreen = fullScreen;
        if (m_Window->Init(ZW("Render test"), ZW("Render test"), 0, width, height, windowFullScreen, nullptr) !=
            zelcore::ZEL_OK)
            return false;
        m_Params = Params(width, height, fullScreen, wide);
        return m_Render->Init(m_Window->GetHWnd(), m_Params) == zelcore::ZEL_OK;
    }

    static zelcore::SDevInitParams Params(int width, int height, int fullScreen = 0, int wide = 0)
    {
        zelcore::SDevInitParams params;
        params.m_Width = width;
        params.m_Height = height;
        params.m_FullScreen = fullScreen;
        params.m_Wide = wide;
        return params;
    }

    // States for flat-coloured and textured 2D quads: no light, no culling, no depth.
    void Plain2DStates()
    {
        m_Render->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_Render->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_Render->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    // A 2D quad from memory at the current world matrix.
    void DrawQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour)
    {
        SColourVertex v[6];
        QuadVertices(v, x1, y1, x2, y2, colour);
        m_Render->SetFVF(kColourFVF);
        ASSERT_EQ(D3D_OK, m_Render->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SColourVertex)));
    }

    // Begin and clear a frame; Present ends it.
    void BeginFrame(D3DCOLOR clear)
    {
        m_Render->SetColorClear(clear);
        ASSERT_EQ(zelcore::ZEL_OK, m_Render->Begin());
        ASSERT_EQ(zelcore::ZEL_OK, m_Render->Clear());
    }

    // The presented image, read back through the device's screenshot.
    bool Screen()
    {
        const std::filesystem::path file = m_Dir / "screen.png";
        std::filesystem::remove(file);
        if (FAILED(m_Render->GetDevice()->SaveScreenshot(zelplat::Utf8ToWide(file.string()).c_str()))) return false;
        std::vector<unsigned char> bytes;
        if (!zelplat::ReadFileBytes(zelplat::Utf8ToWide(file.string()).c_str(), bytes)) return false;
        return zelplat::DecodeImage(bytes.data(), bytes.size(), m_Screen);
    }

    // A pixel of the last image Screen read, as 0x00RRGGBB.
    D3DCOLOR Pixel(int x, int y) const
    {
        const unsigned char* p = m_Screen.levels[0].data() + (static_cast<size_t>(y) * m_Screen.width + x) * 4;
        return (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
    }

    // Defined by the tests that use it.
    int DirectionalLight();

    SDeviceStatistics Stats()
    {
        SDeviceStatistics stats = {};
        m_Render->GetDevice()->GetStatistics(&stats, FALSE);
        return stats;
    }

    bool Reported(const std::string& text) const { return m_Reports.find(text) != std::string::npos; }
    void ClearReports() { m_Reports.clear(); }
    const std::string& Reports() const { return m_Reports; }

    std::unique_ptr<zelcore::CWindowSystem> m_Window;
    std::unique_ptr<zelcore::CRenderSystem> m_Render;
    zelcore::SDevInitParams m_Params;
    std::filesystem::path m_Dir;
    zelplat::DecodedImage m_Screen;

  private:
    static void Capture(const unsigned short* text, void* user)
    {
        *static_cast<std::string*>(user) += zelplat::WideToUtf8(text) + "\n";
    }

    int m_CoreStandIn = 0;
    std::filesystem::path m_OldDir;
    std::string m_Reports;
};

} // namespace zeltest
