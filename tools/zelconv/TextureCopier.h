// Puts the textures a converted file names beside it: files are copied, images
// embedded in the input are written out as they are stored.
#pragma once

#include <filesystem>
#include <vector>

#include "MaterialConverter.h"

namespace zelconv {

// Writes every texture into outputDir. A texture that cannot be found or
// written is reported on standard error and counted; the model still names
// it (the engine reports a missing texture and draws without it). Returns
// the number of textures that could not be put in place.
int CopyTextures(const std::vector<STextureFile>& textures, const std::filesystem::path& outputDir);

} // namespace zelconv
