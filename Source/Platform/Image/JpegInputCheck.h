// Checks run on a JPEG before stb_image sees it, for input the stb release we
// build against mishandles: a Huffman table of more than 256 codes is written
// past its array; a scan that names a table no segment defined decodes from
// whatever memory stb allocated for it; scan parameters out of their ranges;
// and, found by replaying each scan's data (JpegEntropyCheck), data that ends
// inside a code and DC sums that overflow. A frame that would take stb past
// the reader's memory bound is refused from its header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelplat {

// Null when stb may decode data (also for data that is no JPEG); otherwise
// why the data is refused.
const char* JpegInputProblem(const uint8_t* data, size_t size);

} // namespace zelplat
