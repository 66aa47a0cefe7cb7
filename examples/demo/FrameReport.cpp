// The per-second line of the demo's log.
#include "FrameReport.h"

#include "Core/Report.h"

namespace zeldemo {

// Each presented frame raises a counter, and once a second or more separates the given time from
// the start of the span, the shared reporting step logs the figures and starts a new span there.
// Flushing takes that step early for a partial span, so the last frames of a run still get a line.
void CFrameReport::OnFrame(IDirect3DDevice9* device, double seconds)
{
    ++m_Frames;
    if (seconds - m_Since >= 1.0) Report(device, seconds);
}

void CFrameReport::Flush(IDirect3DDevice9* device, double seconds)
{
    if (m_Frames > 0) Report(device, seconds);
}

void CFrameReport::Report(IDirect3DDevice9* device, double seconds)
{
    SDeviceStatistics last = {};
    device->GetStatistics(&last, TRUE);
    const double span = seconds - m_Since;
    // Flush can come at the very time the span began, so a zero span gives 0 rather than a
    // division by zero; 90 frames over 1.5 seconds give 60.
    const double fps = span > 0.0 ? m_Frames / span : 0.0;
    ZEL_INFO("Demo. %.1f fps over %i frames. Last frame: %u draws, %u primitives, state changes: %u render, "
             "%u sampler, %u texture stage; %u textures, %u streams, %u declarations, %u FVFs, %u transforms, "
             "%u materials, %u lights.",
             fps, m_Frames, last.Draws, last.Primitives, last.RenderStates, last.SamplerStates, last.TextureStageStates,
             last.Textures, last.StreamSources, last.Declarations, last.FVFs, last.Transforms, last.Materials,
             last.Lights + last.LightEnables);
    m_Since = seconds;
    m_Frames = 0;
}

} // namespace zeldemo
