// The text over the scene, in a system font: the frame rate and what the
// device received in the last frame on the statistics panel, the character's
// name and animation on the title bar.
#pragma once

#include "Platform/Device/D3D9Interfaces.h"
#include "Platform/Text/WideString.h"
#include "Render/FontManager/Font.h"

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

class CDemoText {
  public:
    // false, with a report, when the font cannot be made.
    bool Create(zelcore::CRenderSystem& render);
    // Draws the rate and the statistics inside the statistics panel.
    void DrawStatistics(zelcore::CRenderSystem& render, double framesPerSecond, const SDeviceStatistics& last);
    // Draws the name and the animation centred on the title bar.
    void DrawTitle(zelcore::CRenderSystem& render, const unsigned short* name, const unsigned short* animation);

  private:
    void Draw(zelcore::CRenderSystem& render, zelcore::CFont& font, const zelmath::Rect2f& panel, DWORD flags);

    // Each text has a font handle of its own: a handle caches the layout of
    // the last text drawn with it.
    zelcore::CFont m_StatisticsFont;
    zelcore::CFont m_TitleFont;
    // Written in place each frame; room for every line at their widest.
    zelplat::wchar16 m_Text[512] = {};
};

} // namespace zeldemo
