// The two built-in single-byte code pages, as tables of their upper halves;
// the lower half is ASCII in both.
#include "Platform/Text/CodePage.h"

#include <cstring>

#include "Platform/Text/WideConvert.h"

namespace zelplat {

namespace {

// Converts text between UTF-16 and 8-bit encodings and builds the Windows conversion calls on the
// same helpers. A code page number is first turned into a table; decoding indexes that table,
// encoding searches it backwards, and a last step applies the output size rules. UTF-8 has no
// table and goes to the converters of WideConvert instead. The ANSI setting is one unlocked global
// read at each conversion, so changing it affects later calls and not text already converted.
const wchar16 kWestern[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Entry k is the character of byte 0x80 + k, so the order is the data: byte 0xC0 reads index 64
// and gives 0x0410.
const wchar16 kCyrillic[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Changed only by SetAnsiCodePage, which accepts just the two built-in pages, so looking up CP_ACP
// never gives a null table.
unsigned g_ansiCodePage = kCodePageWestern;

// The upper-half table of a single-byte code page (CP_ACP meaning the setting);
// null for any other code page.
const wchar16* TableOf(unsigned codePage)
{
    // The setting has to be substituted first, since CP_ACP itself matches neither comparison
    // below.
    if (codePage == CP_ACP) codePage = g_ansiCodePage;
    if (codePage == kCodePageWestern) return kWestern;
    if (codePage == kCodePageCyrillic) return kCyrillic;
    return nullptr;
}

// The table must not be null; callers taking a code page from outside test the result of TableOf
// first. Zero bytes are converted like others, so n alone decides where the text ends.
WString DecodeSingleByte(const wchar16* table, const char* bytes, std::size_t n)
{
    WString out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass
        // the ASCII test and never reach the table.
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        out += b < 0x80 ? static_cast<wchar16>(b) : table[b - 0x80];
    }
    return out;
}

// Encodes to a single-byte code page; used is set when a character had to be replaced.
std::string EncodeSingleByte(const wchar16* table, const wchar16* text, std::size_t n, char replacement, bool& used)
{
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        // Advances i by one unit, or by two for a surrogate pair, which is why a pair yields a
        // single replacement.
        const char32_t c = DecodeUtf16(text, n, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        char byte = replacement;
        bool found = false;
        // The reverse lookup is a linear search. With the Cyrillic table, 0x20AC is found at k = 8
        // and becomes byte 0x88.
        for (int k = 0; k < 128 && !found; ++k) {
            if (table[k] == c) {
                byte = static_cast<char>(0x80 + k);
                found = true;
            }
        }
        // Stays set once a character was missed; later matches must not clear it.
        used = used || !found;
        out += byte;
    }
    return out;
}

// Copies the converted units out with the Windows size contract.
template <typename Unit, typename Text> int Deliver(const Text& converted, Unit* out, int outSize)
{
    const int needed = static_cast<int>(converted.size());
    // Tested before the buffer, so a size query may pass a null pointer.
    if (outSize == 0) return needed;
    // A buffer that is too small receives nothing, not a cut text. No terminator is added either:
    // one is present only if the source length included it.
    if (out == nullptr || outSize < needed) return 0;
    std::memcpy(out, converted.data(), converted.size() * sizeof(Unit));
    return needed;
}

} // namespace

// A refused page leaves the setting untouched.
bool SetAnsiCodePage(unsigned codePage)
{
    if (codePage != kCodePageWestern && codePage != kCodePageCyrillic) return false;
    g_ansiCodePage = codePage;
    return true;
}

unsigned AnsiCodePage()
{
    return g_ansiCodePage;
}

WString AnsiToWide(const char* bytes, std::size_t n)
{
    if (bytes == nullptr) return WString();
    const void* zero = std::memchr(bytes, 0, n);
    // n is only an upper limit: a name in a fixed field ends at its first zero, or fills the field
    // without one.
    if (zero != nullptr) n = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    return DecodeSingleByte(TableOf(CP_ACP), bytes, n);
}

std::string WideToAnsi(const wchar16* text)
{
    bool used = false;
    return EncodeSingleByte(TableOf(CP_ACP), text, WideLength(text), '?', used);
}

} // namespace zelplat

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int length, LPWSTR out, int outSize)
{
    if (text == nullptr || length == 0 || length < -1 || outSize < 0) return 0;
    // With -1 the terminator is counted as text: "abc" gives n = 4, and the result then includes
    // its zero.
    const std::size_t n = length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
    zelplat::WString converted;
    if (codePage == CP_UTF8) {
        converted = zelplat::Utf8ToWide(std::string_view(text, n));
    } else if (const zelplat::wchar16* table = zelplat::TableOf(codePage)) {
        converted = zelplat::DecodeSingleByte(table, text, n);
    } else {
        return 0;
    }
    return zelplat::Deliver(converted, out, outSize);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int length, LPSTR out, int outSize, LPCSTR defaultChar,
                        BOOL* usedDefault)
{
    // Cleared before the argument checks, so a failed call also leaves a defined value.
    if (usedDefault != nullptr) *usedDefault = FALSE;
    if (text == nullptr || length == 0 || length < -1 || outSize < 0) return 0;
    const std::size_t n = length == -1 ? zelplat::WideLength(text) + 1 : static_cast<std::size_t>(length);
    std::string converted;
    if (codePage == CP_UTF8) {
        // UTF-8 can encode every code point, so asking for a default character or its report is an
        // argument error.
        if (defaultChar != nullptr || usedDefault != nullptr) return 0;
        converted = zelplat::WideToUtf8(text, n);
    } else if (const zelplat::wchar16* table = zelplat::TableOf(codePage)) {
        bool used = false;
        converted = zelplat::EncodeSingleByte(table, text, n, defaultChar != nullptr ? *defaultChar : '?', used);
        // Set before the size check, so a size query also reports whether a replacement would be
        // needed.
        if (usedDefault != nullptr) *usedDefault = used ? TRUE : FALSE;
    } else {
        return 0;
    }
    return zelplat::Deliver(converted, out, outSize);
}
