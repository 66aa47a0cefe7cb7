// The demo's frame loop: window messages, the player's input, the device's
// cooperative level, one frame drawn and presented, the once-a-second report,
// and the forced device loss the command line may ask for.
#pragma once

#include "DemoOptions.h"

namespace zelcore {
class CCore;
}

namespace zeldemo {

class CDemoScene;

// The number of frames presented; stops early when the window is closed or
// the device stays lost.
int RunFrames(zelcore::CCore& core, CDemoScene& scene, const SDemoOptions& options);

} // namespace zeldemo
