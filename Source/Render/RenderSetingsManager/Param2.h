// A render state of a render setting, resolved to device numbers; the names are
// kept as written so that failures can be reported in the file's own words.
#pragma once

#include "Platform/Text/WideString.h"

namespace zelcore {

struct SParam2 {
    int m_State = -1;
    // As the device receives it: the bit pattern for a float state.
    int m_Value = -1;
    zelplat::WString m_NameState;
    zelplat::WString m_NameValue;

    SParam2() = default;
    SParam2(const unsigned short* nameState, const unsigned short* nameValue);
    SParam2(int state, const unsigned short* nameState, int value, const unsigned short* nameValue);
    SParam2(const SParam2&) = default;
    SParam2& operator=(const SParam2&) = default;
    ~SParam2() = default;
};

} // namespace zelcore
