// Lays the statistics and the title out as text and draws them with the
// render system's text members.
#include "DemoText.h"

#include <cstdarg>

#include "Core/Report.h"
#include "DemoPanels.h"
#include "Platform/Text/WideFormat.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

constexpr DWORD kMaxChars = 400;
// Colours are alpha, red, green, blue from the top byte down: the text is opaque, the shadow black
// at about three quarters opacity.
constexpr D3DCOLOR kTextColour = 0xFFF2F2E6;
constexpr D3DCOLOR kShadowColour = 0xC0000000;
// In back-buffer pixels, added after scaling, so the margin stays the same at any resolution.
constexpr float kMargin = 10.0f;
// Alignment flags of the text members.
constexpr DWORD kCentre = 1;
// Alignment flags are bits and combine with |. kShadow shares the value of kCentre but belongs to
// the separate mode argument, so the two must not be swapped.
constexpr DWORD kMiddle = 4;
// The text's mode: a shadow pass under the text.
constexpr DWORD kShadow = 1;

// The arguments after format are not type-checked against it: each must match its conversion in
// type and order. The capacity counts characters, not bytes.
void Format(zelplat::wchar16* field, std::size_t capacity, const zelplat::wchar16* format, ...)
{
    va_list args;
    va_start(args, format);
    zelplat::WideFormatToField(field, capacity, format, args);
    va_end(args);
}

bool CreateFont(zelcore::CRenderSystem& render, zelcore::CFont& font, int size, int bold)
{
    if (render.CreateFontW(font, ZW("Arial"), size, bold, 0, 0, kMaxChars) != zelcore::ZEL_OK) {
        ZEL_ERROR("CDemoText::Create. Create font Arial of %i.", size);
        return false;
    }
    // The text and its shadow pass use separate render settings, looked up by name once the font
    // exists.
    font.SetRenderSetingID(render.GetRenderSetingID(ZW("MT_FONT_TEXT")));
    font.SetShadowRenderSetingID(render.GetRenderSetingID(ZW("MT_FONT_SHADOW")));
    return true;
}

} // namespace

bool CDemoText::Create(zelcore::CRenderSystem& render)
{
    return CreateFont(render, m_StatisticsFont, 15, 0) && CreateFont(render, m_TitleFont, 20, 1);
}

// Both public draw methods format into the same m_Text, so each must draw its text before the
// other one formats.
void CDemoText::DrawStatistics(zelcore::CRenderSystem& render, double framesPerSecond, const SDeviceStatistics& last)
{
    // The division turns bytes into elements, giving 512. The argument order below must follow the
    // format exactly; the last number adds light settings and light enables together.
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
    Draw(render, m_StatisticsFont, CDemoPanels::StatisticsArea(), 0);
}

void CDemoText::DrawTitle(zelcore::CRenderSystem& render, const unsigned short* name, const unsigned short* animation)
{
    Format(m_Text, sizeof(m_Text) / sizeof(m_Text[0]), ZW("%s, playing %s"), name, animation);
    Draw(render, m_TitleFont, CDemoPanels::TitleArea(), kCentre | kMiddle);
}

void CDemoText::Draw(zelcore::CRenderSystem& render, zelcore::CFont& font, const zelmath::Rect2f& panel, DWORD flags)
{
    // The panels lie on the virtual screen; text is placed in back-buffer pixels.
    const float sx = static_cast<float>(render.GetWidth()) / 1024.0f;
    // Each axis has its own factor, so the text area follows its panel even when the back buffer
    // is not 4:3.
    const float sy = static_cast<float>(render.GetHeight()) / 768.0f;
    // On a 2048 x 1536 back buffer both factors are 2, so the statistics panel (16, 16, 470, 196)
    // gives a text area of (42, 42, 930, 382).
    const zelmath::Rect2f area = zelmath::Rect2f::FromCorners(panel.x1 * sx + kMargin, panel.y1 * sy + kMargin,
                                                              panel.x2 * sx - kMargin, panel.y2 * sy - kMargin);
    render.DrawTextW(font, area, m_Text, 0, kTextColour, kShadow, kShadowColour, flags);
}

} // namespace zeldemo
