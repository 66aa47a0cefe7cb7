// zelconv [--static | --animated] IN OUT: converts a model that assimp reads
// (OBJ, glTF 2.0, FBX, COLLADA, DirectX .x, MD5, 3DS, ...) into one of the
// engine's model files and puts its textures beside OUT. A model with bones
// becomes the animated model file (skin, bones, frame tree, animations),
// any other the static model file, one model per node with triangles; the
// flags choose the kind instead. Exit code 0 on success (also when a texture
// is missing: that is a warning), 1 when the input cannot be read or the
// output written, 2 for a wrong command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SceneConverter.h"
#include "SceneImport.h"
#include "SkinConverter.h"
#include "TextureCopier.h"
#include "ZelWriter.h"
#include "ZelmWriter.h"

namespace {

// Runs one conversion from the command line: the scene is imported, ConvertStatic or
// ConvertAnimated turns it into bytes in memory, and main then writes them out. Chosen stands for
// no flag given, and main replaces it with one of the other two once the scene is loaded and can
// be searched for bones. The output file is opened only after a successful conversion, so a failed
// one leaves an existing file alone. Textures follow last and have no say in the exit code.
enum class EKind { Chosen, Static, Animated };

// Flushing before the test brings out errors of bytes still in the buffer, such as a full disk. A
// failed open ends in false too, because the stream stays in its failed state.
bool WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// Returns the exit code, so main can report and leave in one statement.
int Fail(const std::string& what)
{
    std::fprintf(stderr, "zelconv: %s\n", what.c_str());
    return 1;
}

// Silent at zero, so callers pass their counts untested.
void Warn(std::size_t count, const char* what)
{
    if (count > 0) std::fprintf(stderr, "zelconv: warning: %zu %s\n", count, what);
}

// On failure error holds the reason, and textures and summary are left as they came in.
bool ConvertStatic(const aiScene& scene, const std::filesystem::path& input, const std::filesystem::path& output,
                   std::vector<unsigned char>& bytes, std::vector<zelconv::STextureFile>& textures,
                   std::string& summary, std::string& error)
{
    zelconv::CSceneConverter converter(scene, input.parent_path(), output.stem().string());
    std::vector<zelconv::SZelmModel> models;
    if (!converter.Convert(models, error) || !zelconv::WriteZelm(models, bytes, error)) return false;
    textures = converter.Textures();
    std::size_t vertices = 0;
    for (const zelconv::SZelmModel& model : models)
        vertices += model.m_Vertices.size();
    // The division is exact: WriteZelm has refused vertex counts that are not a multiple of three.
    summary = std::to_string(models.size()) + " model(s), " + std::to_string(vertices / 3) + " triangle(s)";
    return true;
}

bool ConvertAnimated(const aiScene& scene, const std::filesystem::path& input, const std::filesystem::path& output,
                     std::vector<unsigned char>& bytes, std::vector<zelconv::STextureFile>& textures,
                     std::string& summary, std::string& error)
{
    zelconv::CSkinConverter converter(scene, input.parent_path(), output.stem().string());
    zelconv::SZelModel model;
    if (!converter.Convert(model, error) || !zelconv::WriteZel(model, bytes, error)) return false;
    textures = converter.Textures();
    // The notes are printed only after WriteZel has accepted the model, so a refused model gives
    // its error without these warnings.
    const zelconv::SSkinNotes& notes = converter.Notes();
    Warn(notes.m_RefittedTriangles, "triangle(s) needed more than four bones: their smallest weights were left out");
    Warn(notes.m_DroppedWeights, "bone weight(s) name no node or no vertex: left out");
    Warn(notes.m_DroppedChannels, "animation channel(s) name no node or have no keys: left out");
    std::size_t triangles = 0;
    std::size_t groups = 0;
    for (const zelconv::SZelSubMesh& sub : model.m_SubMeshes) {
        triangles += sub.m_Vertices.size() / 3;
        groups += sub.m_Groups.size();
    }
    summary = "animated model, " + std::to_string(model.m_SubMeshes.size()) + " sub-mesh(es), " +
              std::to_string(triangles) + " triangle(s), " + std::to_string(model.m_Bones.size()) + " bone(s), " +
              std::to_string(groups) + " bone group(s), " + std::to_string(model.m_Animations.size()) + " animation(s)";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    EKind kind = EKind::Chosen;
    int first = 1;
    // A flag counts only as the first argument; anywhere else it is taken as a path or makes the
    // argument count wrong.
    if (argc > 1 && std::string(argv[1]) == "--static") kind = EKind::Static;
    if (argc > 1 && std::string(argv[1]) == "--animated") kind = EKind::Animated;
    if (kind != EKind::Chosen) ++first;
    // Two paths must remain: argc is 3 without a flag (first is 1) and 4 with one (first is 2).
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: zelconv [--static | --animated] IN OUT\n");
        return 2;
    }
    const std::filesystem::path input = argv[first];
    const std::filesystem::path output = argv[first + 1];

    // The importer owns the scene that assimp builds, so it has to outlive every use of scene
    // below.
    Assimp::Importer importer;
    std::string error;
    const aiScene* scene = zelconv::ImportScene(importer, input.string(), error);
    if (scene == nullptr) return Fail(input.string() + ": " + error);
    if (kind == EKind::Chosen) kind = zelconv::HasBones(*scene) ? EKind::Animated : EKind::Static;

    std::vector<unsigned char> bytes;
    std::vector<zelconv::STextureFile> textures;
    std::string summary;
    const bool converted = kind == EKind::Animated
                               ? ConvertAnimated(*scene, input, output, bytes, textures, summary, error)
                               : ConvertStatic(*scene, input, output, bytes, textures, summary, error);
    if (!converted) return Fail(input.string() + ": " + error);
    if (!WriteFile(output, bytes)) return Fail(output.string() + ": cannot write the file");

    // A bare file name has no parent path; "." then stands for the current folder, where the
    // output itself went.
    const std::filesystem::path outputDir = output.has_parent_path() ? output.parent_path() : ".";
    // The returned count is not needed, since CopyTextures has already reported each failure.
    zelconv::CopyTextures(textures, outputDir);
    // Counts the textures the model names, including those that could not be written.
    std::printf("%s: %s, %zu texture(s)\n", output.string().c_str(), summary.c_str(), textures.size());
    return 0;
}
