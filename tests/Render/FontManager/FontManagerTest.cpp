// The font registry: records shared by key, references counted by handles,
// resource fonts added, refused and deleted, and the free and release passes,
// on a manager of the tests' own over the render system's device.
#include <string>

#include "Render/FontManager/FontFixture.h"

namespace {

using zelcore::CFont;
using zeltest::CRecordFontManager;
using zeltest::FontTest;

// Holds the fixture whose manager sees only the fonts a test creates itself, so record IDs and
// reference counts can be checked exactly.
class FontRegistryTest : public FontTest {
  protected:
    void SetUp() override
    {
        // The base set-up runs first because the manager is built on the raw m_Render pointer,
        // which has to be there already.
        FontTest::SetUp();
        m_Manager = std::make_unique<CRecordFontManager>(m_Render.get());
        ASSERT_EQ(zelcore::ZEL_OK, m_Manager->Init());
    }
    void TearDown() override
    {
        // The manager goes before the base tear-down, since it was given a bare pointer to the
        // render system and does not own it.
        m_Manager.reset();
        FontTest::TearDown();
    }

    // The last argument sizes the handle's own buffer, not the record; 16 characters is plenty
    // here, as these tests draw nothing.
    long Create(CFont& font, const unsigned short* name, int size, int bold = 0, int resource = 0)
    {
        return m_Manager->CreateFontW(font, name, size, bold, 1, resource, 16);
    }

    // Reads the count through the record, so the handle must still have a live one: GetFontNode
    // gives null for a freed ID and this would dereference it.
    int Count(const CFont& font) { return m_Manager->GetFontNode(font.GetID())->m_RefCount; }

    std::unique_ptr<CRecordFontManager> m_Manager;
};

TEST_F(FontRegistryTest, OneRecordPerFaceSizeAndWeightWhateverTheCase)
{
    CFont a, b, c, bold;
    ASSERT_EQ(zelcore::ZEL_OK, Create(a, ZW("Arial"), 12));
    ASSERT_EQ(zelcore::ZEL_OK, Create(b, ZW("Arial"), 12));
    ASSERT_EQ(zelcore::ZEL_OK, Create(c, ZW("aRiAl"), 12));
    EXPECT_EQ(a.GetID(), b.GetID());
    EXPECT_EQ(a.GetID(), c.GetID());
    // Three handles on one record, counted once each; the lower-case request added a reference and
    // no second record.
    EXPECT_EQ(Count(a), 3);
    // The key is the upper-cased name and the size padded to three digits, so 12 becomes 012; a
    // bold font gets BOLD appended, which keeps the two weights apart.
    EXPECT_EQ(zelplat::WideToUtf8(a.GetKey()), "ARIAL012");
    // The handle keeps the spelling it was asked for with, even though the record was found by the
    // upper-cased key.
    EXPECT_EQ(zelplat::WideToUtf8(c.GetName()), "aRiAl");
    ASSERT_EQ(zelcore::ZEL_OK, Create(bold, ZW("Arial"), 12, 1));
    EXPECT_NE(bold.GetID(), a.GetID());
    EXPECT_EQ(zelplat::WideToUtf8(bold.GetKey()), "ARIAL012BOLD");
    // One texture: the shared handles hold one atlas.
    EXPECT_EQ(m_Manager->GetFontNode(a.GetID())->m_Texture.GetID(),
              m_Manager->GetFontNode(c.GetID())->m_Texture.GetID());
    EXPECT_NE(m_Manager->GetFontNode(a.GetID())->m_Texture.GetID(),
              m_Manager->GetFontNode(bold.GetID())->m_Texture.GetID());
}

TEST_F(FontRegistryTest, HandlesCountReferencesAndFreeTheirRecords)
{
    CFont a;
    ASSERT_EQ(zelcore::ZEL_OK, Create(a, ZW("Arial"), 10));
    // Saved now because deleting the font empties the handle, and the record is looked up by this
    // ID afterwards.
    const int id = a.GetID();
    {
        CFont copy = a;
        EXPECT_EQ(copy.GetID(), id);
        EXPECT_EQ(Count(a), 2);
        // A copy shares the record but not the vertices; it starts with none of its own.
        EXPECT_EQ(copy.GetVertices(), nullptr);
        CFont assigned;
        assigned = copy;
        EXPECT_EQ(Count(a), 3);
    }
    // Leaving the block destroyed copy and assigned, and each gave its reference back: 3 - 2 = 1.
    EXPECT_EQ(Count(a), 1);

    // Without release the unused record stays until the free pass.
    ASSERT_EQ(zelcore::ZEL_OK, m_Manager->DeleteFont(a, 0));
    EXPECT_TRUE(a.Empty());
    ASSERT_NE(m_Manager->GetFontNode(id), nullptr);
    EXPECT_EQ(m_Manager->GetFontNode(id)->m_RefCount, 0);
    ASSERT_EQ(zelcore::ZEL_OK, m_Manager->DeleteFreePointer());
    EXPECT_EQ(m_Manager->GetFontNode(id), nullptr);

    // The freed ID is taken again, and with release the record goes at once.
    CFont b;
    // Size 11 makes a key not used before in this test, so this is a new record in the freed place
    // and not the old one found again.
    ASSERT_EQ(zelcore::ZEL_OK, Create(b, ZW("Arial"), 11));
    EXPECT_EQ(b.GetID(), id);
    b.Release(1);
    EXPECT_EQ(m_Manager->GetFontNode(id), nullptr);
    CFont again;
    ASSERT_EQ(zelcore::ZEL_OK, Create(again, ZW("Arial"), 11));
    // A count of 1 shows the record was built afresh after the release.
    EXPECT_EQ(Count(again), 1);
}

TEST_F(FontRegistryTest, AtlasWidthFollowsTheWidestGlyph)
{
    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, Create(font, ZW("Arial"), 12));
    const zelcore::SFontInfo* record = m_Manager->GetFontNode(font.GetID());
    float widest = 0;
    for (const zelcore::SGlyph& g : record->m_Glyphs)
        widest = std::max(widest, g.w);
    // The atlas is 16 glyphs to a row with a spare texel each, and its width is the first power of
    // two from 64 up that holds a row. A widest glyph of 10 needs 16 * 11 = 176 texels and gets
    // 256.
    unsigned width = 64;
    while (width < 16 * (widest + 1))
        width *= 2;
    EXPECT_EQ(record->m_Texture.GetWidth(), width);
    EXPECT_EQ(record->m_CountGlyphs, 256);
    EXPECT_EQ(record->m_Texture.GetFormat(), D3DFMT_A8);
    // The line height is the atlas row's.
    EXPECT_EQ(record->m_Height, static_cast<int>(record->m_Glyphs['A'].h));
    // With the raster coefficient off, the height is not scaled by the back buffer's size and can
    // be compared with the glyph's own.
    font.SetScaleRaster(0);
    EXPECT_FLOAT_EQ(font.GetMaxHChar(), record->m_Glyphs['A'].h);
}

TEST_F(FontRegistryTest, AResourceFontNeverAddedIsRefused)
{
    CFont font;
    EXPECT_EQ(zelcore::ZEL_FAIL, Create(font, ZW("Nowhere"), 0, 0, 1));
    EXPECT_TRUE(Reported("No find font Nowhere in resources."));
    EXPECT_TRUE(font.Empty());
    EXPECT_EQ(font.GetManager(), nullptr);
}

TEST_F(FontRegistryTest, SizesNoAtlasCanHoldAreRefusedAndLeaveTheHandleEmpty)
{
    // A size beyond any face's pixel size, one whose pixel height overflows
    // an int, and one whose glyphs are too wide for 16 to a row of the
    // device's widest texture: refused without rasterising 256 glyphs of
    // that size, which takes gigabytes and minutes.
    const struct {
        int size;
        const char* message;
    } cases[] = {{1000000, "Null memory\n"}, {0x7FFFFFFF, "Null memory\n"}, {3000, "Create texture font."}};
    for (const auto& c : cases) {
        // A fresh handle for each size, so that Empty below speaks of this call alone.
        CFont font;
        EXPECT_EQ(zelcore::ZEL_FAIL, Create(font, ZW("Arial"), c.size)) << c.size;
        EXPECT_TRUE(Reported(c.message)) << c.size << Reports();
        EXPECT_TRUE(font.Empty());
    }
}

TEST_F(FontRegistryTest, ResourceFontsStartUnusedAndAreDeletedOnlyWhenUnused)
{
    const std::vector<zeltest::SGlyphRect> rects(std::begin(zeltest::kBlockGlyphs), std::end(zeltest::kBlockGlyphs));
    WriteFile("blocks.tga", BlockTexture(32, 16, rects));
    // The texture and the metrics come from the same rectangles, and Width and Height must match
    // the 32 by 16 image or the texture coordinates below would be off.
    WriteFile("blocks.xml", "<Font Name=\"Blocks\" Width=\"32\" Height=\"16\" MaxH=\"8\" DTop=\"1\" IntervalX=\"2\">" +
                                SymbolsXml(rects) + "</Font>");
    ASSERT_EQ(zelcore::ZEL_OK, m_Manager->AddResourceFont(ZW("blocks.tga"), ZW("blocks.xml")));
    // Refused by the name inside the metrics file, which is already registered.
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Manager->AddResourceFont(ZW("blocks.tga"), ZW("blocks.xml")));
    EXPECT_TRUE(Reported("Font Blocks find."));

    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, Create(font, ZW("Blocks"), 0, 0, 1));
    const zelcore::SFontInfo* record = m_Manager->GetFontNode(font.GetID());
    ASSERT_NE(record, nullptr);
    // Adding the font took no reference, so the first handle brings the count to 1.
    EXPECT_EQ(record->m_RefCount, 1);
    EXPECT_EQ(record->m_Resource, 1);
    // The table runs from code 0 to the highest symbol, so 'B', code 66, makes 67 entries.
    EXPECT_EQ(record->m_CountGlyphs, 'B' + 1);
    EXPECT_EQ(record->m_Height, 8);
    EXPECT_EQ(record->m_DTop, 1.0f);
    EXPECT_EQ(record->m_IntervalX, 2.0f);
    const zelcore::SGlyph& b = record->m_Glyphs['B'];
    EXPECT_EQ(b.exists, 1);
    // Coordinates are texels over the texture's size: x 8 of 32 is 0.25, and the 6 by 8 glyph
    // spans 0.1875 by 0.5.
    EXPECT_FLOAT_EQ(b.u, 8.0f / 32);
    EXPECT_FLOAT_EQ(b.du, 6.0f / 32);
    EXPECT_FLOAT_EQ(b.dv, 8.0f / 16);
    EXPECT_EQ(b.w, 6.0f);
    EXPECT_EQ(b.x, 8.0f);
    // '@' is the code just before 'A': within the table, but with no symbol in the file.
    EXPECT_EQ(record->m_Glyphs['@'].exists, 0);

    // Deleting a font in use succeeds yet leaves the record where it is, so the handle and the
    // record pointer stay valid.
    EXPECT_EQ(zelcore::ZEL_OK, m_Manager->DeleteResourceFont(ZW("Blocks")));
    EXPECT_EQ(m_Manager->GetFontNode(font.GetID()), record);
    // Released without freeing, the record is left at a count of 0, and the next delete can take
    // it.
    font.Release(0);
    EXPECT_EQ(zelcore::ZEL_OK, m_Manager->DeleteResourceFont(ZW("Blocks")));
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Manager->DeleteResourceFont(ZW("Blocks")));
    EXPECT_TRUE(Reported("DeleteResourceFont. Invalid font."));
    EXPECT_EQ(zelcore::ZEL_FAIL, Create(font, ZW("Blocks"), 0, 0, 1));
}

TEST_F(FontRegistryTest, ASystemFontIsNoResourceFontToDelete)
{
    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, Create(font, ZW("Arial"), 12));
    font.Release(0);
    // The unused record still exists under this key, so it is refused for being a system font and
    // not for being absent.
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Manager->DeleteResourceFont(ZW("ARIAL012")));
}

TEST_F(FontRegistryTest, ReleaseReportsFontsStillInUse)
{
    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, Create(font, ZW("Arial"), 12));
    // Drops earlier reports, so that the one looked for below comes from Release.
    ClearReports();
    ASSERT_EQ(zelcore::ZEL_OK, m_Manager->Release());
    EXPECT_TRUE(Reported("No release font. Name Arial.")) << Reports();
    EXPECT_EQ(m_Manager->GetFontNode(font.GetID()), nullptr);
    // The handle outlived its record: dropping it is reported, not a crash.
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Manager->DeleteFont(font, 1));
    EXPECT_TRUE(Reported("DeleteFont. Invalid font."));
}

TEST_F(FontRegistryTest, AFailedBufferLeavesTheHandleEmptyAndTheRecordUnused)
{
    CFont font;
    ASSERT_EQ(zelcore::ZEL_OK, Create(font, ZW("Arial"), 12));
    const int id = font.GetID();
    CFont second;
    // The record exists already, so only the oversized buffer can fail. The call must return any
    // reference it took, which is why the count below is still 1, the first handle's.
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Manager->CreateFontW(second, ZW("Arial"), 12, 0, 0, 0, 0xFFFFFFFFul));
    EXPECT_TRUE(Reported("CreateFont. Create font buffer."));
    EXPECT_TRUE(second.Empty());
    EXPECT_EQ(m_Manager->GetFontNode(id)->m_RefCount, 1);
}

// Runs on the plain fixture, through the render system's own manager, to check that a failure adds
// the caller's report to the manager's.
TEST_F(FontTest, TheRenderSystemPassesFontCallsOnAndReportsFailures)
{
    CFont font;
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Render->CreateFontW(font, ZW("Nowhere"), 0, 0, 0, 1, 8));
    EXPECT_TRUE(Reported("Create font"));
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Render->AddResourceFont(ZW("none.tga"), ZW("none.xml")));
    EXPECT_TRUE(Reported("Load file info for font."));
    EXPECT_TRUE(Reported("Add resource font."));
    EXPECT_EQ(zelcore::ZEL_FAIL, m_Render->DeleteResourceFont(ZW("Nowhere")));
    EXPECT_TRUE(Reported("Delete resource font."));
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->CreateFontW(font, ZW("Arial"), 12, 0, 0, 0, 8));
    float w = 0, h = 0;
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->GetTextLength(w, h, font, ZW("Hi")));
    EXPECT_GT(w, 0);
    float cw = 0, ch = 0;
    ASSERT_EQ(zelcore::ZEL_OK, m_Render->GetCharLength(font, 'H', cw, ch));
    // Two letters measure wider than the first alone, while one line is as high as one character.
    EXPECT_GT(w, cw);
    EXPECT_EQ(h, ch);
}

} // namespace
