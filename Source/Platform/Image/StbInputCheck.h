// Checks run on the bytes before stb_image sees them, for input the stb
// release we build against mishandles: a JPEG Huffman table of more than 256
// codes is written past its array, PNM header numbers overflow an int, and PNG
// chunk lengths are trusted for allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelplat {

// False when data holds one of the inputs above; true for sound data and for
// anything that is neither JPEG, PNM nor PNG.
bool StbCanReadSafely(const uint8_t* data, size_t size);

} // namespace zelplat
