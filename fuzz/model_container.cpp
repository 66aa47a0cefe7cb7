// Feeds arbitrary bytes to the model file container through its memory entry
// and asks every query of every model, then reads every model's body (the
// checks of the static readers, point and triangle sets, and a static load
// that stops where it would make a vertex buffer), so any read outside the
// buffer shows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshManager/MeshInfo.h"
#include "Render/MeshManager/MeshServices.h"
#include "Render/MeshManager/MeshTriInfo.h"

using namespace zelplat::literals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const zelcore::SMeshServices services;
    zelcore::CMeshLoader loader(&services);
    const unsigned short* file = u"fuzz.mdl"_w;
    if (loader.LoadFileFromMemory(file, data, size) != 0) return 0;
    const DWORD count = loader.GetCountModel(file);
    std::vector<zel_string> names(count < 64 ? count + 1 : 64);
    DWORD listed = 0;
    loader.GetListNameModel(file, names, listed);
    loader.Is2DFileModel(file);
    loader.TestFileName(u"fuzz.mdl"_w);
    zelmath::Mat4<float> transform;
    zelmath::AABBox3<float> box;
    for (int number = -1; number <= static_cast<int>(listed); ++number) {
        loader.GetMatrixTransform(transform, file, number);
        loader.GetAABBox(box, file, number);
    }
    if (listed > 0) {
        loader.GetMatrixTransform(transform, file, names[listed - 1].str);
        loader.GetAABBox(box, file, names[0].str);
    }
    loader.GetNumberModelFromName(file, u"none"_w);
    for (int number = 0; number < static_cast<int>(listed); ++number) {
        zelcore::CMeshLoader::SModelSummary summary;
        loader.GetModelSummary(file, number, summary);
        zelcore::SMeshPointInfo points;
        loader.LoadPoint(file, &points, number);
        zelcore::SMeshTriInfo triangles;
        loader.LoadTriangle(file, &triangles, number);
        for (const zelcore::TTriangleIndices& t : triangles.m_Tris)
            for (uint32_t index : t)
                if (index >= triangles.m_Points.size()) __builtin_trap();
        zelcore::SMeshInfo mesh;
        loader.LoadMesh(file, &mesh, number, false, false, false);
    }
    return 0;
}
