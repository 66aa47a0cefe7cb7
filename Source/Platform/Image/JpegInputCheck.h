// Checks run on a JPEG's segments before stb_image sees them, for input the
// stb release we build against mishandles: a Huffman table of more than 256
// codes is written past its array, and a scan that names a table no segment
// defined decodes from whatever memory stb allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelplat {

// Null when stb may decode data (also for data that is no JPEG); otherwise
// why the data is refused.
const char* JpegInputProblem(const uint8_t* data, size_t size);

} // namespace zelplat
