// The metrics file of resource fonts: its rectangles in both forms, the
// "Rect" child over the element's own, effect rectangles, and the files that
// are refused, each with its report.
#include <string>

#include <gtest/gtest.h>

#include "Core/Xml/TiXmlDocument.h"
#include "Platform/Text/WideConvert.h"
#include "Render/FontManager/FontMetricsReader.h"
#include "Support/ReportCapture.h"

namespace {

using zelcore::SFontMetrics;

// Parses the text and hands the document to the reader. XML that does not parse returns 1 before
// the reader is reached, so out is left untouched.
long Read(const std::string& xml, SFontMetrics& out)
{
    zelcore::TiXmlDocument document;
    if (!document.Parse(xml.data(), xml.size())) return 1;
    return zelcore::ReadFontMetrics(document, out);
}

// The tag is left open, without its closing bracket, so that each test can add attributes before
// closing it. The 64 by 32 size is what the expected coordinates are divided by.
const char kHeader[] = R"(<Font Name="F" Width="64" Height="32" MaxH="10")";

TEST(FontMetricsReader, ReadsBothRectangleFormsAndTheRectChildFirst)
{
    SFontMetrics m;
    // A gives its edges and B a corner and size. B also has a Rect child that must win over its
    // own attributes, and the last symbol has no Char, so it adds no entry.
    ASSERT_EQ(zelcore::ZEL_OK, Read(std::string(kHeader) + R"( IntervalY="3" DTop="2">
        <Symbol Char="A" left="4" top="2" right="7" bottom="11"/>
        <Symbol Char="B" x="10" y="0" w="5" h="9" left_unused="1">
          <Rect x="20" y="1" w="3" h="9"/>
        </Symbol>
        <Symbol x="0" y="0" w="1" h="1"/>
      </Font>)",
                                    m));
    EXPECT_EQ(zelplat::WideToUtf8(m.m_Name), "F");
    EXPECT_EQ(m.m_MaxH, 10);
    EXPECT_EQ(m.m_IntervalY, 3);
    EXPECT_EQ(m.m_DTop, 2);
    // Codes 65 and 66 only: 67 entries, those before 65 missing.
    ASSERT_EQ(m.m_Glyphs.size(), 67u);
    for (int c = 0; c < 65; ++c)
        EXPECT_EQ(m.m_Glyphs[c].exists, 0) << c;
    const zelcore::SGlyph& a = m.m_Glyphs['A'];
    EXPECT_EQ(a.exists, 1);
    EXPECT_FLOAT_EQ(a.u, 4.0f / 64);
    EXPECT_FLOAT_EQ(a.v, 2.0f / 32);
    // Both edges belong to the glyph: left 4 to right 7 is 7 - 4 + 1 = 4 texels, and top 2 to
    // bottom 11 is 10.
    EXPECT_EQ(a.w, 4.0f);
    EXPECT_EQ(a.h, 10.0f);
    EXPECT_FLOAT_EQ(a.du, 4.0f / 64);
    EXPECT_FLOAT_EQ(a.dv, 10.0f / 32);
    const zelcore::SGlyph& b = m.m_Glyphs['B'];
    // 20 is the Rect child's x; the element's own would give 10.
    EXPECT_EQ(b.x, 20.0f);
    EXPECT_EQ(b.y, 1.0f);
    // The w form counts one short in the same way, so w 3 in the file is 4 texels.
    EXPECT_EQ(b.w, 4.0f);
    // Without WithEffect no effect table is built at all.
    EXPECT_TRUE(m.m_EffectGlyphs.empty());
}

TEST(FontMetricsReader, EffectRectanglesAreOffsetsFromTheGlyph)
{
    SFontMetrics m;
    ASSERT_EQ(zelcore::ZEL_OK, Read(std::string(kHeader) + R"( WithEffect="1">
        <Symbol Char="A" x="10" y="10" w="4" h="9"><RectE x="-2" y="-1" w="8" h="11"/></Symbol>
      </Font>)",
                                    m));
    ASSERT_EQ(m.m_EffectGlyphs.size(), 66u);
    // The texture coordinates are absolute while x and y stay offsets: 10 - 2 = 8 and 10 - 1 = 9
    // give u and v, but e.x and e.y remain -2 and -1. The size gains the inclusive texel, 8 to 9
    // and 11 to 12.
    const zelcore::SGlyph& e = m.m_EffectGlyphs['A'];
    EXPECT_FLOAT_EQ(e.u, 8.0f / 64);
    EXPECT_FLOAT_EQ(e.v, 9.0f / 32);
    EXPECT_EQ(e.x, -2.0f);
    EXPECT_EQ(e.y, -1.0f);
    EXPECT_EQ(e.w, 9.0f);
    EXPECT_EQ(e.h, 12.0f);
}

TEST(FontMetricsReader, RefusesMalformedFilesWithTheirReport)
{
    // The header is checked before any rectangle, so the rows with a bad header can use a symbol
    // that has none. In the rectangle rows, x 60 with w 4 ends on texel 64, one past the last, 63;
    // left 5 with right 2 has a negative width; and x plus w at 2147483647 each would overflow an
    // int if simply added. The report names the offending code, 66 when A is good and B is not.
    const struct {
        std::string xml;
        const char* report;
    } cases[] = {
        {"<Other/>", "No find teg <Font>"},
        {R"(<Font Width="8" Height="8" MaxH="8"><Symbol Char="A" x="0" y="0" w="1" h="1"/></Font>)",
         "No find attribute Name."},
        {R"(<Font Name="F" Height="8" MaxH="8"><Symbol Char="A"/></Font>)", "Invalid parameters texture font."},
        {R"(<Font Name="F" Width="-8" Height="8" MaxH="8"><Symbol Char="A"/></Font>)",
         "Invalid parameters texture font."},
        {R"(<Font Name="F" Width="8" Height="8"><Symbol Char="A"/></Font>)", "Height font == 0"},
        {R"(<Font Name="F" Width="8" Height="8" MaxH="8"/>)", "No find teg Symbol."},
        {R"(<Font Name="F" Width="8" Height="8" MaxH="8"><Symbol x="0" y="0" w="1" h="1"/></Font>)",
         "No find teg Symbol."},
        {R"(<Font Name="F" Width="eight" Height="8" MaxH="8"><Symbol Char="A"/></Font>)",
         "Font. Invalid value of attribute Width."},
        {std::string(kHeader) + R"( WithEffect="1"><Symbol Char="A" x="1" y="1" w="2" h="2"/></Font>)",
         "No find teg Rect effect for Symbol."},
        {std::string(kHeader) + R"(><Symbol Char="A" x="60" y="0" w="4" h="2"/></Font>)",
         "Font. Rect of Symbol 65 outside texture."},
        {std::string(kHeader) + R"(><Symbol Char="A" left="5" top="0" right="2" bottom="2"/></Font>)",
         "Font. Rect of Symbol 65 outside texture."},
        {std::string(kHeader) + R"(><Symbol Char="A" x="-1" y="0" w="2" h="2"/></Font>)",
         "Font. Rect of Symbol 65 outside texture."},
        {std::string(kHeader) + R"(><Symbol Char="A" x="2147483647" y="0" w="2147483647" h="2"/></Font>)",
         "Font. Rect of Symbol 65 outside texture."},
        {std::string(kHeader) +
             R"( WithEffect="1"><Symbol Char="A" x="1" y="1" w="2" h="2"><RectE x="-2" y="0" w="1" h="1"/></Symbol></Font>)",
         "Font. Rect of Symbol 65 outside texture."},
        {std::string(kHeader) +
             R"(><Symbol Char="A" x="0" y="0" w="1" h="1"/><Symbol Char="B" x="0" y="0" w="1" h="99"/></Font>)",
         "Font. Rect of Symbol 66 outside texture."},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so a report left by an earlier row cannot satisfy this one;
        // several rows expect the same text.
        zeltest::ReportCapture reports;
        SFontMetrics m;
        EXPECT_EQ(zelcore::ZEL_FAIL, Read(c.xml, m)) << c.xml;
        EXPECT_TRUE(reports.Contains(c.report)) << c.xml << "\n" << reports.Text();
    }
}

} // namespace
