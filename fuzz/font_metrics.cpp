// Feeds arbitrary bytes to the resource font metrics reader and checks that
// every glyph it accepts lies inside the texture the file declares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Core/Xml/TiXmlDocument.h"
#include "Platform/Debug/DebugOutput.h"
#include "Render/FontManager/FontMetricsReader.h"

using namespace zelcore;

namespace {

// Bytes that parse as XML and pass the metrics reader must yield positive texture sizes, at least
// one glyph and glyph boxes within the texture. A broken rule aborts, which the fuzzer records as
// a crash, while input refused by either step ends the run quietly.
void CheckInside(const SGlyph& g, const SFontMetrics& m)
{
    if (!g.exists) return;
    const float right = g.u + g.du, bottom = g.v + g.dv;
    // The right and bottom edges are float sums, so 1e-6 of rounding is allowed past the texture's
    // end at 1.
    if (g.u < 0 || g.v < 0 || g.w < 1 || g.h < 1 || right > 1.0f + 1e-6f || bottom > 1.0f + 1e-6f) std::abort();
    if (g.w > static_cast<float>(m.m_Width) || g.h > static_cast<float>(m.m_Height)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelplat::SetDebugOutputEnabled(false);
    TiXmlDocument document;
    if (!document.Parse(reinterpret_cast<const char*>(data), size)) return 0;
    SFontMetrics metrics;
    if (ReadFontMetrics(document, metrics) < 0) return 0;
    if (metrics.m_Width <= 0 || metrics.m_Height <= 0 || metrics.m_MaxH <= 0 || metrics.m_Glyphs.empty()) std::abort();
    // Without the effect flag the second table may have any length, but its glyphs are still
    // checked below.
    if (metrics.m_WithEffect && metrics.m_EffectGlyphs.size() != metrics.m_Glyphs.size()) std::abort();
    for (const SGlyph& g : metrics.m_Glyphs)
        CheckInside(g, metrics);
    for (const SGlyph& g : metrics.m_EffectGlyphs)
        CheckInside(g, metrics);
    return 0;
}
