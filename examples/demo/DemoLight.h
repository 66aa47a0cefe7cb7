// The lights the demo's character stands under.
#pragma once

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

// A warm directional sun from above, the left and behind the camera, and a
// dimmer cool light from the other side, so that no side of the character is
// left black. false after a report when the light manager refused one.
bool CreateLights(zelcore::CRenderSystem& render);

} // namespace zeldemo
