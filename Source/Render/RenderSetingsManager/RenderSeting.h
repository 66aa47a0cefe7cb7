// One named render setting: the render, texture-stage and sampler states it
// sets, in the order they were written, and whether it asked for smoothing.
#pragma once

#include <vector>

#include "Platform/Text/WideString.h"
#include "Render/RenderSetingsManager/Param2.h"
#include "Render/RenderSetingsManager/Param3.h"

namespace zelcore {

class CRenderSeting {
public:
    // Empty name: a free slot of the manager's list.
    zelplat::WString m_Name;
    std::vector<SParam2> m_RenderStates;
    std::vector<SParam3> m_TextureStageStates;
    std::vector<SParam3> m_SamplerStates;
    // 1 when the setting asked for smoothing ("SMOOTH" "TRUE").
    int m_Smooth = 0;
    // 1 when smoothing was asked for and the depth surface was larger than
    // 1024 x 768 when last checked: smoothing is then left to linear filters.
    int m_SmoothActive = 0;

    CRenderSeting() = default;
    CRenderSeting(const CRenderSeting&) = default;
    CRenderSeting& operator=(const CRenderSeting&) = default;
    ~CRenderSeting() = default;
};

} // namespace zelcore
