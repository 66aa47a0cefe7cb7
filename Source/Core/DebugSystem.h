// An HTML log: every report goes to the debugger output channel and, while the
// log is open, is appended to the log file, which is opened and closed for each
// report so that nothing is lost when the process dies. The library's own
// reports go through the global log (Report.h); games may keep logs of their own.
#pragma once

#include <cstdint>

#include "Platform/Text/WideString.h"

namespace zelcore {

class CCore;

// Paths and texts longer than the 260-unit fields:
// - messages and formatted texts are cut to their first 259 units, never in
//   the middle of a surrogate pair (as CError does);
// - a save directory that does not fit is refused: the previous one stays,
//   because a cut directory would name another place;
// - when save directory, backslash and file name do not fit, the log path is
//   left empty, which no file matches: the log is then treated as a file that
//   cannot be created (see InitHtmlLog) rather than written to a cut name.
// No operation returns a status; a file that cannot be created or appended to
// is skipped silently, and the debugger output is produced regardless.
class CDebugSystem {
  public:
    static constexpr int kFieldSize = 260;

    // Save directory := the current directory; owner null; closed.
    CDebugSystem();
    // The same, keeping owner (never read by the log; not owned).
    explicit CDebugSystem(CCore* owner);
    // Owner null; save directory := current directory; open flag 1; then
    // InitHtmlLog(fileName).
    explicit CDebugSystem(const unsigned short* fileName);
    // Same as StopLogging().
    ~CDebugSystem();

    // Save directory := directory. A log that is open keeps its path. A null
    // or over-long directory is refused (the previous one stays).
    void SetSaveDirectory(const unsigned short* directory);
    // Log path := save directory + '\' + file name; creates (truncates) the
    // file and writes the header. When the file cannot be created the open
    // flag keeps its value.
    void InitHtmlLog(const unsigned short* fileName);
    // Owner null; open flag 1 (even if the file then cannot be created, so
    // later reports retry); then InitHtmlLog(fileName).
    void InitLog(const unsigned short* fileName);
    // Appends the footer and closes the log; nothing when closed. If the file
    // cannot be appended to, the log stays open.
    void StopLogging();

    // Informations: the pending record's message (Message(), Info()), a plain
    // text, or a formatted text. Never the pending file and line.
    void Message(const unsigned short* text);
    void Message();
    void Info();
    void Info(const unsigned short* format, ...);
    // Errors and warnings: of the pending record with its file and line, or a
    // formatted text without them.
    void Error();
    void Error(const unsigned short* format, ...);
    void Warning();
    void Warning(const unsigned short* format, ...);

    // Bytes in use by the process (mapped images plus heap in use), wrapped
    // to 32 bits.
    static uint32_t GetMemoryUsage();
    // Emits one information with GetMemoryUsage() in the unit its size calls for.
    void LogMemoryUsage();
    // The information text LogMemoryUsage emits for a measure of bytes:
    // Bytes below 1024, then KB, MB from 1048576, GB from 1073741824.
    static zelplat::WString FormatMemoryUsage(uint32_t bytes);

    // Fields in the order of the record; copies append to the same file.
    CCore* m_Owner;
    unsigned short m_LogPath[kFieldSize];
    unsigned short m_SaveDirectory[kFieldSize];
    int m_Open;

  private:
    void EmitInfo(const unsigned short* text);
    void EmitWithFileAndLine(const unsigned short* textFormat, const unsigned short* opening,
                             const unsigned short* closing);
    void EmitWithoutFileAndLine(const unsigned short* textFormat, const unsigned short* opening,
                                const unsigned short* closing, const unsigned short* text);
};

} // namespace zelcore
