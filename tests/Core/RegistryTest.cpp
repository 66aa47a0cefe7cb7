// The registry template every manager keeps its entries in: the order IDs are
// reused and kept in, the free-unused pass, and lookups by IDs from outside.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/Registry.h"

using zelcore::CRegistry;

namespace {

// The tests take and free IDs in a registry of these small entries and check which number comes
// next. Freed IDs form a stack that Take empties from its top before it makes a new number, while
// live IDs are kept in a separate list in the order they were taken. Both lists decide results
// here, so each test compares them whole. An entry whose m_Value is not zero counts as in use for
// the free-unused pass.
struct SEntry {
    int m_Value = 0;
    std::string m_Name;
};

std::vector<int> TakeMany(CRegistry<SEntry>& registry, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(registry.Take());
    return ids;
}

} // namespace

TEST(Registry, ReusesTheMostRecentlyFreedIDFirstThenGrows)
{
    CRegistry<SEntry> registry;
    EXPECT_EQ(TakeMany(registry, 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(registry.Free(1));
    EXPECT_TRUE(registry.Free(3));
    EXPECT_TRUE(registry.Free(0));
    EXPECT_EQ(registry.FreeIDs(), (std::vector<int>{1, 3, 0}));
    // The stack 1, 3, 0 is emptied from its end, giving 0, 3, 1; only the fourth Take needs a new
    // number. Capacity therefore grows by one, from 4 to 5.
    EXPECT_EQ(TakeMany(registry, 4), (std::vector<int>{0, 3, 1, 4}));
    EXPECT_TRUE(registry.FreeIDs().empty());
    EXPECT_EQ(registry.Capacity(), 5u);
}

TEST(Registry, LiveIDsKeepCreationOrderAndATakenIDJoinsTheEnd)
{
    CRegistry<SEntry> registry;
    TakeMany(registry, 4);
    registry.Free(1);
    EXPECT_EQ(registry.LiveIDs(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(registry.Take(), 1);
    // A reused ID gets no old place back: 1 now stands behind 3, and ForEachLive walks in this
    // same order.
    EXPECT_EQ(registry.LiveIDs(), (std::vector<int>{0, 2, 3, 1}));
    std::vector<int> walked;
    registry.ForEachLive([&](int id, SEntry&) { walked.push_back(id); });
    EXPECT_EQ(walked, registry.LiveIDs());
}

TEST(Registry, ATakenIDHasAFreshEntryAndAFreedOneKeepsItsContentsUntilThen)
{
    CRegistry<SEntry> registry;
    const int id = registry.Take();
    registry[id] = {7, "seven"};
    registry.Free(id);
    EXPECT_EQ(registry[id].m_Value, 7) << "a freed entry is read unchecked, as a light's setters do";
    ASSERT_EQ(registry.Take(), id);
    // The entry is reset when its ID is taken again, not when it is freed.
    EXPECT_EQ(registry[id].m_Value, 0);
    EXPECT_TRUE(registry[id].m_Name.empty());
}

TEST(Registry, FindAndIsLiveRefuseStaleFreedAndOutOfRangeIDs)
{
    CRegistry<SEntry> registry;
    TakeMany(registry, 3);
    // Only entry 2 is in use, so the pass below frees 0, while 1 is already free. That leaves both
    // ways of freeing to check, along with one live ID.
    registry[2].m_Value = 22;
    registry.Free(1);
    registry.FreeUnused([](const SEntry& e) { return e.m_Value != 0; }, [](int, SEntry&) {});
    struct SCase {
        int m_ID;
        bool m_Live;
    };
    // 3 is the first ID past the capacity, and the extreme values check that the range test itself
    // does not overflow.
    const SCase cases[] = {{-1, false}, {INT_MIN, false}, {0, false},      {1, false},
                           {2, true},   {3, false},       {INT_MAX, false}};
    for (const SCase& c : cases) {
        EXPECT_EQ(registry.IsLive(c.m_ID), c.m_Live) << "ID " << c.m_ID;
        EXPECT_EQ(registry.Find(c.m_ID) != nullptr, c.m_Live) << "ID " << c.m_ID;
        const CRegistry<SEntry>& view = registry;
        EXPECT_EQ(view.Find(c.m_ID) != nullptr, c.m_Live) << "ID " << c.m_ID;
    }
    EXPECT_EQ(registry.Find(2)->m_Value, 22);
}

TEST(Registry, FreeingAFreeOrUnknownIDChangesNothing)
{
    CRegistry<SEntry> registry;
    TakeMany(registry, 2);
    EXPECT_TRUE(registry.Free(0));
    EXPECT_FALSE(registry.Free(0)) << "a free ID on the stack twice would go to two entries";
    EXPECT_FALSE(registry.Free(-1));
    // The capacity is 2, so ID 2 was never handed out. The refused calls must leave both lists as
    // they were.
    EXPECT_FALSE(registry.Free(2));
    EXPECT_EQ(registry.FreeIDs(), std::vector<int>{0});
    EXPECT_EQ(registry.LiveIDs(), std::vector<int>{1});
    EXPECT_EQ(TakeMany(registry, 2), (std::vector<int>{0, 2}));
}

TEST(Registry, FreeUnusedReleasesInLiveOrderAndKeepsTheOrderOfTheRest)
{
    CRegistry<SEntry> registry;
    TakeMany(registry, 6);
    registry.Free(0);
    EXPECT_EQ(registry.Take(), 0); // live order is now 1 2 3 4 5 0
    // Indexed by ID, so 0, 3 and 5 are in use. The walk over 1 2 3 4 5 0 releases 1, 2 and 4 and
    // leaves 3, 5, 0.
    const int inUse[] = {1, 0, 0, 1, 0, 1};
    for (int id = 0; id < 6; ++id)
        registry[id].m_Value = inUse[id];

    std::vector<int> released;
    registry.FreeUnused([](const SEntry& e) { return e.m_Value != 0; },
                        [&](int id, SEntry& e) {
                            // The callback gets the registry's own entry and not a copy, so it can
                            // still release what the entry holds.
                            EXPECT_EQ(&e, &registry[id]);
                            released.push_back(id);
                        });
    EXPECT_EQ(released, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(registry.LiveIDs(), (std::vector<int>{3, 5, 0}));
    EXPECT_EQ(registry.FreeIDs(), (std::vector<int>{1, 2, 4}));
    // The pass pushes IDs in the order it releases them, so the last one, 4, comes back first.
    // After 4, 2 and 1 the stack is empty and 6 is new.
    EXPECT_EQ(TakeMany(registry, 4), (std::vector<int>{4, 2, 1, 6}));
}

TEST(Registry, ClearForgetsEveryIDSoNumberingStartsAgain)
{
    CRegistry<SEntry> registry;
    TakeMany(registry, 3);
    registry.Free(1);
    registry.Clear();
    EXPECT_TRUE(registry.LiveIDs().empty());
    EXPECT_TRUE(registry.FreeIDs().empty());
    // Clear drops the entries too, so an old ID such as 0 is refused until Take hands it out
    // again.
    EXPECT_EQ(registry.Capacity(), 0u);
    EXPECT_FALSE(registry.IsLive(0));
    EXPECT_EQ(registry.Take(), 0);
}
