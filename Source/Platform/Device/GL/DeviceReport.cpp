// The device's failure reports.
#include "Platform/Device/GL/DeviceReport.h"

#include "Platform/Text/WideFormat.h"

#include <cstdarg>

namespace zelplat {

using namespace literals;

void ReportDeviceFailureAt(const char* file, int line, const wchar16* format, ...)
{
    va_list args;
    va_start(args, format);
    WString text = WideFormatV(format, args);
    va_end(args);
    // GL's logs end their lines themselves.
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.pop_back();
    ReportFailure(WideFormat(u"Device. %s"_w, text.c_str()).c_str(), file, line);
}

} // namespace zelplat
