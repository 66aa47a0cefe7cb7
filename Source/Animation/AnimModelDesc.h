// One frame-by-frame model animation as its XML file defines it: a name and
// its cadres, each one model of a model file shown over a time range. The
// model animation manager keeps these and counts the records it hands out.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Text/WideString.h"

namespace zelcore {

struct SCadrDesc {
    zelplat::WString m_FileModel;
    // The model's name in the file; used only when m_NumberModel is negative.
    zelplat::WString m_NameModel;
    int32_t m_NumberModel = -1;
    float m_MinTime = 0.0f;
    float m_MaxTime = 0.0f;
    // The cadre has a time range of its own: m_MaxTime > 0 and m_MaxTime != m_MinTime.
    bool m_bTime = false;
};

struct SAnimModelDesc {
    // Empty in a freed slot.
    zelplat::WString m_Name;
    std::vector<SCadrDesc> m_Cadrs;
    // The records handed out for this definition and not yet deleted.
    int32_t m_CountRef = 0;
};

} // namespace zelcore
