// zelinfo FILE...: prints what the model file container sees in each file (type
// code, models, names, transforms, boxes) and what each model's body holds
// (materials, vertex and triangle counts). Exits non-zero when any file or
// model body could not be read.
#include <cstdio>
#include <vector>

#include "Platform/Text/WideConvert.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshManager/MeshServices.h"

namespace {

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

const char* ColourText(const D3DCOLORVALUE& c, char* out, std::size_t size)
{
    std::snprintf(out, size, "(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
    return out;
}

// False when the body is corrupt.
bool PrintBody(zelcore::CMeshLoader& loader, const unsigned short* file, int number)
{
    if (loader.GetTypeFile() == zelcore::CMeshLoader::TypeZel) return true;
    zelcore::CMeshLoader::SModelSummary summary;
    if (!loader.GetModelSummary(file, number, summary)) {
        std::printf("    body      corrupt: refused\n");
        return false;
    }
    std::printf("    body      %llu vertices, %llu triangles, %zu material(s)\n",
                static_cast<unsigned long long>(summary.m_VertexCount),
                static_cast<unsigned long long>(summary.m_TriangleCount), summary.m_Materials.size());
    for (std::size_t i = 0; i < summary.m_Materials.size(); ++i) {
        const zelcore::SMaterialEntry& m = summary.m_Materials[i];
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

bool PrintModel(zelcore::CMeshLoader& loader, const unsigned short* file, int number, const zel_string& name)
{
    std::printf("  model %d: \"%s\"\n", number, zelplat::WideToUtf8(name.str).c_str());
    zelmath::Mat4<float> m;
    if (loader.GetMatrixTransform(m, file, number)) {
        for (int row = 0; row < 4; ++row) {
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
    const DWORD count = loader.GetCountModel(file.c_str());
    // A failed read keeps the previous file cached, so compare the whole path.
    if (file != loader.GetTempFile()) {
        std::fprintf(stderr, "zelinfo: %s: cannot read this file as a model file\n", argument);
        return false;
    }
    const int32_t type = loader.GetTypeFile();
    std::printf("%s: type 0x%04X (%s), 2D %d, %u model(s)\n", argument, static_cast<unsigned>(type), VariantName(type),
                loader.Is2DFileModel(file.c_str()), count);
    std::vector<zel_string> names(count);
    DWORD listed = 0;
    loader.GetListNameModel(file.c_str(), names, listed);
    bool bodiesRead = true;
    for (DWORD i = 0; i < listed; ++i)
        bodiesRead = PrintModel(loader, file.c_str(), static_cast<int>(i), names[i]) && bodiesRead;
    return bodiesRead;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelinfo FILE...\n");
        return 2;
    }
    const zelcore::SMeshServices services;
    zelcore::CMeshLoader loader(&services);
    bool allRead = true;
    for (int i = 1; i < argc; ++i)
        allRead = PrintFile(loader, argv[i]) && allRead;
    return allRead ? 0 : 1;
}
