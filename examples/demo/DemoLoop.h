// The demo's frame loop: window messages, the player's input, the device's
// cooperative level, one frame drawn and presented, the once-a-second report,
// and the forced device loss the command line may ask for.
#pragma once

#include "DemoOptions.h"

namespace zelcore {
class CInputSystem;
class CRenderSystem;
class CWindowSystem;
} // namespace zelcore

namespace zeldemo {

class CDemoScene;

// The number of frames presented; stops early when the window is closed or
// the device stays lost.
int RunFrames(zelcore::CWindowSystem& window, zelcore::CRenderSystem& render, zelcore::CInputSystem& input,
              CDemoScene& scene, const SDemoOptions& options);

} // namespace zeldemo
