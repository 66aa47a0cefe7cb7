// The HTML log. Its bytes are a contract with the tools that read it: the
// pieces below are written exactly, the bold elements are left open, and the
// warning's closing piece has no line feed, so what follows shares its line.
#include "Core/DebugSystem.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "Core/Error.h"
#include "Core/Report.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Debug/ProcessMemory.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Text/WideFormat.h"

using namespace zelplat::literals;

namespace zelcore {

namespace {

// Sends each report to the debugger output and then, while m_Open is nonzero, appends it to the
// log file as HTML. The public calls take their text from the pending record, from the caller or
// from a format expanded into a local field, and pass it to an Emit helper that joins it with the
// pieces below. WritePieces does the file work and keeps no handle, so reports depend only on the
// path and open flag that the Init calls and StopLogging leave behind.
const unsigned short* const kHeader1 = u"<html><head><title>Log File</title></head><body>\n"_w;
const unsigned short* const kHeader2 =
    u"<font face=\"Arial\" size=\"4\" color=\"#000000\"><b><u>Log File</u></b></font><br>\n"_w;
const unsigned short* const kFooter = u"</body></html>"_w;
const unsigned short* const kInfoOpening = u"<font face=\"Arial\" size=\"2\" color=\"#000000\"><b>"_w;
const unsigned short* const kErrorOpening = u"<font face=\"Arial\" size=\"2\" color=\"#FF0000\"><b>"_w;
const unsigned short* const kWarningOpening = u"<font face=\"Arial\" size=\"2\" color=\"#E7651A\"><b>"_w;
const unsigned short* const kFileLineOpening = u"<font face=\"Arial\" size=\"2\" color=\"#00FF00\"><b>"_w;
const unsigned short* const kLineClosing = u"</font><br>\n"_w;
const unsigned short* const kWarningClosing = u"</font><br>"_w;
const unsigned short* const kInfoText = u"INFO: %s\n"_w;
const unsigned short* const kErrorText = u"ERROR: %s"_w;
const unsigned short* const kWarningText = u"WARNING: %s"_w;
const unsigned short* const kFileLineText = u"  File: %s Line: %i"_w;
const unsigned short* const kLineFeed = u"\n"_w;

// Writes the pieces to the file with the mode given, then closes it, so a
// report is on disk when it returns. False when the file cannot be opened.
bool WritePieces(const unsigned short* path, const char* mode, std::initializer_list<const unsigned short*> pieces)
{
    // An empty path means that no log was ever initialised or that its name did not fit.
    if (path[0] == 0) return false;
    FILE* file = zelplat::OpenFile(path, mode);
    if (file == nullptr) return false;
    // The pieces go out through fputs, not as formats, so a percent sign in a message is written
    // as it stands.
    for (const unsigned short* piece : pieces)
        std::fputs(zelplat::WideToLocale(piece).c_str(), file);
    std::fclose(file);
    return true;
}

// Shared by the variadic overloads. The array reference accepts only a field of exactly kFieldSize
// units, so the size passed on cannot disagree with the buffer.
void FormatField(unsigned short (&field)[CDebugSystem::kFieldSize], const unsigned short* format, va_list args)
{
    zelplat::WideFormatToField(field, CDebugSystem::kFieldSize, format, args);
}

void InitCurrentDirectory(unsigned short (&field)[CDebugSystem::kFieldSize])
{
    // Covers a call that fails: it returns 0, which passes the length test below. A directory of
    // 259 units returns 259 and fits; one of 260 returns 261, the size needed with its zero.
    field[0] = 0;
    // A current directory that does not fit leaves the field empty.
    if (GetCurrentDirectoryW(CDebugSystem::kFieldSize, field) >= static_cast<DWORD>(CDebugSystem::kFieldSize))
        field[0] = 0;
}

} // namespace

// The cast selects the owner constructor; a bare nullptr would match the file name constructor
// equally well.
CDebugSystem::CDebugSystem() : CDebugSystem(static_cast<CCore*>(nullptr)) {}

CDebugSystem::CDebugSystem(CCore* owner) : m_Owner(owner), m_LogPath{}, m_SaveDirectory{}, m_Open(0)
{
    InitCurrentDirectory(m_SaveDirectory);
}

CDebugSystem::CDebugSystem(const unsigned short* fileName) : CDebugSystem(static_cast<CCore*>(nullptr))
{
    // Set first because InitHtmlLog raises the flag only on success: if the file cannot be created
    // now, the log still counts as open and later reports try to append.
    m_Open = 1;
    InitHtmlLog(fileName);
}

CDebugSystem::~CDebugSystem()
{
    StopLogging();
}

void CDebugSystem::SetSaveDirectory(const unsigned short* directory)
{
    if (directory == nullptr || zelplat::WideLength(directory) >= static_cast<std::size_t>(kFieldSize)) return;
    zelplat::WideCopyTruncated(m_SaveDirectory, kFieldSize, directory);
}

void CDebugSystem::InitHtmlLog(const unsigned short* fileName)
{
    const zelplat::WString path =
        zelplat::WideFormat(u"%s\\%s"_w, m_SaveDirectory, fileName != nullptr ? fileName : u""_w);
    // A directory of 250 units, the backslash and a name of 9 make 260, leaving no room for the
    // terminating zero; a name of 8 makes 259 and fits.
    if (path.size() >= static_cast<std::size_t>(kFieldSize)) {
        m_LogPath[0] = 0;
        return;
    }
    zelplat::WideCopyTruncated(m_LogPath, kFieldSize, path.c_str());
    if (!WritePieces(m_LogPath, "w+t", {kHeader1, kHeader2})) return;
    m_Open = 1;
}

void CDebugSystem::InitLog(const unsigned short* fileName)
{
    m_Owner = nullptr;
    m_Open = 1;
    InitHtmlLog(fileName);
}

void CDebugSystem::StopLogging()
{
    if (m_Open == 0) return;
    // The flag is cleared only once the footer has been appended, so a successful stop followed by
    // the destructor writes one footer, and a failed one can be tried again.
    if (!WritePieces(m_LogPath, "a+t", {kFooter})) return;
    m_Open = 0;
}

// Only the debugger output carries the "INFO: " prefix; the file gets the bare text between its
// HTML pieces.
void CDebugSystem::EmitInfo(const unsigned short* text)
{
    OutputDebugStringW(zelplat::WideFormat(kInfoText, text).c_str());
    if (m_Open == 0) return;
    WritePieces(m_LogPath, "a+t", {kInfoOpening, text, kLineClosing});
}

void CDebugSystem::EmitWithFileAndLine(const unsigned short* textFormat, const unsigned short* opening,
                                       const unsigned short* closing)
{
    const CError& pending = PendingError();
    const zelplat::WString text = zelplat::WideFormat(textFormat, pending.m_Message);
    const zelplat::WString where = zelplat::WideFormat(kFileLineText, pending.m_File, pending.m_Line);
    OutputDebugStringW(text.c_str());
    OutputDebugStringW(where.c_str());
    OutputDebugStringW(kLineFeed);
    if (m_Open == 0) return;
    WritePieces(m_LogPath, "a+t", {opening, text.c_str(), closing, kFileLineOpening, where.c_str(), closing});
}

// The message arrives already formatted and is inserted through %s, so percent signs in it are not
// expanded a second time.
void CDebugSystem::EmitWithoutFileAndLine(const unsigned short* textFormat, const unsigned short* opening,
                                          const unsigned short* closing, const unsigned short* message)
{
    const zelplat::WString text = zelplat::WideFormat(textFormat, message);
    OutputDebugStringW(text.c_str());
    OutputDebugStringW(kLineFeed);
    if (m_Open == 0) return;
    WritePieces(m_LogPath, "a+t", {opening, text.c_str(), closing});
}

void CDebugSystem::Message(const unsigned short* text)
{
    unsigned short field[kFieldSize];
    // Copied, not formatted: a percent sign in the text has no special meaning here, unlike in
    // Info(format, ...).
    zelplat::WideCopyTruncated(field, kFieldSize, text);
    EmitInfo(field);
}

void CDebugSystem::Message()
{
    EmitInfo(PendingError().m_Message);
}

void CDebugSystem::Info()
{
    Message();
}

void CDebugSystem::Info(const unsigned short* format, ...)
{
    unsigned short field[kFieldSize];
    va_list args;
    va_start(args, format);
    FormatField(field, format, args);
    va_end(args);
    EmitInfo(field);
}

void CDebugSystem::Error()
{
    EmitWithFileAndLine(kErrorText, kErrorOpening, kLineClosing);
}

void CDebugSystem::Error(const unsigned short* format, ...)
{
    // A local field, not the pending record, takes the text, so the file and line held there are
    // neither reported nor disturbed.
    unsigned short field[kFieldSize];
    va_list args;
    va_start(args, format);
    FormatField(field, format, args);
    va_end(args);
    EmitWithoutFileAndLine(kErrorText, kErrorOpening, kLineClosing, field);
}

void CDebugSystem::Warning()
{
    EmitWithFileAndLine(kWarningText, kWarningOpening, kWarningClosing);
}

void CDebugSystem::Warning(const unsigned short* format, ...)
{
    unsigned short field[kFieldSize];
    va_list args;
    va_start(args, format);
    FormatField(field, format, args);
    va_end(args);
    EmitWithoutFileAndLine(kWarningText, kWarningOpening, kWarningClosing, field);
}

uint32_t CDebugSystem::GetMemoryUsage()
{
    // The cast keeps the low 32 bits: 5 GB in use (5368709120 bytes) comes out as 1073741824, or 1
    // GB.
    return static_cast<uint32_t>(zelplat::ProcessMemoryInUse());
}

// The limits rise, so the first test passed picks the unit: 1536 bytes give 1536 / 1024 = 1.5 KB,
// while 1048576 is no longer below 0x100000 and gives 1 MB.
zelplat::WString CDebugSystem::FormatMemoryUsage(uint32_t bytes)
{
    const double t = static_cast<double>(bytes);
    if (bytes < 1024u) return zelplat::WideFormat(u"<li>Memory Usage: %d Bytes"_w, static_cast<int>(bytes));
    if (bytes < 0x100000u) return zelplat::WideFormat(u"<li>Memory Usage: %f KB"_w, t / 1024.0);
    if (bytes < 0x40000000u) return zelplat::WideFormat(u"<li>Memory Usage: %f MB"_w, t / 1048576.0);
    return zelplat::WideFormat(u"<li>Memory Usage: %f GB"_w, t / 1073741824.0);
}

void CDebugSystem::LogMemoryUsage()
{
    Info(u"%s"_w, FormatMemoryUsage(GetMemoryUsage()).c_str());
}

} // namespace zelcore
