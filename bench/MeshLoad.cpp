// Loading a static model file of a million triangles into vertex buffers
// through the render system's LoadMesh, in bytes of the file a second, against
// a plain memcpy of as many bytes in the same run. The goal is at least a
// quarter of the copy's speed. A second copy into memory just allocated shows
// what the first touch of new pages costs: every load fills new buffers. The load and the copy take turns; each load
// reads its file anew (two copies of the file alternate, so the loader's
// cache of the last file read never serves it). The median of the runs is
// shown with the lowest and highest figure.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchModels.h"
#include "BenchRenderSystem.h"
#include "BenchScene.h"
#include "Platform/Text/WideConvert.h"
#include "Render/MeshManager/Mesh.h"

namespace {

constexpr uint32_t kTriangles = 1000000;
constexpr int kRepetitions = 9;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds for one load of file, or a negative figure when it fails.
double TimeLoad(zelcore::CRenderSystem& render, const zelplat::WString& file)
{
    zelcore::CMesh mesh;
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = render.LoadMesh(file.c_str(), mesh, 0, 0, true, false, true) == zelcore::ZEL_OK;
    const double seconds = Seconds(start);
    if (!loaded || mesh.GetFacesCount() != kTriangles) return -1;
    // The record, its buffers and its texture go before the next load, unmeasured.
    mesh.Release();
    render.FreeNullMemory();
    return seconds;
}

double TimeCopy(std::vector<unsigned char>& to, const std::vector<unsigned char>& from)
{
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    const double seconds = Seconds(start);
    // The copy is used, so it stays.
    if (to[from.size() / 2] != from[from.size() / 2]) return -1;
    return seconds;
}

// The copy into a new block: the kernel maps and clears each page on first touch.
double TimeFreshCopy(const std::vector<unsigned char>& from)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<unsigned char[]> to(new unsigned char[from.size()]);
    std::memcpy(to.get(), from.data(), from.size());
    const double seconds = Seconds(start);
    if (to[from.size() / 2] != from[from.size() / 2]) return -1;
    return seconds;
}

} // namespace

int main()
{
    zelbench::CBenchRenderSystem bench("zel_bench_meshload");
    if (!zelbench::WriteCheckerBmp(bench.Dir() / "checker.bmp")) return 1;
    const std::vector<zelconv::SZelmModel> models = {zelbench::SheetModel(kTriangles, "checker.bmp")};
    const char* const names[2] = {"sheet_a.zelm", "sheet_b.zelm"};
    for (const char* name : names)
        if (!zelbench::WriteModelFile(bench.Dir() / name, models)) return 1;
    const std::vector<unsigned char> bytes = zelbench::ReadFileBytes(bench.Dir() / names[0]);
    if (bytes.empty() || !bench.Open(64, 64)) return 1;
    std::vector<unsigned char> copy(bytes.size(), 1);
    const zelplat::WString files[2] = {zelplat::Utf8ToWide((bench.Dir() / names[0]).string()),
                                       zelplat::Utf8ToWide((bench.Dir() / names[1]).string())};

    // The first load builds what later loads reuse (programs, the settings' states).
    TimeLoad(bench.Render(), files[1]);
    std::vector<double> load, memcpyRate, freshRate, ratio;
    const double megabytes = bytes.size() / 1e6;
    for (int r = 0; r < kRepetitions; ++r) {
        double l, c, f;
        if (r % 2) {
            c = TimeCopy(copy, bytes);
            f = TimeFreshCopy(bytes);
            l = TimeLoad(bench.Render(), files[r % 2]);
        } else {
            l = TimeLoad(bench.Render(), files[r % 2]);
            f = TimeFreshCopy(bytes);
            c = TimeCopy(copy, bytes);
        }
        if (l <= 0 || c <= 0 || f <= 0) {
            std::fprintf(stderr, "MeshLoad: the model does not load\n");
            return 1;
        }
        load.push_back(megabytes / l);
        memcpyRate.push_back(megabytes / c);
        freshRate.push_back(megabytes / f);
        ratio.push_back(c / l);
    }
    const zelbench::SSpread l = zelbench::Spread(load), c = zelbench::Spread(memcpyRate), q = zelbench::Spread(ratio);
    const zelbench::SSpread f = zelbench::Spread(freshRate);
    std::printf("a file of %u triangles, %.1f MB; median of %d runs each, [lowest, highest]\n", kTriangles, megabytes,
                kRepetitions);
    std::printf("| LoadMesh MB/s | memcpy MB/s | load / memcpy | memcpy into new memory MB/s |\n|---|---|---|---|\n");
    std::printf("| %.0f [%.0f, %.0f] | %.0f [%.0f, %.0f] | %.3f [%.3f, %.3f] | %.0f [%.0f, %.0f] |\n", l.median, l.low,
                l.high, c.median, c.low, c.high, q.median, q.low, q.high, f.median, f.low, f.high);
    return 0;
}
