// One screen size of the adapter table with the refresh rates it can be shown
// at. Also used for the largest size an adapter reports, whose rates stay empty.
#pragma once

#include <vector>

#include "Platform/PlatformTypes.h"

namespace zelcore {

struct SBackBufferFormatInfo {
    UINT m_Width = 0;
    UINT m_Height = 0;
    // Hertz, ascending, never 0; a rate reported twice appears twice.
    std::vector<UINT> m_Rates;

    // Most adapters list a handful of rates per size; the room avoids regrowth
    // while the table is built.
    SBackBufferFormatInfo() { m_Rates.reserve(50); }
};

} // namespace zelcore
