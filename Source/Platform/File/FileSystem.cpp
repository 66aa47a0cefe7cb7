// Windows-style paths on a case-sensitive file system: split on both
// separators, then resolve component by component when the exact path is
// missing, so that "Data\\Textures\\Wall.PNG" finds data/textures/wall.png.
#include "Platform/File/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/Text/WideConvert.h"

namespace zelplat {

namespace {

bool IsSeparator(wchar16 c)
{
    return c == '\\' || c == '/';
}

bool HasDrivePrefix(const wchar16* path)
{
    const wchar16 c = path[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter && path[1] == ':';
}

std::vector<std::string> SplitComponents(const wchar16* path)
{
    std::vector<std::string> parts;
    const wchar16* p = HasDrivePrefix(path) ? path + 2 : path;
    while (*p != 0) {
        while (IsSeparator(*p))
            ++p;
        const wchar16* start = p;
        while (*p != 0 && !IsSeparator(*p))
            ++p;
        if (p != start) parts.push_back(WideToUtf8(start, static_cast<std::size_t>(p - start)));
    }
    return parts;
}

std::string Join(const std::string& base, const std::string& name)
{
    if (base.empty()) return name;
    if (base == "/") return "/" + name;
    return base + "/" + name;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// Simple case folding for the scripts game data uses: ASCII, Latin-1 and the
// basic Cyrillic block. Other characters are compared as they stand.
char32_t FoldCase(char32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

std::u32string Folded(const std::string& utf8)
{
    const WString wide = Utf8ToWide(utf8);
    std::u32string out;
    std::size_t i = 0;
    while (i < wide.size())
        out += FoldCase(DecodeUtf16(wide.data(), wide.size(), i));
    return out;
}

// The entry of directory dir that equals name without regard to case; the
// smallest such name when several differ only in case, so the choice does not
// depend on the directory's order. Empty when none matches.
std::string FindCaseless(const std::string& dir, const std::string& name)
{
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return std::string();
    const std::u32string wanted = Folded(name);
    std::string best;
    while (const dirent* e = readdir(d)) {
        const std::string entry = e->d_name;
        if (Folded(entry) == wanted && (best.empty() || entry < best)) best = entry;
    }
    closedir(d);
    return best;
}

std::string StripTextMode(const char* mode)
{
    std::string out;
    for (const char* m = mode; *m != 0; ++m) {
        if (*m != 't') out += *m;
    }
    return out;
}

bool StatPath(const wchar16* path, struct stat& st)
{
    const std::string native = NativePath(path);
    return !native.empty() && stat(native.c_str(), &st) == 0;
}

} // namespace

bool IsAbsolutePath(const wchar16* path)
{
    if (path == nullptr || path[0] == 0) return false;
    return IsSeparator(path[0]) || HasDrivePrefix(path);
}

std::string NativePath(const wchar16* path)
{
    if (path == nullptr || path[0] == 0) return std::string();
    const std::vector<std::string> parts = SplitComponents(path);
    const std::string root = IsAbsolutePath(path) ? "/" : "";
    std::string exact = root;
    for (const std::string& part : parts)
        exact = Join(exact, part);
    if (exact.empty() || Exists(exact)) return exact;

    std::string resolved = root;
    bool found = true;
    for (const std::string& part : parts) {
        std::string next = Join(resolved, part);
        if (found && !Exists(next)) {
            const std::string match = part == "." || part == ".." ? std::string() : FindCaseless(resolved, part);
            if (match.empty()) {
                found = false;
            } else {
                next = Join(resolved, match);
            }
        }
        resolved = next;
    }
    return resolved;
}

FILE* OpenFile(const wchar16* path, const char* mode)
{
    if (mode == nullptr) return nullptr;
    const std::string native = NativePath(path);
    if (native.empty()) return nullptr;
    return std::fopen(native.c_str(), StripTextMode(mode).c_str());
}

bool ReadFileBytes(const wchar16* path, std::vector<unsigned char>& out)
{
    out.clear();
    if (!FileExists(path)) return false;
    FILE* f = OpenFile(path, "rb");
    if (f == nullptr) return false;
    // Read in place at the size the file has now, so a large model is copied
    // once; a file that grows meanwhile is read on to its end.
    struct stat st;
    std::size_t expected = 0;
    if (fstat(fileno(f), &st) == 0 && st.st_size > 0) expected = static_cast<std::size_t>(st.st_size);
    bool ok = true;
    std::size_t used = 0;
    try {
        out.resize(expected > 0 ? expected : 65536);
        for (;;) {
            used += std::fread(out.data() + used, 1, out.size() - used, f);
            if (used < out.size()) {
                ok = std::ferror(f) == 0;
                break;
            }
            // Full: grow only when the file goes on past the size it had.
            const int next = std::fgetc(f);
            if (next == EOF) {
                ok = std::ferror(f) == 0;
                break;
            }
            out.resize(out.size() + std::max<std::size_t>(out.size() / 2, 65536));
            out[used++] = static_cast<unsigned char>(next);
        }
    } catch (...) {
        std::fclose(f);
        out.clear();
        throw;
    }
    std::fclose(f);
    out.resize(ok ? used : 0);
    return ok;
}

bool FileExists(const wchar16* path)
{
    struct stat st;
    return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(const wchar16* path)
{
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

WString CurrentDirectory()
{
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return WString();
        buffer.resize(buffer.size() * 2);
    }
    return Utf8ToWide(buffer.data());
}

} // namespace zelplat

DWORD GetCurrentDirectoryW(DWORD size, WCHAR* buffer)
{
    const zelplat::WString dir = zelplat::CurrentDirectory();
    if (dir.empty()) return 0;
    const DWORD length = static_cast<DWORD>(dir.size());
    if (buffer == nullptr || size <= length) return length + 1;
    zelplat::WideTraits::copy(buffer, dir.c_str(), dir.size() + 1);
    return length;
}
