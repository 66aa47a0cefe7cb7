/*
 * Counts presented frames and turns them, with the device's own statistics, into the window title.
 * OnFrame and Flush decide when a rewrite is due; Rewrite builds the text and starts a new count.
 */
#include "FrameTitle.h"

#include <cstdio>

#include "Platform/Text/WideConvert.h"

namespace zelview {

std::string FormatFrameTitle(const std::string& name, double fps, const SDeviceStatistics& lastFrame)
{
    char text[128];
    std::snprintf(text, sizeof text, " - %.1f fps, %u draws, %u triangles", fps, static_cast<unsigned>(lastFrame.Draws),
                  static_cast<unsigned>(lastFrame.Primitives));
    return name + text;
}

void CFrameTitle::OnFrame(HWND window, IDirect3DDevice9* device, double seconds)
{
    ++m_Frames;
    if (!m_Shown || seconds - m_Since >= 1.0) Rewrite(window, device, seconds);
}

void CFrameTitle::Flush(HWND window, IDirect3DDevice9* device, double seconds)
{
    if (m_Frames > 0) Rewrite(window, device, seconds);
}

void CFrameTitle::Rewrite(HWND window, IDirect3DDevice9* device, double seconds)
{
    SDeviceStatistics last = {};
    // Leaving here keeps the count and the start time, so a later call still covers these frames.
    if (device == nullptr || FAILED(device->GetStatistics(&last, TRUE))) return;
    const double span = seconds - m_Since;
    // 30 frames over 0.5 s show as 60.0; a span of zero shows 0.0 instead of dividing.
    m_Text = FormatFrameTitle(m_Name, span > 0.0 ? m_Frames / span : 0.0, last);
    if (window != nullptr) SetWindowTextW(window, zelplat::Utf8ToWide(m_Text).c_str());
    m_Since = seconds;
    m_Frames = 0;
    m_Shown = true;
}

} // namespace zelview
