// Constructors of the resolved render state record.
#include "Render/RenderSetingsManager/Param2.h"

namespace zelcore {

// A record can start from names alone, in which case state and value keep their default of -1, or
// be given both numbers together with both names.
SParam2::SParam2(const unsigned short* nameState, const unsigned short* nameValue)
    : m_NameState(zelplat::ToWString(nameState)), m_NameValue(zelplat::ToWString(nameValue))
{
}

SParam2::SParam2(int state, const unsigned short* nameState, int value, const unsigned short* nameValue)
    : m_State(state), m_Value(value), m_NameState(zelplat::ToWString(nameState)),
      m_NameValue(zelplat::ToWString(nameValue))
{
}

} // namespace zelcore
