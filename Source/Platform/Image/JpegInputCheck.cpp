// The walk follows the data the way stb_image does: segments are skipped by
// their length, entropy-coded data byte by byte up to the next marker, and
// bytes past the end read as zero, as our stream callbacks hand them to stb.
// Tables stay defined from their segment to the end of the file, as in stb.
#include "Platform/Image/JpegInputCheck.h"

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
constexpr uint32_t kMaxTableCodes = 256;
constexpr size_t kTableHeaderSize = 17; // class and slot, then 16 code counts
constexpr uint32_t kTableClasses = 2;   // DC, AC
constexpr uint32_t kTableSlots = 4;
constexpr uint32_t kMaxComponents = 4;
constexpr uint32_t kLastCoefficient = 63;
// stb shifts by the successive approximation bits; beyond 13 they overflow a coefficient.
constexpr uint32_t kMaxApproximationBit = 13;

struct ByteSource {
    const uint8_t* data;
    size_t size;

    uint32_t At(size_t i) const { return i < size ? data[i] : 0; }
};

struct Frame {
    bool seen = false;
    bool progressive = false;
    uint32_t count = 0;
    uint32_t ids[kMaxComponents] = {};
};

struct Walk {
    ByteSource bytes;
    Frame frame;
    bool defined[kTableClasses][kTableSlots] = {};
};

// Markers that stand alone, without a length: stuffed zero, TEM, RSTn, SOI.
bool HasNoSegment(uint8_t marker)
{
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= kStartOfImage);
}

const char* ReadTables(Walk& walk, size_t at, int64_t length)
{
    const ByteSource& bytes = walk.bytes;
    while (length > 0 && at < bytes.size) {
        uint32_t codes = 0;
        for (size_t i = 1; i < kTableHeaderSize; ++i)
            codes += bytes.At(at + i);
        if (codes > kMaxTableCodes) return "a JPEG Huffman table holds more than 256 codes";
        const uint32_t tableClass = bytes.At(at) >> 4;
        const uint32_t slot = bytes.At(at) & 15;
        if (tableClass < kTableClasses && slot < kTableSlots) walk.defined[tableClass][slot] = true;
        length -= int64_t(kTableHeaderSize + codes);
        at += kTableHeaderSize + codes;
    }
    return nullptr;
}

// stb reads the first frame header only and refuses any later one.
void ReadFrame(Walk& walk, size_t at, uint8_t marker)
{
    Frame& frame = walk.frame;
    if (frame.seen) return;
    frame.seen = true;
    frame.progressive = marker == kProgressiveFrame;
    frame.count = walk.bytes.At(at + 7);
    for (uint32_t i = 0; i < frame.count && i < kMaxComponents; ++i)
        frame.ids[i] = walk.bytes.At(at + 8 + 3 * i);
}

struct ScanParameters {
    uint32_t start;   // Ss
    uint32_t end;     // Se
    uint32_t high;    // Ah
    uint32_t low;     // Al
    uint32_t count;   // Ns
};

const char* CheckScanParameters(const Frame& frame, const ScanParameters& scan)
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
const char* CheckScanTables(const Walk& walk, const ScanParameters& scan, uint32_t dc, uint32_t ac)
{
    const bool usesDc = !walk.frame.progressive || (scan.start == 0 && scan.high == 0);
    const bool usesAc = !walk.frame.progressive || scan.start != 0;
    if (usesDc && (dc >= kTableSlots || !walk.defined[0][dc]))
        return "a JPEG scan uses a DC Huffman table that no segment defined";
    if (usesAc && (ac >= kTableSlots || !walk.defined[1][ac]))
        return "a JPEG scan uses an AC Huffman table that no segment defined";
    return nullptr;
}

bool InFrame(const Frame& frame, uint32_t id)
{
    for (uint32_t i = 0; i < frame.count && i < kMaxComponents; ++i)
        if (frame.ids[i] == id) return true;
    return false;
}

const char* ReadScan(const Walk& walk, size_t at)
{
    const ByteSource& bytes = walk.bytes;
    if (!walk.frame.seen) return "a JPEG scan comes before its frame header";
    ScanParameters scan{};
    scan.count = bytes.At(at + 2);
    if (scan.count == 0 || scan.count > kMaxComponents) return "a JPEG scan has a bad component count";
    const size_t parameters = at + 3 + 2 * size_t(scan.count);
    scan.start = bytes.At(parameters);
    scan.end = bytes.At(parameters + 1);
    scan.high = bytes.At(parameters + 2) >> 4;
    scan.low = bytes.At(parameters + 2) & 15;
    if (const char* problem = CheckScanParameters(walk.frame, scan)) return problem;
    uint32_t seen[kMaxComponents] = {};
    for (uint32_t i = 0; i < scan.count; ++i) {
        const uint32_t id = bytes.At(at + 3 + 2 * i);
        const uint32_t tables = bytes.At(at + 4 + 2 * i);
        if (!InFrame(walk.frame, id)) return "a JPEG scan names a component its frame does not have";
        for (uint32_t j = 0; j < i; ++j)
            if (seen[j] == id) return "a JPEG scan names a component twice";
        seen[i] = id;
        if (const char* problem = CheckScanTables(walk, scan, tables >> 4, tables & 15)) return problem;
    }
    return nullptr;
}

const char* ReadSegment(Walk& walk, uint8_t marker, size_t at, uint32_t length)
{
    if (marker == kDefineHuffmanTable) return ReadTables(walk, at + 2, int64_t(length) - 2);
    if (marker == kBaselineFrame || marker == kExtendedFrame || marker == kProgressiveFrame)
        ReadFrame(walk, at, marker);
    if (marker == kStartOfScan) return ReadScan(walk, at);
    return nullptr;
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

const char* JpegInputProblem(const uint8_t* data, size_t size)
{
    Walk walk{{data, size}};
    size_t at = SkipStartOfImage(walk.bytes);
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
        const uint32_t length = (walk.bytes.At(at) << 8) | walk.bytes.At(at + 1);
        if (const char* problem = ReadSegment(walk, marker, at, length)) return problem;
        if (length < 2) break;
        at += length;
    }
    return nullptr;
}

} // namespace zelplat
