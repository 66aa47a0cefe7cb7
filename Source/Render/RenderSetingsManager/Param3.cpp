// Constructors of the resolved sampler and texture-stage state record.
#include "Render/RenderSetingsManager/Param3.h"

namespace zelcore {

// A record can be built from numbers alone, from a stage with names, or from everything at once.
// Numbers a form is not given keep their default of -1.
SParam3::SParam3(int stage, int state, int value) : m_Stage(stage), m_State(state), m_Value(value) {}

// The stage is given even here, as the names alone do not say where the state applies.
SParam3::SParam3(int stage, const unsigned short* nameState, const unsigned short* nameValue)
    : m_Stage(stage), m_NameState(zelplat::ToWString(nameState)), m_NameValue(zelplat::ToWString(nameValue))
{
}

SParam3::SParam3(int stage, int state, const unsigned short* nameState, int value,
                 const unsigned short* nameValue)
    : m_Stage(stage), m_State(state), m_Value(value), m_NameState(zelplat::ToWString(nameState)),
      m_NameValue(zelplat::ToWString(nameValue))
{
}

} // namespace zelcore
