// Both checks walk the data the way stb_image does. JPEG: segments are skipped
// by their length, entropy-coded data byte by byte up to the next marker, and
// bytes past the end read as zero, as our stream callbacks hand them to stb.
// PNM: the three header numbers after the same blanks and comments stb skips.
// PNG: chunk lengths, which stb trusts when it grows its data buffer, so a
// short file claiming a 4 GB chunk would have it allocate that much.
#include "Platform/Image/StbInputCheck.h"

#include <algorithm>

namespace zelplat {

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kDefineHuffmanTable = 0xC4;
constexpr uint32_t kMaxTableCodes = 256;
constexpr size_t kTableHeaderSize = 17; // class and slot, then 16 code counts
// Far above any accepted size or sample range, far below an int overflow.
constexpr uint32_t kMaxPnmNumber = 1u << 24;

struct ByteSource {
    const uint8_t* data;
    size_t size;

    uint32_t At(size_t i) const { return i < size ? data[i] : 0; }
};

// Markers that stand alone, without a length: stuffed zero, TEM, RSTn, SOI.
bool HasNoSegment(uint8_t marker)
{
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= kStartOfImage);
}

bool TablesFit(const ByteSource& bytes, size_t start, int64_t length)
{
    size_t at = start;
    while (length > 0 && at < bytes.size) {
        uint32_t codes = 0;
        for (size_t i = 1; i < kTableHeaderSize; ++i)
            codes += bytes.At(at + i);
        if (codes > kMaxTableCodes) return false;
        length -= int64_t(kTableHeaderSize + codes);
        at += kTableHeaderSize + codes;
    }
    return true;
}

// Position just after the SOI marker, or 0 when the data does not open with one.
size_t SkipStartOfImage(const ByteSource& bytes)
{
    size_t at = 0;
    while (at < bytes.size && bytes.data[at] == kMarkerPrefix)
        ++at;
    if (at == 0 || at >= bytes.size || bytes.data[at] != kStartOfImage) return 0;
    return at + 1;
}

bool JpegHuffmanTablesFit(const uint8_t* data, size_t size)
{
    const ByteSource bytes{data, size};
    size_t at = SkipStartOfImage(bytes);
    if (at == 0) return true;
    while (at < size) {
        if (data[at] != kMarkerPrefix) {
            ++at;
            continue;
        }
        while (at < size && data[at] == kMarkerPrefix)
            ++at;
        if (at >= size) break;
        const uint8_t marker = data[at++];
        if (marker == kEndOfImage) break;
        if (HasNoSegment(marker)) continue;
        const uint32_t length = (bytes.At(at) << 8) | bytes.At(at + 1);
        if (marker == kDefineHuffmanTable && !TablesFit(bytes, at + 2, int64_t(length) - 2)) return false;
        if (length < 2) break;
        at += length;
    }
    return true;
}

bool IsPnmSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

size_t SkipPnmBlanks(const uint8_t* data, size_t size, size_t at)
{
    for (;;) {
        while (at < size && IsPnmSpace(data[at]))
            ++at;
        if (at >= size || data[at] != '#') return at;
        while (at < size && data[at] != '\n' && data[at] != '\r')
            ++at;
    }
}

bool PnmNumbersFit(const uint8_t* data, size_t size)
{
    if (size < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return true;
    size_t at = 2;
    for (int number = 0; number < 3; ++number) {
        at = SkipPnmBlanks(data, size, at);
        uint32_t value = 0;
        for (; at < size && data[at] >= '0' && data[at] <= '9'; ++at) {
            value = value * 10 + uint32_t(data[at] - '0');
            if (value > kMaxPnmNumber) return false;
        }
    }
    return true;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kPngChunkOverhead = 12; // length, type and CRC

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Every chunk must lie inside the data; the walk stops at IEND.
bool PngChunksFit(const uint8_t* data, size_t size)
{
    if (size < sizeof kPngSignature || !std::equal(kPngSignature, kPngSignature + 8, data)) return true;
    size_t at = sizeof kPngSignature;
    while (at + kPngChunkOverhead <= size) {
        const uint64_t length = BigEndian32(data + at);
        if (length > size - at - kPngChunkOverhead) return false;
        if (std::equal(data + at + 4, data + at + 8, "IEND")) return true;
        at += kPngChunkOverhead + length;
    }
    return at == size;
}

} // namespace

bool StbCanReadSafely(const uint8_t* data, size_t size)
{
    return JpegHuffmanTablesFit(data, size) && PnmNumbersFit(data, size) && PngChunksFit(data, size);
}

} // namespace zelplat
