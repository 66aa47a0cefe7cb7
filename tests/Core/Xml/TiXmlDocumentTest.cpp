// The XML reader: loading from wide file names, refusing malformed text, the
// name lookups and walks, and the numeric readings of attribute values.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Core/Xml/TiXmlDocument.h"
#include "Core/Xml/TiXmlElement.h"
#include "Platform/Text/WideConvert.h"

using namespace zelcore;
using zelplat::Utf8ToWide;
using zelplat::WideToUtf8;
using zelplat::WString;

namespace {

// Documents are read either from files, which this fixture writes into a directory of its own, or
// straight from memory through Parse. Both ways build a tree that the tests walk by element name,
// ignoring case, and by sibling order. Values come back as UTF-16 whatever the encoding of the
// source, and the helpers below turn them into UTF-8 for comparison. The last tests look at single
// attribute values and their readings as numbers.
class XmlFileTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const std::string unique = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The test's name keeps the directories apart, and the accented letters make each load in
        // this fixture go through a path that is not plain ASCII.
        m_Dir = std::filesystem::temp_directory_path() / ("zel_xml_" + unique + "_\xC3\xA9t\xC3\xA9");
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }

    // Writes bytes to name inside the test directory; returns the wide path.
    WString Write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = m_Dir / name;
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return Utf8ToWide(path.string());
    }

    std::filesystem::path m_Dir;
};

std::string Value(const TiXmlNode* node)
{
    // A null node becomes a visible text, so a failed lookup shows up as a failed comparison
    // instead of a crash.
    return node == nullptr ? "<null>" : WideToUtf8(node->ValueUtf8());
}

std::string Attr(TiXmlElement* element, const char* name)
{
    // FindUpper ignores case, so tests may ask for "NAME" where the file has Name.
    const TiXmlAttribute* attribute = element->Attributes().FindUpper(name);
    return attribute == nullptr ? "<null>" : WideToUtf8(attribute->ValueUtf8());
}

// The third state element differs from the first only in the case of its name and is the only one
// with text inside. The comment stands before the elements to show that element walks pass over
// it.
const char* const kSettings = "<?xml version=\"1.0\"?>\n"
                              "<RenderConst>\n"
                              "  <!-- states -->\n"
                              "  <RenderState Name=\"ZEnable\" Type=\"7\"/>\n"
                              "  <SamplerState Name=\"MinFilter\" Type=\"6\"/>\n"
                              "  <renderstate Name=\"Lighting\" Type=\"137\">On</renderstate>\n"
                              "</RenderConst>\n";

} // namespace

TEST_F(XmlFileTest, LoadsFromWideNameWithBothConstructors)
{
    const WString path = Write("r\xC3\xA9glages.xml", kSettings);

    TiXmlDocument named(path.c_str());
    ASSERT_TRUE(named.LoadFile());
    EXPECT_EQ(Value(named.FirstChildElement()), "RenderConst");

    TiXmlDocument later;
    // A document made without a name takes it from this call, and FileName returns it afterwards.
    ASSERT_TRUE(later.LoadFile(path.c_str(), TiXmlEncodingDetect));
    EXPECT_EQ(Value(later.FirstChildElementUpper("renderconst")), "RenderConst");
    EXPECT_EQ(later.FileName(), path);
}

TEST_F(XmlFileTest, MissingFileFails)
{
    TiXmlDocument doc(Utf8ToWide((m_Dir / "absent.xml").string()).c_str());
    EXPECT_FALSE(doc.LoadFile());
    EXPECT_EQ(doc.FirstChild(), nullptr);
    TiXmlDocument unnamed;
    // With no name given, neither by constructor nor by call, loading fails instead of opening
    // anything.
    EXPECT_FALSE(unnamed.LoadFile());
}

TEST_F(XmlFileTest, Utf8TextBecomesUtf16Values)
{
    // The literal is split before "e" because a hex escape takes in every hex digit that follows
    // it, and e is one.
    const WString path = Write("u.xml", "<Font Name=\"Gr\xC3\xB6\xC3\x9F"
                                        "e \xE2\x82\xAC\xF0\x9F\x98\x80\">t\xC3\xA9xt</Font>");
    TiXmlDocument doc(path.c_str());
    ASSERT_TRUE(doc.LoadFile());
    TiXmlElement* font = doc.FirstChildElement();
    ASSERT_NE(font, nullptr);
    const WString name = font->Attributes().FindUpper("name")->ValueUtf8();
    // The last character lies beyond U+FFFF, so it takes two units, 0xD83D and 0xDE00.
    const WString expected = {u'G', u'r', 0x00F6, 0x00DF, u'e', u' ', 0x20AC, 0xD83D, 0xDE00};
    EXPECT_EQ(name, expected);
    ASSERT_NE(font->FirstChild(), nullptr);
    EXPECT_EQ(font->FirstChild()->Kind(), TiXmlNode::KindText);
    EXPECT_EQ(Value(font->FirstChild()), "t\xC3\xA9xt");
}

TEST_F(XmlFileTest, Utf16FilesAreDetectedByByteOrderMark)
{
    const std::string text = "<A b=\"\xC3\xA9\"/>";
    const WString wide = Utf8ToWide(text);
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    // The same units are written in both byte orders, each file starting with its mark. Reading
    // the wrong order would change every character, the tags included.
    for (zelplat::wchar16 unit : wide) {
        little += static_cast<char>(unit & 0xFF);
        little += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit >> 8);
        big += static_cast<char>(unit & 0xFF);
    }
    for (const std::string& bytes : {little, big}) {
        TiXmlDocument doc(Write("w.xml", bytes).c_str());
        ASSERT_TRUE(doc.LoadFile());
        EXPECT_EQ(Attr(doc.FirstChildElementUpper("a"), "B"), "\xC3\xA9");
    }
}

TEST(XmlDocument, MalformedTextIsAFailedLoadWithAnEmptyTree)
{
    // The two large inputs test depth: 20000 opening brackets in a row and 5000 elements that are
    // never closed. Both must end in an ordinary failure and not exhaust the stack.
    const std::string deep = std::string(20000, '<') + "a";
    std::string nested;
    for (int i = 0; i < 5000; ++i)
        nested += "<a>";
    // The case with a zero byte needs its length of 8 given, as the literal would otherwise end at
    // the zero. The one starting with a byte order mark has a single byte after it, half a UTF-16
    // unit.
    const std::string cases[] = {"",
                                 "   ",
                                 "<a>",
                                 "<a></b>",
                                 "<a x=1/>",
                                 "<a x=\"1\" x=\"2\"/>",
                                 "<a><!-- unterminated </a>",
                                 std::string("<a>\0</a>", 8),
                                 "\xFF\xFE<",
                                 deep,
                                 nested};
    for (const std::string& text : cases) {
        TiXmlDocument doc;
        // A good parse comes first, so the empty tree checked below shows that a failed parse
        // discards the earlier content.
        ASSERT_TRUE(doc.Parse("<ok/>", 5));
        EXPECT_FALSE(doc.Parse(text.data(), text.size())) << text.substr(0, 20);
        EXPECT_EQ(doc.FirstChild(), nullptr);
        EXPECT_STRNE(doc.ErrorText(), "");
    }
}

TEST(XmlDocument, NameLookupsIgnoreCaseAndWalkInOrder)
{
    TiXmlDocument doc;
    ASSERT_TRUE(doc.Parse(kSettings, std::strlen(kSettings)));
    TiXmlElement* root = doc.FirstChildElementUpper("RENDERCONST");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(doc.FirstChildElementUpper("RenderState"), nullptr) << "only direct children";
    EXPECT_EQ(root->FirstChildElementUpper(nullptr), nullptr);

    std::string seen;
    // Each step continues behind the element passed in, and null starts at the first child.
    // Passing the wrong element back would repeat or skip some.
    for (TiXmlElement* e = root->IterateChildrenElementUpper("RenderState", nullptr); e != nullptr;
         e = root->IterateChildrenElementUpper("RenderState", e)) {
        seen += Attr(e, "NAME") + ";";
    }
    EXPECT_EQ(seen, "ZEnable;Lighting;");

    seen.clear();
    for (TiXmlElement* e = root->IterateChildrenElement(nullptr); e != nullptr; e = root->IterateChildrenElement(e)) {
        seen += Value(e) + ";";
    }
    EXPECT_EQ(seen, "RenderState;SamplerState;renderstate;") << "the comment is no element";

    // The search begins after the given element, so the first child, itself a match, is passed
    // over and Lighting is found.
    TiXmlElement* lighting = root->IterateChildrenElementUpper("renderSTATE", root->FirstChildElement());
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(Value(lighting->FirstChild()), "On");
    EXPECT_EQ(root->FirstChildElement()->FirstChild(), nullptr);
    // The whole name has to match; the beginning of one is not enough.
    EXPECT_EQ(Attr(lighting, "Nam"), "<null>");
    EXPECT_EQ(lighting->Attributes().FindUpper(nullptr), nullptr);
    // An element of another parent is no place to continue from.
    EXPECT_EQ(root->IterateChildrenElement(root), nullptr);
}

TEST(XmlDocument, FirstChildTellsTextFromElements)
{
    const char text[] = "<a><b/>tail</a>";
    TiXmlDocument doc;
    ASSERT_TRUE(doc.Parse(text, sizeof(text) - 1));
    // The first child is the first node in document order, so the element before the text is
    // returned and not the text.
    TiXmlNode* first = doc.FirstChildElement()->FirstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Kind(), TiXmlNode::KindElement);
    EXPECT_NE(first->ToElement(), nullptr);
    EXPECT_EQ(first->Parent(), doc.FirstChildElement());
}

// One text with the result expected from each reading. Where a query is expected to fail, the
// value beside it is 0, which is also what IntValue returns then.
struct NumberCase {
    const char* text;
    int queryInt;   // result of QueryIntValue
    int intValue;   // stored value when it succeeds
    int queryDword; // result of QueryDwordValue
    DWORD dword;
    float floatValue;
};

TEST(XmlAttribute, NumericReadings)
{
    const int ok = TiXmlAttribute::QuerySuccess;
    const int bad = TiXmlAttribute::QueryWrongType;
    // The integer reading allows surrounding blanks and a sign, while the DWORD reading refuses
    // any sign, even in "+5", but accepts hex. Each stops at its own limit: 2147483648 is too
    // large for int only, 4294967296 for both. The lowest int is written as -2147483647 - 1
    // because 2147483648 by itself does not fit an int.
    const NumberCase cases[] = {
        {"42", ok, 42, ok, 42, 42.0f},
        {" -7 ", ok, -7, bad, 0, -7.0f},
        {"+5", ok, 5, bad, 0, 5.0f},
        {"2147483647", ok, 2147483647, ok, 2147483647ul, 2147483647.0f},
        {"-2147483648", ok, -2147483647 - 1, bad, 0, -2147483648.0f},
        {"2147483648", bad, 0, ok, 2147483648ul, 2147483648.0f},
        {"4294967295", bad, 0, ok, 4294967295ul, 4294967295.0f},
        {"4294967296", bad, 0, bad, 0, 4294967296.0f},
        {"0x1F", bad, 0, ok, 31, 0.0f},
        {"0XfF", bad, 0, ok, 255, 0.0f},
        {"0x", bad, 0, bad, 0, 0.0f},
        {"1.5", bad, 0, bad, 0, 1.5f},
        {"-0.25e1", bad, 0, bad, 0, -2.5f},
        {"12abc", bad, 0, bad, 0, 0.0f},
        {"", bad, 0, bad, 0, 0.0f},
        {"+-1", bad, 0, bad, 0, 0.0f},
        {"nan", bad, 0, bad, 0, 0.0f},
        {"1e40", bad, 0, bad, 0, 0.0f},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        const TiXmlAttribute attribute("v", c.text);
        // 99 is the expected value of no case, so finding it afterwards proves that the query left
        // the variable alone.
        int i = 99;
        EXPECT_EQ(attribute.QueryIntValue(&i), c.queryInt);
        EXPECT_EQ(i, c.queryInt == ok ? c.intValue : 99) << "a failed query stores nothing";
        EXPECT_EQ(attribute.IntValue(), c.intValue);
        DWORD d = 99;
        EXPECT_EQ(attribute.QueryDwordValue(&d), c.queryDword);
        EXPECT_EQ(d, c.queryDword == ok ? c.dword : 99ul);
        // The float reading has no failure code: text that is not wholly a number, hex, "nan" and
        // the too large "1e40" all give 0.
        EXPECT_FLOAT_EQ(attribute.FloatValue(), c.floatValue);
    }
}

TEST(XmlAttribute, EntitiesAreDecodedInValues)
{
    const char text[] = "<a v=\"x &lt; &#233; &amp;\"/>";
    TiXmlDocument doc;
    ASSERT_TRUE(doc.Parse(text, sizeof(text) - 1));
    // The named and the numeric entities are both decoded: &#233; is U+00E9, which is C3 A9 in
    // UTF-8.
    EXPECT_EQ(Attr(doc.FirstChildElement(), "v"), "x < \xC3\xA9 &");
}
