// Texture files beside the converted model.
#include "TextureCopier.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace zelconv {

namespace {

bool WriteEmbedded(const aiTexture& texture, const std::filesystem::path& target)
{
    // mHeight 0: mWidth bytes of an image file in its own format.
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(texture.pcData), static_cast<std::streamsize>(texture.mWidth));
    return static_cast<bool>(out.flush());
}

bool CopyFile(const std::filesystem::path& source, const std::filesystem::path& target)
{
    std::error_code ec;
    // Converting in the folder of the input: the texture is already there.
    if (std::filesystem::equivalent(source, target, ec)) return true;
    return std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
}

} // namespace

int CopyTextures(const std::vector<STextureFile>& textures, const std::filesystem::path& outputDir)
{
    int failed = 0;
    for (const STextureFile& texture : textures) {
        const std::filesystem::path target = outputDir / texture.m_FileName;
        const bool done =
            texture.m_Embedded ? WriteEmbedded(*texture.m_Embedded, target) : CopyFile(texture.m_Source, target);
        if (!done) {
            const std::string from = texture.m_Embedded ? "the embedded image" : texture.m_Source.string();
            std::fprintf(stderr, "zelconv: warning: texture %s not written from %s\n", target.string().c_str(),
                         from.c_str());
            ++failed;
        }
    }
    return failed;
}

} // namespace zelconv
