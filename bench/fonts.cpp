// Text: building the 256-glyph atlas of a system font at 16 pixels against
// FreeType rendering the same glyphs alone, and laying out and drawing 10,000
// glyphs a frame through the render system against writing the same vertices
// straight into the font's buffer and drawing it. Times are the processor's,
// per atlas and per glyph; the frame's end and present lie outside them.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Gdi/FontFace.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Window/WindowApi.h"
#include "Render/FontManager/Font.h"
#include "Render/FontManager/FontManager.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace {

constexpr int kLines = 100;
constexpr int kLineGlyphs = 100;
constexpr int kGlyphs = kLines * kLineGlyphs;

// A render system on a hidden headless window, in the data directory so
// that it finds the default render settings.
zelcore::CRenderSystem* Render()
{
    static zelcore::CRenderSystem* render = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        zelplat::SetDebugOutputEnabled(false);
        const char* data = std::getenv("ZELCORE_TEST_DATA");
        std::error_code error;
        std::filesystem::current_path(data ? data : "data", error);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = ZW("ZELCore text bench");
        RegisterClassExW(&wc);
        HWND window = CreateWindowExW(0, ZW("ZELCore text bench"), ZW("bench"), WS_POPUP, 0, 0, 1024, 768, nullptr,
                                      nullptr, nullptr, nullptr);
        auto* made = new zelcore::CRenderSystem(nullptr);
        zelcore::SDevInitParams params;
        params.m_Width = 1024;
        params.m_Height = 768;
        if (!window || made->Init(window, params) != zelcore::ZEL_OK)
            return static_cast<zelcore::CRenderSystem*>(nullptr);
        return made;
    }();
    return render;
}

class CManager : public zelcore::CFontManager {
  public:
    using CFontManager::CFontManager;
    using CFontManager::GetFontNode;
};

void BuildAtlas(benchmark::State& state)
{
    if (!Render()) return state.SkipWithError("no device");
    CManager manager(Render());
    manager.Init();
    for (auto _ : state) {
        zelcore::CFont font;
        if (manager.CreateFontW(font, ZW("Arial"), 12, 0, 1, 0, 1) != zelcore::ZEL_OK)
            return state.SkipWithError("font not created");
        font.Release(1);
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(state.iterations()) * 256, benchmark::Counter::kIsRate);
}

// The same 256 characters (codes from 128 in Windows-1252) of the same face
// at 16 pixels, rendered antialiased one by one.
void FreeTypeGlyphs(benchmark::State& state)
{
    std::string file;
    int index = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (!zelplat::MatchFaceFile(ZW("Arial"), 400, false, file, index) || FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, file.c_str(), index, &face) != 0)
        return state.SkipWithError("no face");
    FT_Set_Pixel_Sizes(face, 0, 16);
    unsigned short chars[256];
    for (int code = 0; code < 256; ++code) {
        const char byte = static_cast<char>(code);
        chars[code] = code < 128 ? static_cast<unsigned short>(code) : zelplat::AnsiToWide(&byte, 1)[0];
    }
    for (auto _ : state) {
        for (unsigned short c : chars) {
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.counters["glyphs/s"] = benchmark::Counter(double(state.iterations()) * 256, benchmark::Counter::kIsRate);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

zelplat::WString TenThousandGlyphs()
{
    zelplat::WString text;
    for (int line = 0; line < kLines; ++line) {
        for (int i = 0; i < kLineGlyphs; ++i)
            text.push_back(static_cast<unsigned short>('!' + (line * 7 + i) % 90));
        text.push_back('\n');
    }
    return text;
}

struct STextScene {
    zelcore::CFont font;
    zelplat::WString text = TenThousandGlyphs();
    zelmath::Rect2<float> rect = zelmath::Rect2<float>::FromCorners(0, 0, 1024, 768);
    bool ok = false;
    explicit STextScene(int inMemory = 0)
    {
        ok = Render()->CreateFontW(font, ZW("Arial"), 8, 0, inMemory, 0, kGlyphs) == zelcore::ZEL_OK;
        font.SetRenderSetingID(Render()->GetRenderSetingID(ZW("MT_FONT_TEXT")));
    }
};

template <class Draw> void TimedFrames(benchmark::State& state, Draw draw)
{
    double total = 0;
    for (auto _ : state) {
        Render()->Begin();
        const auto start = std::chrono::steady_clock::now();
        draw();
        const auto stop = std::chrono::steady_clock::now();
        Render()->End();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ns/glyph"] = total * 1e9 / (double(state.iterations()) * kGlyphs);
}

void DrawTextThroughRenderSystem(benchmark::State& state)
{
    if (!Render()) return state.SkipWithError("no device");
    STextScene scene;
    if (!scene.ok) return state.SkipWithError("font not created");
    TimedFrames(state, [&] {
        // A new layout every frame, as for text that changes.
        scene.font.ReInit();
        Render()->DrawTextW(scene.font, scene.rect, scene.text.c_str(), 0, 0xFFFFFFFF, 0, 0, 0);
    });
    if (scene.font.GetCountChars() != kGlyphs) state.SkipWithError("not every glyph laid out");
}

// The layout alone, into a font's quads in memory: what the text costs the
// processor before the buffer and the draw.
void LayOutIntoMemory(benchmark::State& state)
{
    if (!Render()) return state.SkipWithError("no device");
    STextScene scene(1);
    if (!scene.ok) return state.SkipWithError("font not created");
    TimedFrames(state, [&] {
        scene.font.ReInit();
        Render()->GetFontManager()->DrawTextW(scene.font, scene.rect, scene.text.c_str(), 0, 0xFFFFFFFF, 0, 0, 0);
    });
}

// The quads of the same layout, taken once, written vertex by vertex into the
// font's buffer and drawn with the same declaration and setting.
void WriteVerticesStraight(benchmark::State& state)
{
    if (!Render()) return state.SkipWithError("no device");
    STextScene scene;
    if (!scene.ok) return state.SkipWithError("font not created");
    Render()->DrawTextW(scene.font, scene.rect, scene.text.c_str(), 0, 0xFFFFFFFF, 0, 0, 0);
    std::vector<zelcore::STextVertex> quads(static_cast<size_t>(kGlyphs) * 6);
    void* data = nullptr;
    zelcore::CVertexBuffer& buffer = const_cast<zelcore::CVertexBuffer&>(scene.font.GetBuffer());
    buffer.Lock(0, 0, &data, 0);
    std::memcpy(quads.data(), data, quads.size() * sizeof(zelcore::STextVertex));
    buffer.Unlock();
    const int declaration = Render()->GetDeclarationID(ZW("XYZTex1"));
    // A texture of an atlas's size and format in place of the font's own.
    zelcore::CTexture atlas;
    Render()->CreateTexture(atlas, 256, 128, 1, 0, D3DFMT_A8, D3DPOOL_MANAGED);
    TimedFrames(state, [&] {
        void* out = nullptr;
        buffer.Lock(0, static_cast<unsigned>(quads.size() * sizeof(zelcore::STextVertex)), &out, 0);
        auto* v = static_cast<zelcore::STextVertex*>(out);
        for (const zelcore::STextVertex& q : quads)
            *v++ = q;
        buffer.Unlock();
        Render()->Begin2DDraw(false);
        Render()->BindDeclaration(declaration);
        Render()->SetMaterial(&scene.font.GetMaterial());
        Render()->BindRenderSeting(scene.font.GetRenderSetingID(), 1);
        Render()->BindTexture(0, atlas);
        Render()->SetVertexBuffer(0, buffer, 0);
        Render()->DrawPrimitive(D3DPT_TRIANGLELIST, 0, kGlyphs * 2);
        Render()->End2DDraw(false);
    });
}

} // namespace

BENCHMARK(BuildAtlas)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreeTypeGlyphs)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawTextThroughRenderSystem)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteVerticesStraight)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LayOutIntoMemory)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
