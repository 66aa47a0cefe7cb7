// UTF-8, UTF-16 and locale conversions; written by hand so that bad input is
// replaced, never read past its end.
#include "Platform/Text/WideConvert.h"

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>

namespace zelplat {

namespace {

// Converts between UTF-8, UTF-16 and the locale's narrow encoding, with single code points as the
// meeting point: one side decodes a code point, the other appends it. Malformed input never stops
// a conversion; it yields this replacement character and decoding resumes at the next byte or
// unit. Lengths are explicit in the core loops, so zeros inside the text are converted too, while
// the pointer-only overloads stop at the first zero.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the sequence a lead byte starts and the bits it carries; 0 if invalid.
int Utf8LeadLength(unsigned char b, char32_t& bits)
{
    if (b < 0x80) { bits = b; return 1; }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII, so
    // two-byte sequences need no overlong test later.
    if (b >= 0xC2 && b < 0xE0) { bits = b & 0x1F; return 2; }
    if (b >= 0xE0 && b < 0xF0) { bits = b & 0x0F; return 3; }
    // Lead bytes from 0xF5 up would encode values beyond 0x10FFFF.
    if (b >= 0xF0 && b < 0xF5) { bits = b & 0x07; return 4; }
    return 0;
}

// True only for the "C" and "POSIX" locales or when no name is available; a named UTF-8 locale
// gives false and is served by wcrtomb. Passing null to setlocale queries without changing
// anything.
bool IsLocaleUtf8OrC()
{
    const char* name = std::setlocale(LC_CTYPE, nullptr);
    return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

} // namespace

WString Utf8ToWide(std::string_view text)
{
    WString out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        const int len = Utf8LeadLength(static_cast<unsigned char>(text[i]), c);
        // The length test must precede the reads of text[i + k]. A truncated E2 82 at the end
        // gives two replacements, one per byte.
        if (len == 0 || i + len > text.size()) {
            AppendUtf16(out, kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) { ok = false; break; }
            c = (c << 6) | (b & 0x3F);
        }
        // Rejects values written with more bytes than needed: E0 80 80 decodes to 0, below the
        // 0x800 where three-byte forms begin.
        const bool overlong = (len == 3 && c < 0x800) || (len == 4 && c < 0x10000);
        if (!ok || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            AppendUtf16(out, kReplacement);
            // Skips the lead byte alone, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += len;
    }
    return out;
}

// Requires i < length, as the first unit is read unchecked.
char32_t DecodeUtf16(const wchar16* text, std::size_t length, std::size_t& i)
{
    const wchar16 u = text[i++];
    if (u < 0xD800 || u > 0xDFFF) return u;
    if (u <= 0xDBFF && i < length && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
        const wchar16 low = text[i++];
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
    }
    return kReplacement;
}

void AppendUtf16(WString& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<wchar16>(c);
    } else {
        c -= 0x10000;
        out += static_cast<wchar16>(0xD800 + (c >> 10));
        out += static_cast<wchar16>(0xDC00 + (c & 0x3FF));
    }
}

std::string WideToUtf8(const wchar16* text, std::size_t length)
{
    std::string out;
    out.reserve(length);
    std::size_t i = 0;
    while (i < length) AppendUtf8(out, DecodeUtf16(text, length, i));
    return out;
}

std::string WideToUtf8(const WString& text)
{
    return WideToUtf8(text.data(), text.size());
}

std::string WideToUtf8(const wchar16* text)
{
    return WideToUtf8(text, WideLength(text));
}

std::string WideToLocale(const wchar16* text)
{
    const std::size_t length = WideLength(text);
    if (IsLocaleUtf8OrC()) return WideToUtf8(text, length);
    std::string out;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    std::size_t i = 0;
    while (i < length) {
        const char32_t c = DecodeUtf16(text, length, i);
        // wchar_t is 32 bits wide here, so a code point above 0xFFFF fits in one call.
        const std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(c), &state);
        if (n == static_cast<std::size_t>(-1)) {
            out += '?';
            // The conversion state is unspecified after an error, so it starts afresh for the next
            // character.
            state = std::mbstate_t{};
        } else {
            out.append(buffer, n);
        }
    }
    return out;
}

} // namespace zelplat
