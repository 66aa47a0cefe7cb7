// The light the demo's model stands under.
#pragma once

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

// A warm directional light from above, the left and behind the camera; its
// ID, or -1 after a report when the light manager refused it.
int CreateSun(zelcore::CRenderSystem& render);

} // namespace zeldemo
