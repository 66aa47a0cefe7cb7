// printf-style formatting of wide text, as the library's messages are written:
// %s a wide string, %c a wide character, %i/%d/%u/%x/%X/%o integers, %f/%e/%g
// doubles, %p a pointer, %% a percent sign, with flags (- + space # 0), widths,
// precisions, '*' and the h, l, ll and I64 length modifiers. %S and %hs take a
// narrow UTF-8 string. wchar_t is 32-bit here, so swprintf cannot serve.
#pragma once

#include <cstdarg>

#include "Platform/Text/WideString.h"

namespace zelplat {

WString WideFormatV(const wchar16* format, va_list args);
WString WideFormat(const wchar16* format, ...);

// Formats into a fixed field of capacity units, cut to fit and always terminated.
void WideFormatToField(wchar16* field, std::size_t capacity, const wchar16* format, va_list args);

} // namespace zelplat
