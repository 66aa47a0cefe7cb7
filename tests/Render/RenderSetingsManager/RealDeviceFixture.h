// The shared headless device with a depth buffer, for the manager tests that
// count what the real device receives, run from the data directory.
#pragma once

#include "Render/RenderSetingsManager/SetingsTestSupport.h"
#include "Support/DeviceFixture.h"

namespace zeltest {

class RealDeviceTest : public DeviceFixture {
protected:
    RealDeviceTest() { m_WithDepth = true; }
    SDeviceStatistics Sent() { return Statistics(); }

    DataDirScope m_InData;
};

} // namespace zeltest
