// Writes the GLSL programs that carry out the Direct3D fixed-function
// pipeline for one state key: transforms, blending, lighting, texture
// coordinate generation and transforms, texture stages, specular, fog and
// alpha test.
#pragma once

#include "Platform/Device/GL/FixedFunctionKey.h"

#include <string>

namespace zelplat {

std::string GenerateVertexShader(const SFixedFunctionKey& key);
std::string GenerateFragmentShader(const SFixedFunctionKey& key);

}  // namespace zelplat
