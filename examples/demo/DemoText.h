// The text over the scene: the frame rate and what the device received in
// the last frame, in a system font, on the statistics panel.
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
    void Draw(zelcore::CRenderSystem& render, double framesPerSecond, const SDeviceStatistics& last);

  private:
    zelcore::CFont m_Font;
    // Written in place each frame; room for every line at their widest.
    zelplat::wchar16 m_Text[512] = {};
};

} // namespace zeldemo
