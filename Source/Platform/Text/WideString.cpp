// Small helpers over zero-terminated UTF-16 texts.
#include "Platform/Text/WideString.h"

namespace zelplat {

std::size_t WideLength(const wchar16* s)
{
    return s == nullptr ? 0 : WideTraits::length(s);
}

void WideCopyTruncated(wchar16* dst, std::size_t capacity, const wchar16* src)
{
    if (dst == nullptr || capacity == 0) return;
    std::size_t n = 0;
    if (src != nullptr) {
        while (n + 1 < capacity && src[n] != 0) ++n;
        // A high surrogate whose partner was cut off would be an invalid unit.
        if (n > 0 && src[n] != 0 && src[n - 1] >= 0xD800 && src[n - 1] <= 0xDBFF) --n;
        WideTraits::copy(dst, src, n);
    }
    dst[n] = 0;
}

WString ToWString(const wchar16* s)
{
    return s == nullptr ? WString() : WString(s);
}

} // namespace zelplat
