// The platform layer's failure sink.
#include "Platform/Debug/FailureReport.h"

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideFormat.h"

namespace zelplat {

using namespace literals;

namespace {

// Constant-initialised, so a failure during static start-up finds it null
// rather than unset.
FailureSink g_sink = nullptr;

} // namespace

FailureSink SetFailureSink(FailureSink sink)
{
    const FailureSink previous = g_sink;
    g_sink = sink;
    return previous;
}

void ReportFailure(const wchar16* message, const char* file, int line)
{
    if (g_sink != nullptr) {
        g_sink(message, file, line);
        return;
    }
    OutputDebugStringW(WideFormat(u"%s\n"_w, message).c_str());
}

} // namespace zelplat
