// The reporting convention of the library: fill the pending record, add the
// source file and line, emit it through the global log. Every component reports
// through these three steps; ReportError, ReportWarning and ReportInfo do them
// in one call naming the caller's file and line, and the ZEL_ macros write that
// call for a literal format.
#pragma once

#include "Platform/Debug/FailureReport.h"
#include "Platform/Text/WideString.h"

namespace zelcore {

class CDebugSystem;
class CError;

// Opens the global log at directory\fileName (see CDebugSystem).
void InitDebugSystem(const unsigned short* directory, const unsigned short* fileName);
// Pending message := the formatted text (wide printf conventions).
void InitError(const unsigned short* format, ...);
// Pending file := file; pending line := line.
void ErrorAddFileAndLine(const unsigned short* file, int line);
void AddDebugError();
void AddDebugInfo();
void AddDebugWarning();

enum class EReportKind { Error, Warning, Info };

// A format and the place of the statement that reports, taken at the call:
// a function that reports on behalf of its caller takes one of these in place
// of a bare format and passes it on, so the log names its caller.
using zelplat::SReportFormat;

// The three steps in one call: pending record := the formatted text and the
// file (narrow UTF-8, as the compiler gives it) and line, then emitted as the
// kind says.
void ReportAt(EReportKind kind, const char* file, int line, const unsigned short* format, ...);

template <typename... Args> void ReportError(SReportFormat format, Args... args)
{
    static_assert(zelplat::kReportArguments<Args...>, "pass numbers, enums or pointers (a wide string's c_str())");
    ReportAt(EReportKind::Error, format.m_File, format.m_Line, format.m_Text, args...);
}
template <typename... Args> void ReportWarning(SReportFormat format, Args... args)
{
    static_assert(zelplat::kReportArguments<Args...>, "pass numbers, enums or pointers (a wide string's c_str())");
    ReportAt(EReportKind::Warning, format.m_File, format.m_Line, format.m_Text, args...);
}
template <typename... Args> void ReportInfo(SReportFormat format, Args... args)
{
    static_assert(zelplat::kReportArguments<Args...>, "pass numbers, enums or pointers (a wide string's c_str())");
    ReportAt(EReportKind::Info, format.m_File, format.m_Line, format.m_Text, args...);
}

// The process-wide log and pending record, alive from library load to unload
// (reports made while the library is being unloaded still reach the debugger
// output). Unloading appends the footer if the global log is open.
CDebugSystem& GlobalDebugSystem();
// The last report's message, file and line; overwritten by the next report.
CError& PendingError();

} // namespace zelcore

// ZEL_ERROR("Init. Create device.") reports an error; the format is a narrow
// string literal, turned into a wide one at compile time.
#define ZEL_ERROR(format, ...) ::zelcore::ReportError(ZW(format) __VA_OPT__(, ) __VA_ARGS__)
#define ZEL_WARNING(format, ...) ::zelcore::ReportWarning(ZW(format) __VA_OPT__(, ) __VA_ARGS__)
#define ZEL_INFO(format, ...) ::zelcore::ReportInfo(ZW(format) __VA_OPT__(, ) __VA_ARGS__)
