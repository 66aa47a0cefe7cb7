// The debugger output channel on standard error and the process memory measure.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "Platform/Debug/DebugOutput.h"
#include "Platform/Debug/ProcessMemory.h"

using namespace zelplat;
using namespace zelplat::literals;

TEST(DebugOutput, WritesUtf8ToStandardErrorUnlessSilenced)
{
    SetDebugOutputEnabled(true);
    testing::internal::CaptureStderr();
    // The single UTF-16 unit 00E9 must come out as the two UTF-8 bytes C3 A9. The null text after
    // it must add nothing to the stream.
    OutputDebugStringW(u"caf\u00e9\n"_w);
    OutputDebugStringW(nullptr);
    SetDebugOutputEnabled(false);
    OutputDebugStringW(u"hidden"_w);
    const std::string written = testing::internal::GetCapturedStderr();
    SetDebugOutputEnabled(true);
    EXPECT_EQ(written, "caf\xC3\xA9\n");
}

TEST(DebugOutput, HookSeesTextsEvenWhenSilenced)
{
    int calls = 0;
    SetDebugOutputHook([](const wchar16*, void* user) { ++*static_cast<int*>(user); }, &calls);
    SetDebugOutputEnabled(false);
    OutputDebugStringW(u"one"_w);
    // The hook points at the local counter, so it has to be removed before the test ends. The text
    // sent after that goes uncounted, and calls stays at 1.
    SetDebugOutputHook(nullptr, nullptr);
    OutputDebugStringW(u"two"_w);
    SetDebugOutputEnabled(true);
    EXPECT_EQ(calls, 1);
}

TEST(ProcessMemory, CountsImagesAndHeapInUse)
{
    EXPECT_GT(MappedImageBytes(), 0u);
    const uint64_t before = HeapBytesInUse();
    if (before == 0) GTEST_SKIP() << "the allocator in use does not report its heap";
    constexpr std::size_t kBlock = 16u << 20;
    std::unique_ptr<char[]> block(new char[kBlock]);
    // Kept visible so that the allocation cannot be optimised away.
    char* volatile held = block.get();
    held[0] = 1;
    // The growth is at least 16 * 1048576 = 16777216 bytes; other allocations and the allocator's
    // own overhead may add to it.
    EXPECT_GE(HeapBytesInUse(), before + kBlock);
}
