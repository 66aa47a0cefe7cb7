// One fixed-function light of the light manager: the device's light record,
// whether the game enabled it and which device light index it occupies.
#pragma once

#include "Platform/Device/D3D9Types.h"

namespace zelcore {

struct SLight {
    bool m_bEnable = false;
    // -1 while the light has no device index (disabled or waiting).
    int m_Index = -1;
    // Type 0 is no valid light type: the game sets one before enabling.
    D3DLIGHT9 m_Light{static_cast<D3DLIGHTTYPE>(0), {}, {}, {}, {}, {}, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace zelcore
