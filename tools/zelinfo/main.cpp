// zelinfo FILE...: prints what the model file container sees in each file (type
// code, models, names, transforms, boxes) and what each model's body holds
// (materials, vertex and triangle counts; for animated models the sub-meshes
// with their streams and bone groups, the bones, the frame tree and the
// animations). Exits non-zero when any file or model body could not be read.
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Text/WideConvert.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshLoader/ZelModel.h"
#include "Render/MeshManager/MeshServices.h"

namespace {

// Passes each file on the command line through one shared CMeshLoader and prints what the loader
// reports. PrintFile finds out whether the file was read and of which type it is, then hands
// animated models to PrintAnimatedModel and others to PrintModel, which finishes with PrintBody.
// The loader keeps the file it read last, so its type may be asked for only after that file is
// known to be the current one. Failures travel up as false and end in the exit code, while the
// files that follow are still printed.
const char* VariantName(int32_t type)
{
    switch (type) {
    case zelcore::CMeshLoader::TypeEff:
        return "Eff static mesh";
    case zelcore::CMeshLoader::TypeZelm:
        return "Zelm static mesh";
    case zelcore::CMeshLoader::TypeZelt:
        return "Zelt triangle set";
    case zelcore::CMeshLoader::TypeZelp:
        return "Zelp point set";
    case zelcore::CMeshLoader::TypeFm2d:
        return "Fm2d flat mesh";
    case zelcore::CMeshLoader::TypeFlatTriangles:
        return "flat triangle set";
    case zelcore::CMeshLoader::TypeFlatPoints:
        return "flat point set";
    case zelcore::CMeshLoader::TypeZel:
        return "Zel animated mesh";
    default:
        return "not a model file";
    }
}

// Fills the caller's buffer and returns it, so that a call can stand directly among the arguments
// of printf.
const char* ColourText(const D3DCOLORVALUE& c, char* out, std::size_t size)
{
    std::snprintf(out, size, "(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
    return out;
}

// False when the body is corrupt.
bool PrintBody(zelcore::CMeshLoader& loader, const unsigned short* file, int number)
{
    // The summary is fetched whole before anything is printed, so a refused body gives one line
    // and no partial figures.
    zelcore::CMeshLoader::SModelSummary summary;
    if (!loader.GetModelSummary(file, number, summary)) {
        std::printf("    body      corrupt: refused\n");
        return false;
    }
    // The casts make the arguments match %llu on platforms where a 64-bit count is a different
    // integer type.
    std::printf("    body      %llu vertices, %llu triangles, %zu material(s)\n",
                static_cast<unsigned long long>(summary.m_VertexCount),
                static_cast<unsigned long long>(summary.m_TriangleCount), summary.m_Materials.size());
    for (std::size_t i = 0; i < summary.m_Materials.size(); ++i) {
        const zelcore::SMaterialEntry& m = summary.m_Materials[i];
        // One buffer per colour, because all three texts must exist at once when the printf below
        // runs. A float takes at most 12 characters under %g, as in -3.40282e+38, so four of them
        // with brackets and separators need 56 of the 96 bytes.
        char diffuse[96], ambient[96], specular[96];
        std::printf("    material %zu: \"%s\", %u triangles, kind %u%s, texture \"%s\"%s\n", i, m.m_Name.c_str(),
                    m.m_Triangles, m.m_Kind, m.m_Smooth ? " smooth" : "", m.m_Texture.c_str(),
                    m.m_AlphaTexture != 0 ? " (alpha)" : "");
        std::printf("      diffuse %s ambient %s specular %s power %g\n",
                    ColourText(m.m_Material.Diffuse, diffuse, sizeof(diffuse)),
                    ColourText(m.m_Material.Ambient, ambient, sizeof(ambient)),
                    ColourText(m.m_Material.Specular, specular, sizeof(specular)), m.m_Material.Power);
    }
    return true;
}

// Returns a temporary string. Its c_str() stays valid to the end of the printf call it is used in,
// but must not be kept beyond that.
std::string Text(const zelplat::WString& text)
{
    return zelplat::WideToUtf8(text);
}

// Vertex counts appear twice, for the sub-mesh and for each stream, so that a difference between
// streams can be seen.
void PrintSubMesh(std::size_t index, const zelcore::SZelSubMesh& sub)
{
    std::printf("    sub-mesh %zu: %u vertices, declaration \"%s\", setting \"%s\"\n", index, sub.VertexCount(),
                Text(sub.m_Declaration).c_str(), Text(sub.m_RenderSeting).c_str());
    for (std::size_t i = 0; i < sub.m_Streams.size(); ++i) {
        const zelcore::SZelStream& stream = sub.m_Streams[i];
        std::printf("      stream %zu: type %u (%u bytes), %u vertices\n", i, stream.m_Type,
                    zelcore::FindZelVertexType(stream.m_Type)->m_Size, stream.m_Count);
    }
    for (std::size_t i = 0; i < sub.m_Textures.size(); ++i)
        std::printf("      texture %zu: \"%s\"\n", i, Text(sub.m_Textures[i]).c_str());
    for (std::size_t i = 0; i < sub.m_BoneGroups.size(); ++i) {
        const zelcore::SBoneGroup& group = sub.m_BoneGroups[i];
        std::printf("      bone group %zu: start %u, %u triangles, palette {", i, group.m_StartVertex,
                    group.m_PrimitiveCount);
        // An unused slot prints as a dash and keeps its place, so the position in the list is
        // still the slot number: bones 3 and 7 in slots 0 and 2 give {3, -, 7}.
        for (std::size_t slot = 0; slot < group.m_Bones.size(); ++slot) {
            if (slot > 0) std::printf(", ");
            if (group.SlotInUse(slot))
                std::printf("%u", group.m_Bones[slot]);
            else
                std::printf("-");
        }
        std::printf("}\n");
    }
}

// The tree is at most a few dozen levels deep: the reader bounds it.
void PrintFrame(const zelcore::CAnimationFrame& frame, int depth)
{
    // The star takes the width from 2 * depth and pads an empty string to it: the root gets no
    // extra indent, a frame at depth 3 gets six spaces more.
    std::printf("      %*s\"%s\"\n", 2 * depth, "", Text(frame.m_Name).c_str());
    for (const zelcore::CAnimationFrame& child : frame.m_Children)
        PrintFrame(child, depth + 1);
}

// The loader's names differ from the printed ones: a CAnimationKey is a whole track for one frame,
// so GetCountKeys counts tracks, and GetCountKeyFrame counts the keys within one.
void PrintAnimations(zelcore::CAnimationController& controller)
{
    std::printf("    animations %d\n", controller.GetCountAnimations());
    for (int i = 0; i < controller.GetCountAnimations(); ++i) {
        zelcore::CAnimationSet& set = *controller.GetAnimation(i);
        std::printf("      animation %d: \"%s\", %u track(s)\n", i, Text(set.m_NameAnimation).c_str(),
                    set.GetCountKeys());
        for (DWORD k = 0; k < set.GetCountKeys(); ++k) {
            const zelcore::CAnimationKey& track = *set.GetKey(k);
            std::printf("        track %u: frame \"%s\", %u key(s), time %g to %g\n", k,
                        zelplat::WideToUtf8(track.GetNameFrame(), zelplat::WideLength(track.GetNameFrame())).c_str(),
                        track.GetCountKeyFrame(), track.GetBeginTime(), track.GetEndTime());
        }
    }
}

// False when the model is corrupt.
bool PrintAnimatedModel(zelcore::CMeshLoader& loader, const unsigned short* file, int number)
{
    // Printed before the read, so that a refusal stands under the number of its model.
    std::printf("  model %d\n", number);
    zelcore::SZelModel model;
    if (!loader.GetAnimationModel(file, number, true, model)) {
        std::printf("    body      corrupt: refused\n");
        return false;
    }
    // The sums are 64 bits wide because many 32-bit counts can add up past 32 bits. Triangles are
    // divided out per sub-mesh, as leftover vertices of one cannot form a triangle with those of
    // another: 4 and 5 vertices give 1 + 1, not 3.
    uint64_t vertices = 0, triangles = 0;
    for (const zelcore::SZelSubMesh& sub : model.m_SubMeshes) {
        vertices += sub.VertexCount();
        triangles += sub.VertexCount() / 3;
    }
    std::printf("    body      %llu vertices, %llu triangles, %zu sub-mesh(es)\n",
                static_cast<unsigned long long>(vertices), static_cast<unsigned long long>(triangles),
                model.m_SubMeshes.size());
    for (std::size_t i = 0; i < model.m_SubMeshes.size(); ++i)
        PrintSubMesh(i, model.m_SubMeshes[i]);
    std::printf("    bones     %zu\n", model.m_Bones.size());
    for (std::size_t i = 0; i < model.m_Bones.size(); ++i) {
        // Elements 12 to 14 begin the fourth row in the layout PrintModel prints, which is where a
        // row-vector matrix keeps its translation.
        const zelmath::Mat4f& m = model.m_Bones[i].m_OffsetMatrix;
        std::printf("      bone %zu: \"%s\", offset translation (%g, %g, %g)\n", i,
                    Text(model.m_Bones[i].m_Name).c_str(), m.m[12], m.m[13], m.m[14]);
    }
    std::printf("    frames\n");
    PrintFrame(model.m_Frame, 0);
    PrintAnimations(model.m_Controller);
    return true;
}

// The transform and the box are extras: when the loader does not supply one, its lines are left
// out and the result is unaffected. Only the body decides what is returned.
bool PrintModel(zelcore::CMeshLoader& loader, const unsigned short* file, int number, const zel_string& name)
{
    std::printf("  model %d: \"%s\"\n", number, zelplat::WideToUtf8(name.str).c_str());
    zelmath::Mat4<float> m;
    if (loader.GetMatrixTransform(m, file, number)) {
        for (int row = 0; row < 4; ++row) {
            // Only the first row carries the label; the others get blanks of the same width, which
            // keeps the columns aligned.
            std::printf("    %s %10g %10g %10g %10g\n", row == 0 ? "transform" : "         ", m.m[4 * row],
                        m.m[4 * row + 1], m.m[4 * row + 2], m.m[4 * row + 3]);
        }
    }
    zelmath::AABBox3<float> b;
    if (loader.GetAABBox(b, file, number)) {
        std::printf("    box       min (%g, %g, %g) max (%g, %g, %g)\n", b.min.x, b.min.y, b.min.z, b.max.x, b.max.y,
                    b.max.z);
    }
    return PrintBody(loader, file, number);
}

// False when the file could not be read as a model file.
bool PrintFile(zelcore::CMeshLoader& loader, const char* argument)
{
    const zelplat::WString file = zelplat::Utf8ToWide(argument);
    // This call has to come first, because it makes the loader read the file that GetTempFile and
    // GetTypeFile then answer for.
    const DWORD count = loader.GetCountModel(file.c_str());
    // A failed read keeps the previous file cached, so compare the whole path.
    if (file != loader.GetTempFile()) {
        std::fprintf(stderr, "zelinfo: %s: cannot read this file as a model file\n", argument);
        return false;
    }
    const int32_t type = loader.GetTypeFile();
    if (type == zelcore::CMeshLoader::TypeZel) {
        // Animated files have their own count; the one fetched above serves the other types.
        const DWORD models = loader.GetCountAnimationModel(file.c_str());
        std::printf("%s: type 0x%04X (%s), %u model(s)\n", argument, static_cast<unsigned>(type), VariantName(type),
                    models);
        bool read = true;
        // A refused model may be a broken record chain, which no later model
        // survives: the count of a corrupt file could be in the billions.
        for (DWORD i = 0; i < models && read; ++i)
            read = PrintAnimatedModel(loader, file.c_str(), static_cast<int>(i));
        return read;
    }
    std::printf("%s: type 0x%04X (%s), 2D %d, %u model(s)\n", argument, static_cast<unsigned>(type), VariantName(type),
                loader.Is2DFileModel(file.c_str()), count);
    // The vector has one slot per counted model, but the loop below goes by listed, which starts
    // at 0, so slots the loader did not report as filled are not printed.
    std::vector<zel_string> names(count);
    DWORD listed = 0;
    loader.GetListNameModel(file.c_str(), names, listed);
    bool bodiesRead = true;
    // Unlike the animated branch, this one carries on after a refused body. PrintModel stands left
    // of && so that it still runs once bodiesRead is false.
    for (DWORD i = 0; i < listed; ++i)
        bodiesRead = PrintModel(loader, file.c_str(), static_cast<int>(i), names[i]) && bodiesRead;
    return bodiesRead;
}

} // namespace

// Exit code 2 means that no file was named, 1 that at least one could not be read in full.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelinfo FILE...\n");
        return 2;
    }
    // Declared before the loader, which gets a pointer to it, so that it is destroyed after the
    // loader.
    const zelcore::SMeshServices services;
    zelcore::CMeshLoader loader(&services);
    bool allRead = true;
    // The call comes before && here too: a bad file does not keep later ones from being printed,
    // and allRead stays false from then on.
    for (int i = 1; i < argc; ++i)
        allRead = PrintFile(loader, argv[i]) && allRead;
    return allRead ? 0 : 1;
}
