// Replays the entropy-coded data of a JPEG scan the way stb_image decodes it,
// bit for bit, without building any pixel, to find what the stb release we
// build against mishandles there: data that ends inside a code, after which
// stb's bit count goes negative and its next refill shifts past 31 bits, and
// DC values that overflow an int when stb scales them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelplat {

constexpr uint32_t kJpegMaxComponents = 4;
constexpr uint32_t kJpegTableSlots = 4;
constexpr uint32_t kJpegFastBits = 9;

struct JpegBytes {
    const uint8_t* data;
    size_t size;

    // Bytes past the end read as zero, as our stream callbacks hand them to stb.
    uint32_t At(size_t i) const { return i < size ? data[i] : 0; }
};

// A Huffman table in the layout stb decodes with, built the way stb builds it.
struct JpegHuffman {
    bool defined = false;
    uint8_t fast[1 << kJpegFastBits] = {};
    uint16_t code[256] = {};
    uint8_t values[256] = {};
    uint8_t size[257] = {};
    uint32_t maxcode[18] = {};
    int32_t delta[17] = {};
    // Symbol and magnitude of the short AC codes in one lookup (0: none).
    int16_t fastAc[1 << kJpegFastBits] = {};
};

// False when stb would refuse the counts ("bad code lengths").
bool BuildJpegHuffman(JpegHuffman& table, const uint8_t counts[16], const uint8_t* values);

struct JpegComponent {
    uint32_t id = 0;
    uint32_t h = 1;
    uint32_t v = 1;
    uint32_t quant = 0;
    // Blocks stb keeps for the component: whole interleaved MCUs.
    uint32_t blocksWide = 0;
    uint32_t blocksHigh = 0;
    // Blocks of the component's own pixels, decoded by a scan of it alone.
    uint32_t ownWide = 0;
    uint32_t ownHigh = 0;
};

struct JpegFrame {
    bool seen = false;
    bool progressive = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t count = 0;
    uint32_t mcusWide = 0;
    uint32_t mcusHigh = 0;
    JpegComponent components[kJpegMaxComponents];
};

struct JpegScan {
    uint32_t count = 0;
    uint32_t component[kJpegMaxComponents] = {}; // index into the frame
    uint32_t dc[kJpegMaxComponents] = {};
    uint32_t ac[kJpegMaxComponents] = {};
    uint32_t start = 0; // Ss
    uint32_t end = 0;   // Se
    uint32_t high = 0;  // Ah
    uint32_t low = 0;   // Al
};

struct JpegTables {
    JpegHuffman dc[kJpegTableSlots];
    JpegHuffman ac[kJpegTableSlots];
    uint32_t dcQuant[kJpegTableSlots] = {};
    uint32_t restartInterval = 0;
};

// Which coefficients of every block a progressive file's scans made nonzero
// so far: refinement scans read a correction bit for each of them.
class CJpegCoefficientMap {
  public:
    void Size(const JpegFrame& frame);
    uint64_t& Block(uint32_t component, uint32_t x, uint32_t y);

  private:
    std::vector<uint64_t> m_Blocks[kJpegMaxComponents];
    uint32_t m_Wide[kJpegMaxComponents] = {};
};

// Null when stb decodes the scan's data at `at` without fault; otherwise why not.
const char* CheckJpegScanData(const JpegBytes& bytes, size_t at, const JpegFrame& frame, const JpegTables& tables,
                              const JpegScan& scan, CJpegCoefficientMap& coefficients);

} // namespace zelplat
