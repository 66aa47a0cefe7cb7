// The gdi32 stand-in against FreeType: faces found by Windows names, extents
// and metrics, glyphs drawn into a top-down DIB with their coverage where
// FreeType puts it, the text alignments and clipping, and object lifetimes.
#include <string>

#include <gtest/gtest.h>

#include "Platform/Gdi/FontFace.h"
#include "Platform/Gdi/FreeTypeReference.h"
#include "Platform/Gdi/Gdi.h"

namespace {

using zeltest::CFreeTypeReference;
using zeltest::SReferenceGlyph;

// Draws text through GDI calls into a small memory bitmap and compares pixels and metrics with
// FreeType's rendering of the same font file. Open() creates the context, font and bitmap, selects
// them, and records the file and face index the name resolves to, which the tests hand to
// CFreeTypeReference. ExpectGlyphAt() then checks the whole bitmap against one reference glyph.
// The fixture opens before each test and closes after it, so a test that replaces or deletes an
// object must keep the handle members in step.
constexpr int kBitmapW = 64, kBitmapH = 32;

// A memory context with a font of 16 pixels and a black top-down DIB selected.
class GdiTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Open(u"Arial", FW_NORMAL)); }

    bool Open(const char16_t* face, int weight)
    {
        // BoldIsWider calls Open() a second time within one test, so the objects of the first call
        // are released here.
        Close();
        m_Dc = CreateCompatibleDC(nullptr);
        // A negative height asks for an em of 16 pixels, the size given to CFreeTypeReference; a
        // positive one would mean the cell height and give smaller glyphs.
        m_Font = CreateFontW(-16, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, VARIABLE_PITCH, Wide(face).c_str());
        BITMAPINFO info = {};
        // The negative height makes the bitmap top-down, so memory row 0 is the top row and
        // Pixel() can index with y directly.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kBitmapW, -kBitmapH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_Bitmap = CreateDIBSection(m_Dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_Bits), nullptr, 0);
        if (!m_Dc || !m_Font || !m_Bitmap) return false;
        SelectObject(m_Dc, m_Font);
        SelectObject(m_Dc, m_Bitmap);
        SetTextColor(m_Dc, RGB(255, 255, 255));
        SetBkColor(m_Dc, RGB(0, 0, 0));
        SetTextAlign(m_Dc, TA_LEFT | TA_TOP);
        return zelplat::MatchFaceFile(Wide(face).c_str(), weight, false, m_File, m_Index);
    }

    void Close()
    {
        // The context goes first because an object still selected into it cannot be deleted.
        if (m_Dc) DeleteDC(m_Dc);
        if (m_Bitmap) DeleteObject(m_Bitmap);
        if (m_Font) DeleteObject(m_Font);
        // Cleared handles make a repeated Close() harmless, as when a test has already closed or
        // Open() runs again.
        m_Dc = nullptr;
        m_Bitmap = nullptr;
        m_Font = nullptr;
    }

    void TearDown() override { Close(); }

    static std::basic_string<unsigned short> Wide(const char16_t* text)
    {
        std::basic_string<unsigned short> out;
        for (; *text; ++text)
            out.push_back(*text);
        return out;
    }

    // At 32 bits per pixel rows need no padding, so the stride equals the width.
    DWORD Pixel(int x, int y) const { return m_Bits[y * kBitmapW + x]; }

    // Every pixel is the reference glyph's coverage with its pen at (penX,
    // baseline); white text leaves it in all three colour bytes.
    void ExpectGlyphAt(const SReferenceGlyph& g, int penX, int baseline)
    {
        int ink = 0;
        for (int y = 0; y < kBitmapH; ++y)
            for (int x = 0; x < kBitmapW; ++x) {
                // Bitmap positions are turned into glyph positions. Left counts rightwards from
                // the pen and top counts upwards from the baseline: with a baseline of 20 and a
                // top of 12, y = 8 reads glyph row 0.
                const unsigned expected = g.At(x - penX - g.left, y - baseline + g.top);
                const DWORD pixel = Pixel(x, y);
                ASSERT_EQ(pixel & 0xFF, expected) << "at " << x << "," << y;
                // The multiplication repeats the coverage in three bytes, 0x80 becoming 0x808080,
                // and also requires the fourth byte to be 0.
                ASSERT_EQ(pixel, expected * 0x010101u) << "at " << x << "," << y;
                ink += expected != 0;
            }
        // A blank reference would match an untouched black bitmap, so some ink is required.
        EXPECT_GT(ink, 10);
    }

    HDC m_Dc = nullptr;
    HFONT m_Font = nullptr;
    HBITMAP m_Bitmap = nullptr;
    DWORD* m_Bits = nullptr;
    std::string m_File;
    int m_Index = 0;
};

TEST_F(GdiTest, WindowsFaceNamesFindMetricCompatibleFaces)
{
    const struct {
        const char16_t* face;
        const char* expected;
    } cases[] = {{u"Arial", "LiberationSans"},
                 {u"Times New Roman", "LiberationSerif"},
                 {u"Courier New", "LiberationMono"},
                 {u"DejaVu Sans", "DejaVuSans"}};
    for (const auto& c : cases) {
        std::string file;
        int index = -1;
        ASSERT_TRUE(zelplat::MatchFaceFile(Wide(c.face).c_str(), FW_NORMAL, false, file, index));
        EXPECT_NE(file.find(c.expected), std::string::npos) << file;
    }
    std::string bold;
    int index = 0;
    ASSERT_TRUE(zelplat::MatchFaceFile(Wide(u"Arial").c_str(), FW_BOLD, false, bold, index));
    EXPECT_NE(bold.find("Bold"), std::string::npos) << bold;
}

TEST_F(GdiTest, ExtentsAreFreeTypeAdvancesAndTheWindowsLineHeight)
{
    CFreeTypeReference reference(m_File, m_Index, 16);
    ASSERT_TRUE(reference.Ok());
    const auto text = Wide(u"Hello, World");
    int advance = 0;
    for (unsigned short c : text)
        advance += reference.Glyph(c).advance;
    SIZE size = {};
    ASSERT_TRUE(GetTextExtentPoint32W(m_Dc, text.c_str(), static_cast<int>(text.size()), &size));
    EXPECT_EQ(size.cx, advance);
    EXPECT_EQ(size.cy, reference.Ascent() + reference.Descent());
    // The size still holds the full text's width here, so a count of 0 has to succeed and write a
    // zero width.
    ASSERT_TRUE(GetTextExtentPoint32W(m_Dc, text.c_str(), 0, &size));
    EXPECT_EQ(size.cx, 0);

    TEXTMETRICW metrics = {};
    ASSERT_TRUE(GetTextMetricsW(m_Dc, &metrics));
    EXPECT_EQ(metrics.tmAscent, reference.Ascent());
    EXPECT_EQ(metrics.tmDescent, reference.Descent());
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    EXPECT_EQ(metrics.tmWeight, FW_NORMAL);
    EXPECT_EQ(GetDeviceCaps(m_Dc, LOGPIXELSY), 96);
}

TEST_F(GdiTest, DrawsFreeTypeCoverageWhiteOnBlackAtTheCellsTopLeft)
{
    CFreeTypeReference reference(m_File, m_Index, 16);
    ASSERT_TRUE(reference.Ok());
    const unsigned short a = 'a';
    ASSERT_TRUE(ExtTextOutW(m_Dc, 10, 5, ETO_OPAQUE, nullptr, &a, 1, nullptr));
    // With top alignment y = 5 is the top of the cell, which puts the baseline one ascent lower.
    ExpectGlyphAt(reference.Glyph('a'), 10, 5 + reference.Ascent());
}

TEST_F(GdiTest, AlignsOnTheBaselineAndToTheRight)
{
    CFreeTypeReference reference(m_File, m_Index, 16);
    ASSERT_TRUE(reference.Ok());
    const SReferenceGlyph g = reference.Glyph('W');
    const unsigned short w = 'W';
    SetTextAlign(m_Dc, TA_RIGHT | TA_BASELINE);
    ASSERT_TRUE(ExtTextOutW(m_Dc, 40, 20, 0, nullptr, &w, 1, nullptr));
    // Right alignment makes x = 40 the end of the advance, so the pen starts one advance to the
    // left: an advance of 15 would start at 25.
    ExpectGlyphAt(g, 40 - g.advance, 20);
}

TEST_F(GdiTest, ClippedDrawingStaysInsideTheRectangleAndOpaqueFillsIt)
{
    SetBkColor(m_Dc, RGB(0, 0, 0x40));
    const RECT clip = {0, 0, 12, 10};
    const auto text = Wide(u"WWW");
    // Starting at x = 2, three W glyphs need far more than the 10 columns left in the rectangle,
    // so unclipped drawing would leave ink outside it.
    ASSERT_TRUE(ExtTextOutW(m_Dc, 2, 2, ETO_CLIPPED | ETO_OPAQUE, &clip, text.c_str(), 3, nullptr));
    int inkInside = 0;
    for (int y = 0; y < kBitmapH; ++y)
        for (int x = 0; x < kBitmapW; ++x) {
            // The right and bottom edges of a RECT are exclusive: column 11 may be painted, column
            // 12 may not.
            const bool inside = x < 12 && y < 10;
            if (!inside) {
                ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
                continue;
            }
            // The background blue shows wherever there is no full ink.
            inkInside += (Pixel(x, y) & 0xFF00) != 0;
            // Blue starts at 0x40 in the background and blending towards white can only raise it,
            // so a lower value means the fill missed the pixel.
            ASSERT_GE(Pixel(x, y) & 0xFF, 0x40u);
        }
    EXPECT_GT(inkInside, 5);
}

TEST_F(GdiTest, ColouredTextBlendsItsCoverage)
{
    SetTextColor(m_Dc, RGB(255, 0, 0));
    const unsigned short h = 'H';
    ASSERT_TRUE(ExtTextOutW(m_Dc, 0, 0, 0, nullptr, &h, 1, nullptr));
    int red = 0;
    for (int i = 0; i < kBitmapW * kBitmapH; ++i) {
        // RGB() keeps red in its low byte, but a DIB pixel has red in bits 16 to 23. Swapped
        // channels would put the ink in the low byte and fail here.
        ASSERT_EQ(m_Bits[i] & 0xFFFF, 0u);
        red += (m_Bits[i] >> 16) == 255;
    }
    EXPECT_GT(red, 10);
}

TEST_F(GdiTest, BoldIsWider)
{
    const unsigned short m = 'm';
    SIZE regular = {}, bold = {};
    ASSERT_TRUE(GetTextExtentPoint32W(m_Dc, &m, 1, &regular));
    ASSERT_TRUE(Open(u"Arial", FW_BOLD));
    ASSERT_TRUE(GetTextExtentPoint32W(m_Dc, &m, 1, &bold));
    EXPECT_GT(bold.cx, regular.cx);
    TEXTMETRICW metrics = {};
    ASSERT_TRUE(GetTextMetricsW(m_Dc, &metrics));
    EXPECT_EQ(metrics.tmWeight, FW_BOLD);
}

TEST_F(GdiTest, ObjectsLiveUntilDeletedAndNotWhileSelected)
{
    // Both objects are selected into m_Dc at this point, which is why deletion is refused; stock
    // objects are refused at any time.
    EXPECT_FALSE(DeleteObject(m_Font));
    EXPECT_FALSE(DeleteObject(m_Bitmap));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    HFONT other = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, Wide(u"Arial").c_str());
    ASSERT_NE(other, nullptr);
    // Selecting the new font returns the old one and frees it from the context, so the deletion
    // below can succeed.
    EXPECT_EQ(SelectObject(m_Dc, other), m_Font);
    const HFONT old = m_Font;
    EXPECT_TRUE(DeleteObject(old));
    // Close() deletes whatever m_Font holds, so it must now name the live font.
    m_Font = other;
    // A deleted object and a deleted context are refused, never read.
    EXPECT_EQ(SelectObject(m_Dc, old), nullptr);
    EXPECT_FALSE(DeleteObject(old));
    EXPECT_TRUE(DeleteDC(m_Dc));
    EXPECT_FALSE(DeleteDC(m_Dc));
    // The context is already gone; clearing the member keeps TearDown() from deleting it again.
    m_Dc = nullptr;
    // A live handle of the wrong kind is refused too: a font passed as a context yields 0.
    EXPECT_EQ(GetDeviceCaps(reinterpret_cast<HDC>(m_Font), LOGPIXELSY), 0);
    SIZE size;
    const unsigned short c = 'x';
    // The address of a local variable was never handed out as a handle, so the call must fail
    // without using its contents as a context.
    EXPECT_FALSE(GetTextExtentPoint32W(reinterpret_cast<HDC>(&size), &c, 1, &size));
}

TEST_F(GdiTest, OnlyTopOrBottomUp32BitUncompressedBitmapsAreMade)
{
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, -4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // The pointer starts non-null so the check below can show that a refused call clears it.
    void* bits = &info;
    EXPECT_EQ(CreateDIBSection(m_Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biWidth = 0;
    EXPECT_EQ(CreateDIBSection(m_Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    // The image would need 2^20 * 2^20 * 4 = 2^42 bytes, a product that wraps to 0 in 32-bit
    // arithmetic and could then pass for a small size.
    info.bmiHeader.biWidth = 1 << 20;
    info.bmiHeader.biHeight = 1 << 20;
    EXPECT_EQ(CreateDIBSection(m_Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);

    // Bottom-up: the first row in memory is the bottom of the image.
    info.bmiHeader.biWidth = kBitmapW;
    info.bmiHeader.biHeight = kBitmapH;
    DWORD* up = nullptr;
    HBITMAP bottomUp = CreateDIBSection(m_Dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&up), nullptr, 0);
    ASSERT_NE(bottomUp, nullptr);
    EXPECT_EQ(SelectObject(m_Dc, bottomUp), m_Bitmap);
    const RECT top = {0, 0, kBitmapW, 1};
    SetBkColor(m_Dc, RGB(0, 0, 255));
    // With no text and a count of 0, the call just fills the rectangle with the background colour.
    ASSERT_TRUE(ExtTextOutW(m_Dc, 0, 0, ETO_OPAQUE, &top, nullptr, 0, nullptr));
    // Image row 0 is the last row in memory, 31 * 64 = index 1984, while index 0 belongs to the
    // bottom row and keeps its initial zero.
    EXPECT_EQ(up[(kBitmapH - 1) * kBitmapW], 0x0000FFu);
    EXPECT_EQ(up[0], 0u);
    // The fixture's bitmap is put back so that bottomUp is no longer selected and can be deleted.
    SelectObject(m_Dc, m_Bitmap);
    EXPECT_TRUE(DeleteObject(bottomUp));
}

} // namespace
