// How the process's allocator treats the memory the GL driver frees each frame.
#pragma once

namespace zelplat {

// Mesa's software rasteriser (llvmpipe) records the fragment state of every
// texture or material change in the scene of the frame, some 13 KB each, and
// frees the scene once the frame is drawn. glibc's defaults hand freed memory
// at the top of the heap back to the kernel past 128 KB, and serve blocks past
// a moving threshold from fresh mappings, so a frame that changes texture on
// every draw faults the same memory in again, a page at a time (ten times the
// page faults of a frame that does not, and twice its time). For that
// renderer, once per process: keep up to 64 MB of freed heap and serve blocks
// up to 32 MB from the heap. Settings the user gave glibc are left alone.
void KeepDriverMemoryResident(const char* renderer);

}  // namespace zelplat
