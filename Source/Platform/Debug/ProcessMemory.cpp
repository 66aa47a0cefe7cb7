// One pass over /proc/self/maps gathers the mappings of each file; a file with
// an executable mapping is an image and counts with all its mappings.
#include "Platform/Debug/ProcessMemory.h"

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

namespace zelplat {

namespace {

struct ImageSpan {
    uint64_t bytes = 0;
    bool executable = false;
};

} // namespace

uint64_t MappedImageBytes()
{
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return 0;
    std::map<std::string, ImageSpan> images;
    char line[4096];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long long begin = 0, end = 0;
        char perms[8] = {};
        int pathStart = 0;
        if (std::sscanf(line, "%llx-%llx %7s %*s %*s %*s %n", &begin, &end, perms, &pathStart) < 3) continue;
        std::string path = line + pathStart;
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        // Anonymous and special mappings ([heap], [stack], [vdso]) are no image.
        if (path.empty() || path[0] != '/') continue;
        ImageSpan& span = images[path];
        span.bytes += end - begin;
        if (perms[2] == 'x') span.executable = true;
    }
    std::fclose(maps);
    uint64_t total = 0;
    for (const auto& entry : images) {
        if (entry.second.executable) total += entry.second.bytes;
    }
    return total;
}

uint64_t HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<uint64_t>(info.uordblks) + static_cast<uint64_t>(info.hblkhd);
}

uint64_t ProcessMemoryInUse()
{
    return MappedImageBytes() + HeapBytesInUse();
}

} // namespace zelplat
