// The memory measure of the process: what its mapped executable images take
// plus the heap bytes in use, the Linux counterpart of walking the module and
// heap lists of a process.
#pragma once

#include <cstdint>

namespace zelplat {

// Bytes of every file-backed mapping of an image that is mapped executable
// (all its segments, as an image size counts them); 0 if /proc cannot be read.
uint64_t MappedImageBytes();

// Bytes of heap blocks in use (allocated arena and mmapped blocks).
uint64_t HeapBytesInUse();

// MappedImageBytes() + HeapBytesInUse().
uint64_t ProcessMemoryInUse();

} // namespace zelplat
