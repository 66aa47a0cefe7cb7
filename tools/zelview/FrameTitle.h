// The window title as a frame counter: the frames per second of the last
// second and the draws and triangles the device received in the last frame.
#pragma once

#include <string>

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Window/WindowApi.h"

namespace zelview {

class CFrameTitle {
  public:
    explicit CFrameTitle(std::string name) : m_Name(std::move(name)) {}
    // After each presented frame; rewrites the title once a second, and at
    // the first frame so the figures show at once.
    void OnFrame(HWND window, IDirect3DDevice9* device, double seconds);
    // The figures of the frames since the last rewrite, at the end of a run.
    void Flush(HWND window, IDirect3DDevice9* device, double seconds);
    // A new name, shown at the next frame.
    void SetName(std::string name)
    {
        m_Name = std::move(name);
        m_Shown = false;
    }
    const std::string& Text() const { return m_Text; }

  private:
    void Rewrite(HWND window, IDirect3DDevice9* device, double seconds);

    std::string m_Name;
    std::string m_Text;
    double m_Since = 0.0;
    int m_Frames = 0;
    bool m_Shown = false;
};

// "NAME - F fps, D draws, T triangles".
std::string FormatFrameTitle(const std::string& name, double fps, const SDeviceStatistics& lastFrame);

} // namespace zelview
