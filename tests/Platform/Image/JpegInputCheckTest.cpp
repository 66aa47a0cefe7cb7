// Hand-written progressive JPEGs, 8x8 grey, one segment at a time, to show
// the scans stb_image mishandles: tables no segment defined and scan
// parameters outside their ranges are refused before stb sees them, with the
// reason.
#include "Platform/Image/JpegInputCheck.h"
#include "ImageTestSupport.h"
#include "JpegSamples.h"
#include "Platform/Image/ImageDecoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelplat;

namespace {

constexpr uint8_t kDhtDc0 = 0x00;
constexpr uint8_t kDhtAc0 = 0x10;

class JpegWriter {
  public:
    JpegWriter() { Marker(0xD8); }

    JpegWriter& Marker(uint8_t marker)
    {
        bytes.push_back(0xFF);
        bytes.push_back(marker);
        return *this;
    }
    // Lengths are big-endian and count themselves.
    JpegWriter& Segment(uint8_t marker, const std::vector<uint8_t>& payload)
    {
        Marker(marker);
        bytes.push_back(uint8_t((payload.size() + 2) >> 8));
        bytes.push_back(uint8_t(payload.size() + 2));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    JpegWriter& Quantisation() { return Segment(0xDB, Ones(65, 0)); }
    // 16-bit entries: the DC one first, then 63 ones.
    JpegWriter& Quantisation16(uint16_t dc)
    {
        std::vector<uint8_t> payload = {0x10, uint8_t(dc >> 8), uint8_t(dc)};
        for (int i = 1; i < 64; ++i) {
            payload.push_back(0);
            payload.push_back(1);
        }
        return Segment(0xDB, payload);
    }
    // Grey, 8 pixels high, width pixels wide.
    JpegWriter& Frame(uint8_t marker = 0xC2, uint8_t width = 8)
    {
        return Segment(marker, {8, 0, 8, 0, width, 1, 1, 0x11, 0});
    }
    // One code of one bit, '0', for symbol.
    JpegWriter& Table(uint8_t classAndSlot, uint8_t symbol)
    {
        std::vector<uint8_t> payload(17, 0);
        payload[0] = classAndSlot;
        payload[1] = 1;
        payload.push_back(symbol);
        return Segment(0xC4, payload);
    }
    JpegWriter& Scan(uint8_t dcTable, uint8_t acTable, uint8_t start, uint8_t end, uint8_t high, uint8_t low,
                     const std::vector<uint8_t>& entropy)
    {
        Segment(0xDA, {1, 1, uint8_t(dcTable << 4 | acTable), start, end, uint8_t(high << 4 | low)});
        bytes.insert(bytes.end(), entropy.begin(), entropy.end());
        return *this;
    }
    std::vector<uint8_t> End() { return Marker(0xD9).bytes; }

    std::vector<uint8_t> bytes;

  private:
    static std::vector<uint8_t> Ones(size_t count, uint8_t first)
    {
        std::vector<uint8_t> v(count, 1);
        v[0] = first;
        return v;
    }
};

// Code '0' decodes DC difference 0; the rest of the byte is padding ones.
const std::vector<uint8_t> kOneZeroDc = {0x7F};

std::string RefusalOf(const std::vector<uint8_t>& file)
{
    DecodedImage image;
    if (DecodeImage(file.data(), file.size(), image)) return "";
    EXPECT_TRUE(image.levels.empty());
    return ImageFailureReason();
}

} // namespace

TEST(JpegInputCheck, SoundProgressiveDcScanDecodes)
{
    const std::vector<uint8_t> file =
        JpegWriter().Quantisation().Frame().Table(kDhtDc0, 0).Scan(0, 0, 0, 0, 0, 0, kOneZeroDc).End();
    EXPECT_EQ(JpegInputProblem(file.data(), file.size()), nullptr);
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image)) << ImageFailureReason();
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(imagetest::Texel(image.levels[0], 8, 3, 3), 0xFF808080u);
    EXPECT_STREQ(ImageFailureReason(), "");
}

// stb decodes such a scan from the table slot's leftover memory: with the
// heap's garbage there it read 200 KB before the table.
TEST(JpegInputCheck, ScanWithTableNoSegmentDefinedIsRefused)
{
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"DC slot 1", JpegWriter().Quantisation().Frame().Table(kDhtDc0, 0).Scan(1, 0, 0, 0, 0, 0, kOneZeroDc).End(),
         "DC Huffman table"},
        {"no table", JpegWriter().Quantisation().Frame().Scan(0, 0, 0, 0, 0, 0, kOneZeroDc).End(), "DC Huffman table"},
        {"table after the scan",
         JpegWriter().Quantisation().Frame().Scan(0, 0, 0, 0, 0, 0, kOneZeroDc).Table(kDhtDc0, 0).End(),
         "DC Huffman table"},
        {"AC table of the DC class",
         JpegWriter()
             .Quantisation()
             .Frame()
             .Table(kDhtDc0, 0)
             .Scan(0, 0, 0, 0, 0, 0, kOneZeroDc)
             .Scan(0, 0, 1, 63, 0, 0, {0x7F})
             .End(),
         "AC Huffman table"},
        {"baseline without AC table",
         JpegWriter().Quantisation().Frame(0xC0).Table(kDhtDc0, 0).Scan(0, 0, 0, 63, 0, 0, {0x3F}).End(),
         "AC Huffman table"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(JpegInputProblem(c.file.data(), c.file.size()), nullptr) << c.name;
        EXPECT_NE(RefusalOf(c.file).find(c.reason), std::string::npos) << c.name << ": " << RefusalOf(c.file);
    }
}

TEST(JpegInputCheck, ScanParametersOutsideTheirRangesAreRefused)
{
    const struct {
        const char* name;
        uint8_t frame, start, end, high, low;
    } cases[] = {
        {"band past 63", 0xC2, 1, 64, 0, 0},
        {"band backwards", 0xC2, 9, 3, 0, 0},
        {"DC and AC mixed", 0xC2, 0, 5, 0, 0},
        {"approximation past 13", 0xC2, 0, 0, 0, 14},
        {"refinement of more than one bit", 0xC2, 0, 0, 3, 1},
        {"baseline with a band start", 0xC0, 1, 63, 0, 0},
        {"baseline with approximation", 0xC0, 0, 63, 0, 1},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> file = JpegWriter()
                                              .Quantisation()
                                              .Frame(c.frame)
                                              .Table(kDhtDc0, 0)
                                              .Table(kDhtAc0, 0)
                                              .Scan(0, 0, c.start, c.end, c.high, c.low, kOneZeroDc)
                                              .End();
        EXPECT_NE(JpegInputProblem(file.data(), file.size()), nullptr) << c.name;
        EXPECT_NE(RefusalOf(file), "") << c.name;
    }
}

TEST(JpegInputCheck, ScanNamingComponentsBadlyIsRefused)
{
    JpegWriter unknown;
    unknown.Quantisation().Frame().Table(kDhtDc0, 0).Segment(0xDA, {1, 7, 0x00, 0, 0, 0});
    const std::vector<uint8_t> unknownFile = unknown.End();
    EXPECT_NE(RefusalOf(unknownFile).find("component"), std::string::npos);

    // The fuzz run's find: an AC slot of 8 in a DC scan, which never decodes with it.
    const std::vector<uint8_t> slotFile =
        JpegWriter().Quantisation().Frame().Table(kDhtDc0, 0).Scan(0, 8, 0, 0, 0, 0, kOneZeroDc).End();
    EXPECT_NE(RefusalOf(slotFile).find("slot past 3"), std::string::npos) << RefusalOf(slotFile);

    JpegWriter early;
    early.Quantisation().Table(kDhtDc0, 0).Scan(0, 0, 0, 0, 0, 0, kOneZeroDc).Frame();
    const std::vector<uint8_t> earlyFile = early.End();
    EXPECT_NE(JpegInputProblem(earlyFile.data(), earlyFile.size()), nullptr);
}

// A first AC scan whose data ends before its first coefficient: stb meets the
// marker with no bits left, takes the 8 bits of code '0' and a 7-bit value
// anyway, and its bit count goes negative; the next refill shifts by 32.
TEST(JpegInputCheck, ScanWhoseDataEndsInsideACoefficientIsRefused)
{
    const std::vector<uint8_t> file = JpegWriter()
                                          .Quantisation()
                                          .Frame()
                                          .Table(kDhtDc0, 0)
                                          .Table(kDhtAc0, 0x07)
                                          .Scan(0, 0, 0, 0, 0, 0, kOneZeroDc)
                                          .Scan(0, 0, 1, 63, 0, 0, {})
                                          .End();
    EXPECT_NE(RefusalOf(file).find("ends inside"), std::string::npos) << RefusalOf(file);
}

// stb sums the DC differences in an int and multiplies the sum by the
// quantisation entry: two blocks of the largest difference and a 16-bit entry
// of 65535 overflow it.
TEST(JpegInputCheck, DcSumsThatOverflowAreRefused)
{
    // Per block: DC code '0', 15 one bits (+32767), AC code '0' (end of block).
    const std::vector<uint8_t> twoBlocks = {0x7F, 0xFF, 0x00, 0x3F, 0xFF, 0x00, 0xBF};
    auto file = [&](uint16_t dc) {
        return JpegWriter()
            .Quantisation16(dc)
            .Frame(0xC0, 16)
            .Table(kDhtDc0, 15)
            .Table(kDhtAc0, 0x00)
            .Scan(0, 0, 0, 63, 0, 0, twoBlocks)
            .End();
    };
    EXPECT_EQ(RefusalOf(file(2)), "") << "the same data with a small entry decodes";
    EXPECT_NE(RefusalOf(file(65535)).find("overflow"), std::string::npos) << RefusalOf(file(65535));
}

TEST(JpegInputCheck, EncodedSamplesStillDecode)
{
    for (const std::vector<uint8_t>* file :
         {&imagetest::kProgressive420, &imagetest::kProgressive444Restart, &imagetest::kBaseline422Restart}) {
        EXPECT_EQ(JpegInputProblem(file->data(), file->size()), nullptr);
        DecodedImage image;
        ASSERT_TRUE(DecodeImage(file->data(), file->size(), image)) << ImageFailureReason();
        EXPECT_EQ(image.width, 27u);
        EXPECT_EQ(image.height, 19u);
    }
}

// Run under the sanitizers, this shows that no cut leads stb into undefined
// behaviour: every prefix of each sample, closed with an end marker, is decoded
// or refused, and the cuts inside a code are refused.
TEST(JpegInputCheck, EverySampleCutShortIsDecodedOrRefused)
{
    for (const std::vector<uint8_t>* sample :
         {&imagetest::kProgressive420, &imagetest::kProgressive444Restart, &imagetest::kBaseline422Restart}) {
        size_t refused = 0;
        for (size_t keep = 2; keep + 2 < sample->size(); ++keep) {
            std::vector<uint8_t> cut(sample->begin(), sample->begin() + keep);
            cut.push_back(0xFF);
            cut.push_back(0xD9);
            if (!RefusalOf(cut).empty()) ++refused;
        }
        EXPECT_GT(refused, 0u);
    }
}

// No scan writes a DC coefficient and the one AC scan ends its only band at
// once: stb reads coefficients it allocated but never wrote. Given zeroed
// memory they are 0, the mid grey; from the heap (under the sanitizers, 0xBE
// bytes) they put whatever the heap held into the texture.
TEST(JpegInputCheck, CoefficientsNoScanWroteDecodeAsZero)
{
    const std::vector<uint8_t> file =
        JpegWriter().Quantisation().Frame().Table(kDhtAc0, 0x00).Scan(0, 0, 1, 63, 0, 0, {0x7F}).End();
    DecodedImage image;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image)) << ImageFailureReason();
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            ASSERT_EQ(imagetest::Texel(image.levels[0], 8, x, y), 0xFF808080u) << x << ", " << y;
}
