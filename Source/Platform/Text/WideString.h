// The owned wide string of the library and a sound way to write wide literals.
// Wide text at the interface is UTF-16 in unsigned short units; char16_t literals
// are converted element by element at compile time, never reinterpreted in place.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace zelplat {

typedef unsigned short wchar16;

// Character traits for unsigned short units: the standard library only
// specialises std::char_traits for its own character types.
struct WideTraits {
    typedef wchar16 char_type;
    typedef unsigned int int_type;
    typedef std::streamoff off_type;
    typedef std::streampos pos_type;
    typedef std::mbstate_t state_type;
    typedef std::strong_ordering comparison_category;

    static constexpr void assign(char_type& r, const char_type& a) noexcept { r = a; }
    static constexpr bool eq(char_type a, char_type b) noexcept { return a == b; }
    static constexpr bool lt(char_type a, char_type b) noexcept { return a < b; }
    static constexpr int compare(const char_type* a, const char_type* b, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        }
        return 0;
    }
    static constexpr std::size_t length(const char_type* s) noexcept
    {
        std::size_t n = 0;
        while (s[n] != 0) ++n;
        return n;
    }
    static constexpr const char_type* find(const char_type* s, std::size_t n, const char_type& c) noexcept
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (s[i] == c) return s + i;
        }
        return nullptr;
    }
    static char_type* move(char_type* d, const char_type* s, std::size_t n) noexcept
    {
        if (n != 0) std::memmove(d, s, n * sizeof(char_type));
        return d;
    }
    static char_type* copy(char_type* d, const char_type* s, std::size_t n) noexcept
    {
        if (n != 0) std::memcpy(d, s, n * sizeof(char_type));
        return d;
    }
    static char_type* assign(char_type* d, std::size_t n, char_type c) noexcept
    {
        for (std::size_t i = 0; i < n; ++i) d[i] = c;
        return d;
    }
    static constexpr int_type not_eof(int_type c) noexcept { return c == eof() ? 0u : c; }
    static constexpr char_type to_char_type(int_type c) noexcept { return static_cast<char_type>(c); }
    static constexpr int_type to_int_type(char_type c) noexcept { return c; }
    static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
    static constexpr int_type eof() noexcept { return 0xFFFFFFFFu; }
};

typedef std::basic_string<wchar16, WideTraits> WString;

// Holds the converted copy of a char16_t literal; used as a template argument so
// that each literal gets one static array of unsigned short units.
template <std::size_t N>
struct WideLiteral {
    wchar16 data[N];
    constexpr WideLiteral(const char16_t (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i) data[i] = static_cast<wchar16>(s[i]);
    }
};

template <WideLiteral L>
inline constexpr const wchar16* WideLiteralData = L.data;

namespace literals {
// u"text"_w is a const unsigned short* to a zero-terminated static copy.
template <WideLiteral L>
constexpr const wchar16* operator""_w()
{
    return WideLiteralData<L>;
}
} // namespace literals

// Number of units before the terminating zero; 0 for a null pointer.
std::size_t WideLength(const wchar16* s);

// Copies at most capacity - 1 units of src and always terminates dst; a null
// src gives an empty text. Cut texts never split a surrogate pair.
void WideCopyTruncated(wchar16* dst, std::size_t capacity, const wchar16* src);

// Owned copy of a zero-terminated wide text; null gives an empty string.
WString ToWString(const wchar16* s);

} // namespace zelplat

// Wide literal from a narrow literal or macro (such as __FILE__).
#define ZW(s) (::zelplat::WideLiteralData<::zelplat::WideLiteral(u"" s)>)
