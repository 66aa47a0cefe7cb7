// Walks the marker segments the way stb_image does: segments are skipped by
// their length, entropy-coded data byte by byte up to the next marker, and
// bytes past the end read as zero, as our stream callbacks hand them to stb.
#include "Platform/Image/JpegTableCheck.h"

namespace zelplat {

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kDefineHuffmanTable = 0xC4;
constexpr uint32_t kMaxTableCodes = 256;
constexpr size_t kTableHeaderSize = 17; // class and slot, then 16 code counts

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

} // namespace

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

} // namespace zelplat
