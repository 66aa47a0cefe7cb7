// Checks run on the bytes before stb_image sees them, for input the stb
// release we build against mishandles: JPEG segments (see JpegInputCheck), PNM
// header numbers that overflow an int, and PNG chunk lengths, which stb trusts
// for allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelplat {

// Why data holds one of the inputs above; null for sound data and for
// anything that is neither JPEG, PNM nor PNG.
const char* StbInputProblem(const uint8_t* data, size_t size);

} // namespace zelplat
