// Turns assimp materials into the engine's material entries (colours, flags,
// texture file name) for both kinds of output, and collects the textures they
// name, each once, with where their bytes come from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <assimp/scene.h>

#include "ZelmWriter.h"

namespace zelconv {

// A texture the converted file names, and where its bytes come from: a file
// beside the input or an image embedded in it.
struct STextureFile {
    // The name written into the materials: a file beside the output.
    std::string m_FileName;
    std::filesystem::path m_Source;
    const aiTexture* m_Embedded = nullptr;
};

// UTF-8 text in the model files' code page, cut to the field.
std::string ToAnsi(const std::string& utf8, std::size_t longest);

class CMaterialConverter {
  public:
    // inputDir resolves relative texture paths; outputStem names the textures
    // whose own names cannot be written (embedded, too long, not 8-bit).
    CMaterialConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem);

    // The entry of the scene's material index (defaults for an index the
    // scene lacks); its texture, if any, joins Textures().
    SZelmMaterial Convert(unsigned index);
    // The textures the materials name, each once.
    const std::vector<STextureFile>& Textures() const { return m_Textures; }

  private:
    // The file name a material's diffuse texture gets; empty for none.
    std::string TextureName(const aiMaterial& material);
    // The file a material names: the path as given (relative to the input's
    // folder), else a file of that name in any case in the input's folder;
    // the path as given when neither exists.
    std::filesystem::path FindTextureFile(const std::filesystem::path& named) const;
    // "<stem>_tex<n>.<extension>", n the first number no texture uses yet;
    // extension is portable and at most 8 characters.
    std::string UniqueTextureName(const std::string& extension);

    const aiScene& m_Scene;
    std::filesystem::path m_InputDir;
    std::string m_OutputStem;
    std::vector<STextureFile> m_Textures;
};

} // namespace zelconv
