// PNG output through stb_image_write, whose implementation lives here only.
#include "Platform/Device/GL/PngWriter.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace zelplat {

// Encodes four 8-bit channels a pixel and writes the image to path in one call.
bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba)
{
    // Rows follow each other without padding, so the stride is width * 4 bytes: 2560 for 640
    // pixels.
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

}  // namespace zelplat
