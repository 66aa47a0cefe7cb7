// Lays the statistics out as lines of text and draws them with the render
// system's text members.
#include "DemoText.h"

#include <cstdarg>

#include "Core/Report.h"
#include "DemoPanels.h"
#include "Platform/Text/WideFormat.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

constexpr int kFontSize = 15;
constexpr DWORD kMaxChars = 400;
constexpr D3DCOLOR kTextColour = 0xFFF2F2E6;
constexpr float kMargin = 10.0f;

void Format(zelplat::wchar16* field, std::size_t capacity, const zelplat::wchar16* format, ...)
{
    va_list args;
    va_start(args, format);
    zelplat::WideFormatToField(field, capacity, format, args);
    va_end(args);
}

} // namespace

bool CDemoText::Create(zelcore::CRenderSystem& render)
{
    if (render.CreateFontW(m_Font, ZW("Arial"), kFontSize, 0, 0, 0, kMaxChars) != zelcore::ZEL_OK) {
        ZEL_ERROR("CDemoText::Create. Create font Arial.");
        return false;
    }
    m_Font.SetRenderSetingID(render.GetRenderSetingID(ZW("MT_FONT_TEXT")));
    m_Font.SetShadowRenderSetingID(render.GetRenderSetingID(ZW("MT_FONT_SHADOW")));
    return true;
}

void CDemoText::Draw(zelcore::CRenderSystem& render, double framesPerSecond, const SDeviceStatistics& last)
{
    Format(m_Text, sizeof(m_Text) / sizeof(m_Text[0]),
           ZW("%.1f frames a second\n"
              "%u draws, %u triangles\n"
              "states: %u render, %u sampler, %u stage\n"
              "%u textures, %u streams, %u declarations\n"
              "%u transforms, %u materials, %u lights\n"
              "F1 hides this text, Escape quits"),
           framesPerSecond, last.Draws, last.Primitives, last.RenderStates, last.SamplerStates, last.TextureStageStates,
           last.Textures, last.StreamSources, last.Declarations, last.Transforms, last.Materials,
           last.Lights + last.LightEnables);
    // The panel lies on the virtual screen; text is placed in back-buffer pixels.
    const zelmath::Rect2f panel = CDemoPanels::StatisticsArea();
    const float sx = static_cast<float>(render.GetWidth()) / 1024.0f;
    const float sy = static_cast<float>(render.GetHeight()) / 768.0f;
    const zelmath::Rect2f area = zelmath::Rect2f::FromCorners(panel.x1 * sx + kMargin, panel.y1 * sy + kMargin,
                                                              panel.x2 * sx - kMargin, panel.y2 * sy - kMargin);
    render.DrawTextW(m_Font, area, m_Text, 0, kTextColour, 1, 0xC0000000, 0);
}

} // namespace zeldemo
