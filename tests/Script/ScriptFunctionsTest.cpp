// The command registry: registration rules, lookups by exact name, and the
// errors it reports through the pending record.
#include <gtest/gtest.h>

#include "Core/Error.h"
#include "Core/Report.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Text/WideConvert.h"
#include "Script/ScriptFunctions.h"

using namespace zelcore;
using namespace zelplat::literals;

namespace {

// Commands are plain functions without arguments, so file-level counters are the way to see which
// one ran and how often.
int g_first = 0;
int g_second = 0;
void First()
{
    ++g_first;
}
void Second()
{
    ++g_second;
}
// AddCommand takes an untyped pointer. The cast from a function pointer is only conditionally
// supported in C++, but POSIX platforms allow it.
void* Address(void (*f)())
{
    return reinterpret_cast<void*>(f);
}

class ScriptTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Counters and the pending error record outlive a single test, so both are set afresh;
        // otherwise LastMessage could return text from an earlier test.
        g_first = g_second = 0;
        zelplat::SetDebugOutputEnabled(false);
        InitError(u""_w);
    }
    void TearDown() override { zelplat::SetDebugOutputEnabled(true); }
    static std::string LastMessage() { return zelplat::WideToUtf8(PendingError().m_Message); }
};

} // namespace

TEST_F(ScriptTest, RunsTheCommandOfTheExactName)
{
    CScriptFunctions script;
    EXPECT_EQ(script.AddCommand(u"Jump"_w, Address(First)), 1);
    EXPECT_EQ(script.AddCommand(u"jump"_w, Address(Second)), 1);
    script.ExecuteCommandVoid(u"Jump"_w);
    // Case matters in the lookup, so this matches neither command. An unknown name is ignored and
    // leaves no error.
    script.ExecuteCommandVoid(u"JUMP"_w);
    EXPECT_EQ(g_first, 1);
    EXPECT_EQ(g_second, 0);
    EXPECT_EQ(LastMessage(), "");
}

TEST_F(ScriptTest, SecondRegistrationOfANameIsRefused)
{
    CScriptFunctions script;
    ASSERT_EQ(script.AddCommand(u"Fire"_w, Address(First)), 1);
    EXPECT_EQ(script.AddCommand(u"Fire"_w, Address(Second)), 0);
    EXPECT_EQ(LastMessage(), "AddCommand. NameCommand = Fire is exist.");
    // The refused call must not replace the function already registered, so First still runs.
    script.ExecuteCommandVoid(u"Fire"_w);
    EXPECT_EQ(g_first, 1);
    EXPECT_EQ(g_second, 0);
}

TEST_F(ScriptTest, NullFunctionIsRefused)
{
    CScriptFunctions script;
    EXPECT_EQ(script.AddCommand(u"Idle"_w, nullptr), 0);
    EXPECT_EQ(LastMessage(), "AddCommand. Func = NULL NameCommand = Idle.");
    // The refusal above did not reserve the name, so a valid function can still take it.
    EXPECT_EQ(script.AddCommand(u"Idle"_w, Address(First)), 1);
}

TEST_F(ScriptTest, EmptyNameIsKeptButNeverRun)
{
    CScriptFunctions script;
    EXPECT_EQ(script.AddCommand(u""_w, Address(First)), 1);
    script.ExecuteCommandVoid(u""_w);
    script.ExecuteCommandVoid(nullptr);
    EXPECT_EQ(g_first, 0);
    EXPECT_EQ(script.AddCommand(nullptr, Address(Second)), 0); // the same, empty name
}

TEST_F(ScriptTest, DeleteAndRelease)
{
    CScriptFunctions script;
    script.AddCommand(u"A"_w, Address(First));
    script.AddCommand(u"B"_w, Address(Second));
    // Deleting an unknown name also returns 1, so the result does not tell whether anything was
    // removed.
    EXPECT_EQ(script.DeleteCommand(u"missing"_w), 1);
    EXPECT_EQ(script.DeleteCommand(u"A"_w), 1);
    script.ExecuteCommandVoid(u"A"_w);
    EXPECT_EQ(g_first, 0);

    // A copy keeps its own table: releasing the source leaves B runnable through the copy only.
    CScriptFunctions copy = script;
    script.Release();
    script.ExecuteCommandVoid(u"B"_w);
    EXPECT_EQ(g_second, 0);
    copy.ExecuteCommandVoid(u"B"_w);
    EXPECT_EQ(g_second, 1);
}
