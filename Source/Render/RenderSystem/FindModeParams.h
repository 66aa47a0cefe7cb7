// A query on the adapter table: which device type and display format to look
// at, which back-buffer formats and sizes to keep, and how many rates per size.
#pragma once

#include <vector>

#include "Platform/Device/D3D9Types.h"

namespace zelcore {

struct SFindModeParams {
    D3DDEVTYPE m_DevType = D3DDEVTYPE_HAL;
    // 0 keeps every rate, 1 only the highest, 2 the two highest.
    int m_RateSelection = 0;
    // Wanted back-buffer formats in order of preference; empty wants them all.
    std::vector<D3DFORMAT> m_Formats;
    // Only read for full-screen queries: the display format whose record is searched.
    D3DFORMAT m_AdapterFormat = D3DFMT_UNKNOWN;
    // Keeps only back-buffer formats of this size (see GetSizeFormat); 0 keeps all.
    int m_BitsPerPixel = 32;
    int m_MinWidth = 0;
    // 0 means no limit, as for m_MaxHeight.
    int m_MaxWidth = 0;
    int m_MinHeight = 0;
    int m_MaxHeight = 0;
    // Non-zero keeps only sizes with width / 4 == height / 3 in integer division.
    int m_FourToThree = 0;
    // Non-zero searches the full-screen records, zero the windowed one.
    int m_FullScreen = 0;

    void PushFormat(D3DFORMAT format) { m_Formats.push_back(format); }
    void ClearFormat() { m_Formats.clear(); }
};

} // namespace zelcore
