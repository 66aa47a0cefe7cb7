// One frame's animation update of 100 skinned characters: each a handle of
// its own on the converted "Testwuson.X" (BenchSkin.h: 37 bones, 39 tracks
// an animation), playing "Wuson_Walk" or "Wuson_Run" at a time of its own,
// and Update moving its tracks, its frame tree and its bones' final
// matrices. The time steps 1/60 s a frame and wraps at the animation's end.
// The calling thread's CPU time per frame and per character; the median of
// the runs with the lowest and highest figure.
#include <cstdio>
#include <vector>

#include "BenchRenderSystem.h"
#include "BenchScene.h"
#include "BenchSkin.h"

namespace {

constexpr int kCharacters = 100, kFramesPerRun = 600, kRepetitions = 7;
constexpr float kStep = 1.0f / 60.0f;

struct SWalker {
    zelcore::CAnimationMesh m_Mesh;
    float m_Time = 0;
    float m_Length = 0;
};

// Seconds of thread CPU time for the frames.
double RunFrames(std::vector<SWalker>& walkers, int frames)
{
    const double start = zelbench::ThreadCpuSeconds();
    for (int f = 0; f < frames; ++f)
        for (SWalker& w : walkers) {
            w.m_Time += kStep;
            if (w.m_Time > w.m_Length) w.m_Time -= w.m_Length;
            w.m_Mesh.Update(w.m_Time);
        }
    return zelbench::ThreadCpuSeconds() - start;
}

} // namespace

int main()
{
    zelbench::CBenchRenderSystem bench("zel_bench_skinupdate");
    if (!zelbench::ConvertCharacter(bench.Dir()) || !bench.Open(64, 64)) return 1;
    zelcore::CRenderSystem& render = bench.Render();
    const zelplat::WString file = zelplat::Utf8ToWide((bench.Dir() / zelbench::kCharacterFile).string());
    zelcore::CAnimationMesh first;
    if (render.LoadAnimationMesh(file.c_str(), first, 0, 0) != zelcore::ZEL_OK) {
        std::fprintf(stderr, "SkinUpdate: the character does not load\n");
        return 1;
    }
    std::vector<SWalker> walkers(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
        SWalker& w = walkers[static_cast<std::size_t>(i)];
        // Copies: handles on one record, each with a pose of its own.
        w.m_Mesh = first;
        const int animation = i % 2;
        w.m_Mesh.PlayAnimation(animation ? ZW("Wuson_Walk") : ZW("Wuson_Run"));
        w.m_Length = zelbench::AnimationLength(w.m_Mesh, animation);
        w.m_Time = w.m_Length * static_cast<float>(i) / kCharacters;
    }
    std::printf("character: %s converted by zelconv, %zu bones, %d animations, %u tracks in the first\n",
                zelbench::kCharacterSample, first.GetBones().size(), first.GetController()->GetCountAnimations(),
                static_cast<unsigned>(first.GetController()->GetAnimation(0)->GetCountKeys()));
    RunFrames(walkers, kFramesPerRun / 4);
    std::vector<double> perFrame, perCharacter;
    for (int r = 0; r < kRepetitions; ++r) {
        const double seconds = RunFrames(walkers, kFramesPerRun);
        perFrame.push_back(seconds * 1e6 / kFramesPerRun);
        perCharacter.push_back(perFrame.back() / kCharacters);
    }
    const zelbench::SSpread f = zelbench::Spread(perFrame), c = zelbench::Spread(perCharacter);
    std::printf("median of %d runs of %d frames, [lowest, highest]\n", kRepetitions, kFramesPerRun);
    std::printf("| characters | Update us/frame | Update us/character |\n|---|---|---|\n");
    std::printf("| %d | %.1f [%.1f, %.1f] | %.2f [%.2f, %.2f] |\n", kCharacters, f.median, f.low, f.high, c.median,
                c.low, c.high);
    return 0;
}
