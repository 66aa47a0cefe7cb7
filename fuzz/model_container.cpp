// Feeds arbitrary bytes to the model file container through its memory entry
// and asks every query of every model, so any read outside the buffer shows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshManager/MeshServices.h"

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
    return 0;
}
