// Reads the common picture formats (PNG, JPEG, BMP, TGA, GIF, HDR, PNM) into
// a 32-bit level 0 plus a generated mip chain.
#pragma once

#include "Platform/Image/ImageDecoder.h"

namespace zelplat {

// Decodes one of the formats above. Returns false, leaving out untouched, when
// the bytes are none of them, are corrupt, or the size is over the limits.
bool ReadStbImage(const uint8_t* data, size_t size, DecodedImage& out);

} // namespace zelplat
