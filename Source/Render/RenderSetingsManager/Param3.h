// A sampler or texture-stage state of a render setting, resolved to device
// numbers, with the stage it applies to and the names as written.
#pragma once

#include "Platform/Text/WideString.h"

namespace zelcore {

struct SParam3 {
    int m_Stage = -1;
    int m_State = -1;
    // As the device receives it: the bit pattern for a float state.
    int m_Value = -1;
    zelplat::WString m_NameState;
    zelplat::WString m_NameValue;

    SParam3() = default;
    SParam3(int stage, int state, int value);
    SParam3(int stage, const unsigned short* nameState, const unsigned short* nameValue);
    SParam3(int stage, int state, const unsigned short* nameState, int value, const unsigned short* nameValue);
    SParam3(const SParam3&) = default;
    SParam3& operator=(const SParam3&) = default;
    ~SParam3() = default;
};

} // namespace zelcore
