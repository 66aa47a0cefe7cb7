// The atlas of a system font against the same face rendered straight through
// FreeType at the same size: each code's box (its place in rows, its advance
// and the line height) and every texel's coverage, codes from 128 up taken
// from the ANSI code page.
#include <string>

#include "Platform/Gdi/FontFace.h"
#include "Platform/Gdi/FreeTypeReference.h"
#include "Platform/Text/CodePage.h"
#include "Render/FontManager/FontFixture.h"

namespace {

using zelcore::CFont;
using zeltest::CFreeTypeReference;
using zeltest::CRecordFontManager;
using zeltest::FontTest;

// The reference atlas: codes in rows of the atlas's own layout, each cell cleared
// to black and its glyph blended in white, in code order, as the GDI draws.
struct SReferenceAtlas {
    // Both sides start at 64 and only double, so they stay powers of two. The row height leaves
    // out the gap between rows.
    int width = 64, height = 64, rowH = 0;
    // Indexed by code, 0 to 255, in texels.
    std::vector<int> x, y, advance;
    std::vector<unsigned char> texels;
};

// Measures all glyphs first, because the widest one decides the atlas width. It then places the
// cells, which decides the height, and only then draws. The characters come as an array of exactly
// 256, indexed by code.
SReferenceAtlas BuildReference(const CFreeTypeReference& face, const unsigned short (&chars)[256])
{
    SReferenceAtlas atlas;
    atlas.rowH = face.Ascent() + face.Descent();
    std::vector<zeltest::SReferenceGlyph> glyphs;
    int cellW = 0;
    for (unsigned short c : chars) {
        glyphs.push_back(face.Glyph(c));
        atlas.advance.push_back(glyphs.back().advance);
        // One more than the advance, for the empty column that separates cells.
        cellW = std::max(cellW, glyphs.back().advance + 1);
    }
    // Wide enough for 16 of the widest cells: a cell of 17 needs 272, so 64 doubles up to 512.
    while (atlas.width < 16 * cellW)
        atlas.width *= 2;
    int x = 0, y = 0;
    for (int code = 0; code < 256; ++code) {
        // The gap column must fit too. At x = 240 in a width of 256, an advance of 15 just fits
        // and one of 16 starts a new row.
        if (x + atlas.advance[code] + 1 > atlas.width) {
            x = 0;
            y += atlas.rowH + 1;
        }
        atlas.x.push_back(x);
        atlas.y.push_back(y);
        x += atlas.advance[code] + 1;
    }
    // Here y is the top of the last row, which needs no gap below it.
    while (atlas.height < y + atlas.rowH)
        atlas.height *= 2;
    atlas.texels.assign(static_cast<size_t>(atlas.width) * atlas.height, 0);
    // Clearing and drawing must alternate code by code. Ink that overhangs to the right is wiped
    // when the next cell in the row is cleared, while ink reaching left into an earlier cell
    // stays. Clearing everything first would give different texels.
    for (int code = 0; code < 256; ++code) {
        const zeltest::SReferenceGlyph& g = glyphs[code];
        for (int py = atlas.y[code]; py < std::min(atlas.height, atlas.y[code] + atlas.rowH); ++py)
            for (int px = atlas.x[code]; px < atlas.x[code] + atlas.advance[code]; ++px)
                atlas.texels[static_cast<size_t>(py) * atlas.width + px] = 0;
        const int baseline = atlas.y[code] + face.Ascent();
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                // The glyph's top is measured upwards from the baseline and its left from the
                // cell's edge, which may be negative.
                const int px = atlas.x[code] + g.left + gx, py = baseline - g.top + gy;
                // Ink left of the first column, for instance, would otherwise land at the end of
                // the previous texel row.
                if (px < 0 || py < 0 || px >= atlas.width || py >= atlas.height) continue;
                unsigned char& t = atlas.texels[static_cast<size_t>(py) * atlas.width + px];
                const int c = g.At(gx, gy);
                // Blends towards white, rounding to nearest. Coverage 128 over 0 gives 128, over
                // that 128 again gives 128 + 64 = 192, and coverage 255 always ends at 255.
                t = static_cast<unsigned char>(t + ((255 - t) * c + 127) / 255);
            }
    }
    return atlas;
}

class FontAtlasTest : public FontTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    void TearDown() override
    {
        // The code page outlives the test, so it is put back for those that follow.
        zelplat::SetAnsiCodePage(zelplat::kCodePageWestern);
        FontTest::TearDown();
    }
};

TEST_P(FontAtlasTest, MatchesTheFaceRenderedByFreeType)
{
    ASSERT_TRUE(zelplat::SetAnsiCodePage(GetParam()));
    for (int bold = 0; bold < 2; ++bold) {
        CRecordFontManager manager(m_Render.get());
        ASSERT_EQ(zelcore::ZEL_OK, manager.Init());
        CFont font;
        ASSERT_EQ(zelcore::ZEL_OK, manager.CreateFontW(font, ZW("Arial"), 12, bold, 1, 0, 8));
        zelcore::SFontInfo* record = manager.GetFontNode(font.GetID());
        ASSERT_NE(record, nullptr);

        std::string file;
        int index = 0;
        ASSERT_TRUE(zelplat::MatchFaceFile(ZW("Arial"), bold ? FW_BOLD : FW_NORMAL, false, file, index));
        // 12 points at 96 pixels per inch: 16 pixels to the em.
        CFreeTypeReference face(file, index, 16);
        ASSERT_TRUE(face.Ok());
        unsigned short chars[256];
        for (int code = 0; code < 256; ++code) {
            const char byte = static_cast<char>(code);
            // Codes below 128 stand for themselves in both code pages; the others are converted
            // one byte at a time and give a single character.
            chars[code] = code < 128 ? static_cast<unsigned short>(code) : zelplat::AnsiToWide(&byte, 1)[0];
        }
        const SReferenceAtlas reference = BuildReference(face, chars);

        // Fatal on a mismatch, because the checks below scale by these sizes and walk both atlases
        // with them.
        ASSERT_EQ(record->m_Texture.GetWidth(), static_cast<unsigned>(reference.width));
        ASSERT_EQ(record->m_Texture.GetHeight(), static_cast<unsigned>(reference.height));
        EXPECT_EQ(record->m_Height, reference.rowH);
        for (int code = 0; code < 256; ++code) {
            const zelcore::SGlyph& g = record->m_Glyphs[code];
            // Texture coordinates are fractions of the atlas; multiplied by its size they become
            // texels again.
            ASSERT_FLOAT_EQ(g.u * reference.width, static_cast<float>(reference.x[code])) << code;
            ASSERT_FLOAT_EQ(g.v * reference.height, static_cast<float>(reference.y[code])) << code;
            ASSERT_FLOAT_EQ(g.du * reference.width, static_cast<float>(reference.advance[code])) << code;
            ASSERT_FLOAT_EQ(g.dv * reference.height, static_cast<float>(reference.rowH)) << code;
            ASSERT_EQ(g.w, static_cast<float>(reference.advance[code])) << code;
            ASSERT_EQ(g.exists, 1);
        }

        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(zelcore::ZEL_OK, record->m_Texture.LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
        int ink = 0;
        for (int y = 0; y < reference.height; ++y) {
            // Rows are stepped by the pitch, which may be larger than the width. Each texel is one
            // byte of coverage.
            const auto* row =
                static_cast<const unsigned char*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch;
            for (int x = 0; x < reference.width; ++x) {
                ASSERT_EQ(row[x], reference.texels[static_cast<size_t>(y) * reference.width + x])
                    << "texel " << x << "," << y << " bold " << bold;
                ink += row[x] != 0;
            }
        }
        record->m_Texture.UnlockRect(0);
        // Two blank atlases would match perfectly, so a minimum of inked texels is required as
        // well.
        EXPECT_GT(ink, 1000);
        // Released while its manager still exists, as the manager goes at the end of each pass.
        font.Release(0);
    }
}

// 1252 puts the euro sign at 128; 1251 the Cyrillic capitals from 192.
INSTANTIATE_TEST_SUITE_P(CodePages, FontAtlasTest,
                         ::testing::Values(zelplat::kCodePageWestern, zelplat::kCodePageCyrillic));

TEST_F(FontTest, CodesFromTheCodePageMeasureAsTheirCharacters)
{
    std::string file;
    int index = 0;
    ASSERT_TRUE(zelplat::MatchFaceFile(ZW("Arial"), FW_NORMAL, false, file, index));
    CFreeTypeReference face(file, index, 16);
    // Capitals start at 0xC0 in 1251 and at 0x0410 in Unicode, so 0xC6 is 0x0410 + 6 = 0x0416 and
    // 0xFF is 0x0410 + 63 = 0x044F.
    const struct {
        unsigned codePage;
        int code;
        unsigned long character;
    } cases[] = {{1252, 0x80, 0x20AC}, {1251, 0xC6, 0x0416}, {1251, 0xFF, 0x044F}};
    for (const auto& c : cases) {
        // Set before the font is created, so that its atlas is built from this code page.
        ASSERT_TRUE(zelplat::SetAnsiCodePage(c.codePage));
        CRecordFontManager manager(m_Render.get());
        manager.Init();
        CFont font;
        ASSERT_EQ(zelcore::ZEL_OK, manager.CreateFontW(font, ZW("Arial"), 12, 0, 1, 0, 8));
        EXPECT_EQ(manager.GetFontNode(font.GetID())->m_Glyphs[c.code].w,
                  static_cast<float>(face.Glyph(c.character).advance))
            << c.codePage << " " << c.code;
        font.Release(0);
    }
    // This test uses the plain font fixture, whose TearDown does not restore the code page.
    zelplat::SetAnsiCodePage(zelplat::kCodePageWestern);
}

} // namespace
