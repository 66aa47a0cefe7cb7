// Material binds through the library's caches: 20 render settings and 50
// textures, 10000 binds a frame. Each benchmark reports binds per second and,
// from the device's statistics, the device calls sent and the ones the caches
// avoided. The argument is how many binds in a row share one material, as
// sub-meshes of one kind drawn together do.
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/TextureManager/TextureManager.h"

namespace {

constexpr int kSetings = 20;
constexpr int kTextures = 50;
constexpr int kBindsPerFrame = 10000;

// Made on the first call and shared by every benchmark, so the device's counters run on from one
// to the next and each benchmark works with differences. A null result is kept too: creation is
// not tried again.
IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* device = zelbench::MakeDevice();
    return device;
}

// One benchmark run's managers, textures and settings, built before the first counter reading so
// that its own device calls stay out of the figures.
struct Scene {
    explicit Scene(IDirect3DDevice9* device) : setings(device), textures(device), handles(kTextures)
    {
        setings.LoadRenderConstFromFile(zelbench::DataFile("RenderConst.xml").c_str());
        // Covers the settings file only. BindTextures doesn't check it and so runs without that
        // file.
        loaded = setings.LoadSetingsFromXml(zelbench::DataFile("RenderSetings.xml").c_str(), 1) == zelcore::ZEL_OK;
        for (zelcore::CTexture& tex : handles) textures.CreateTexture(tex, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true);
    }
    ~Scene()
    {
        // The destructor's body runs before the members are destroyed, so the texture manager
        // still exists while its textures are released.
        for (zelcore::CTexture& tex : handles) tex.Release(1);
    }
    // What binding without the caches would send for bind i: every listed state.
    int64_t ListedStates(int id)
    {
        zelcore::CRenderSeting seting;
        setings.GetRenderSeting(id, seting);
        return static_cast<int64_t>(seting.m_RenderStates.size() + seting.m_SamplerStates.size() +
                                    seting.m_TextureStageStates.size());
    }
    zelcore::CRenderSetingsManager setings;
    zelcore::CTextureManager textures;
    std::vector<zelcore::CTexture> handles;
    bool loaded = false;
};

// Takes totals over all frames. The binds become a rate over the measured time, while the call
// counts are divided here by frames, which must not be zero.
void Report(benchmark::State& state, int64_t frames, double sent, double avoided)
{
    state.counters["binds/s"] = benchmark::Counter(double(frames) * kBindsPerFrame, benchmark::Counter::kIsRate);
    state.counters["calls sent/frame"] = sent / double(frames);
    state.counters["calls avoided/frame"] = avoided / double(frames);
}

void BindTextures(benchmark::State& state)
{
    if (!Device()) return state.SkipWithError("no device");
    Scene scene(Device());
    const int run = static_cast<int>(state.range(0));
    const SDeviceStatistics before = zelbench::Totals(Device());
    int64_t frames = 0;
    for (auto _ : state) {
        // Stages 0 and 1 alternate while the texture changes every run binds. With run 8, binds 0
        // to 7 put texture 0 on both stages, so only 2 of the 8 change what a stage holds; with
        // run 1 every bind does.
        for (int i = 0; i < kBindsPerFrame; ++i) scene.textures.BindTexture(i % 2, scene.handles[(i / run) % kTextures]);
        ++frames;
    }
    const double sent = double(zelbench::Totals(Device()).Textures - before.Textures);
    // Without the cache each bind would be one texture call, so the total of binds less the calls
    // sent is what was avoided.
    Report(state, frames, sent, double(frames) * kBindsPerFrame - sent);
}

void BindSetings(benchmark::State& state)
{
    if (!Device()) return state.SkipWithError("no device");
    Scene scene(Device());
    if (!scene.loaded) return state.SkipWithError("no settings file (set ZELCORE_TEST_DATA to the data directory)");
    const int run = static_cast<int>(state.range(0));
    const DWORD before = zelbench::StateCalls(zelbench::Totals(Device()));
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBindsPerFrame; ++i) scene.setings.BindRenderSeting((i / run) % kSetings, 1);
        ++frames;
    }
    // Counted after the timed loop, so the lookups don't slow the binds. One frame's sum is
    // enough, as every frame binds the same ids in the same order.
    int64_t listed = 0;
    for (int i = 0; i < kBindsPerFrame; ++i) listed += scene.ListedStates((i / run) % kSetings);
    const double sent = double(zelbench::StateCalls(zelbench::Totals(Device())) - before);
    Report(state, frames, sent, double(listed) * double(frames) - sent);
}

// The realistic mix: each bind is one material, a setting and a texture, with
// materials walking settings and textures at different rates.
void BindMaterials(benchmark::State& state)
{
    if (!Device()) return state.SkipWithError("no device");
    Scene scene(Device());
    if (!scene.loaded) return state.SkipWithError("no settings file (set ZELCORE_TEST_DATA to the data directory)");
    const int run = static_cast<int>(state.range(0));
    const SDeviceStatistics before = zelbench::Totals(Device());
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBindsPerFrame; ++i) {
            const int material = i / run;
            scene.setings.BindRenderSeting(material % kSetings, 1);
            // 7 and 50 share no factor, so all 50 textures come up before one repeats, and a pair
            // of setting and texture returns only after 100 materials. Material 20 has setting 0
            // again, but texture 40.
            scene.textures.BindTexture(0, scene.handles[(material * 7) % kTextures]);
        }
        ++frames;
    }
    int64_t listed = 0;
    // The 1 is the bind's texture call, matched by the texture count added to sent below.
    for (int i = 0; i < kBindsPerFrame; ++i) listed += scene.ListedStates((i / run) % kSetings) + 1;
    const SDeviceStatistics after = zelbench::Totals(Device());
    const double sent = double(zelbench::StateCalls(after) - zelbench::StateCalls(before)) +
                        double(after.Textures - before.Textures);
    Report(state, frames, sent, double(listed) * double(frames) - sent);
}

// An iteration is a whole frame, so the time shown is for 10000 binds: 500 microseconds would be
// 50 ns a bind.
BENCHMARK(BindTextures)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BindSetings)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BindMaterials)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
