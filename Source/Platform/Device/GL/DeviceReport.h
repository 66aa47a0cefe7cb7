// How the device tells of GL failures: as error reports of the library (its
// HTML log and the debugger channel) naming the statement that reports, or on
// the debugger channel alone before the library has installed its sink.
#pragma once

#include "Platform/Debug/FailureReport.h"

namespace zelplat {

// "Device. " and the formatted text (WideFormat's conversions; %S for narrow
// UTF-8 text such as GL's logs), without the line ends GL's logs carry.
void ReportDeviceFailureAt(const char* file, int line, const wchar16* format, ...);

template <typename... Args> void ReportDeviceFailure(SReportFormat format, Args... args)
{
    static_assert(kReportArguments<Args...>, "pass numbers, enums or pointers (a wide string's c_str())");
    ReportDeviceFailureAt(format.m_File, format.m_Line, format.m_Text, args...);
}

} // namespace zelplat
