// One entry of a render constant table: the device's number for a named state,
// the kind of value it takes and, for enumerated states, the numbers of the
// value names. The tables map words of the settings files to device numbers.
#pragma once

#include <map>

#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

// Value kinds, as the "TypeEnum" words of the constant file name them.
enum ERenderConstType { RENDER_CONST_DWORD = 1, RENDER_CONST_ENUM = 2, RENDER_CONST_FLOAT = 3 };

struct SRenderEnumConstInfo {
    DWORD m_State = 0xFFFFFFFFu;
    int m_Type = RENDER_CONST_DWORD;
    std::map<zelplat::WString, DWORD> m_Values;

    SRenderEnumConstInfo() = default;
    SRenderEnumConstInfo(const SRenderEnumConstInfo&) = default;
    SRenderEnumConstInfo& operator=(const SRenderEnumConstInfo&) = default;
    ~SRenderEnumConstInfo() = default;
};

// State name to entry; names compare unit by unit, so letter case matters.
typedef std::map<zelplat::WString, SRenderEnumConstInfo> TRenderConstTable;

} // namespace zelcore
