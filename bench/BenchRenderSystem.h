// A game's start-up for the mesh benchmarks: a scratch current directory
// holding the render constants and default settings a game ships with, the
// window system's hidden window on the offscreen driver, and a render system
// in it without a core object.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchDevice.h"
#include "Platform/Debug/DebugOutput.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Window/WindowSystem.h"

namespace zelbench {

class CBenchRenderSystem {
  public:
    // name: what the scratch directory is called after.
    explicit CBenchRenderSystem(const char* name)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        zelplat::SetDebugOutputEnabled(false);
        m_OldDir = std::filesystem::current_path();
        m_Dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        const char* data = std::getenv("ZELCORE_TEST_DATA");
        for (const char* file : {"RenderConst.xml", "RenderSetings.xml"})
            std::filesystem::copy_file(m_OldDir / (data ? data : "data") / file, m_Dir / file);
        std::filesystem::current_path(m_Dir);
    }
    ~CBenchRenderSystem()
    {
        m_Render.reset();
        m_Window.reset();
        std::filesystem::current_path(m_OldDir);
        std::filesystem::remove_all(m_Dir);
    }
    CBenchRenderSystem(const CBenchRenderSystem&) = delete;
    CBenchRenderSystem& operator=(const CBenchRenderSystem&) = delete;

    // The window and the device in it; false, after saying so, when either fails.
    bool Open(int width, int height)
    {
        static int coreStandIn = 0;
        m_Window = std::make_unique<zelcore::CWindowSystem>(reinterpret_cast<zelcore::CCore*>(&coreStandIn));
        m_Render = std::make_unique<zelcore::CRenderSystem>(nullptr);
        int fullScreen = 0;
        zelcore::SDevInitParams params;
        params.m_Width = width;
        params.m_Height = height;
        if (m_Window->Init(ZW("bench"), ZW("bench"), 0, width, height, fullScreen, nullptr) != zelcore::ZEL_OK ||
            m_Render->Init(m_Window->GetHWnd(), params) != zelcore::ZEL_OK) {
            std::fprintf(stderr, "bench: no window or no device\n");
            return false;
        }
        return true;
    }

    zelcore::CRenderSystem& Render() { return *m_Render; }
    // Where the benchmark writes its files (the current directory).
    const std::filesystem::path& Dir() const { return m_Dir; }

  private:
    std::filesystem::path m_OldDir, m_Dir;
    std::unique_ptr<zelcore::CWindowSystem> m_Window;
    std::unique_ptr<zelcore::CRenderSystem> m_Render;
};

} // namespace zelbench
