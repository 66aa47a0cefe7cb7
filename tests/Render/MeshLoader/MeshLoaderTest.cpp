// The model file container: reading and caching, counts, names, lookups,
// transforms and boxes of every named variant, the dispatch table, and the
// refusal of truncated and corrupt files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelFileBuilder.h"
#include "Platform/Text/WideConvert.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshManager/MeshServices.h"
#include "Support/ReportCapture.h"

using namespace zelcore;
using namespace modeltest;
using zelplat::Utf8ToWide;
using zelplat::WideToUtf8;
using zelplat::WString;
using namespace zelplat::literals;

namespace {

// The loader's queries need no managers.
const SMeshServices& NoServices()
{
    // Static, because the loader is given its address: the object has to outlive each loader built
    // in this program run.
    static const SMeshServices services;
    return services;
}

// Exposes the load steps that the body readers build on.
class TestLoader : public CMeshLoader {
  public:
    TestLoader() : CMeshLoader(&NoServices()) {}
    using CMeshLoader::BeginLoad;
    using CMeshLoader::FindNumberForLoad;
    using CMeshLoader::OpLoadAnimationMesh;
    using CMeshLoader::OpLoadMesh;
    using CMeshLoader::OpLoadPoint;
    using CMeshLoader::ReportLoadFailure;
    using CMeshLoader::TestFile;
    std::string ModelDir() const { return WideToUtf8(m_ModelDir); }
    std::string ModelFile() const { return WideToUtf8(m_ModelFile); }
};

float Element(const zelmath::Mat4<float>& m, int i)
{
    return m.m[i];
}

std::vector<float> Corners(const zelmath::AABBox3<float>& b)
{
    // The minimum comes first, then the maximum, so a whole box can be compared with one list.
    return {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
}

std::string NameOf(const zel_string& s)
{
    return WideToUtf8(s.str);
}

// Gives each test a directory of its own and a loader with an empty cache. Tests build model files
// as byte vectors, write them with Write and pass the returned path to the loader.
class MeshLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The directory is named after the running test, so tests that run side by side do not
        // overwrite each other's files.
        const std::string unique = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_Dir = std::filesystem::temp_directory_path() / ("zel_models_" + unique);
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    // Replaces a file of the same name and returns its path in the 16-bit form the loader takes.
    // The stream closes on return, so the file is complete before the loader opens it. Binary mode
    // keeps the bytes from being changed as line ends.
    WString Write(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::filesystem::path path = m_Dir / name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return Utf8ToWide(path.string());
    }

    // Runs f and returns what it reported.
    template <typename F> static std::string Reports(F f) { return zeltest::ReportsOf(f); }

    std::filesystem::path m_Dir;
    TestLoader m_Loader;
};

// Type codes of the files whose models have names; the last three are the 2D ones. The animated
// type 0xC3 is left out, since it answers none of these queries.
const uint32_t kNamedTypes[] = {0x0EFF, 0x0C3A, 0x0C3B, 0x0C3C, 0x0C3D, 0x0C3E, 0x0C3F};

} // namespace

TEST_F(MeshLoaderTest, NullRenderSystemIsReportedAndKept)
{
    const std::string reports = Reports([] { CMeshLoader loader(nullptr); });
    EXPECT_NE(reports.find("MeshLoader. Null render system!!!"), std::string::npos);
}

TEST_F(MeshLoaderTest, CountsNamesAndFindsInEveryNamedVariant)
{
    for (uint32_t type : kNamedTypes) {
        SCOPED_TRACE(type);
        const WString path =
            Write("m.mdl", BuildNamed(type, {MakeModel("Ship", 1), MakeModel("Rock", 100), MakeModel("Ship", 200)}));
        // Each type is written to the same path, and the loader caches by path, so without this
        // Release the second type would be answered from the first one's bytes.
        m_Loader.Release();
        EXPECT_EQ(m_Loader.GetCountModel(path.c_str()), 3ul);

        // One entry more than there are models, and a count that is plainly wrong: the loader must
        // set it to the models found, not to the size of the vector.
        std::vector<zel_string> names(4);
        DWORD count = 99;
        ASSERT_EQ(m_Loader.GetListNameModel(path.c_str(), names, count), 1);
        ASSERT_EQ(count, 3ul);
        EXPECT_EQ(NameOf(names[0]), "Ship");
        EXPECT_EQ(NameOf(names[1]), "Rock");

        EXPECT_EQ(m_Loader.GetNumberModelFromName(path.c_str(), u"Rock"_w), 1);
        EXPECT_EQ(m_Loader.GetNumberModelFromName(path.c_str(), u"Ship"_w), 0) << "the first of equal names";
        EXPECT_EQ(m_Loader.GetNumberModelFromName(path.c_str(), u"rock"_w), -1) << "case-sensitive";
        EXPECT_EQ(m_Loader.IsFileModel(path.c_str(), u"Rock"_w), 1);
        EXPECT_EQ(m_Loader.IsFileModel(path.c_str(), u"Roc"_w), 0);
        EXPECT_EQ(m_Loader.Is2DFileModel(path.c_str()), (type >= 0x0C3D && type <= 0x0C3F) ? 1 : 0);
    }
}

TEST_F(MeshLoaderTest, TransformAndBoxComeFromEachLayoutsOffsets)
{
    for (uint32_t type : kNamedTypes) {
        SCOPED_TRACE(type);
        // The number given to MakeModel is the base of its values: matrix element i is base + i
        // and the box starts at base + 20. With base 100 the matrix holds 100 to 115 and the box
        // 120 to 125, so a wrong offset shows up as a wrong number.
        const WString path = Write("m.mdl", BuildNamed(type, {MakeModel("A", 1), MakeModel("B", 100)}));
        m_Loader.Release();
        zelmath::Mat4<float> m;
        ASSERT_EQ(m_Loader.GetMatrixTransform(m, path.c_str(), 1), 1);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(Element(m, i), 100.0f + i);
        zelmath::AABBox3<float> box;
        ASSERT_EQ(m_Loader.GetAABBox(box, path.c_str(), u"B"_w), 1);
        EXPECT_EQ(Corners(box), (std::vector<float>{120, 121, 122, 123, 124, 125}));
        ASSERT_EQ(m_Loader.GetMatrixTransform(m, path.c_str(), -5), 1) << "a negative number is the first model";
        // Element 12 of the model with base 1 is 1 + 12 = 13; the second model would give 112.
        EXPECT_EQ(Element(m, 12), 13.0f);
    }
}

TEST_F(MeshLoaderTest, NumberPastTheLastModelReportsTheVariantsMessage)
{
    // The texts for transform and box are kept apart, because for 0x0C3C and 0x0C3F they are not
    // the same.
    struct Case {
        uint32_t type;
        const char* transform;
        const char* box;
    };
    const Case cases[] = {
        {0x0EFF, "GetMatrixTransformEff. Invalid number model. Number = 2.",
         "GetMatrixTransformEff. Invalid number model. Number = 2."},
        {0x0C3A, "LoadMeshZelm. Invalid number model. Number = 2.", "LoadMeshZelm. Invalid number model. Number = 2."},
        {0x0C3D, "LoadMeshZelm. Invalid number model. Number = 2.", "LoadMeshZelm. Invalid number model. Number = 2."},
        {0x0C3B, "LoadMeshZelt. Invalid number model. Number = 2.", "LoadMeshZelt. Invalid number model. Number = 2."},
        {0x0C3E, "LoadMeshZelt. Invalid number model. Number = 2.", "LoadMeshZelt. Invalid number model. Number = 2."},
        {0x0C3C, "LoadMeshZelp. Invalid number model. Number = 2.", "LoadMeshZelp. InvalBid number model. Number = 2."},
        {0x0C3F, "LoadMeshZelp. Invalid number model. Number = 2.", "LoadMeshZelp. InvalBid number model. Number = 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Two models make 0 and 1 the valid numbers, so 2 is the first one past the end.
        const WString path = Write("m.mdl", BuildNamed(c.type, {MakeModel("A", 1), MakeModel("B", 2)}));
        m_Loader.Release();
        zelmath::Mat4<float> m;
        // A marker value, to see afterwards that the refused call wrote nothing into the caller's
        // matrix.
        m.m[0] = 7.0f;
        EXPECT_NE(Reports([&] { EXPECT_EQ(m_Loader.GetMatrixTransform(m, path.c_str(), 2), 0); }).find(c.transform),
                  std::string::npos);
        EXPECT_EQ(m.m[0], 7.0f) << "untouched on failure";
        zelmath::AABBox3<float> box;
        EXPECT_NE(Reports([&] { EXPECT_EQ(m_Loader.GetAABBox(box, path.c_str(), 2), 0); }).find(c.box),
                  std::string::npos);
    }
}

TEST_F(MeshLoaderTest, AFileWithoutModelsHasNoFirstModel)
{
    const WString path = Write("empty.mdl", BuildNamed(0x0EFF, {}));
    zelmath::Mat4<float> m;
    EXPECT_EQ(m_Loader.GetCountModel(path.c_str()), 0u);
    // A negative number is turned into the first model, so with a count of 0 that number must
    // still be checked against the count.
    EXPECT_EQ(m_Loader.GetMatrixTransform(m, path.c_str(), -1), 0);
}

TEST_F(MeshLoaderTest, NameListIsNeverGrown)
{
    std::vector<SModel> models;
    for (int i = 0; i < 5; ++i)
        models.push_back(MakeModel("M" + std::to_string(i), 0));
    const WString path = Write("five.mdl", BuildNamed(0x0C3A, models));
    // The size of the vector is the limit: of five names the first two are stored and the count
    // says 2, and an empty vector gives a count of 0. Both calls still succeed.
    std::vector<zel_string> two(2);
    DWORD count = 0;
    EXPECT_EQ(m_Loader.GetListNameModel(path.c_str(), two, count), 1);
    EXPECT_EQ(count, 2ul);
    EXPECT_EQ(two.size(), 2u);
    EXPECT_EQ(NameOf(two[1]), "M1");
    std::vector<zel_string> none;
    EXPECT_EQ(m_Loader.GetListNameModel(path.c_str(), none, count), 1);
    EXPECT_EQ(count, 0u);
}

TEST_F(MeshLoaderTest, NamesAreConvertedFromTheAnsiCodePage)
{
    // The name field has 50 bytes, so 49 characters and the terminator are the most it can hold.
    const std::string longest(49, 'x');
    const WString path =
        Write("names.mdl", BuildNamed(0x0C3C, {MakeModel(longest, 0), MakeModel("caf\xE9 \x80\x9F", 0)}));
    std::vector<zel_string> names(2);
    DWORD count = 0;
    ASSERT_EQ(m_Loader.GetListNameModel(path.c_str(), names, count), 1);
    EXPECT_EQ(NameOf(names[0]), longest);
    // The bytes 0x80 and 0x9F become U+20AC and U+0178, as in Windows code page 1252. Widening
    // each byte unchanged would pass for 0xE9 but not for these two.
    const WString expected = {u'c', u'a', u'f', 0x00E9, u' ', 0x20AC, 0x0178};
    EXPECT_EQ(WString(names[1].str), expected);
    EXPECT_EQ(m_Loader.GetNumberModelFromName(path.c_str(), expected.c_str()), 1);
}

TEST_F(MeshLoaderTest, AnimatedAndUnknownFilesAnswerNoQuery)
{
    const WString zel = Write("anim.zel", BuildZel());
    std::vector<unsigned char> other = BuildZel();
    // The type code is the first four bytes; changing it leaves an otherwise equal file of a type
    // the loader does not know.
    PutU32(other, 0, 0x1234);
    const WString unknown = Write("other.bin", other);
    for (const WString& path : {zel, unknown}) {
        const std::string reports = Reports([&] {
            std::vector<zel_string> names(2);
            // Starts at 5 to show that the count is set to 0 even when the list is refused.
            DWORD count = 5;
            zelmath::Mat4<float> m;
            zelmath::AABBox3<float> box;
            EXPECT_EQ(m_Loader.GetCountModel(path.c_str()), 0u);
            EXPECT_EQ(m_Loader.GetListNameModel(path.c_str(), names, count), 0);
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(m_Loader.GetNumberModelFromName(path.c_str(), u"x"_w), -1);
            EXPECT_EQ(m_Loader.GetMatrixTransform(m, path.c_str(), 0), 0);
            EXPECT_EQ(m_Loader.GetAABBox(box, path.c_str(), 0), 0);
            EXPECT_EQ(m_Loader.Is2DFileModel(path.c_str()), 0);
        });
        // Both files can be read, so having no answer is no error and nothing is reported. Only
        // the return values tell the caller.
        EXPECT_EQ(reports, "");
    }
}

TEST_F(MeshLoaderTest, TheSamePathIsServedFromTheCache)
{
    const std::vector<unsigned char> bytes = BuildNamed(0x0EFF, {MakeModel("A", 0)});
    const WString path = Write("Cached.mdl", bytes);
    ASSERT_EQ(m_Loader.GetCountModel(path.c_str()), 1ul);
    // With the file gone, a second answer can come only from the cache.
    std::filesystem::remove(m_Dir / "Cached.mdl");
    EXPECT_EQ(m_Loader.GetCountModel(path.c_str()), 1ul) << "not read again";
    EXPECT_EQ(WString(m_Loader.GetTempFile()), path);

    // Another spelling is another cache key, so the missing file is looked for.
    const WString other = Utf8ToWide((m_Dir / "." / "Cached.mdl").string());
    const std::string reports = Reports([&] { EXPECT_EQ(m_Loader.GetCountModel(other.c_str()), 0u); });
    EXPECT_NE(reports.find("TestFile. No open file"), std::string::npos);
    EXPECT_NE(reports.find("GetCountModel. Invalid mesh file"), std::string::npos);
    EXPECT_EQ(WString(m_Loader.GetTempFile()), path) << "a failed read keeps the old cache";

    EXPECT_EQ(m_Loader.Release(), 0);
    // Release returns the loader to its empty state, with -1 as the type and an empty path.
    EXPECT_EQ(m_Loader.GetTypeFile(), -1);
    EXPECT_EQ(WString(m_Loader.GetTempFile()), WString());
}

TEST_F(MeshLoaderTest, AFileWhoseTypeCodeIsAllOnesIsCachedLikeAnyOther)
{
    // Read as a signed number this type code is -1, the same value GetTypeFile gives when nothing
    // is loaded. Whether the cache is filled can therefore not be decided from the type.
    const WString path = Write("ones.mdl", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
    ASSERT_EQ(m_Loader.TestFile(path.c_str()), 0);
    EXPECT_EQ(m_Loader.GetTypeFile(), -1);
    std::filesystem::remove(m_Dir / "ones.mdl");
    EXPECT_EQ(m_Loader.TestFile(path.c_str()), 0) << "served from the cache, not read again";
}

TEST_F(MeshLoaderTest, AFileOfThreeBytesIsRefusedAndTheCacheKept)
{
    const WString good = Write("good.mdl", BuildNamed(0x0C3B, {MakeModel("A", 0), MakeModel("B", 0)}));
    // Three bytes are one too few for the type code that each file starts with.
    const WString tiny = Write("tiny.mdl", {0xFF, 0x0E, 0x00});
    ASSERT_EQ(m_Loader.GetCountModel(good.c_str()), 2ul);
    // A failed read is reported twice: by TestFile with the cause, and by the query that needed
    // the file.
    const std::string reports = Reports([&] { EXPECT_EQ(m_Loader.Is2DFileModel(tiny.c_str()), 0); });
    EXPECT_NE(reports.find("TestFile. Invalid size file " + WideToUtf8(tiny)), std::string::npos);
    EXPECT_NE(reports.find("Is2DFileModel. Invalid mesh file " + WideToUtf8(tiny)), std::string::npos);
    // The good file is removed as well, so the last count proves that its cached bytes survived
    // the refusal.
    std::filesystem::remove(m_Dir / "good.mdl");
    EXPECT_EQ(m_Loader.GetCountModel(good.c_str()), 2ul);
}

TEST_F(MeshLoaderTest, TruncatedAndCorruptFilesAreRefused)
{
    const std::vector<unsigned char> good = BuildNamed(0x0C3A, {MakeModel("A", 0), MakeModel("B", 0)});
    // Distance from one record to the next in this file. The type code and the count take four
    // bytes each, so record 0 starts at offset 8 and record 1 at 8 + length; the name follows four
    // bytes into a record.
    const std::size_t length = LayoutOf(0x0C3A).Fixed() + 8;
    // Applies one change to a fresh copy of the good file, so a case differs from it in a single
    // point and cannot affect the next one.
    auto with = [&](auto change) {
        std::vector<unsigned char> b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    // Records are numbered from 0 and the good file has two. A count of 3 and one of 0xFFFFFFFF
    // therefore fail alike at record 2, the first that has no bytes. Cutting two bytes into the
    // second record's length, or its last byte, fails at record 1. A short file such as the first
    // case ends inside the count.
    const Case cases[] = {
        {"no count", {0x3A, 0x0C, 0, 0, 2}, "TestFile. No model count in file"},
        {"cut in the last record", std::vector<unsigned char>(good.begin(), good.end() - 1),
         "TestFile. Truncated model file. Record = 1."},
        {"cut before a record length", std::vector<unsigned char>(good.begin(), good.begin() + 8 + length + 2),
         "TestFile. Truncated model file. Record = 1."},
        {"count past the records", with([](auto& b) { PutU32(b, 4, 3); }),
         "TestFile. Truncated model file. Record = 2."},
        {"huge count", with([](auto& b) { PutU32(b, 4, 0xFFFFFFFF); }), "TestFile. Truncated model file. Record = 2."},
        {"zero length", with([](auto& b) { PutU32(b, 8, 0); }), "TestFile. Invalid record length. Record = 0."},
        {"length short of the fields", with([&](auto& b) { PutU32(b, 8, LayoutOf(0x0C3A).Fixed() - 1); }),
         "TestFile. Invalid record length. Record = 0."},
        {"length past the end", with([&](auto& b) { PutU32(b, 8 + length, 0xFFFFFFF0); }),
         "TestFile. Truncated model file. Record = 1."},
        {"unterminated name", with([&](auto& b) { std::memset(&b[8 + length + 4], 'n', 50); }),
         "TestFile. Model name not terminated. Record = 1."},
    };
    const WString previous = Write("previous.mdl", BuildNamed(0x0C3C, {MakeModel("P", 0)}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Makes the intact file the cached one before each case, so the path check below can tell
        // whether the bad file displaced it.
        ASSERT_EQ(m_Loader.GetCountModel(previous.c_str()), 1ul);
        // The name is the same for each case, which works without a Release because a refused file
        // is not cached under its path.
        const WString path = Write("bad.mdl", c.bytes);
        const std::string reports = Reports([&] { EXPECT_EQ(m_Loader.GetCountModel(path.c_str()), 0u); });
        EXPECT_NE(reports.find(c.message), std::string::npos) << reports;
        EXPECT_EQ(WString(m_Loader.GetTempFile()), previous);
        // Bytes handed over in memory go through the same refusal; 0 would mean success.
        EXPECT_NE(m_Loader.LoadFileFromMemory(u"mem"_w, c.bytes.data(), c.bytes.size()), 0);
    }
}

TEST_F(MeshLoaderTest, MemoryEntryServesItsBytesUnderItsPath)
{
    const std::vector<unsigned char> bytes = BuildNamed(0x0C3F, {MakeModel("Flat", 0)});
    // No such file needs to exist: the path serves as the cache key, and the queries below find
    // the bytes under it.
    ASSERT_EQ(m_Loader.LoadFileFromMemory(u"C:\\m\\flat.mdl"_w, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(m_Loader.Is2DFileModel(u"C:\\m\\flat.mdl"_w), 1);
    EXPECT_EQ(m_Loader.GetNumberModelFromName(u"C:\\m\\flat.mdl"_w, u"Flat"_w), 0);
}

TEST_F(MeshLoaderTest, TestFileNameMatchesWholeComponents)
{
    struct Case {
        const unsigned short* cached;
        const unsigned short* name;
        int expected;
    };
    // A name matches when it is the end of the cached path and starts right after a backslash,
    // slash or colon, or is the whole path. So a.mdl does not match ba.mdl, while a name may span
    // several components, as m\a.mdl does. Case counts, and an empty name matches nothing.
    const Case cases[] = {
        {u"C:\\m\\a.mdl"_w, u"a.mdl"_w, 1}, {u"C:\\m\\ba.mdl"_w, u"a.mdl"_w, 0}, {u"C:\\m\\a.mdl"_w, u"m\\a.mdl"_w, 1},
        {u"C:a.mdl"_w, u"a.mdl"_w, 1},      {u"a.mdl"_w, u"a.mdl"_w, 1},         {u"/data/a.mdl"_w, u"a.mdl"_w, 1},
        {u"C:\\m\\a.mdl"_w, u"A.mdl"_w, 0}, {u"C:\\m\\a.mdl"_w, u""_w, 0},       {u"a.mdl"_w, u"xa.mdl"_w, 0},
    };
    // Only the path matters here, so one valid content serves for all cases.
    const std::vector<unsigned char> bytes = BuildZel();
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.cached) + " / " + WideToUtf8(c.name));
        ASSERT_EQ(m_Loader.LoadFileFromMemory(c.cached, bytes.data(), bytes.size()), 0);
        EXPECT_EQ(m_Loader.TestFileName(c.name), c.expected);
    }
    EXPECT_EQ(m_Loader.TestFileName(nullptr), 0);
}

TEST_F(MeshLoaderTest, DispatchTableChoosesTheBodyReaders)
{
    using L = CMeshLoader;
    // Expected table entry for one type code: a body reader for each kind of load, and the 2D
    // flag. The flag does not change the point and triangle readers, but 0x0C3D has another mesh
    // reader than 0x0C3A.
    struct Row {
        int32_t type;
        L::EBodyReader mesh, point, triangle, animation;
        int is2D;
    };
    const Row rows[] = {
        {0x0EFF, L::BodyEff, L::BodyNone, L::BodyNone, L::BodyRefused, 0},
        {0x0C3A, L::BodyZelm, L::BodyNone, L::BodyNone, L::BodyRefused, 0},
        {0x0C3B, L::BodyNone, L::BodyNone, L::BodyZelt, L::BodyRefused, 0},
        {0x0C3C, L::BodyNone, L::BodyZelp, L::BodyNone, L::BodyRefused, 0},
        {0x0C3D, L::BodyFm2d, L::BodyNone, L::BodyNone, L::BodyRefused, 1},
        {0x0C3E, L::BodyNone, L::BodyNone, L::BodyZelt, L::BodyRefused, 1},
        {0x0C3F, L::BodyNone, L::BodyZelp, L::BodyNone, L::BodyRefused, 1},
        {0xC3, L::BodyZel, L::BodyNone, L::BodyNone, L::BodyZel, 0},
        {0x0C40, L::BodyNone, L::BodyNone, L::BodyNone, L::BodyRefused, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        const L::SModelFormat* f = L::FindModelFormat(r.type);
        // The last row is an unknown type. It gets an entry too, without readers, so callers can
        // use the result without a null check for such files.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_Mesh, r.mesh);
        EXPECT_EQ(f->m_Point, r.point);
        EXPECT_EQ(f->m_Triangle, r.triangle);
        EXPECT_EQ(f->m_AnimationMesh, r.animation);
        EXPECT_EQ(f->m_Is2D, r.is2D);
    }
}

TEST_F(MeshLoaderTest, LoadStepsSplitThePathAndReportByOperation)
{
    const WString path = Write("ship.mdl", BuildNamed(0x0C3A, {MakeModel("Hull", 0)}));
    // BeginLoad brings the file into the cache, splits its path into directory and file name, and
    // returns the table entry that names the body reader.
    const CMeshLoader::SModelFormat* format = m_Loader.BeginLoad(TestLoader::OpLoadMesh, path.c_str());
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->m_Mesh, CMeshLoader::BodyZelm);
    // Joining an empty name adds the closing separator, which the loader keeps on the directory.
    EXPECT_EQ(m_Loader.ModelDir(), (m_Dir / "").string());
    EXPECT_EQ(m_Loader.ModelFile(), "ship.mdl");

    // The file is readable, but its type refuses animation loading, so the report speaks of the
    // format. The missing file below is reported as an invalid mesh file instead. The operation
    // passed in picks the method name at the start of the text.
    std::string reports =
        Reports([&] { EXPECT_EQ(m_Loader.BeginLoad(TestLoader::OpLoadAnimationMesh, path.c_str()), nullptr); });
    EXPECT_NE(reports.find("LoadAnimationMesh. Invalid format file. File: " + WideToUtf8(path)), std::string::npos);

    reports = Reports([&] { EXPECT_EQ(m_Loader.BeginLoad(TestLoader::OpLoadPoint, u"C:\\none.mdl"_w), nullptr); });
    EXPECT_NE(reports.find("LoadPoint. Invalid mesh file C:\\none.mdl"), std::string::npos);

    reports =
        Reports([&] { EXPECT_EQ(m_Loader.FindNumberForLoad(TestLoader::OpLoadMesh, path.c_str(), u"Keel"_w), -1); });
    EXPECT_NE(reports.find("LoadMesh. No find model name Keel from file " + WideToUtf8(path) + "."), std::string::npos);

    // ReportLoadFailure takes no path, so the file in its report comes from the loader's own
    // state. This call makes that ship.mdl after the failed load of another path.
    ASSERT_NE(m_Loader.BeginLoad(TestLoader::OpLoadMesh, path.c_str()), nullptr);
    reports = Reports([&] { m_Loader.ReportLoadFailure(TestLoader::OpLoadMesh, 3); });
    EXPECT_NE(reports.find("LoadMesh. Load mesh Number = 3 File: " + WideToUtf8(path)), std::string::npos);

    const std::vector<unsigned char> zel = BuildZel();
    // A drive-relative path has no slash, so the split must fall after the colon, giving C: and
    // anim.zel. The bytes come from memory, since no file is written under that path.
    ASSERT_EQ(m_Loader.LoadFileFromMemory(u"C:anim.zel"_w, zel.data(), zel.size()), 0);
    ASSERT_NE(m_Loader.BeginLoad(TestLoader::OpLoadAnimationMesh, u"C:anim.zel"_w), nullptr);
    EXPECT_EQ(m_Loader.ModelDir(), "C:");
    EXPECT_EQ(m_Loader.ModelFile(), "anim.zel");
}
