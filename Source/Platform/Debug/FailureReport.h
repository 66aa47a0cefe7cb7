// Where the failures of the platform layer go. The layer sits below the
// library's log, so the library installs a sink when it is loaded and each
// failure becomes one of its error reports; without a sink a failure goes to
// the debugger channel alone. The format of a report carries the place of the
// statement that reports, so the log names the caller's file and line.
#pragma once

#include <type_traits>

#include "Platform/Text/WideString.h"

namespace zelplat {

// A report's format with the place of the statement that reports: built
// implicitly from the format at the call, so the file and line are the
// caller's, also when the format is chosen at run time. The builtins, unlike
// std::source_location, are known to every compiler the library is built with.
struct SReportFormat {
    SReportFormat(const wchar16* text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : m_Text(text), m_File(file), m_Line(line)
    {
    }
    const wchar16* m_Text;
    const char* m_File;
    int m_Line;
};

// Report arguments travel through a C variadic call: only numbers, enums and
// pointers survive it (a wide string is passed as its c_str()).
template <typename T>
inline constexpr bool kReportArgument =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;
template <typename... Args> inline constexpr bool kReportArguments = (kReportArgument<Args> && ...);

// Called with the whole message (borrowed for the call) and the place of the
// reporting statement.
typedef void (*FailureSink)(const wchar16* message, const char* file, int line);

// Null removes the sink; returns the one it replaces.
FailureSink SetFailureSink(FailureSink sink);

// Hands the message to the sink, or writes it as one line on the debugger
// channel when there is none.
void ReportFailure(const wchar16* message, const char* file, int line);

} // namespace zelplat
