// What one device type can show with one adapter (display) format: the
// back-buffer formats it accepts and the screen sizes with their rates.
#pragma once

#include <vector>

#include "Platform/Device/D3D9Types.h"
#include "Render/RenderSystem/BackBufferFormatInfo.h"

namespace zelcore {

struct SDisplayModeI {
    // D3DFMT_UNKNOWN (0) in the windowed records, which do not pick the display format.
    D3DFORMAT m_AdapterFormat = D3DFMT_UNKNOWN;
    // In the order the candidates are tried, which is the order of preference.
    std::vector<D3DFORMAT> m_BackBufferFormats;
    // One record per distinct size, by width, then height, ascending.
    std::vector<SBackBufferFormatInfo> m_Modes;
    // The widest size seen and the tallest of that width, including sizes whose
    // only rate is 0 and which are therefore not among m_Modes.
    SBackBufferFormatInfo m_MaxMode;

    SDisplayModeI() { m_Modes.reserve(50); }
};

} // namespace zelcore
