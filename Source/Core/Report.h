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

// The process-wide log and pending record, alive from library load to unload
// (reports made while the library is being unloaded still reach the debugger
// output). Unloading appends the footer if the global log is open.
CDebugSystem& GlobalDebugSystem();
// The last report's message, file and line; overwritten by the next report.
CError& PendingError();

} // namespace zelcore

#define ZEL_REPORT_(emit, format, ...)                                                                                 \
    do {                                                                                                               \
        ::zelcore::InitError(ZW(format) __VA_OPT__(, ) __VA_ARGS__);                                                  \
        ::zelcore::ErrorAddFileAndLine(ZW(__FILE__), __LINE__);                                                        \
        ::zelcore::emit();                                                                                             \
    } while (0)

// ZEL_ERROR("Init. Create device.") reports an error; the format is a narrow
// string literal, turned into a wide one at compile time.
#define ZEL_ERROR(format, ...) ZEL_REPORT_(AddDebugError, format __VA_OPT__(, ) __VA_ARGS__)
#define ZEL_WARNING(format, ...) ZEL_REPORT_(AddDebugWarning, format __VA_OPT__(, ) __VA_ARGS__)
#define ZEL_INFO(format, ...) ZEL_REPORT_(AddDebugInfo, format __VA_OPT__(, ) __VA_ARGS__)
