// Each check walks the data the way stb_image does. JPEG: see JpegInputCheck.
// PNM: the three header numbers after the same blanks and comments stb skips.
// PNG: chunk lengths, which stb trusts when it grows its data buffer, so a
// short file claiming a 4 GB chunk would have it allocate that much.
#include "Platform/Image/StbInputCheck.h"

#include "Platform/Image/JpegInputCheck.h"

#include <algorithm>

namespace zelplat {

namespace {

// Far above any accepted size or sample range, far below an int overflow.
constexpr uint32_t kMaxPnmNumber = 1u << 24;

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

const char* StbInputProblem(const uint8_t* data, size_t size)
{
    if (const char* problem = JpegInputProblem(data, size)) return problem;
    if (!PnmNumbersFit(data, size)) return "a PNM header number is beyond any image";
    if (!PngChunksFit(data, size)) return "a PNG chunk runs past the end of the file";
    return nullptr;
}

} // namespace zelplat
