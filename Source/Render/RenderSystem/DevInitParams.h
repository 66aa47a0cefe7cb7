// What a game asks of the device it creates: type, window or full screen,
// back-buffer size and format, and whether the 2D layer is corrected for a
// wide desktop. The render system writes the wide request back to 0 when the
// correction does not apply.
#pragma once

#include <type_traits>

#include "Platform/Device/D3D9Types.h"

namespace zelcore {

struct SDevInitParams {
    D3DDEVTYPE m_DevType = D3DDEVTYPE_HAL;
    // Non-zero: an exclusive full-screen device; zero: windowed.
    int m_FullScreen = 0;
    int m_Width = 0;
    int m_Height = 0;
    // Kept with the others; device creation does not read it.
    int m_Reserved = 0;
    D3DFORMAT m_Format = D3DFMT_X8R8G8B8;
    // Kept with the others; the device is always made without multisampling.
    int m_MultiSampling = 0;
    int m_Wide = 0;
};

static_assert(sizeof(SDevInitParams) == 32 && std::is_trivially_copyable_v<SDevInitParams>);

} // namespace zelcore
