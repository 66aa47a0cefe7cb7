// The constant file reader: what enters the tables, what is warned about and
// skipped, how value texts resolve, and the shipped Direct3D 9 tables.
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "Core/Xml/TiXmlDocument.h"
#include "Render/RenderSetingsManager/RenderConstReader.h"
#include "Render/RenderSetingsManager/RenderSetingsManager.h"
#include "Render/RenderSetingsManager/SetingsTestSupport.h"

using namespace zelcore;
using namespace zeltest;

namespace {

// Feeds short XML texts to the constant reader and checks the three tables it fills, the return
// code and the last reported warning. Tables holds one table per section kind and Find looks up an
// entry in one of them; ResolveRenderConst then turns a state name and a value text into the two
// numbers a device call needs. The report is shared between tests, so a test that compares a
// warning clears it first or causes a new one. The last two tests go through a manager built in
// the data directory, which reads the shipped file.
struct Tables {
    TRenderConstTable rs, ss, tss;
    // The parser's own outcome is not looked at: the document goes to the reader as it is, and the
    // result is the reader's alone.
    ZELRESULT Read(const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(xml.data(), xml.size());
        return ReadRenderConst(document, rs, ss, tss);
    }
};

// Returns null for an unknown name. The pointer leads into the table itself, so it is good while
// that entry exists.
const SRenderEnumConstInfo* Find(const TRenderConstTable& table, const char* name)
{
    const auto found = table.find(Wide(name));
    return found == table.end() ? nullptr : &found->second;
}

} // namespace

TEST(RenderConstReader, ReadsEachSectionIntoItsTable)
{
    Tables t;
    // Mixes the accepted spellings: type numbers in decimal and hex ("0x2" gives 2), and type
    // kinds in differing case ("enum", "Float"). D3DRS_ALPHAREF has a child although it is no
    // enum, and SamplerState appears twice.
    ASSERT_EQ(ZEL_OK, t.Read(R"(<RenderConst>
        <RenderState>
          <D3DRS_CULLMODE Type="22" TypeEnum="enum"><D3DCULL_NONE Type="1"/><D3DCULL_CW Type="0x2"/></D3DRS_CULLMODE>
          <D3DRS_FOGSTART Type="36" TypeEnum="Float"/>
          <D3DRS_ALPHAREF Type="24" TypeEnum="DWORD"><Ignored Type="5"/></D3DRS_ALPHAREF>
        </RenderState>
        <SamplerState><D3DSAMP_MAXANISOTROPY Type="10" TypeEnum="DWORD"/></SamplerState>
        <TextureStageState><D3DTSS_CONSTANT Type="32" TypeEnum="DWORD"/></TextureStageState>
        <SamplerState><Second Type="1" TypeEnum="DWORD"/></SamplerState>
      </RenderConst>)"));
    const SRenderEnumConstInfo* cull = Find(t.rs, "D3DRS_CULLMODE");
    ASSERT_NE(nullptr, cull);
    EXPECT_EQ(22u, cull->m_State);
    EXPECT_EQ(RENDER_CONST_ENUM, cull->m_Type);
    // Compares the whole map, so an extra value would fail as well as a missing one.
    EXPECT_EQ((std::map<zelplat::WString, DWORD>{{Wide("D3DCULL_NONE"), 1}, {Wide("D3DCULL_CW"), 2}}), cull->m_Values);
    EXPECT_EQ(RENDER_CONST_FLOAT, Find(t.rs, "D3DRS_FOGSTART")->m_Type);
    // Child elements count as values just for enum states; the one under this DWORD state is
    // passed over.
    EXPECT_TRUE(Find(t.rs, "D3DRS_ALPHAREF")->m_Values.empty());
    EXPECT_EQ(10u, Find(t.ss, "D3DSAMP_MAXANISOTROPY")->m_State);
    EXPECT_EQ(nullptr, Find(t.ss, "Second")) << "only the first section of a kind is read";
    EXPECT_EQ(32u, Find(t.tss, "D3DTSS_CONSTANT")->m_State);
    EXPECT_EQ(nullptr, Find(t.rs, "d3drs_cullmode")) << "state names are compared with case";
}

TEST(RenderConstReader, BadElementsAreWarnedAboutAndSkipped)
{
    // One faulty element, the section it is put in, and the exact warning it must cause. The texts
    // are not uniform: the TextureStageState section is called TextureState in its warnings, and a
    // negative number and an unknown type kind share one text.
    struct Case {
        const char* section;
        const char* element;
        const char* warning;
    };
    const Case cases[] = {
        {"RenderState", "<S/>", "LoadRenderConstFromFile. Invalid RenderState element."},
        {"RenderState", "<S Type=\"-3\" TypeEnum=\"DWORD\"/>", "LoadRenderConstFromFile. Invalid type RenderState."},
        {"RenderState", "<S Type=\"3\"/>", "LoadRenderConstFromFile. Invalid RenderState type enum."},
        {"RenderState", "<S Type=\"3\" TypeEnum=\"BYTE\"/>", "LoadRenderConstFromFile. Invalid type RenderState."},
        {"SamplerState", "<S/>", "LoadRenderConstFromFile. Invalid SamplerState element."},
        {"SamplerState", "<S Type=\"x\" TypeEnum=\"ENUM\"/>", "LoadRenderConstFromFile. Invalid type SamplerState."},
        {"TextureStageState", "<S/>", "LoadRenderConstFromFile. Invalid TextureState element"},
        {"TextureStageState", "<S Type=\"1\"/>", "LoadRenderConstFromFile. Invalid TextureState type enum."},
    };
    for (const Case& c : cases) {
        // Fresh tables and a cleared report for each case, so neither an entry nor a warning can
        // carry over from the case before.
        Tables t;
        ClearReport();
        const std::string xml = std::string("<RenderConst><") + c.section + ">" + c.element + "</" + c.section +
                                "></RenderConst>";
        // A bad element costs only itself: the load as a whole still succeeds, which is why the
        // warning and the empty tables have to be checked separately.
        EXPECT_EQ(ZEL_OK, t.Read(xml)) << xml;
        EXPECT_EQ(c.warning, LastReport()) << xml;
        EXPECT_TRUE(t.rs.empty() && t.ss.empty() && t.tss.empty()) << xml;
    }
}

TEST(RenderConstReader, EachKindOfWarningNamesTheStatementThatFoundIt)
{
    // A missing type, a bad type, a missing type kind and a bad enum value are
    // found by four statements of the reader.
    const char* const elements[] = {"<S/>", "<S Type=\"-3\" TypeEnum=\"DWORD\"/>", "<S Type=\"3\"/>",
                                    "<S Type=\"3\" TypeEnum=\"enum\"><V/></S>"};
    // A set drops repeats, so its size reaches 4 only if the four elements were reported from four
    // different lines. A shared reporting helper that recorded its own line would leave one entry.
    std::set<int> lines;
    for (const char* element : elements) {
        Tables t;
        t.Read(std::string("<RenderConst><RenderState>") + element + "</RenderState></RenderConst>");
        // The pending error keeps the file name as wide text; it is searched for the bare name
        // because the path in front depends on the build.
        const std::string file = zelplat::WideToUtf8(PendingError().m_File);
        EXPECT_NE(file.find("RenderConstReader.cpp"), std::string::npos) << file;
        lines.insert(PendingError().m_Line);
    }
    EXPECT_EQ(lines.size(), std::size(elements));
}

TEST(RenderConstReader, EnumWithOnlyBadValuesIsKeptEmptyAndFirstNameWins)
{
    Tables t;
    ClearReport();
    // A has no number and B has one that cannot be read, so both values of OP are dropped. OP and
    // X are each given twice with different numbers, to show which one stays.
    ASSERT_EQ(ZEL_OK, t.Read(R"(<RenderConst><TextureStageState>
          <OP Type="1" TypeEnum="ENUM"><A/><B Type="no"/></OP>
          <OP Type="2" TypeEnum="DWORD"/>
          <ARG Type="2" TypeEnum="ENUM"><X Type="4"/><X Type="5"/></ARG>
        </TextureStageState></RenderConst>)"));
    // Still the warning about B, although the repeated OP and X come after it: repeats are dropped
    // without a report of their own.
    EXPECT_EQ("LoadRenderConstFromFile. Invalid TextureState value type.", LastReport());
    const SRenderEnumConstInfo* op = Find(t.tss, "OP");
    ASSERT_NE(nullptr, op);
    // The second OP, with number 2 and kind DWORD, did not overwrite the first.
    EXPECT_EQ(1u, op->m_State);
    EXPECT_TRUE(op->m_Values.empty());
    EXPECT_EQ(4u, Find(t.tss, "ARG")->m_Values.at(Wide("X")));
    DWORD state = 0, value = 0;
    // The state is known but has no values left, so an enum text cannot resolve. Keeping the state
    // does not make its bad values usable.
    EXPECT_FALSE(ResolveRenderConst(t.tss, Wide("OP").c_str(), Wide("A").c_str(), state, value));
}

TEST(RenderConstReader, MissingRootIsAnError)
{
    Tables t;
    // An entry from an earlier load; it must be gone afterwards, which shows that the tables are
    // emptied even when the root is missing.
    t.rs[Wide("old")] = {};
    EXPECT_EQ(ZEL_FAIL, t.Read("<Other/>"));
    EXPECT_EQ("LoadRenderConstFromFile. No xml element <RenderConst>.", LastReport());
    EXPECT_TRUE(t.rs.empty());
}

TEST(RenderConstReader, ValueTextsResolveByKind)
{
    Tables t;
    ASSERT_EQ(ZEL_OK, t.Read(R"(<RenderConst><RenderState>
          <D Type="24" TypeEnum="DWORD"/><F Type="36" TypeEnum="FLOAT"/>
          <E Type="27" TypeEnum="ENUM"><TRUE Type="1"/></E>
        </RenderState></RenderConst>)"));
    struct Case {
        const char* state;
        const char* text;
        bool resolved;
        DWORD value;
    };
    // DWORD texts are read as far as they make a number: "0x1F" is 16 + 15 = 31, "1.5" stops at
    // the point and gives 1, and "abc" gives 0. The hex prefix needs a small x, so "0X1F" stops
    // after its 0. "-1" wraps to 0xFFFFFFFF, while 99999999999 is too large for 32 bits and is
    // held at the maximum. FLOAT texts give the bit pattern of the float, so 1.0 becomes
    // 0x3F800000. ENUM texts must match a listed name, with case.
    const Case cases[] = {
        {"D", "0x1F", true, 31},        {"D", "31", true, 31},          {"D", "0X1F", true, 0},
        {"D", "1.5", true, 1},          {"D", "  -1", true, 0xFFFFFFFF}, {"D", "abc", true, 0},
        {"D", "99999999999", true, 0xFFFFFFFF}, {"D", "0xffffffff", true, 0xFFFFFFFF},
        {"F", "1.0", true, 0x3F800000}, {"F", "-2", true, 0xC0000000},  {"E", "TRUE", true, 1},
        {"E", "true", false, 0},        {"Unknown", "1", false, 0},
    };
    for (const Case& c : cases) {
        DWORD state = 0, value = 0;
        EXPECT_EQ(c.resolved, ResolveRenderConst(t.rs, Wide(c.state).c_str(), Wide(c.text).c_str(), state, value))
            << c.state << " " << c.text;
        // The value is compared only after success; what a failed call leaves in it is not part of
        // the test.
        if (c.resolved) {
            EXPECT_EQ(c.value, value) << c.state << " " << c.text;
        }
    }
}

TEST(RenderConstReader, ShippedTablesHoldTheDirect3DNames)
{
    // Must come before the manager, whose constructor already reads the constant file by a path
    // relative to the data directory.
    DataDirScope inData;
    CRenderSetingsManager manager(nullptr);
    struct Case {
        // A reference into the manager, which has to outlive the cases.
        const TRenderConstTable& table;
        const char* state;
        DWORD number;
        const char* value;
        DWORD valueNumber;
    };
    const Case cases[] = {
        {manager.RenderStateConst(), "D3DRS_ALPHABLENDENABLE", 27, "TRUE", 1},
        {manager.RenderStateConst(), "D3DRS_ZWRITEENABLE", 14, "FALSE", 0},
        {manager.RenderStateConst(), "D3DRS_DESTBLEND", 20, "D3DBLEND_INVSRCALPHA", 6},
        {manager.RenderStateConst(), "D3DRS_CULLMODE", 22, "D3DCULL_CCW", 3},
        {manager.RenderStateConst(), "D3DRS_ZFUNC", 23, "D3DCMP_LESSEQUAL", 4},
        {manager.RenderStateConst(), "D3DRS_VERTEXBLEND", 151, "D3DVBF_TWEENING", 255},
        {manager.RenderStateConst(), "D3DRS_BLENDOPALPHA", 209, "D3DBLENDOP_MAX", 5},
        {manager.RenderStateConst(), "D3DRS_STENCILPASS", 55, "D3DSTENCILOP_DECR", 8},
        {manager.SamplerStateConst(), "D3DSAMP_MINFILTER", 6, "D3DTEXF_ANISOTROPIC", 3},
        {manager.SamplerStateConst(), "D3DSAMP_ADDRESSW", 3, "D3DTADDRESS_MIRRORONCE", 5},
        {manager.TextureStageStateConst(), "D3DTSS_COLOROP", 1, "D3DTOP_LERP", 26},
        {manager.TextureStageStateConst(), "D3DTSS_RESULTARG", 28, "D3DTA_TEMP", 5},
        {manager.TextureStageStateConst(), "D3DTSS_TEXTURETRANSFORMFLAGS", 24, "D3DTTFF_PROJECTED", 256},
    };
    for (const Case& c : cases) {
        DWORD state = 0, value = 0;
        // An assert, because the numbers below mean nothing once the name has not resolved.
        ASSERT_TRUE(ResolveRenderConst(c.table, Wide(c.state).c_str(), Wide(c.value).c_str(), state, value))
            << c.state;
        EXPECT_EQ(c.number, state) << c.state;
        EXPECT_EQ(c.valueNumber, value) << c.state;
    }
    // Every state fits the manager's caches, so no shipped name is refused at bind.
    for (const auto& [name, info] : manager.RenderStateConst()) EXPECT_LT(info.m_State, kRenderStateCount);
    // The count is one past the highest usable index, hence strictly less: a state equal to it
    // would not fit.
    for (const auto& [name, info] : manager.SamplerStateConst()) EXPECT_LT(info.m_State, kSamplerStateCount);
    for (const auto& [name, info] : manager.TextureStageStateConst()) EXPECT_LT(info.m_State, kTextureStageStateCount);
    // The exact sizes catch a shipped element that was skipped with a warning or lost to a
    // repeated name; the loops above look only at entries that are present and would not notice.
    EXPECT_EQ(103u, manager.RenderStateConst().size());
    EXPECT_EQ(13u, manager.SamplerStateConst().size());
    EXPECT_EQ(18u, manager.TextureStageStateConst().size());
}

TEST(RenderConstReader, FailedLoadEmptiesFilledTables)
{
    DataDirScope inData;
    CRenderSetingsManager manager(nullptr);
    // Without filled tables at the start, the emptiness checks at the end would pass for the wrong
    // reason.
    ASSERT_FALSE(manager.RenderStateConst().empty());
    // Both elements are left open, so the text fails as XML before any section is read.
    const zelplat::WString broken = WriteTempFile("broken_const.xml", "<RenderConst><RenderState>");
    EXPECT_EQ(ZEL_FAIL, manager.LoadRenderConstFromFile(broken.c_str()));
    // Position 0 means that the report begins with this text; the rest of the message is left
    // unchecked.
    EXPECT_EQ(0u, LastReport().find("LoadRenderConstFromFile. Not found or invalid xml file "));
    EXPECT_TRUE(manager.RenderStateConst().empty());
    // The broken file mentions no sampler section, yet this table is emptied too: a failed load
    // clears more than the section it broke in.
    EXPECT_TRUE(manager.SamplerStateConst().empty());
}
