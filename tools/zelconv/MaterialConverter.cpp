// From assimp's materials to material entries and texture files.
#include "MaterialConverter.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

#include <assimp/material.h>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/WideConvert.h"

namespace zelconv {

namespace {

// Plain ASCII without path separators: a name every platform's loader finds.
bool IsPortableFileName(const std::string& name)
{
    // A name that fails here is not lost: TextureName replaces it with a generated one, so this
    // test only decides whether the source's own name can stay.
    if (name.empty() || name.size() > kMaxTextureName) return false;
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
    // negative, and as 195 it fails the upper bound.
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x7F && c != '/' && c != '\\' && c != ':';
    });
}

// Letters, digits, '.', '-' and '_' kept, everything else '_', at most longest.
std::string PortablePart(const std::string& text, std::size_t longest)
{
    std::string out = text.substr(0, longest);
    for (char& c : out) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_';
        // Bytes are replaced one for one, so the length stays within longest, and a letter of two
        // UTF-8 bytes turns into two underscores.
        if (!plain) c = '_';
    }
    return out;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Files written on Windows name their textures with '\'.
std::filesystem::path TexturePath(std::string path)
{
    // The normal form also folds "maps/../skin.png" into "skin.png" without looking at the disk,
    // which lets TextureName compare sources as plain paths.
    std::replace(path.begin(), path.end(), '\\', '/');
    return std::filesystem::path(path).lexically_normal();
}

// The AI_MATKEY_COLOR macros expand to key, type and index together. A colour the material lacks
// leaves out as it was, so the entry's defaults stay. Alpha is not copied, because Convert takes
// it from the opacity.
void CopyColour(const aiMaterial& material, const char* key, unsigned type, unsigned index, float* out)
{
    aiColor4D c;
    if (aiGetMaterialColor(&material, key, type, index, &c) == AI_SUCCESS) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
    }
}

} // namespace

std::string ToAnsi(const std::string& utf8, std::size_t longest)
{
    std::string text = zelplat::WideToAnsi(zelplat::Utf8ToWide(utf8).c_str());
    // The cut comes after the conversion, so longest counts bytes of the code page and not of the
    // UTF-8 text.
    if (text.size() > longest) text.resize(longest);
    return text;
}

CMaterialConverter::CMaterialConverter(const aiScene& scene, std::filesystem::path inputDir, std::string outputStem)
    : m_Scene(scene), m_InputDir(std::move(inputDir)), m_OutputStem(std::move(outputStem))
{
}

SZelmMaterial CMaterialConverter::Convert(unsigned index)
{
    SZelmMaterial out;
    if (index >= m_Scene.mNumMaterials) return out;
    const aiMaterial& material = *m_Scene.mMaterials[index];
    aiString name;
    if (material.Get(AI_MATKEY_NAME, name) == AI_SUCCESS) out.m_Name = ToAnsi(name.C_Str(), kMaxMaterialName);
    CopyColour(material, AI_MATKEY_COLOR_DIFFUSE, out.m_Diffuse);
    CopyColour(material, AI_MATKEY_COLOR_AMBIENT, out.m_Ambient);
    CopyColour(material, AI_MATKEY_COLOR_SPECULAR, out.m_Specular);
    // A failed Get leaves its variable alone, so a material without an opacity counts as opaque.
    float opacity = 1.0f;
    material.Get(AI_MATKEY_OPACITY, opacity);
    out.m_Diffuse[3] = out.m_Ambient[3] = opacity;
    material.Get(AI_MATKEY_SHININESS, out.m_Power);
    // This assigns the kind and clears the rest, so it has to run before the smooth flag is added
    // below.
    out.m_Flags = opacity < 1.0f ? kKindAlphaColour : kKindSolid;
    int shading = aiShadingMode_Gouraud;
    material.Get(AI_MATKEY_SHADING_MODEL, shading);
    if (shading != aiShadingMode_Flat) out.m_Flags |= kFlagSmooth;
    out.m_Texture = TextureName(material);
    // The alpha mark needs a texture that really gets a file name: when TextureName leaves the
    // diffuse texture out, an opacity map alone does not set it.
    out.m_AlphaTexture = !out.m_Texture.empty() && material.GetTextureCount(aiTextureType_OPACITY) > 0 ? 1 : 0;
    return out;
}

std::string CMaterialConverter::TextureName(const aiMaterial& material)
{
    aiString path;
    // The base colour is asked for second, for materials of the metallic-roughness kind that fill
    // only that slot.
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS &&
        material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS)
        return {};
    STextureFile texture;
    texture.m_Embedded = m_Scene.GetEmbeddedTexture(path.C_Str());
    if (texture.m_Embedded != nullptr) {
        // Materials sharing an embedded image get the same pointer from assimp, so comparing
        // pointers is enough to reuse its name.
        for (const STextureFile& known : m_Textures) {
            if (known.m_Embedded == texture.m_Embedded) return known.m_FileName;
        }
        // A height of 0 is assimp's mark for an image still in its compressed file format, whose
        // bytes can be written out unchanged.
        if (texture.m_Embedded->mHeight != 0) {
            std::fprintf(stderr, "zelconv: warning: texture %s is embedded as raw texels; left out\n", path.C_Str());
            return {};
        }
        const std::string hint = PortablePart(texture.m_Embedded->achFormatHint, 8);
        texture.m_FileName = UniqueTextureName(hint.empty() ? "bin" : hint);
    } else {
        const std::filesystem::path relative = TexturePath(path.C_Str());
        texture.m_Source = FindTextureFile(relative);
        // The resolved path is compared, not the spelling in the material, so two spellings that
        // lead to one file share one entry.
        for (const STextureFile& known : m_Textures) {
            if (known.m_Embedded == nullptr && known.m_Source == texture.m_Source) return known.m_FileName;
        }
        texture.m_FileName = relative.filename().string();
        // Different folders may hold files of one name: after "a/skin.png" has taken "skin.png",
        // "b/skin.png" becomes "<stem>_tex1.png", since one texture is already listed.
        const bool taken = std::any_of(m_Textures.begin(), m_Textures.end(),
                                       [&](const STextureFile& t) { return t.m_FileName == texture.m_FileName; });
        if (taken || !IsPortableFileName(texture.m_FileName)) {
            const std::string extension = relative.extension().string();
            // The path's extension includes its dot, which is removed here because
            // UniqueTextureName adds its own.
            texture.m_FileName = UniqueTextureName(PortablePart(extension.empty() ? "" : extension.substr(1), 8));
        }
    }
    m_Textures.push_back(texture);
    return texture.m_FileName;
}

std::filesystem::path CMaterialConverter::FindTextureFile(const std::filesystem::path& named) const
{
    std::error_code ec;
    const std::filesystem::path given = named.is_absolute() ? named : (m_InputDir / named).lexically_normal();
    // With an error code, a path that cannot be examined counts as not found instead of throwing.
    if (std::filesystem::is_regular_file(given, ec)) return given;
    // Files made on another machine name its folders ("D:/work/tex.jpg") and
    // spell names in another case than the file beside them has.
    const std::string wanted = Lower(named.filename().string());
    // An empty input folder means the current one, which the iterator only accepts as ".". A
    // folder that cannot be opened gives an empty range, and the path as given is returned.
    for (const auto& entry : std::filesystem::directory_iterator(m_InputDir.empty() ? "." : m_InputDir, ec)) {
        if (entry.is_regular_file(ec) && Lower(entry.path().filename().string()) == wanted) return entry.path();
    }
    return given;
}

std::string CMaterialConverter::UniqueTextureName(const std::string& extension)
{
    // Stem and extension are portable and short, so some number is free.
    const std::string stem = PortablePart(m_OutputStem, 60);
    // Counting from the list's size usually succeeds at once: with two textures listed,
    // "hero_tex2.png" is tried first, and 3 follows only if a source file already brought that
    // name.
    for (std::size_t n = m_Textures.size();; ++n) {
        std::string name = stem + "_tex" + std::to_string(n) + (extension.empty() ? "" : "." + extension);
        const bool taken = std::any_of(m_Textures.begin(), m_Textures.end(),
                                       [&](const STextureFile& t) { return t.m_FileName == name; });
        if (!taken) return name;
    }
}

} // namespace zelconv
