// Builds the lower levels of a 32-bit image whose file carries only level 0.
#pragma once

#include "Platform/Image/ImageDecoder.h"

namespace zelplat {

// Appends box-filtered levels to image (A8R8G8B8 or X8R8G8B8 with exactly one
// level) until the 1x1 level.
void AppendBoxFilteredMips(DecodedImage& image);

} // namespace zelplat
