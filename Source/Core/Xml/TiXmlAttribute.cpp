// Numeric readings of attribute values. They are locale-independent on purpose:
// a game that sets a comma-decimal locale must still read "1.5" from its files.
#include "Core/Xml/TiXmlAttribute.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "Platform/Text/WideConvert.h"

namespace zelcore {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. " 12\n" gives
// "12"; text of nothing but space gives an empty view, which ParseWhole rejects.
std::string_view TrimAsciiSpace(std::string_view text)
{
    const char* space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// from_chars takes no leading '+', which hand-written files do use.
std::string_view WithoutPlusSign(std::string_view text)
{
    // "+5" becomes "5". "+-5" keeps its plus so that the parse fails instead of reading -5, and a
    // lone "+" fails the same way.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

// Each parses the whole text; false on any leftover character or overflow.
template <typename T> bool ParseWhole(std::string_view text, T& out, int base)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out, base);
    // from_chars stops at the first character it cannot use and still reports success: "12px"
    // yields 12 with ptr at the 'p'. Comparing ptr with end is what rejects it.
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

bool ParseWhole(std::string_view text, float& out)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace

// The wide text is made from m_Value, since valueUtf8 has been moved from by then; m_Value must
// therefore stay declared before m_WideValue.
TiXmlAttribute::TiXmlAttribute(std::string nameUtf8, std::string valueUtf8)
    : m_Name(std::move(nameUtf8)), m_Value(std::move(valueUtf8)), m_WideValue(zelplat::Utf8ToWide(m_Value))
{
}

int TiXmlAttribute::IntValue() const
{
    int value = 0;
    // The result can be ignored because a failed query leaves the 0 in place.
    QueryIntValue(&value);
    return value;
}

float TiXmlAttribute::FloatValue() const
{
    float value = 0.0f;
    // from_chars also accepts "inf" and "nan", so the finite test is needed to turn those into
    // 0.0f.
    if (!ParseWhole(WithoutPlusSign(TrimAsciiSpace(m_Value)), value) || !std::isfinite(value)) return 0.0f;
    return value;
}

int TiXmlAttribute::QueryIntValue(int* value) const
{
    // A local takes the parse because "12px" stores 12 before the leftover is noticed; the
    // caller's value is written only after success.
    int32_t parsed = 0;
    if (value == nullptr || !ParseWhole(WithoutPlusSign(TrimAsciiSpace(m_Value)), parsed, 10)) return QueryWrongType;
    *value = parsed;
    return QuerySuccess;
}

int TiXmlAttribute::QueryDwordValue(DWORD* value) const
{
    std::string_view text = TrimAsciiSpace(m_Value);
    int base = 10;
    // from_chars does not take the prefix itself, so "0x1F" is cut to "1F" and read in base 16 as
    // 31. A bare "0x" stays decimal and fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t parsed = 0;
    if (value == nullptr || !ParseWhole(text, parsed, base)) return QueryWrongType;
    *value = parsed;
    return QuerySuccess;
}

} // namespace zelcore
