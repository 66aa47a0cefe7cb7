// The process-wide log and pending record behind the reporting functions.
// The log is built in storage that is never destroyed, so components whose
// static objects report during unload never reach a destroyed log; a separate
// static object closes it (footer included) when the library is unloaded, and
// installs the sink that makes the platform layer's failures error reports.
#include "Core/Report.h"

#include <cstdarg>
#include <new>

#include "Core/DebugSystem.h"
#include "Core/Error.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Text/WideFormat.h"

namespace zelcore {

namespace {

CError g_pending;

CDebugSystem& Log()
{
    alignas(CDebugSystem) static unsigned char storage[sizeof(CDebugSystem)];
    static CDebugSystem* const log = new (storage) CDebugSystem();
    return *log;
}

// The message is an argument, not a format: a GL log may hold percent signs.
// The record keeps 259 units; a GL log is often longer and the developer needs
// all of it, so a longer message follows whole on the debugger channel.
void ReportPlatformFailure(const unsigned short* message, const char* file, int line)
{
    ReportAt(EReportKind::Error, file, line, ZW("%s"), message);
    if (zelplat::WideLength(message) >= static_cast<std::size_t>(CError::kFieldSize))
        OutputDebugStringW(zelplat::WideFormat(ZW("%s\n"), message).c_str());
}

// The sink stays after unload begins: the log it reaches is never destroyed.
struct GlobalLogCloser {
    GlobalLogCloser()
    {
        Log();
        zelplat::SetFailureSink(&ReportPlatformFailure);
    }
    ~GlobalLogCloser() { Log().StopLogging(); }
};

GlobalLogCloser g_closer;

} // namespace

CDebugSystem& GlobalDebugSystem()
{
    return Log();
}

CError& PendingError()
{
    return g_pending;
}

void InitDebugSystem(const unsigned short* directory, const unsigned short* fileName)
{
    CDebugSystem& log = Log();
    log.SetSaveDirectory(directory);
    log.m_Owner = nullptr;
    log.m_Open = 1;
    log.InitHtmlLog(fileName);
}

void InitError(const unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    zelplat::WideFormatToField(g_pending.m_Message, CError::kFieldSize, format, args);
    va_end(args);
}

void ErrorAddFileAndLine(const unsigned short* file, int line)
{
    g_pending.AddFileAndLine(file, line);
}

void ReportAt(EReportKind kind, const char* file, int line, const unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    zelplat::WideFormatToField(g_pending.m_Message, CError::kFieldSize, format, args);
    va_end(args);
    g_pending.AddFileAndLine(zelplat::Utf8ToWide(file ? file : "").c_str(), line);
    switch (kind) {
    case EReportKind::Error:
        AddDebugError();
        break;
    case EReportKind::Warning:
        AddDebugWarning();
        break;
    case EReportKind::Info:
        AddDebugInfo();
        break;
    }
}

void AddDebugError()
{
    Log().Error();
}

void AddDebugInfo()
{
    Log().Info();
}

void AddDebugWarning()
{
    Log().Warning();
}

} // namespace zelcore
