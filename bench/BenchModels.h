// The model and texture files the mesh benchmarks load, written in the
// engine's formats by the converter's own writer: the benchmark box as a
// textured model of one material, a large model of a million triangles, and
// the 64 x 64 checker texture as a BMP.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "ZelmWriter.h"

namespace zelbench {

inline bool WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

inline std::vector<unsigned char> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 32-bit bottom-up BMP of the checker texture.
inline bool WriteCheckerBmp(const std::filesystem::path& path)
{
    constexpr uint32_t kSide = 64, kHeader = 54;
    std::vector<unsigned char> b(kHeader + kSide * kSide * 4, 0);
    const auto put = [&](std::size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, kHeader, 4);
    put(14, 40, 4);
    put(18, kSide, 4);
    put(22, kSide, 4);
    put(26, 1, 2);
    put(28, 32, 2);
    put(34, kSide * kSide * 4, 4);
    for (uint32_t row = 0; row < kSide; ++row)
        for (uint32_t x = 0; x < kSide; ++x)
            put(kHeader + ((kSide - 1 - row) * kSide + x) * 4, CheckerTexel(static_cast<int>(row * kSide + x)), 4);
    return WriteBytes(path, b);
}

// One white material of triangles over the vertices, textured with texture.
inline zelconv::SZelmMaterial WhiteMaterial(const std::string& texture, uint32_t triangles)
{
    zelconv::SZelmMaterial material;
    material.m_Name = "bench";
    material.m_Texture = texture;
    material.m_TriangleCount = triangles;
    return material;
}

inline void AddVertex(zelconv::SZelmModel& model, const float* pn, const float* uv)
{
    const zelmath::Vec3f position{pn[0], pn[1], pn[2]};
    model.m_Vertices.push_back({position, {pn[3], pn[4], pn[5]}});
    model.m_TexCoords.push_back({uv[0], uv[1]});
    if (model.m_Vertices.size() == 1)
        model.m_Box = zelmath::AABBox3f::FromPoint(position);
    else
        model.m_Box.AddPoint(position);
}

// The benchmark's unit box, its 12 triangles textured with texture.
inline zelconv::SZelmModel BoxModel(const std::string& texture)
{
    std::vector<float> pn, tc;
    BuildBox(pn, tc);
    zelconv::SZelmModel model;
    model.m_Name = "box";
    for (std::size_t v = 0; v < tc.size() / 2; ++v)
        AddVertex(model, &pn[v * 6], &tc[v * 2]);
    model.m_Materials.push_back(WhiteMaterial(texture, static_cast<uint32_t>(model.m_Vertices.size() / 3)));
    return model;
}

// triangles small triangles on a sheet, textured with texture.
inline zelconv::SZelmModel SheetModel(uint32_t triangles, const std::string& texture)
{
    zelconv::SZelmModel model;
    model.m_Name = "sheet";
    model.m_Vertices.reserve(std::size_t(triangles) * 3);
    model.m_TexCoords.reserve(std::size_t(triangles) * 3);
    const uint32_t side = 1000;
    for (uint32_t t = 0; t < triangles; ++t) {
        const float x = static_cast<float>(t % side), y = static_cast<float>(t / side);
        const float corners[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (const auto& c : corners) {
            const float pn[6] = {x + c[0], y + c[1], 0, 0, 0, -1};
            const float uv[2] = {c[0], c[1]};
            AddVertex(model, pn, uv);
        }
    }
    model.m_Materials.push_back(WhiteMaterial(texture, triangles));
    return model;
}

// The models as a file; false, after saying why, when it cannot be written.
inline bool WriteModelFile(const std::filesystem::path& path, const std::vector<zelconv::SZelmModel>& models)
{
    std::vector<unsigned char> bytes;
    std::string error;
    if (!zelconv::WriteZelm(models, bytes, error) || !WriteBytes(path, bytes)) {
        std::fprintf(stderr, "bench: %s cannot be written: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace zelbench
