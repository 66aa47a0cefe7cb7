// The adapter table against a scripted Direct3D object: how modes are merged
// and sorted, which records a query searches and what its filters keep.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "FakeDirect3D9.h"
#include "Render/RenderSystem/AddapterInfo.h"

using namespace zelcore;

namespace {

// Builds the adapter table from a fake Direct3D object and compares the answers of its queries
// with lists written out by hand. Modes and the rule for accepted formats are scripted before the
// table is built, while accepted depth formats may change afterwards because each depth query asks
// the object anew. Small helpers flatten a returned record into width, height and rates, so that
// one comparison covers contents and order together. Queries that should succeed go through Query;
// those that should fail call FindMode directly to see the code and what is left in the output.
typedef std::tuple<UINT, UINT, std::vector<UINT>> SizeRates;

// The values follow the field order of D3DDISPLAYMODE: width, height, refresh rate, format.
D3DDISPLAYMODE Mode(UINT width, UINT height, UINT rate, D3DFORMAT format = D3DFMT_X8R8G8B8)
{
    return {width, height, rate, format};
}

// Keeps the order of the record, so a comparison also fails when sizes or rates are sorted
// wrongly.
std::vector<SizeRates> Sizes(const SDisplayModeI& record)
{
    std::vector<SizeRates> sizes;
    for (const SBackBufferFormatInfo& mode : record.m_Modes)
        sizes.emplace_back(mode.m_Width, mode.m_Height, mode.m_Rates);
    return sizes;
}

// For tests where every rate is alike and only the choice of sizes matters.
std::vector<std::pair<UINT, UINT>> SizesOnly(const SDisplayModeI& record)
{
    std::vector<std::pair<UINT, UINT>> sizes;
    for (const SBackBufferFormatInfo& mode : record.m_Modes)
        sizes.emplace_back(mode.m_Width, mode.m_Height);
    return sizes;
}

// Everything the windowed HAL record holds: no format size or rate filter.
SFindModeParams AllOf(D3DDEVTYPE type = D3DDEVTYPE_HAL)
{
    SFindModeParams params;
    params.m_DevType = type;
    // 0 switches the filter on format size off; 32, for example, would drop the 16-bit back buffer
    // formats.
    params.m_BitsPerPixel = 0;
    return params;
}

SDisplayModeI Query(const CAddapterInfo& info, const SFindModeParams& params)
{
    SDisplayModeI out;
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failure the
    // test goes on with whatever out holds.
    EXPECT_EQ(S_OK, info.FindMode(params, out));
    return out;
}

} // namespace

TEST(AddapterInfo, MergesRatesPerSizeAndSortsSizes)
{
    CFakeDirect3D9 d3d;
    // The list is unsorted and repeats one mode. 640x480 arrives with 60, 60 and 50 and must end
    // as 50, 60, 60: rates are sorted, but a repeated rate is kept. 800x480 comes before 800x600
    // because equal widths are ordered by height.
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(800, 600, 75), Mode(640, 480, 60), Mode(1024, 768, 60), Mode(800, 600, 60),
                                    Mode(640, 480, 60), Mode(800, 480, 85), Mode(640, 480, 50)};
    CAddapterInfo info(&d3d);

    const std::vector<SizeRates> expected = {
        {640, 480, {50, 60, 60}}, {800, 480, {85}}, {800, 600, {60, 75}}, {1024, 768, {60}}};
    EXPECT_EQ(expected, Sizes(Query(info, AllOf())));
    // Full screen is searched by adapter format. Only one display format has modes here, so both
    // queries must give the same list.
    SFindModeParams fullScreen = AllOf();
    fullScreen.m_FullScreen = 1;
    fullScreen.m_AdapterFormat = D3DFMT_X8R8G8B8;
    EXPECT_EQ(expected, Sizes(Query(info, fullScreen)));

    const SBackBufferFormatInfo largest = info.GetMaxMode();
    EXPECT_EQ(1024u, largest.m_Width);
    EXPECT_EQ(768u, largest.m_Height);
    // The largest mode carries a size only; its rates stay empty.
    EXPECT_TRUE(largest.m_Rates.empty());
    for (UINT adapter : d3d.m_AdaptersAsked)
        EXPECT_EQ(0u, adapter);
}

TEST(AddapterInfo, ModesWithoutRateOnlyCountTowardsTheLargest)
{
    CFakeDirect3D9 d3d;
    // Widest first, then tallest of that width: 1024x1200 is taller but narrower.
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(1280, 720, 0), Mode(1024, 1200, 0), Mode(1280, 1024, 0), Mode(640, 480, 0)};
    CAddapterInfo info(&d3d);

    // A rate of 0 keeps a size out of the mode list, yet the record exists and still has its back
    // buffer formats.
    EXPECT_TRUE(Query(info, AllOf()).m_Modes.empty());
    EXPECT_FALSE(Query(info, AllOf()).m_BackBufferFormats.empty());
    const SBackBufferFormatInfo largest = info.GetMaxMode();
    EXPECT_EQ(1280u, largest.m_Width);
    EXPECT_EQ(1024u, largest.m_Height);
}

TEST(AddapterInfo, SkipsFailedReadsAndModesWithAZeroSide)
{
    CFakeDirect3D9 d3d;
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(640, 480, 60), Mode(1600, 1200, 60), Mode(0, 480, 60), Mode(800, 0, 60),
                                    Mode(800, 600, 60)};
    // The failing read is index 1, the 1600x1200 mode. Were it counted, the largest width would be
    // 1600 and not 800.
    d3d.m_FailedReads = {1};
    CAddapterInfo info(&d3d);

    const std::vector<SizeRates> expected = {{640, 480, {60}}, {800, 600, {60}}};
    EXPECT_EQ(expected, Sizes(Query(info, AllOf())));
    EXPECT_EQ(800u, info.GetMaxMode().m_Width);
    EXPECT_EQ(600u, info.GetMaxMode().m_Height);
}

TEST(AddapterInfo, RateSelectionKeepsAllTheHighestOrTheTwoHighest)
{
    CFakeDirect3D9 d3d;
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(640, 480, 85), Mode(640, 480, 60), Mode(640, 480, 75), Mode(800, 600, 60)};
    CAddapterInfo info(&d3d);

    // 0 keeps all rates, 1 the highest, 2 the two highest. Other numbers such as 3 and -1 keep
    // none, but the size stays in the list with an empty rate list. 800x600 has a single rate, so
    // selection 2 returns just that one.
    const struct {
        int selection;
        std::vector<SizeRates> expected;
    } cases[] = {
        {0, {{640, 480, {60, 75, 85}}, {800, 600, {60}}}},
        {1, {{640, 480, {85}}, {800, 600, {60}}}},
        {2, {{640, 480, {75, 85}}, {800, 600, {60}}}},
        {3, {{640, 480, {}}, {800, 600, {}}}},
        {-1, {{640, 480, {}}, {800, 600, {}}}},
    };
    for (const auto& c : cases) {
        SFindModeParams params = AllOf();
        params.m_RateSelection = c.selection;
        EXPECT_EQ(c.expected, Sizes(Query(info, params))) << "selection " << c.selection;
    }
}

TEST(AddapterInfo, BackBufferFormatsFollowWantedOrderAndSize)
{
    CFakeDirect3D9 d3d;
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(640, 480, 60)};
    // Three back buffer formats are accepted, one of 16 bits and two of 32, whichever display
    // format is asked about.
    d3d.m_AcceptDeviceType = [](D3DDEVTYPE, D3DFORMAT, D3DFORMAT backBuffer, BOOL) {
        return backBuffer == D3DFMT_R5G6B5 || backBuffer == D3DFMT_A8R8G8B8 || backBuffer == D3DFMT_X8R8G8B8;
    };
    CAddapterInfo info(&d3d);

    // With no wanted formats the answer follows the table's own order; otherwise it follows the
    // order in which they were pushed, and those not accepted drop out. X8R8G8B8 counts as 32
    // bits, so asking for 24 finds nothing.
    const struct {
        std::vector<D3DFORMAT> wanted;
        int bits;
        std::vector<D3DFORMAT> expected;
    } cases[] = {
        {{}, 0, {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}},
        {{}, 32, {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}},
        {{}, 16, {D3DFMT_R5G6B5}},
        {{}, 24, {}},
        {{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}, 32, {D3DFMT_X8R8G8B8}},
        {{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}, 0, {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}},
        {{D3DFMT_A2R10G10B10, D3DFMT_A8R8G8B8}, 32, {D3DFMT_A8R8G8B8}},
    };
    for (const auto& c : cases) {
        SFindModeParams params = AllOf();
        params.m_BitsPerPixel = c.bits;
        for (D3DFORMAT format : c.wanted)
            params.PushFormat(format);
        const SDisplayModeI out = Query(info, params);
        EXPECT_EQ(c.expected, out.m_BackBufferFormats) << "bits " << c.bits << ", wanted " << c.wanted.size();
        // The format filter leaves the sizes alone: the single mode is returned even when no
        // format matches.
        EXPECT_EQ(1u, out.m_Modes.size());
    }
}

TEST(AddapterInfo, SizeFiltersAndFourToThree)
{
    CFakeDirect3D9 d3d;
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(320, 240, 60),   Mode(512, 384, 60),  Mode(640, 480, 60),
                                    Mode(800, 600, 60),   Mode(1024, 768, 60), Mode(1280, 720, 60),
                                    Mode(1280, 1024, 60), Mode(1366, 1024, 60)};
    CAddapterInfo info(&d3d);

    // 1366x1024 passes four-to-three: the test divides, it does not compare ratios.
    typedef std::vector<std::pair<UINT, UINT>> SizeList;
    // A limit of 0 is off, and limits include their own value: 640 to 1024 keeps both ends. An
    // exact ratio would drop 1366x1024, since 1366 * 3 = 4098 and 1024 * 4 = 4096. The last row
    // combines filters: 1280x1024 fails the shape and 1366x1024 the maximum width, which leaves
    // 1024x768.
    const struct {
        int minWidth, maxWidth, minHeight, maxHeight, fourToThree;
        SizeList expected;
    } cases[] = {
        {0,
         0,
         0,
         0,
         0,
         {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 1024}}},
        {640, 0, 0, 0, 0, {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 1024}}},
        {0, 800, 0, 0, 0, {{320, 240}, {512, 384}, {640, 480}, {800, 600}}},
        {640, 1024, 0, 0, 0, {{640, 480}, {800, 600}, {1024, 768}}},
        {0, 0, 720, 0, 0, {{1024, 768}, {1280, 720}, {1280, 1024}, {1366, 1024}}},
        {0, 0, 0, 600, 0, {{320, 240}, {512, 384}, {640, 480}, {800, 600}}},
        {0, 0, 0, 0, 1, {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1366, 1024}}},
        {1024, 1280, 0, 0, 1, {{1024, 768}}},
    };
    for (const auto& c : cases) {
        SFindModeParams params = AllOf();
        params.m_MinWidth = c.minWidth;
        params.m_MaxWidth = c.maxWidth;
        params.m_MinHeight = c.minHeight;
        params.m_MaxHeight = c.maxHeight;
        params.m_FourToThree = c.fourToThree;
        EXPECT_EQ(c.expected, SizesOnly(Query(info, params)))
            << c.minWidth << " " << c.maxWidth << " " << c.minHeight << " " << c.maxHeight << " " << c.fourToThree;
    }
}

namespace {

// Two display formats with their own sizes; X1R5G5B5 is only accepted full screen.
void ScriptTwoDisplayFormats(CFakeDirect3D9& d3d)
{
    // The sizes of the two formats do not overlap, so a result shows which format it came from.
    // Both lists are given in an order that is not sorted.
    d3d.m_Modes[D3DFMT_R5G6B5] = {Mode(800, 600, 60, D3DFMT_R5G6B5), Mode(640, 480, 60, D3DFMT_R5G6B5)};
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(1280, 1024, 75), Mode(1024, 768, 60)};
    d3d.m_AcceptDeviceType = [](D3DDEVTYPE, D3DFORMAT, D3DFORMAT backBuffer, BOOL windowed) {
        if (backBuffer == D3DFMT_X1R5G5B5) return windowed == FALSE;
        return backBuffer == D3DFMT_R5G6B5 || backBuffer == D3DFMT_X8R8G8B8;
    };
}

} // namespace

TEST(AddapterInfo, WindowedRecordUsesTheFirstDisplayFormatFullScreenEach)
{
    CFakeDirect3D9 d3d;
    ScriptTwoDisplayFormats(d3d);
    CAddapterInfo info(&d3d);

    const SDisplayModeI windowed = Query(info, AllOf());
    // A windowed record belongs to no particular display format, hence D3DFMT_UNKNOWN. Its sizes
    // are those of R5G6B5, the first display format that has modes.
    EXPECT_EQ(D3DFMT_UNKNOWN, windowed.m_AdapterFormat);
    EXPECT_EQ((std::vector<D3DFORMAT>{D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}), windowed.m_BackBufferFormats);
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{640, 480}, {800, 600}}), SizesOnly(windowed));

    SFindModeParams params = AllOf();
    params.m_FullScreen = 1;
    params.m_AdapterFormat = D3DFMT_X8R8G8B8;
    const SDisplayModeI full = Query(info, params);
    EXPECT_EQ(D3DFMT_X8R8G8B8, full.m_AdapterFormat);
    // X1R5G5B5 appears only here, because the script accepts it only when windowed is FALSE.
    EXPECT_EQ((std::vector<D3DFORMAT>{D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}), full.m_BackBufferFormats);
    EXPECT_EQ((std::vector<std::pair<UINT, UINT>>{{1024, 768}, {1280, 1024}}), SizesOnly(full));

    // A8R8G8B8 lists no modes, so there is no full-screen record for it. The same parameters
    // succeed once full screen is off, because the windowed search ignores the adapter format.
    params.m_AdapterFormat = D3DFMT_A8R8G8B8;
    SDisplayModeI out;
    EXPECT_EQ(E_FAIL, info.FindMode(params, out));
    params.m_FullScreen = 0;
    EXPECT_EQ(S_OK, info.FindMode(params, out));
    EXPECT_EQ(D3DFMT_UNKNOWN, out.m_AdapterFormat);
}

TEST(AddapterInfo, EachDeviceTypeHasItsOwnRecords)
{
    CFakeDirect3D9 d3d;
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(1024, 768, 60)};
    // The reference device accepts no back buffer format. Its record then holds no sizes either,
    // although the adapter lists one, so the query succeeds with empty lists.
    d3d.m_AcceptDeviceType = [](D3DDEVTYPE type, D3DFORMAT, D3DFORMAT, BOOL) { return type != D3DDEVTYPE_REF; };
    CAddapterInfo info(&d3d);

    EXPECT_EQ(1u, Query(info, AllOf(D3DDEVTYPE_HAL)).m_Modes.size());
    EXPECT_EQ(1u, Query(info, AllOf(D3DDEVTYPE_SW)).m_Modes.size());
    const SDisplayModeI ref = Query(info, AllOf(D3DDEVTYPE_REF));
    EXPECT_TRUE(ref.m_BackBufferFormats.empty());
    EXPECT_TRUE(ref.m_Modes.empty());
    // The largest mode is read from the reference device's record.
    EXPECT_EQ(0u, info.GetMaxMode().m_Width);

    // The table has no records for these two types, so the query itself fails.
    for (D3DDEVTYPE type : {D3DDEVTYPE_NULLREF, static_cast<D3DDEVTYPE>(0)}) {
        // The output is filled first so that the clearing can be seen: a failed search resets the
        // adapter format and both lists but leaves m_MaxMode as it was, here the 7.
        SDisplayModeI out = Query(info, AllOf());
        out.m_AdapterFormat = D3DFMT_X8R8G8B8;
        out.m_MaxMode.m_Width = 7;
        EXPECT_EQ(E_FAIL, info.FindMode(AllOf(type), out));
        EXPECT_EQ(D3DFMT_UNKNOWN, out.m_AdapterFormat);
        EXPECT_TRUE(out.m_BackBufferFormats.empty());
        EXPECT_TRUE(out.m_Modes.empty());
        EXPECT_EQ(7u, out.m_MaxMode.m_Width);
    }
}

TEST(AddapterInfo, ChecksFormatSizeAndRateOfAMode)
{
    CFakeDirect3D9 d3d;
    ScriptTwoDisplayFormats(d3d);
    CAddapterInfo info(&d3d);

    // Windowed, the mode's format is checked against the back buffer formats and its size against
    // the first display format, so 640x480 passes as X8R8G8B8 although that format does not list
    // it. Full screen, the format picks the record, so 1024x768 fails for R5G6B5. Width, height
    // and rate must belong to one listed mode: 640x600 fails though both sides occur, and so does
    // 1280x1024 at 60, listed only at 75.
    const struct {
        D3DDEVTYPE type;
        int fullScreen;
        D3DDISPLAYMODE mode;
        HRESULT expected;
    } cases[] = {
        {D3DDEVTYPE_HAL, 0, Mode(640, 480, 60, D3DFMT_R5G6B5), S_OK},
        {D3DDEVTYPE_HAL, 0, Mode(640, 480, 60, D3DFMT_X8R8G8B8), S_OK},
        {D3DDEVTYPE_HAL, 0, Mode(640, 480, 75, D3DFMT_R5G6B5), E_FAIL},
        {D3DDEVTYPE_HAL, 0, Mode(1024, 768, 60, D3DFMT_X8R8G8B8), E_FAIL},
        {D3DDEVTYPE_HAL, 0, Mode(640, 480, 60, D3DFMT_X1R5G5B5), E_FAIL},
        {D3DDEVTYPE_HAL, 0, Mode(640, 600, 60, D3DFMT_R5G6B5), E_FAIL},
        {D3DDEVTYPE_HAL, 1, Mode(1280, 1024, 75, D3DFMT_X8R8G8B8), S_OK},
        {D3DDEVTYPE_SW, 1, Mode(640, 480, 60, D3DFMT_R5G6B5), S_OK},
        {D3DDEVTYPE_HAL, 1, Mode(1280, 1024, 60, D3DFMT_X8R8G8B8), E_FAIL},
        {D3DDEVTYPE_HAL, 1, Mode(1024, 768, 60, D3DFMT_R5G6B5), E_FAIL},
        {D3DDEVTYPE_HAL, 1, Mode(640, 480, 60, D3DFMT_A8R8G8B8), E_FAIL},
        {D3DDEVTYPE_NULLREF, 0, Mode(640, 480, 60, D3DFMT_R5G6B5), E_FAIL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, info.FindMode(c.type, c.fullScreen, c.mode))
            << "type " << c.type << " full " << c.fullScreen << " " << c.mode.Width << "x" << c.mode.Height << "@"
            << c.mode.RefreshRate << " format " << c.mode.Format;
    }
}

TEST(AddapterInfo, DepthFormatIsTheFirstAccepted)
{
    CFakeDirect3D9 d3d;
    d3d.m_Modes[D3DFMT_X8R8G8B8] = {Mode(640, 480, 60)};
    CAddapterInfo info(&d3d);

    // Set after the table was built and still honoured, since GetDepthFormat asks Direct3D when
    // called.
    d3d.m_AcceptedDepthFormats = {D3DFMT_D15S1, D3DFMT_D16_LOCKABLE};
    EXPECT_EQ(D3DFMT_D16_LOCKABLE, info.GetDepthFormat(D3DDEVTYPE_REF, D3DFMT_X8R8G8B8));
    // D16 is asked first and refused, D16_LOCKABLE is accepted second, and the search stops before
    // D15S1. A count of exactly two also shows that building the table makes no depth checks.
    ASSERT_EQ(2u, d3d.m_DepthChecks.size());
    // The given format is passed both as the adapter format and as the render target format.
    EXPECT_EQ(std::make_tuple(D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16), d3d.m_DepthChecks[0]);

    d3d.m_AcceptedDepthFormats = {D3DFMT_D15S1};
    EXPECT_EQ(D3DFMT_D15S1, info.GetDepthFormat(D3DDEVTYPE_HAL, D3DFMT_R5G6B5));
    // Neither of these is among the candidates, so the answer is D3DFMT_UNKNOWN even though the
    // device would accept them.
    d3d.m_AcceptedDepthFormats = {D3DFMT_D24S8, D3DFMT_D32};
    EXPECT_EQ(D3DFMT_UNKNOWN, info.GetDepthFormat(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8));
    for (UINT adapter : d3d.m_AdaptersAsked)
        EXPECT_EQ(0u, adapter);
}

TEST(AddapterInfo, WithoutDirect3DEveryQueryFails)
{
    CAddapterInfo info;
    SDisplayModeI out;
    // Filled beforehand to show that without Direct3D the query returns before it touches the
    // output, unlike a search for an unknown device type, which clears it.
    out.m_AdapterFormat = D3DFMT_X8R8G8B8;
    out.m_BackBufferFormats = {D3DFMT_X8R8G8B8};
    EXPECT_EQ(E_FAIL, info.FindMode(AllOf(), out));
    EXPECT_EQ(D3DFMT_X8R8G8B8, out.m_AdapterFormat);
    EXPECT_EQ(1u, out.m_BackBufferFormats.size());
    EXPECT_EQ(E_FAIL, info.FindMode(D3DDEVTYPE_HAL, 0, Mode(640, 480, 60)));
    EXPECT_EQ(D3DFMT_UNKNOWN, info.GetDepthFormat(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8));
    EXPECT_EQ(0u, info.GetMaxMode().m_Width);
    EXPECT_EQ(0u, info.GetMaxMode().m_Height);
}

TEST(AddapterInfo, AdapterWithoutModesMatchesNothing)
{
    CFakeDirect3D9 d3d;
    CAddapterInfo info(&d3d);
    // With Direct3D present the windowed record exists even when it is empty, so this query
    // succeeds. Full-screen records come from display formats that have modes; there are none, so
    // the query below fails.
    const SDisplayModeI windowed = Query(info, AllOf());
    EXPECT_TRUE(windowed.m_BackBufferFormats.empty());
    EXPECT_TRUE(windowed.m_Modes.empty());
    SFindModeParams params = AllOf();
    params.m_FullScreen = 1;
    params.m_AdapterFormat = D3DFMT_X8R8G8B8;
    SDisplayModeI out;
    EXPECT_EQ(E_FAIL, info.FindMode(params, out));
}
