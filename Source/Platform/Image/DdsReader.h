// Reads DirectDraw Surface files: block-compressed levels are kept as stored,
// uncompressed ones are converted to 32-bit texels.
#pragma once

#include "Platform/Image/ImageDecoder.h"

namespace zelplat {

// True when the bytes open with the DDS magic, whether or not the rest is sound.
bool HasDdsMagic(const uint8_t* data, size_t size);

// Decodes a DDS file. Returns false, leaving out untouched, when the header is
// malformed, the layout is not one we load (cube maps, volumes, unknown
// FOURCC, non-contiguous masks) or the level chain does not fit the buffer.
bool ReadDdsImage(const uint8_t* data, size_t size, DecodedImage& out);

} // namespace zelplat
