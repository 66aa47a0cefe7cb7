// The walk follows the data the way stb_image does: segments are skipped by
// their length, entropy-coded data is replayed as stb decodes it and then
// skipped byte by byte up to the next marker, and bytes past the end read as
// zero, as our stream callbacks hand them to stb. Tables stay defined from
// their segment to the end of the file, as in stb.
#include "Platform/Image/JpegInputCheck.h"

#include "Platform/Image/ImageDecoder.h"
#include "Platform/Image/JpegEntropyCheck.h"

#include <algorithm>
#include <memory>

namespace zelplat {

namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kBaselineFrame = 0xC0;
constexpr uint8_t kExtendedFrame = 0xC1;
constexpr uint8_t kProgressiveFrame = 0xC2;
constexpr uint8_t kDefineHuffmanTable = 0xC4;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kDefineQuantisation = 0xDB;
constexpr uint8_t kDefineRestartInterval = 0xDD;
constexpr uint32_t kMaxTableCodes = 256;
constexpr size_t kTableHeaderSize = 17; // class and slot, then 16 code counts
constexpr uint32_t kLastCoefficient = 63;
constexpr uint32_t kMaxSampling = 4;
// stb shifts by the successive approximation bits; beyond 13 they overflow a coefficient.
constexpr uint32_t kMaxApproximationBit = 13;
constexpr const char* kTooLarge = "decoding the image needs more memory than the reader may use";

struct Walk {
    JpegBytes bytes;
    JpegFrame frame;
    JpegTables tables;
    CJpegCoefficientMap coefficients;
};

// Markers that stand alone, without a length: stuffed zero, TEM, RSTn, SOI.
bool HasNoSegment(uint8_t marker)
{
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= kStartOfImage);
}

uint32_t BigEndian16(const JpegBytes& bytes, size_t at)
{
    return (bytes.At(at) << 8) | bytes.At(at + 1);
}

const char* ReadTables(Walk& walk, size_t at, int64_t length)
{
    const JpegBytes& bytes = walk.bytes;
    while (length > 0) {
        uint8_t counts[16];
        uint32_t codes = 0;
        for (size_t i = 0; i < 16; ++i) {
            counts[i] = uint8_t(bytes.At(at + 1 + i));
            codes += counts[i];
        }
        if (codes > kMaxTableCodes) return "a JPEG Huffman table holds more than 256 codes";
        const uint32_t tableClass = bytes.At(at) >> 4;
        const uint32_t slot = bytes.At(at) & 15;
        if (tableClass > 1 || slot >= kJpegTableSlots) return "a JPEG Huffman table has a bad class or slot";
        uint8_t values[kMaxTableCodes];
        for (uint32_t i = 0; i < codes; ++i)
            values[i] = uint8_t(bytes.At(at + kTableHeaderSize + i));
        JpegHuffman& table = tableClass == 0 ? walk.tables.dc[slot] : walk.tables.ac[slot];
        if (!BuildJpegHuffman(table, counts, values)) return "a JPEG Huffman table has bad code lengths";
        length -= int64_t(kTableHeaderSize + codes);
        at += kTableHeaderSize + codes;
    }
    return nullptr;
}

// Only the DC entry matters here: stb scales the summed DC differences by it.
const char* ReadQuantisation(Walk& walk, size_t at, int64_t length)
{
    const JpegBytes& bytes = walk.bytes;
    while (length > 0) {
        const uint32_t precision = bytes.At(at) >> 4;
        const uint32_t slot = bytes.At(at) & 15;
        if (precision > 1 || slot >= kJpegTableSlots) return "a JPEG quantisation table has a bad precision or slot";
        walk.tables.dcQuant[slot] = precision == 1 ? BigEndian16(bytes, at + 1) : bytes.At(at + 1);
        const size_t tableSize = 1 + 64 * (precision + 1);
        length -= int64_t(tableSize);
        at += tableSize;
    }
    return nullptr;
}

// stb's peak for the frame: a plane per component over whole MCUs, for a
// progressive file its coefficients (2 bytes a sample) too, and the output.
uint64_t StbJpegBytes(const JpegFrame& frame)
{
    uint64_t bytes = uint64_t(frame.width) * frame.height * frame.count;
    for (uint32_t i = 0; i < frame.count; ++i) {
        const JpegComponent& c = frame.components[i];
        bytes += uint64_t(c.blocksWide) * c.blocksHigh * 64 * (frame.progressive ? 3 : 1);
    }
    return bytes;
}

void LayOutFrame(JpegFrame& frame)
{
    uint32_t hMax = 1;
    uint32_t vMax = 1;
    for (uint32_t i = 0; i < frame.count; ++i) {
        hMax = std::max(hMax, frame.components[i].h);
        vMax = std::max(vMax, frame.components[i].v);
    }
    frame.mcusWide = (frame.width + hMax * 8 - 1) / (hMax * 8);
    frame.mcusHigh = (frame.height + vMax * 8 - 1) / (vMax * 8);
    for (uint32_t i = 0; i < frame.count; ++i) {
        JpegComponent& c = frame.components[i];
        c.blocksWide = frame.mcusWide * c.h;
        c.blocksHigh = frame.mcusHigh * c.v;
        c.ownWide = ((frame.width * c.h + hMax - 1) / hMax + 7) >> 3;
        c.ownHigh = ((frame.height * c.v + vMax - 1) / vMax + 7) >> 3;
    }
}

// stb reads the first frame header only and refuses any later one; it
// refuses the malformed ones this walk refuses too.
const char* ReadFrame(Walk& walk, size_t at, uint8_t marker)
{
    JpegFrame& frame = walk.frame;
    if (frame.seen) return nullptr;
    const JpegBytes& bytes = walk.bytes;
    frame.seen = true;
    frame.progressive = marker == kProgressiveFrame;
    frame.height = BigEndian16(bytes, at + 3);
    frame.width = BigEndian16(bytes, at + 5);
    frame.count = bytes.At(at + 7);
    if (frame.width == 0 || frame.height == 0 || frame.width > kImageMaxDimension || frame.height > kImageMaxDimension)
        return "the JPEG frame has a zero side or one over the limits";
    if (frame.count != 1 && frame.count != 3 && frame.count != 4) return "the JPEG frame has a bad component count";
    uint32_t hMax = 1;
    uint32_t vMax = 1;
    for (uint32_t i = 0; i < frame.count; ++i) {
        JpegComponent& c = frame.components[i];
        c.id = bytes.At(at + 8 + 3 * i);
        c.h = bytes.At(at + 9 + 3 * i) >> 4;
        c.v = bytes.At(at + 9 + 3 * i) & 15;
        c.quant = bytes.At(at + 10 + 3 * i);
        if (c.h == 0 || c.h > kMaxSampling || c.v == 0 || c.v > kMaxSampling || c.quant >= kJpegTableSlots)
            return "the JPEG frame has a bad component";
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    for (uint32_t i = 0; i < frame.count; ++i)
        if (hMax % frame.components[i].h != 0 || vMax % frame.components[i].v != 0)
            return "the JPEG frame has a bad sampling factor";
    LayOutFrame(frame);
    if (StbJpegBytes(frame) > kImageMaxReaderBytes) return kTooLarge;
    return nullptr;
}

const char* CheckScanParameters(const JpegFrame& frame, const JpegScan& scan)
{
    if (!frame.progressive) {
        if (scan.start != 0 || scan.high != 0 || scan.low != 0)
            return "a baseline JPEG scan has progressive parameters";
        return nullptr;
    }
    if (scan.start > scan.end || scan.end > kLastCoefficient) return "a JPEG scan has a bad coefficient band";
    if (scan.start == 0 && scan.end != 0) return "a JPEG scan mixes DC and AC coefficients";
    if (scan.start != 0 && scan.count != 1) return "a JPEG AC scan has more than one component";
    if (scan.high > kMaxApproximationBit || scan.low > kMaxApproximationBit)
        return "a JPEG scan has a bad successive approximation";
    if (scan.high != 0 && scan.low + 1 != scan.high) return "a JPEG scan has a bad successive approximation";
    return nullptr;
}

// The tables this scan decodes with: a baseline scan both, a progressive DC
// scan the DC table on its first pass only, an AC scan the AC table.
const char* CheckScanTables(const Walk& walk, const JpegScan& scan, uint32_t index)
{
    const bool usesDc = !walk.frame.progressive || (scan.start == 0 && scan.high == 0);
    const bool usesAc = !walk.frame.progressive || scan.start != 0;
    if (usesDc && !walk.tables.dc[scan.dc[index]].defined)
        return "a JPEG scan uses a DC Huffman table that no segment defined";
    if (usesAc && !walk.tables.ac[scan.ac[index]].defined)
        return "a JPEG scan uses an AC Huffman table that no segment defined";
    return nullptr;
}

// The frame's index of the component id, or kJpegMaxComponents.
uint32_t ComponentIndex(const JpegFrame& frame, uint32_t id)
{
    for (uint32_t i = 0; i < frame.count; ++i)
        if (frame.components[i].id == id) return i;
    return kJpegMaxComponents;
}

const char* ReadScanHeader(const Walk& walk, size_t at, JpegScan& scan)
{
    const JpegBytes& bytes = walk.bytes;
    if (!walk.frame.seen) return "a JPEG scan comes before its frame header";
    scan.count = bytes.At(at + 2);
    if (scan.count == 0 || scan.count > walk.frame.count) return "a JPEG scan has a bad component count";
    const size_t parameters = at + 3 + 2 * size_t(scan.count);
    scan.start = bytes.At(parameters);
    scan.end = bytes.At(parameters + 1);
    scan.high = bytes.At(parameters + 2) >> 4;
    scan.low = bytes.At(parameters + 2) & 15;
    if (const char* problem = CheckScanParameters(walk.frame, scan)) return problem;
    for (uint32_t i = 0; i < scan.count; ++i) {
        scan.component[i] = ComponentIndex(walk.frame, bytes.At(at + 3 + 2 * i));
        if (scan.component[i] == kJpegMaxComponents) return "a JPEG scan names a component its frame does not have";
        for (uint32_t j = 0; j < i; ++j)
            if (scan.component[j] == scan.component[i]) return "a JPEG scan names a component twice";
        scan.dc[i] = bytes.At(at + 4 + 2 * i) >> 4;
        scan.ac[i] = bytes.At(at + 4 + 2 * i) & 15;
        // stb refuses such a slot whether or not the scan decodes with it.
        if (scan.dc[i] >= kJpegTableSlots || scan.ac[i] >= kJpegTableSlots)
            return "a JPEG scan names a Huffman table slot past 3";
        if (const char* problem = CheckScanTables(walk, scan, i)) return problem;
    }
    return nullptr;
}

const char* ReadScan(Walk& walk, size_t at, uint32_t length)
{
    JpegScan scan;
    if (const char* problem = ReadScanHeader(walk, at, scan)) return problem;
    return CheckJpegScanData(walk.bytes, at + length, walk.frame, walk.tables, scan, walk.coefficients);
}

const char* ReadSegment(Walk& walk, uint8_t marker, size_t at, uint32_t length)
{
    switch (marker) {
    case kDefineHuffmanTable:
        return ReadTables(walk, at + 2, int64_t(length) - 2);
    case kDefineQuantisation:
        return ReadQuantisation(walk, at + 2, int64_t(length) - 2);
    case kDefineRestartInterval:
        walk.tables.restartInterval = BigEndian16(walk.bytes, at + 2);
        return nullptr;
    case kBaselineFrame:
    case kExtendedFrame:
    case kProgressiveFrame:
        return ReadFrame(walk, at, marker);
    case kStartOfScan:
        return ReadScan(walk, at, length);
    default:
        return nullptr;
    }
}

// Position just after the SOI marker, or 0 when the data does not open with one.
size_t SkipStartOfImage(const JpegBytes& bytes)
{
    size_t at = 0;
    while (at < bytes.size && bytes.data[at] == kMarkerPrefix)
        ++at;
    if (at == 0 || at >= bytes.size || bytes.data[at] != kStartOfImage) return 0;
    return at + 1;
}

} // namespace

const char* JpegInputProblem(const uint8_t* data, size_t size)
{
    // The tables are large; the walk keeps them off the stack.
    auto walk = std::make_unique<Walk>();
    walk->bytes = {data, size};
    size_t at = SkipStartOfImage(walk->bytes);
    if (at == 0) return nullptr;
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
        const uint32_t length = BigEndian16(walk->bytes, at);
        if (const char* problem = ReadSegment(*walk, marker, at, length)) return problem;
        if (length < 2) break;
        at += length;
    }
    return nullptr;
}

} // namespace zelplat
