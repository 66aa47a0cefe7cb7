// Conversions between UTF-16 wide text, UTF-8 and the locale's narrow encoding.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Text/WideString.h"

namespace zelplat {

// Invalid UTF-8 sequences become U+FFFD; code points above U+FFFF become pairs.
WString Utf8ToWide(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(const wchar16* text, std::size_t length);
std::string WideToUtf8(const WString& text);
std::string WideToUtf8(const wchar16* text);

// Narrow text as the runtime's current locale writes it: UTF-8 under the "C" or
// POSIX locale, otherwise the locale's multibyte encoding, with '?' for a
// character the locale cannot represent.
std::string WideToLocale(const wchar16* text);

// Decodes one code point at text[i] (advancing i); unpaired surrogates give U+FFFD.
char32_t DecodeUtf16(const wchar16* text, std::size_t length, std::size_t& i);

// Appends the UTF-16 form of one code point.
void AppendUtf16(WString& out, char32_t codePoint);

} // namespace zelplat
