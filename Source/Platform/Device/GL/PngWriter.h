// Writing an RGBA image as a PNG file.
#pragma once

#include <cstdint>
#include <string>

namespace zelplat {

// rgba holds height rows of width pixels, top row first. False when the file
// cannot be written.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba);

}  // namespace zelplat
