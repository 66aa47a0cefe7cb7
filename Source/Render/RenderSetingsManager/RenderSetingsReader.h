// Reads the "Material" elements of a loaded render settings document into
// settings, resolving every state through the constant tables. Needs no
// device: the manager registers and binds what this returns.
#pragma once

#include <vector>

#include "Core/CoreTypes.h"
#include "Render/RenderSetingsManager/RenderEnumConstInfo.h"
#include "Render/RenderSetingsManager/RenderSeting.h"

namespace zelcore {

class TiXmlNode;

struct SRenderConstTables {
    const TRenderConstTable& m_RenderStates;
    const TRenderConstTable& m_SamplerStates;
    const TRenderConstTable& m_TextureStageStates;
};

// Appends one setting per named "Material" of the "Render" root, in document
// order. smoothActive becomes m_SmoothActive of the settings that ask for
// smoothing. ZEL_FAIL with a report when there is no "Render" root. Elements
// that cannot be used (no name, unknown state or value, a stage or state
// number outside the caches) are skipped without a report.
ZELRESULT ReadRenderSetings(const TiXmlNode& document, const SRenderConstTables& tables, int smoothActive,
                            std::vector<CRenderSeting>& out);

} // namespace zelcore
