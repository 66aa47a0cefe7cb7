// The bounds-checked reader of binary files: values, bounds, sizes that
// overflow, the sticky failure and terminated fixed fields.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Core/ByteReader.h"

using zelcore::CByteReader;

namespace {

// Three little-endian four-byte values and two spare bytes: 0x04030201, -2 (FE FF FF FF), 1.0f (00
// 00 80 3F), then AA and BB. The tests below count on these offsets and on the total of 14.
constexpr std::array<unsigned char, 14> kBytes = {0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0xFF,
                                                  0xFF, 0x00, 0x00, 0x80, 0x3F, 0xAA, 0xBB};

} // namespace

TEST(ByteReader, ReadsLittleEndianValues)
{
    CByteReader r(kBytes.data(), kBytes.size());
    EXPECT_EQ(r.U32(), 0x04030201u);
    EXPECT_EQ(r.I32(), -2);
    EXPECT_EQ(r.F32(), 1.0f);
    EXPECT_EQ(r.U8(), 0xAA);
    EXPECT_EQ(r.Remaining(), 1u);
    r.Seek(0);
    EXPECT_EQ(r.U16(), 0x0201);
    // Starts at offset 2, right after the U16, so the eight bytes 03 04 FE FF FF FF 00 00 straddle
    // the earlier values and are not aligned.
    EXPECT_EQ(r.U64(), 0x0000FFFFFFFE0403ull);
    EXPECT_FALSE(r.Failed());
}

TEST(ByteReader, AReadPastTheEndReadsNothingAndFails)
{
    struct SCase {
        const char* m_Read;
        std::size_t m_Left;
    };
    // Each read with one byte fewer than it needs.
    const SCase cases[] = {{"U8", 0}, {"U16", 1}, {"U32", 3}, {"I32", 3}, {"F32", 3}, {"U64", 7}};
    for (const SCase& c : cases) {
        // A new reader for each case, since a failure sticks and would make the later cases pass
        // for the wrong reason.
        CByteReader r(kBytes.data(), kBytes.size());
        r.Seek(kBytes.size() - c.m_Left);
        const std::string read = c.m_Read;
        // Starts at 1 so that the zero expected below has to come from the failed read itself.
        uint64_t value = 1;
        if (read == "U8") value = r.U8();
        if (read == "U16") value = r.U16();
        if (read == "U32") value = r.U32();
        if (read == "I32") value = static_cast<uint32_t>(r.I32());
        if (read == "F32") value = r.F32() == 0.0f ? 0 : 1;
        if (read == "U64") value = r.U64();
        EXPECT_EQ(value, 0u) << read;
        EXPECT_TRUE(r.Failed()) << read;
        EXPECT_EQ(r.Offset(), kBytes.size() - c.m_Left) << read << " moved";
    }
}

TEST(ByteReader, AFailureIsStickySoNothingIsReadOutOfStepAfterIt)
{
    // Six bytes: the first U32 takes four, the second finds two and fails without moving, so the
    // offset stays at 4 through every call that follows.
    CByteReader r(kBytes.data(), 6);
    r.U32();
    EXPECT_EQ(r.U32(), 0u);
    ASSERT_TRUE(r.Failed());
    EXPECT_EQ(r.U8(), 0) << "two bytes are left, but the record is already broken";
    EXPECT_EQ(r.U16(), 0);
    unsigned char out[2] = {9, 9};
    EXPECT_FALSE(r.Bytes(out, 1));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(r.Has(1, 1));
    // Even requests for zero bytes are refused once the reader has failed; on a reader that has
    // not failed, Skip(0) succeeds, as the empty reader's test shows.
    EXPECT_FALSE(r.Skip(0));
    EXPECT_EQ(r.Take(0), nullptr);
    EXPECT_TRUE(r.Sub(0).Failed());
    EXPECT_EQ(r.Offset(), 4u);

    CByteReader invalid(kBytes.data(), kBytes.size());
    invalid.Fail();
    EXPECT_EQ(invalid.U8(), 0) << "a value found invalid fails the reader as a short read does";
}

TEST(ByteReader, BytesAndTakeStopAtTheEnd)
{
    CByteReader r(kBytes.data(), kBytes.size());
    const unsigned char* p = r.Take(4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, kBytes.data());
    std::vector<unsigned char> out(kBytes.size(), 0x55);
    // Four bytes are taken, so 10 are left and 11 are asked for. The first 11 of the 14 output
    // bytes become 0 and the last three keep 0x55.
    EXPECT_FALSE(r.Bytes(out.data(), kBytes.size() - 3)) << "one byte more than is left";
    std::vector<unsigned char> expected(kBytes.size(), 0);
    std::fill(expected.end() - 3, expected.end(), 0x55);
    EXPECT_EQ(out, expected) << "the requested bytes are zeroed, nothing past them is written";
    EXPECT_EQ(r.Offset(), 4u);
}

TEST(ByteReader, SizesThatOverflowAreRefusedBeforeAnyByteIsWritten)
{
    const std::size_t max = std::numeric_limits<std::size_t>::max();
    struct SCase {
        std::size_t m_Count, m_Size;
        bool m_Has;
    };
    // The products of the first two wrap to 0 and to 4.
    const SCase cases[] = {{max / 2 + 1, 2, false}, {max / 4 + 2, 4, false}, {max, 1, false}, {3, 4, true},
                           {4, 4, false},           {0, max, true},          {max, 0, true},  {14, 1, true}};
    // Where size_t has 64 bits, 2^63 x 2 wraps to 0 and (2^62 + 1) x 4 wraps to 4; both would seem
    // to fit in 14 bytes if the product were simply compared. A zero count or size needs no bytes
    // and fits, as does exactly 14.
    for (const SCase& c : cases) {
        CByteReader r(kBytes.data(), kBytes.size());
        EXPECT_EQ(r.Has(c.m_Count, c.m_Size), c.m_Has) << c.m_Count << " x " << c.m_Size;
        EXPECT_FALSE(r.Failed()) << "Has only asks";
    }
    CByteReader r(kBytes.data(), kBytes.size());
    unsigned char out[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // Differs from a short Bytes, which zeroes what was requested: the true size here cannot be
    // expressed, so the output must stay untouched.
    EXPECT_FALSE(r.Array(out, max / 2 + 1, 2));
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(out[0], 7) << "an overflowing size writes nothing";
    EXPECT_EQ(r.Offset(), 0u);

    CByteReader fits(kBytes.data(), kBytes.size());
    uint32_t words[3] = {};
    EXPECT_TRUE(fits.Array(words, 3, sizeof(uint32_t)));
    EXPECT_EQ(fits.Offset(), 12u);
    EXPECT_FALSE(fits.Skip(3));
    EXPECT_EQ(fits.Offset(), 12u);
}

TEST(ByteReader, SeekAndSkipStayInsideTheBuffer)
{
    CByteReader r(kBytes.data(), kBytes.size());
    // The end itself is a valid position with nothing left to read; one past it is refused further
    // down.
    EXPECT_TRUE(r.Seek(kBytes.size()));
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_TRUE(r.Seek(2));
    EXPECT_TRUE(r.Skip(kBytes.size() - 2));
    EXPECT_FALSE(r.Failed());
    CByteReader past(kBytes.data(), kBytes.size());
    past.Seek(5);
    EXPECT_FALSE(past.Seek(kBytes.size() + 1));
    EXPECT_TRUE(past.Failed());
    EXPECT_EQ(past.Offset(), 5u);
    CByteReader skip(kBytes.data(), kBytes.size());
    skip.Seek(5);
    // From offset 5 a plain sum would wrap to 4, which lies inside the buffer, so the skip has to
    // be checked against the bytes remaining.
    EXPECT_FALSE(skip.Skip(std::numeric_limits<std::size_t>::max()));
    EXPECT_EQ(skip.Offset(), 5u);
}

TEST(ByteReader, ASubReaderEndsWhereItsRecordEnds)
{
    CByteReader r(kBytes.data(), kBytes.size());
    // Sub moves the parent past the whole record at once, so the parent continues at offset 6
    // however much of the record is read or fails.
    CByteReader record = r.Sub(6);
    EXPECT_EQ(r.Offset(), 6u);
    EXPECT_EQ(record.Size(), 6u);
    EXPECT_EQ(record.U32(), 0x04030201u);
    EXPECT_EQ(record.U32(), 0u) << "the next record's bytes are not this one's";
    EXPECT_TRUE(record.Failed());
    EXPECT_FALSE(r.Failed()) << "the record's fault stays in the record";
    EXPECT_EQ(r.U16(), 0xFFFF);

    // The parent stands at 8 with six bytes left and 14 are asked for. This fault is the parent's
    // own, so both readers fail.
    CByteReader tooLong = r.Sub(kBytes.size());
    EXPECT_TRUE(tooLong.Failed());
    EXPECT_EQ(tooLong.U8(), 0);
    EXPECT_TRUE(r.Failed());
}

TEST(ByteReader, TerminatedFieldNeedsItsZeroInsideTheField)
{
    // Two adjacent four-byte fields: "ab" with its zero and a stray 'x' behind it, then "cdef",
    // which fills its field. The second is consumed, leaving the offset at 8, yet it fails and its
    // output is zeroed.
    const unsigned char field[] = {'a', 'b', 0, 'x', 'c', 'd', 'e', 'f'};
    CByteReader r(field, sizeof field);
    char name[4] = {'?', '?', '?', '?'};
    EXPECT_TRUE(r.TerminatedField(name, 4));
    EXPECT_STREQ(name, "ab");
    EXPECT_FALSE(r.TerminatedField(name, 4)) << "\"cdef\" has no terminator";
    EXPECT_EQ(std::memcmp(name, "\0\0\0\0", 4), 0);
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.Offset(), 8u);

    CByteReader shortField(field, 2);
    char cut[4] = {'?', '?', '?', '?'};
    EXPECT_FALSE(shortField.TerminatedField(cut, 4));
    EXPECT_EQ(std::memcmp(cut, "\0\0\0\0", 4), 0);
    CByteReader empty(field, sizeof field);
    EXPECT_FALSE(empty.TerminatedField(cut, 0)) << "a field of no bytes holds no terminator";
}

TEST(ByteReader, AnEmptyReaderReadsNothingWithoutTouchingMemory)
{
    // With no buffer at all, requests for zero bytes succeed, even into a null destination; the
    // first read of a real byte fails.
    CByteReader r;
    EXPECT_TRUE(r.Bytes(nullptr, 0));
    EXPECT_TRUE(r.Skip(0));
    EXPECT_TRUE(r.Has(0, 4));
    EXPECT_FALSE(r.Sub(0).Failed());
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.U8(), 0);
    EXPECT_TRUE(r.Failed());
}
