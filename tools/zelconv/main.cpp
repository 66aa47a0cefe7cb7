// zelconv IN OUT: converts a model that assimp reads (OBJ, glTF 2.0, FBX,
// COLLADA, DirectX .x, 3DS, ...) into the engine's static model file, one
// model per node with triangles, and puts its textures beside OUT. Exit code
// 0 on success (also when a texture is missing: that is a warning), 1 when the
// input cannot be read or the output written, 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SceneConverter.h"
#include "SceneImport.h"
#include "TextureCopier.h"
#include "ZelmWriter.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

int Fail(const std::string& what)
{
    std::fprintf(stderr, "zelconv: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zelconv IN OUT\n");
        return 2;
    }
    const std::filesystem::path input = argv[1];
    const std::filesystem::path output = argv[2];

    Assimp::Importer importer;
    std::string error;
    const aiScene* scene = zelconv::ImportScene(importer, input.string(), error);
    if (scene == nullptr) return Fail(input.string() + ": " + error);

    zelconv::CSceneConverter converter(*scene, input.parent_path(), output.stem().string());
    std::vector<zelconv::SZelmModel> models;
    std::vector<unsigned char> bytes;
    if (!converter.Convert(models, error) || !zelconv::WriteZelm(models, bytes, error))
        return Fail(input.string() + ": " + error);
    if (!WriteFile(output, bytes)) return Fail(output.string() + ": cannot write the file");

    const std::filesystem::path outputDir = output.has_parent_path() ? output.parent_path() : ".";
    zelconv::CopyTextures(converter.Textures(), outputDir);

    std::size_t vertices = 0;
    for (const zelconv::SZelmModel& model : models)
        vertices += model.m_Vertices.size();
    std::printf("%s: %zu model(s), %zu triangle(s), %zu texture(s)\n", output.string().c_str(), models.size(),
                vertices / 3, converter.Textures().size());
    return 0;
}
