// How the device tells of GL failures: on the debugger channel, so they reach
// the developer where the library's other texts go and are silenced with them.
#pragma once

#include "Platform/Text/WideString.h"

namespace zelplat {

// Writes "Device. " and the formatted text (WideFormat's conversions; %S for
// narrow UTF-8 text such as GL's logs) as one line through OutputDebugStringW.
void ReportDeviceFailure(const wchar16* format, ...);

}  // namespace zelplat
