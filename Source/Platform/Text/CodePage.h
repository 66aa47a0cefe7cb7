// The "ANSI code page" of the 8-bit names in model files: a setting of the
// layer, Windows-1252 unless a game chooses Windows-1251. Also the Windows
// conversion calls over the code pages we know (ANSI, UTF-8, 1252, 1251).
#pragma once

#include <cstddef>
#include <string>

#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"

#define CP_ACP 0
#define CP_UTF8 65001

namespace zelplat {

constexpr unsigned kCodePageWestern = 1252;
constexpr unsigned kCodePageCyrillic = 1251;

// Chooses the ANSI code page. Returns false, keeping the current one, for a
// code page that is not built in (only 1252 and 1251 are).
bool SetAnsiCodePage(unsigned codePage);
unsigned AnsiCodePage();

// n bytes of the ANSI code page to wide text; stops early at a zero byte.
// Bytes the code page leaves undefined become the C1 control of the same value.
WString AnsiToWide(const char* bytes, std::size_t n);
// Wide text to the ANSI code page; a character it cannot represent (a
// surrogate pair counts as one) becomes '?'.
std::string WideToAnsi(const wchar16* text);

} // namespace zelplat

// As on Windows: a length of -1 means zero-terminated, the zero converted too;
// an output size of 0 asks for the size needed. Return the number of units
// written (or needed), or 0 for an unknown code page, a bad argument or an
// output buffer too small. flags are accepted and ignored.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outSize);
// defaultChar replaces characters the code page cannot represent ('?' when
// null; must be null for UTF-8); *usedDefault, when given, says whether it was.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outSize,
                        LPCSTR defaultChar, BOOL* usedDefault);
