// Files and paths of the platform layer. The library names files the Windows
// way; these calls turn such a name into a Linux path, finding components whose
// letter case differs from the name (game data made on Windows mixes cases).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/PlatformTypes.h"
#include "Platform/Text/WideString.h"

namespace zelplat {

// True when the path begins with '/' or '\' or with a drive prefix such as "C:".
// Anything else is relative to the current directory. A null path is relative.
bool IsAbsolutePath(const wchar16* path);

// The Linux path (UTF-8) of a Windows-style path: '\' and '/' both separate,
// empty components are dropped, a drive prefix names the root directory.
// Relative paths stay relative (to the current directory). When the path does
// not exist as written, each component is looked up without regard to letter
// case; components that match nothing are kept as written, so the result also
// names files that are about to be created. Null or empty gives "".
std::string NativePath(const wchar16* path);

// fopen of the resolved path. The mode is the C mode ("rb", "w+", "a+t", ...);
// the text-mode letter 't' is accepted and means nothing on Linux (no line-end
// translation). Returns null on failure; the caller owns and closes the stream.
FILE* OpenFile(const wchar16* path, const char* mode);

// Reads the whole file into out (replacing its contents). False, with out
// empty, when the file is missing, is a directory or cannot be read.
bool ReadFileBytes(const wchar16* path, std::vector<unsigned char>& out);

// True when the path names an existing regular file / directory.
bool FileExists(const wchar16* path);
bool DirectoryExists(const wchar16* path);

// The process's current directory as a Linux path in wide text; empty when it
// cannot be read.
WString CurrentDirectory();

} // namespace zelplat

// The current directory into buffer, with the Windows contract: when size is
// large enough, copies it with its terminating zero and returns its length
// without the zero; otherwise leaves buffer alone and returns the size needed,
// zero included. Returns 0 when the directory cannot be read.
DWORD GetCurrentDirectoryW(DWORD size, WCHAR* buffer);
