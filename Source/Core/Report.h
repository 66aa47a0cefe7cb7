// The reporting convention of the library: fill the pending record, add the
// source file and line, emit it through the global log. Every component reports
// through these three steps; the ZEL_ macros write them in one statement.
#pragma once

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

// A report's format with the place of the statement that reports: built
// implicitly from the format at the call, so the caller's file and line are
// the ones the log names, also when the format is chosen at run time.
// (__builtin_FILE and __builtin_LINE rather than std::source_location: the
// fuzz build's clang 14 has no std::source_location over this libstdc++.)
struct SReportFormat {
    SReportFormat(const unsigned short* text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : m_Text(text), m_File(file), m_Line(line)
    {
    }
    const unsigned short* m_Text;
    const char* m_File;
    int m_Line;
};

// The three steps in one call: pending record := the formatted text and the
// caller's file and line, then emitted as the kind says.
void ReportAt(EReportKind kind, const char* file, int line, const unsigned short* format, ...);

template <typename... Args> void ReportError(SReportFormat format, Args... args)
{
    ReportAt(EReportKind::Error, format.m_File, format.m_Line, format.m_Text,
             args...);
}
template <typename... Args> void ReportWarning(SReportFormat format, Args... args)
{
    ReportAt(EReportKind::Warning, format.m_File, format.m_Line, format.m_Text,
             args...);
}
template <typename... Args> void ReportInfo(SReportFormat format, Args... args)
{
    ReportAt(EReportKind::Info, format.m_File, format.m_Line, format.m_Text,
             args...);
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
