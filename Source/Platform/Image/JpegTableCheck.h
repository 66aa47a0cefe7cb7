// A check run on JPEG data before stb_image sees it: the stb release we build
// against trusts the code counts of a Huffman table and writes past the table
// when they add up to more than 256.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelplat {

// False when data is a JPEG stream holding a Huffman table of more than 256
// codes; true for sound JPEG data and for anything that is not JPEG at all.
bool JpegHuffmanTablesFit(const uint8_t* data, size_t size);

} // namespace zelplat
