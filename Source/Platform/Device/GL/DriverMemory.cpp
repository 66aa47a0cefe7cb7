// Allocator settings for the software rasteriser's per-frame memory.
#include "Platform/Device/GL/DriverMemory.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zelplat {

// Raises two glibc malloc thresholds when the renderer's name contains llvmpipe, unless the
// environment already sets malloc options.
void KeepDriverMemoryResident(const char* renderer)
{
#if defined(__GLIBC__)
    static bool s_Done = false;
    if (s_Done || !renderer || !std::strstr(renderer, "llvmpipe"))
        return;
    // Set before the environment is read, so a process with its own settings is looked at only
    // once.
    s_Done = true;
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_TRIM_THRESHOLD_") || std::getenv("MALLOC_MMAP_THRESHOLD_") ||
        (tunables && std::strstr(tunables, "glibc.malloc.")))
        return;
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#else
    (void)renderer;
#endif
}

}  // namespace zelplat
