// Windows-style paths on Linux: separators, absolute forms, case-insensitive
// lookup, and the file calls built on them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideConvert.h"

using namespace zelplat;
using namespace zelplat::literals;

namespace {

// Each test gets its own temporary directory holding Data/Textures/Wall.png, whose content is
// "wall". The mixed-case names let a test ask for the same entries in another case and compare the
// answer with the spelling on disk.
class FileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zelfsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        mkdir((root + "/Data").c_str(), 0755);
        mkdir((root + "/Data/Textures").c_str(), 0755);
        Write(root + "/Data/Textures/Wall.png", "wall");
    }
    // This runs after every test, so files a test adds below root go away with the tree.
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    static void Write(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a caller reads it back.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Only the tail is in Windows style; root keeps its forward slashes, so the backslash cases
    // pass paths with both separators.
    WString W(const std::string& windowsTail) const { return Utf8ToWide(root + windowsTail); }

    std::string root;
};

} // namespace

TEST(FilePath, AbsoluteRule)
{
    // A bare drive such as d: counts as absolute, while 1:\a does not, because a digit is no drive
    // letter.
    struct Case {
        const wchar16* path;
        bool absolute;
    } cases[] = {
        {u"/usr/share/game"_w, true}, {u"\\Games\\x"_w, true}, {u"C:\\Games"_w, true}, {u"d:"_w, true},
        {u"data\\a.x"_w, false},      {u"./a"_w, false},       {u"1:\\a"_w, false},    {u""_w, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << WideToUtf8(c.path);
    EXPECT_FALSE(IsAbsolutePath(nullptr));
}

TEST(FilePath, SeparatorsAndDriveWhenNothingExists)
{
    // The drive is dropped, a doubled separator becomes one and a trailing one disappears. The
    // names must not exist, since a match on disk could change the case of the result.
    struct Case {
        const wchar16* path;
        const char* native;
    } cases[] = {
        {u"no_such_dir\\sub/file.txt"_w, "no_such_dir/sub/file.txt"},
        {u"\\no_such_root\\\\x\\"_w, "/no_such_root/x"},
        {u"C:\\no_such_root\\x"_w, "/no_such_root/x"},
        {u""_w, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativePath(c.path), c.native) << WideToUtf8(c.path);
}

TEST_F(FileSystemTest, MatchesComponentsWithoutRegardToCase)
{
    EXPECT_EQ(NativePath(W("\\data\\TEXTURES\\wall.PNG").c_str()), root + "/Data/Textures/Wall.png");
    EXPECT_TRUE(FileExists(W("/DATA/textures/WALL.png").c_str()));
    EXPECT_TRUE(DirectoryExists(W("\\data\\textures").c_str()));
    // The lookup finds both entries, but each check also demands the right kind.
    EXPECT_FALSE(FileExists(W("\\data\\textures").c_str()));
    EXPECT_FALSE(DirectoryExists(W("\\data\\textures\\wall.png").c_str()));
}

TEST_F(FileSystemTest, ExactNameWinsOverCaselessOne)
{
    // Wall.png from SetUp stays beside this file, so the content tells which of the two was
    // opened.
    Write(root + "/Data/Textures/wall.png", "lower");
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(ReadFileBytes(W("/Data/Textures/wall.png").c_str(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "lower");
}

TEST_F(FileSystemTest, MissingTailKeptAsWrittenSoFilesCanBeCreated)
{
    const WString path = W("\\data\\textures\\New.TXT");
    // The existing directories take their spelling from disk, while the missing last name keeps
    // the caller's capitals.
    EXPECT_EQ(NativePath(path.c_str()), root + "/Data/Textures/New.TXT");
    FILE* f = OpenFile(path.c_str(), "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb\n", f);
    std::fclose(f);
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(ReadFileBytes(path.c_str(), bytes));
    // Text mode translates nothing on this platform.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\nb\n");
}

TEST_F(FileSystemTest, RelativePathsStartAtTheCurrentDirectory)
{
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    std::vector<unsigned char> bytes;
    const bool read = ReadFileBytes(u"data\\textures\\wall.png"_w, bytes);
    const WString current = CurrentDirectory();
    // The current directory belongs to the whole process, so it is restored before the results are
    // checked and before TearDown removes root.
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_TRUE(read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "wall");
    EXPECT_EQ(WideToUtf8(current), root);
}

TEST_F(FileSystemTest, ReadsWholeFilesOfEverySizeAndFilesThatGiveNoSize)
{
    // Empty, below one read chunk, exactly one, and large: each comes back whole.
    for (const std::size_t size : {std::size_t(0), std::size_t(3), std::size_t(65536), std::size_t(3u << 20) + 7}) {
        std::string bytes(size, '\0');
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte
        // 65536 is 5 (261 modulo 256). A repeated or misplaced chunk therefore shows up.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        Write(root + "/Data/sized.bin", bytes);
        // The leftover 9 must be gone afterwards, which matters most for the empty file, where
        // nothing is read over it.
        std::vector<unsigned char> read = {9};
        ASSERT_TRUE(ReadFileBytes(W("/Data/sized.bin").c_str(), read)) << size;
        EXPECT_EQ(std::string(read.begin(), read.end()), bytes) << size;
    }
    // Files the system gives a size of 0 still hold what they hold.
    std::vector<unsigned char> status;
    ASSERT_TRUE(ReadFileBytes(u"/proc/self/status"_w, status));
    EXPECT_NE(std::string(status.begin(), status.end()).find("Name:"), std::string::npos);
}

TEST_F(FileSystemTest, ReadFailures)
{
    // The vector starts filled so that the check after the first call proves a failed read empties
    // it.
    std::vector<unsigned char> bytes = {1, 2, 3};
    EXPECT_FALSE(ReadFileBytes(W("/Data/missing.bin").c_str(), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ReadFileBytes(W("/Data").c_str(), bytes));
    EXPECT_FALSE(ReadFileBytes(nullptr, bytes));
    EXPECT_EQ(OpenFile(W("/Data/missing.bin").c_str(), "rb"), nullptr);
    EXPECT_EQ(OpenFile(nullptr, "rb"), nullptr);
}

TEST(CurrentDirectory, WindowsBufferContract)
{
    const WString cwd = CurrentDirectory();
    ASSERT_FALSE(cwd.empty());
    // This length leaves out the terminator. A call that fits returns it, and one that does not
    // returns the size needed: for /tmp, a buffer of 5 gives 4 and a buffer of 4 gives 5.
    const DWORD length = static_cast<DWORD>(cwd.size());
    WCHAR small[2] = {'x', 'y'};
    EXPECT_EQ(GetCurrentDirectoryW(2, small), length + 1);
    EXPECT_EQ(small[0], 'x');
    // The x filling means the string compared below ends in the right place only if the call
    // writes the terminator itself.
    std::vector<WCHAR> exact(length + 1, 'x');
    EXPECT_EQ(GetCurrentDirectoryW(length + 1, exact.data()), length);
    EXPECT_EQ(WString(exact.data()), cwd);
    EXPECT_EQ(GetCurrentDirectoryW(length, exact.data()), length + 1);
}
