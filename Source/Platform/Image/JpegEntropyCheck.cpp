// Every step below is the step stb takes, in its order: its bit reader (which
// stops at a marker and then reads zeros), its Huffman lookups (the short-code
// table first), its restart handling and its block loops. The replay refuses
// the data where stb's bit count would go negative: sound data never asks
// for more bits than it holds, and stb's next refill would then shift by 32
// or more. Where stb itself refuses (a code its table lacks), so do we.
#include "Platform/Image/JpegEntropyCheck.h"

#include <cstring>
#include <limits>

namespace zelplat {

namespace {

// Grow skips repeated 0xFF bytes before it keeps a marker, so this value is never one that was
// read.
constexpr uint32_t kNoMarker = 0xFF;
constexpr uint32_t kFastMask = (1u << kJpegFastBits) - 1;
constexpr const char* kEndsInside = "a JPEG scan's data ends inside a code";
constexpr const char* kBadCode = "a JPEG scan holds a code its table does not have";
constexpr const char* kDcOverflow = "a JPEG scan's DC values overflow";

constexpr uint32_t kBitMask[17] = {0, 1, 3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
// Entry n is 1 - 2^n, which Extend adds to an n-bit value whose top bit is 0; for n = 3 that is
// -7.
constexpr int32_t kBias[16] = {0,    -1,   -3,    -7,    -15,   -31,   -63,    -127,
                               -255, -511, -1023, -2047, -4095, -8191, -16383, -32767};
// Zigzag order to row-major position; corrupt runs past 63 land on 63.
constexpr uint8_t kDezigzag[64 + 15] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
                                        40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
                                        29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
                                        47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

uint32_t RotateLeft(uint32_t x, int n)
{
    // Masking the right shift with 31 keeps it defined for n = 0, where 32 - n would shift by the
    // full width.
    return (x << n) | (x >> (-n & 31));
}

bool IsRestart(uint32_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// Packs a short code and its magnitude bits, when both fit in 9 bits, as value * 256 + run * 16 +
// bits used. A value of -2 after a run of 1, using 5 bits, gives -512 + 16 + 5 = -491, from which
// r >> 8, (r >> 4) & 15 and r & 15 recover -2, 1 and 5. At least 2 bits are used, so a filled
// entry is never 0.
void BuildFastAc(JpegHuffman& h)
{
    for (uint32_t i = 0; i < (1u << kJpegFastBits); ++i) {
        const uint32_t fast = h.fast[i];
        h.fastAc[i] = 0;
        if (fast == 255) continue;
        const int rs = h.values[fast];
        const int run = (rs >> 4) & 15;
        const int magnitudeBits = rs & 15;
        const int length = h.size[fast];
        if (magnitudeBits == 0 || length + magnitudeBits > int(kJpegFastBits)) continue;
        int k = int(((i << length) & kFastMask) >> (kJpegFastBits - magnitudeBits));
        const int m = 1 << (magnitudeBits - 1);
        // With 2 magnitude bits, k = 1 lies below m = 2 and becomes 1 - 4 + 1 = -2, while k = 3
        // stays 3.
        if (k < m) k += int(~0u << magnitudeBits) + 1;
        if (k >= -128 && k <= 127) h.fastAc[i] = int16_t(k * 256 + run * 16 + length + magnitudeBits);
    }
}

// Holds what carries over from block to block in one scan: bit buffer, last marker, end-of-band
// run and DC sums. A block method that returns false has set m_Problem, because CheckJpegScanData
// hands that on and null would read as sound. The bytes, tables and scan are held by reference and
// must outlive the object.
class Replay {
  public:
    Replay(const JpegBytes& bytes, size_t at, const JpegTables& tables, const JpegScan& scan)
        : m_Bytes(bytes), m_At(at), m_Tables(tables), m_Scan(scan)
    {
        Reset();
    }

    const char* Problem() const { return m_Problem; }

    // Runs at the start of the scan and after a restart marker. m_At is left alone, so reading
    // goes on just behind the marker.
    void Reset()
    {
        m_Buffer = 0;
        m_Bits = 0;
        m_NoMore = false;
        m_Marker = kNoMarker;
        // Without an interval the count must outlast the scan: sides of at most 16384 give at most
        // 2048 * 2048 MCUs, far below this.
        m_Todo = m_Tables.restartInterval != 0 ? int64_t(m_Tables.restartInterval) : 0x7fffffff;
        m_EndOfBands = 0;
        for (int64_t& prediction : m_Prediction)
            prediction = 0;
    }

    // Counts one MCU down; false when the scan ends here, as stb ends it
    // when no restart marker follows the interval.
    bool NextMcu()
    {
        if (--m_Todo > 0) return true;
        // A marker is noticed only when Grow runs into it, so a part-filled buffer is topped up
        // first. With an interval of 2, every second MCU gets here.
        if (m_Bits < 24) Grow();
        if (!IsRestart(m_Marker)) return false;
        Reset();
        return true;
    }

    bool BaselineBlock(uint32_t component, const JpegHuffman& dc, const JpegHuffman& ac)
    {
        if (m_Bits < 16) Grow();
        const int t = Decode(dc);
        // The DC symbol is the bit length of the difference; past 15 it would index kBias out of
        // range.
        if (t < 0 || t > 15) return Fail(kBadCode);
        const int diff = t != 0 ? Extend(t) : 0;
        if (m_Problem || !AddDc(component, diff, m_Tables.dcQuant[m_Quant[component]])) return false;
        int k = 1;
        do {
            if (m_Bits < 16) Grow();
            const int r = ac.fastAc[(m_Buffer >> (32 - kJpegFastBits)) & kFastMask];
            if (r != 0) {
                k += (r >> 4) & 15;
                if (!Take(r & 15)) return false;
                ++k;
                continue;
            }
            const int rs = Decode(ac);
            if (rs < 0) return Fail(kBadCode);
            const int s = rs & 15;
            if (s == 0) {
                // 0xF0 skips 16 zeros; any other symbol without magnitude bits ends the block.
                if (rs != 0xF0) break;
                k += 16;
            } else {
                k += (rs >> 4) + 1;
                Extend(s);
                if (m_Problem) return false;
            }
        } while (k < 64);
        return true;
    }

    bool ProgressiveDcBlock(uint32_t component, const JpegHuffman& dc, uint64_t& nonzero)
    {
        if (m_Bits < 16) Grow();
        // A refinement pass holds one raw bit per block and no Huffman code.
        if (m_Scan.high != 0) return GetBit() >= 0;
        // The first DC pass clears the block, so AC marks from earlier scans no longer count. The
        // DC position itself is never marked, as AC bands start at 1 or later.
        nonzero = 0;
        const int t = Decode(dc);
        if (t < 0 || t > 15) return Fail(kBadCode);
        const int diff = t != 0 ? Extend(t) : 0;
        return !m_Problem && AddDc(component, diff, 1u << m_Scan.low);
    }

    bool FirstAcBlock(const JpegHuffman& ac, uint64_t& nonzero)
    {
        if (m_EndOfBands != 0) {
            --m_EndOfBands;
            return true;
        }
        const int shift = int(m_Scan.low);
        int k = int(m_Scan.start);
        do {
            if (m_Bits < 16) Grow();
            const int r = ac.fastAc[(m_Buffer >> (32 - kJpegFastBits)) & kFastMask];
            if (r != 0) {
                k += (r >> 4) & 15;
                if (!Take(r & 15)) return false;
                // k is at most 63 when the loop body starts and a run adds at most 15, so the
                // highest index is 78, the last entry of kDezigzag.
                Store(nonzero, kDezigzag[k++], (r >> 8) * (1 << shift));
                continue;
            }
            const int rs = Decode(ac);
            if (rs < 0) return Fail(kBadCode);
            const int s = rs & 15;
            const int run = rs >> 4;
            if (s == 0) {
                if (run < 15) {
                    // The run covers 2^run blocks plus a number read from run extra bits: run 3
                    // with bits 010 is 8 + 2 = 10 blocks, this one included, so 9 are left.
                    m_EndOfBands = 1 << run;
                    if (run != 0) m_EndOfBands += GetBits(run);
                    --m_EndOfBands;
                    return !m_Problem;
                }
                k += 16;
            } else {
                k += run;
                const uint32_t zig = kDezigzag[k++];
                const int value = Extend(s);
                if (m_Problem) return false;
                Store(nonzero, zig, value * (1 << shift));
            }
        } while (k <= int(m_Scan.end));
        return true;
    }

    bool RefineAcBlock(const JpegHuffman& ac, uint64_t& nonzero)
    {
        if (m_EndOfBands != 0) {
            --m_EndOfBands;
            // A block inside an end-of-band run still carries a correction bit for each marked
            // coefficient of the band; skipping them would put the reader out of step.
            for (uint32_t k = m_Scan.start; k <= m_Scan.end; ++k)
                if ((nonzero >> kDezigzag[k] & 1) != 0 && GetBit() < 0) return false;
            return true;
        }
        uint32_t k = m_Scan.start;
        do {
            const int rs = Decode(ac);
            if (rs < 0) return Fail(kBadCode);
            const int s = rs & 15;
            int run = rs >> 4;
            if (s == 0) {
                if (run < 15) {
                    m_EndOfBands = (1 << run) - 1;
                    if (run != 0) m_EndOfBands += GetBits(run);
                    if (m_Problem) return false;
                    // A band has at most 63 positions, so a run of 64 cannot reach 0 and the loop
                    // below only reads correction bits up to the band's end.
                    run = 64;
                }
            } else {
                if (s != 1) return Fail(kBadCode);
                if (GetBit() < 0) return false;
            }
            // A zero run of 16 writes a zero where it stops; a new coefficient is +-1 << Al.
            while (k <= m_Scan.end) {
                const uint32_t zig = kDezigzag[k++];
                // Marked positions take a bit but do not use up the run. With run 2 and only the
                // second of four positions marked, the first and third use up the run and the new
                // coefficient lands on the fourth.
                if ((nonzero >> zig & 1) != 0) {
                    if (GetBit() < 0) return false;
                } else if (run == 0) {
                    if (s != 0) nonzero |= uint64_t(1) << zig;
                    break;
                } else {
                    --run;
                }
            }
        } while (k <= m_Scan.end);
        return true;
    }

    void SetQuant(uint32_t component, uint32_t quant) { m_Quant[component] = quant; }

  private:
    bool Fail(const char* problem)
    {
        if (!m_Problem) m_Problem = problem;
        return false;
    }

    // Fills the buffer from the top down until it holds more than 24 bits. A marker ends the call
    // at once, perhaps with fewer bits than the caller wants, and later calls supply zeros.
    void Grow()
    {
        do {
            const uint32_t b = m_NoMore ? 0 : m_Bytes.At(m_At++);
            if (b == 0xFF) {
                uint32_t c = m_Bytes.At(m_At++);
                // Extra 0xFF bytes are fill. The loop ends at the end of the data at the latest,
                // where reads give 0, and a 0 makes the 0xFF a data byte.
                while (c == 0xFF)
                    c = m_Bytes.At(m_At++);
                if (c != 0) {
                    m_Marker = c;
                    m_NoMore = true;
                    return;
                }
            }
            // The byte goes right below the bits held: with 10 held it is shifted by 14. This
            // needs m_Bits between 0 and 24, so a replay must stop once the count is negative.
            m_Buffer |= b << (24 - m_Bits);
            m_Bits += 8;
        } while (m_Bits <= 24);
    }

    bool Take(int n)
    {
        m_Buffer <<= n;
        m_Bits -= n;
        return m_Bits >= 0 || Fail(kEndsInside);
    }

    int Decode(const JpegHuffman& h)
    {
        if (m_Bits < 16) Grow();
        const uint32_t fast = h.fast[(m_Buffer >> (32 - kJpegFastBits)) & kFastMask];
        if (fast < 255) {
            const int s = h.size[fast];
            // A code longer than the bits held is refused here, which callers report as a bad
            // code.
            if (s > m_Bits) return -1;
            Take(s);
            return h.values[fast];
        }
        const uint32_t top = m_Buffer >> 16;
        int k = kJpegFastBits + 1;
        // maxcode is scaled to 16 bits, so top compares directly with each length. Entry 17
        // exceeds any 16-bit value and stops the loop when no code matches.
        while (top >= h.maxcode[k])
            ++k;
        if (k == 17 || k > m_Bits) return -1;
        const int64_t symbol = int64_t((m_Buffer >> (32 - k)) & kBitMask[k]) + h.delta[k];
        if (symbol < 0 || symbol > 255) return -1;
        Take(k);
        return h.values[symbol];
    }

    // Reads n bits as a signed value: 101 is 5, while 010 has a clear top bit and gives 2 - 7 =
    // -5. It returns a number even when the bits ran out, so callers must look at m_Problem.
    int Extend(int n)
    {
        if (m_Bits < n) Grow();
        const int sign = int(m_Buffer >> 31);
        // Rotating brings the n wanted bits to the low end and moves the rest up, so one step both
        // reads and consumes them.
        uint32_t k = RotateLeft(m_Buffer, n);
        m_Buffer = k & ~kBitMask[n];
        k &= kBitMask[n];
        m_Bits -= n;
        if (m_Bits < 0) Fail(kEndsInside);
        return int(k) + (kBias[n] & (sign - 1));
    }

    int GetBits(int n)
    {
        if (m_Bits < n) Grow();
        uint32_t k = RotateLeft(m_Buffer, n);
        m_Buffer = k & ~kBitMask[n];
        k &= kBitMask[n];
        m_Bits -= n;
        if (m_Bits < 0) Fail(kEndsInside);
        return int(k);
    }

    // The bit, or -1 when the data ran out.
    int GetBit()
    {
        if (m_Bits < 1) Grow();
        const uint32_t k = m_Buffer;
        m_Buffer <<= 1;
        if (--m_Bits < 0) {
            Fail(kEndsInside);
            return -1;
        }
        return int(k >> 31);
    }

    // stb sums the differences in an int and scales the sum by scale.
    bool AddDc(uint32_t component, int diff, uint32_t scale)
    {
        const int64_t dc = m_Prediction[component] + diff;
        m_Prediction[component] = dc;
        // The 64-bit product makes the overflow visible: 40000 * 65535 = 2621400000 is above
        // 2147483647 and is refused.
        const int64_t scaled = dc * int64_t(scale);
        constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        if (dc < kMin || dc > kMax || scaled < kMin || scaled > kMax) return Fail(kDcOverflow);
        return true;
    }

    // stb keeps the coefficient as a short: a value that is 0 mod 65536 reads as 0.
    static void Store(uint64_t& nonzero, uint32_t zig, int value)
    {
        if (int16_t(value) != 0)
            nonzero |= uint64_t(1) << zig;
        else
            nonzero &= ~(uint64_t(1) << zig);
    }

    const JpegBytes& m_Bytes;
    size_t m_At;
    const JpegTables& m_Tables;
    const JpegScan& m_Scan;
    const char* m_Problem = nullptr;
    // Unread bits, the next one at bit 31; m_Bits says how many are real.
    uint32_t m_Buffer = 0;
    int m_Bits = 0;
    bool m_NoMore = false;
    uint32_t m_Marker = kNoMarker;
    int64_t m_Todo = 0;
    int m_EndOfBands = 0;
    int64_t m_Prediction[kJpegMaxComponents] = {};
    uint32_t m_Quant[kJpegMaxComponents] = {};
};

// One block of a scan: which decoder stb runs for it.
bool ReplayBlock(Replay& replay, const JpegFrame& frame, const JpegTables& tables, const JpegScan& scan, uint32_t index,
                 uint32_t x, uint32_t y, CJpegCoefficientMap& coefficients)
{
    const uint32_t component = scan.component[index];
    const JpegHuffman& dc = tables.dc[scan.dc[index]];
    const JpegHuffman& ac = tables.ac[scan.ac[index]];
    if (!frame.progressive) return replay.BaselineBlock(component, dc, ac);
    // The map is sized for progressive frames only, so this lookup has to stay behind the baseline
    // return.
    uint64_t& nonzero = coefficients.Block(component, x, y);
    if (scan.start == 0) return replay.ProgressiveDcBlock(component, dc, nonzero);
    if (scan.high == 0) return replay.FirstAcBlock(ac, nonzero);
    return replay.RefineAcBlock(ac, nonzero);
}

} // namespace

// Numbers the codes in order of length and fills the lookups from them. The counts must add up to
// at most 256, and values must hold that many bytes. Two codes of length 2 and one of length 3
// become 00, 01 and 100; delta[3] is 2 - 4 = -2, so code 4 finds symbol 2. On failure defined
// stays false.
bool BuildJpegHuffman(JpegHuffman& h, const uint8_t counts[16], const uint8_t* values)
{
    h = JpegHuffman{};
    uint32_t k = 0;
    for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < counts[i]; ++j)
            h.size[k++] = uint8_t(i + 1);
    // The 0 matches no length, so the loop below stops after the last code, even with all 256 in
    // use.
    h.size[k] = 0;
    std::memcpy(h.values, values, k);
    uint32_t code = 0;
    k = 0;
    uint32_t j = 1;
    for (; j <= 16; ++j) {
        h.delta[j] = int32_t(k) - int32_t(code);
        if (h.size[k] == j) {
            while (h.size[k] == j)
                h.code[k++] = uint16_t(code++);
            // More codes than j bits can tell apart: three of length 1 leave code at 3, and 2 >= 2
            // refuses them.
            if (code - 1 >= (1u << j)) return false;
        }
        h.maxcode[j] = code << (16 - j);
        code <<= 1;
    }
    h.maxcode[j] = 0xFFFFFFFFu;
    std::memset(h.fast, 255, sizeof h.fast);
    for (uint32_t i = 0; i < k; ++i) {
        const uint32_t s = h.size[i];
        if (s > kJpegFastBits) continue;
        // A short code owns each 9-bit prefix that starts with it: code 01 fills the 128 entries
        // from 128 to 255.
        const uint32_t c = uint32_t(h.code[i]) << (kJpegFastBits - s);
        for (uint32_t m = 0; m < (1u << (kJpegFastBits - s)); ++m)
            h.fast[c + m] = uint8_t(i);
    }
    BuildFastAc(h);
    h.defined = true;
    return true;
}

void CJpegCoefficientMap::Size(const JpegFrame& frame)
{
    for (uint32_t i = 0; i < frame.count; ++i) {
        const JpegComponent& c = frame.components[i];
        // Allocated by the first scan only; later scans need the marks that earlier ones left.
        if (m_Blocks[i].empty()) m_Blocks[i].assign(size_t(c.blocksWide) * c.blocksHigh, 0);
        m_Wide[i] = c.blocksWide;
    }
}

uint64_t& CJpegCoefficientMap::Block(uint32_t component, uint32_t x, uint32_t y)
{
    // Nothing checks the position, so x and y must lie inside the blocksWide by blocksHigh grid.
    return m_Blocks[component][size_t(y) * m_Wide[component] + x];
}

const char* CheckJpegScanData(const JpegBytes& bytes, size_t at, const JpegFrame& frame, const JpegTables& tables,
                              const JpegScan& scan, CJpegCoefficientMap& coefficients)
{
    if (frame.progressive) coefficients.Size(frame);
    Replay replay(bytes, at, tables, scan);
    for (uint32_t i = 0; i < frame.count; ++i)
        replay.SetQuant(i, frame.components[i].quant);
    if (scan.count == 1) {
        // A scan of one component has one block per MCU and covers only its own pixels. At width
        // 17 with h = 2, the largest, that is 3 blocks a row where the map keeps 4.
        const JpegComponent& c = frame.components[scan.component[0]];
        for (uint32_t y = 0; y < c.ownHigh; ++y)
            for (uint32_t x = 0; x < c.ownWide; ++x) {
                if (!ReplayBlock(replay, frame, tables, scan, 0, x, y, coefficients)) return replay.Problem();
                // A missing restart marker ends the scan early but is no fault, hence null.
                if (!replay.NextMcu()) return nullptr;
            }
        return nullptr;
    }
    for (uint32_t my = 0; my < frame.mcusHigh; ++my)
        for (uint32_t mx = 0; mx < frame.mcusWide; ++mx) {
            for (uint32_t i = 0; i < scan.count; ++i) {
                // An interleaved MCU holds v rows of h blocks per component, in scan order; with h
                // = 2, MCU column 3 covers block columns 6 and 7.
                const JpegComponent& c = frame.components[scan.component[i]];
                for (uint32_t y = 0; y < c.v; ++y)
                    for (uint32_t x = 0; x < c.h; ++x)
                        if (!ReplayBlock(replay, frame, tables, scan, i, mx * c.h + x, my * c.v + y, coefficients))
                            return replay.Problem();
            }
            if (!replay.NextMcu()) return nullptr;
        }
    return nullptr;
}

} // namespace zelplat
