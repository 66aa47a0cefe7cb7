// The wide formatter. Numbers go through the C library's narrow snprintf with a
// rebuilt conversion directive, so their digits, rounding and padding are the C ones;
// strings are padded here because they are wide.
#include "Platform/Text/WideFormat.h"

#include <cstdio>
#include <string>

#include "Platform/Text/WideConvert.h"

namespace zelplat {

namespace {

// Expands a printf-style wide format into a WString. WideFormatV copies plain units and, at each
// percent sign, has ParseDirective fill one of these records and AppendConversion fetch the
// argument and append its text. Both take the argument list by reference, so a '*' width or
// precision is consumed before the value, in the order the caller passed them. Argument types must
// match the directives, as with printf. Numbers are rendered by snprintf and widened, strings are
// cut and padded directly.
struct Directive {
    std::string flags;
    // -1 means not given, which differs from 0: a precision of 0 is a real request, such as no
    // decimals for %f.
    int width = -1;
    int precision = -1;
    enum { None, Short, Long, LongLong } length = None;
    // Repeats the '-' flag for AppendPadded, which does not look at flags.
    bool leftAlign = false;
};

bool IsFlag(wchar16 c)
{
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool IsDigit(wchar16 c)
{
    return c >= '0' && c <= '9';
}

// Returns 0 when no digit follows, so "%.f" means precision 0.
int ReadNumber(const wchar16*& p)
{
    long value = 0;
    while (IsDigit(*p)) {
        // Stops growing once six digits are reached, which keeps the value from overflowing, while
        // the loop still consumes the rest: "1234567" gives 123456.
        if (value < 100000) value = value * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int>(value);
}

void AppendNarrow(WString& out, const char* text)
{
    // Through unsigned char, a byte above 0x7F widens to its own value and not to a sign-extended
    // one.
    for (; *text != 0; ++text) out += static_cast<unsigned char>(*text);
}

// Width is a minimum: longer text is kept whole. Padding is always spaces, so the '0' flag has no
// effect on strings and characters.
void AppendPadded(WString& out, const WString& text, const Directive& directive)
{
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (!directive.leftAlign) out.append(pad, ' ');
    out += text;
    if (directive.leftAlign) out.append(pad, ' ');
}

// Rebuilds the directive for snprintf: flag '-', width 8, precision 3, length "ll" and 'd' give
// "%-8.3lld". A '*' has already been replaced by its number, so the value is the only argument
// left to pass.
std::string NarrowDirective(const Directive& directive, const char* length, char conversion)
{
    std::string s = "%" + directive.flags;
    if (directive.width >= 0) s += std::to_string(directive.width);
    if (directive.precision >= 0) s += "." + std::to_string(directive.precision);
    s += length;
    s += conversion;
    return s;
}

// snprintf with a runtime directive built from validated pieces only.
template <typename T>
void AppendNumber(WString& out, const Directive& directive, const char* length, char conversion, T value)
{
    const std::string narrowDirective = NarrowDirective(directive, length, conversion);
    char small[128];
    // Returns the full length even if the buffer was too small, which tells the second pass how
    // much to allocate.
    const int n = std::snprintf(small, sizeof small, narrowDirective.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        AppendNarrow(out, small);
        return;
    }
    // One more than the length, for the zero snprintf writes.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), narrowDirective.c_str(), value);
    AppendNarrow(out, big.c_str());
}

// The type given to va_arg must be exactly the one the length modifier implies; a wrong size would
// misread this and all later arguments.
void AppendSigned(WString& out, const Directive& directive, char conversion, va_list& args)
{
    switch (directive.length) {
    case Directive::LongLong: AppendNumber(out, directive, "ll", conversion, va_arg(args, long long)); break;
    case Directive::Long: AppendNumber(out, directive, "l", conversion, va_arg(args, long)); break;
    // A short arrives promoted to int, so it is fetched as int and then narrowed: 70000 prints as
    // 4464.
    case Directive::Short: AppendNumber(out, directive, "", conversion, static_cast<short>(va_arg(args, int))); break;
    default: AppendNumber(out, directive, "", conversion, va_arg(args, int)); break;
    }
}

void AppendUnsigned(WString& out, const Directive& directive, char conversion, va_list& args)
{
    switch (directive.length) {
    case Directive::LongLong: AppendNumber(out, directive, "ll", conversion, va_arg(args, unsigned long long)); break;
    case Directive::Long: AppendNumber(out, directive, "l", conversion, va_arg(args, unsigned long)); break;
    case Directive::Short:
        // Narrowing happens before printing, so -1 passed to %hu prints 65535.
        AppendNumber(out, directive, "", conversion, static_cast<unsigned short>(va_arg(args, unsigned int)));
        break;
    default: AppendNumber(out, directive, "", conversion, va_arg(args, unsigned int)); break;
    }
}

void AppendWideString(WString& out, const Directive& directive, const wchar16* text)
{
    static const wchar16 kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    if (text == nullptr) text = kNull;
    // The whole text is measured before the precision is applied, so it must be zero-terminated
    // even when a precision limits the output.
    std::size_t n = WideLength(text);
    if (directive.precision >= 0 && static_cast<std::size_t>(directive.precision) < n) n = directive.precision;
    AppendPadded(out, WString(text, n), directive);
}

void AppendNarrowString(WString& out, const Directive& directive, const char* text)
{
    WString wide = Utf8ToWide(text == nullptr ? "(null)" : text);
    // Precision is applied after conversion and therefore counts UTF-16 units, not UTF-8 bytes.
    if (directive.precision >= 0 && static_cast<std::size_t>(directive.precision) < wide.size()) wide.resize(directive.precision);
    AppendPadded(out, wide, directive);
}

// Reads flags, width, precision and length, leaving p on the conversion letter.
void ParseDirective(const wchar16*& p, Directive& directive, va_list& args)
{
    while (IsFlag(*p)) {
        if (*p == '-') directive.leftAlign = true;
        // Repeated flags are kept once, which bounds this string whatever the format contains.
        if (directive.flags.find(static_cast<char>(*p)) == std::string::npos) directive.flags += static_cast<char>(*p);
        ++p;
    }
    if (*p == '*') {
        directive.width = va_arg(args, int);
        // As in C, a negative '*' width means left alignment with the absolute value.
        if (directive.width < 0) {
            directive.leftAlign = true;
            directive.flags += '-';
            // The smallest int has no positive counterpart, so negating it would overflow; it
            // becomes width 0.
            directive.width = directive.width == -2147483647 - 1 ? 0 : -directive.width;
        }
        ++p;
    } else if (IsDigit(*p)) {
        directive.width = ReadNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            directive.precision = va_arg(args, int);
            // A negative '*' precision counts as not given, as in C.
            if (directive.precision < 0) directive.precision = -1;
            ++p;
        } else {
            directive.precision = ReadNumber(p);
        }
    }
    if (*p == 'h') {
        directive.length = Directive::Short;
        ++p;
    } else if (*p == 'l') {
        ++p;
        directive.length = Directive::Long;
        if (*p == 'l') {
            directive.length = Directive::LongLong;
            ++p;
        }
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        directive.length = Directive::LongLong;
        p += 3;
    } else if (*p == 'z') {
        // Shares the path of long, so a size_t argument is read as unsigned long by %zu.
        directive.length = Directive::Long;
        ++p;
    }
}

void AppendConversion(WString& out, wchar16 conversion, Directive& directive, va_list& args)
{
    switch (conversion) {
    case 'd':
    case 'i': AppendSigned(out, directive, 'd', args); break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': AppendUnsigned(out, directive, static_cast<char>(conversion), args); break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    // A float is promoted to double when passed, so one type serves these conversions; a length
    // modifier is ignored.
    case 'A': AppendNumber(out, directive, "", static_cast<char>(conversion), va_arg(args, double)); break;
    case 'p': AppendNumber(out, directive, "", 'p', va_arg(args, void*)); break;
    case 'c': {
        WString one;
        // The promoted character is fetched as int. A zero is appended as a real unit and does not
        // end the result.
        one += static_cast<wchar16>(va_arg(args, int));
        AppendPadded(out, one, directive);
        break;
    }
    case 's':
        // An h turns %s into a UTF-8 string; otherwise the argument is read as wide text.
        if (directive.length == Directive::Short) {
            AppendNarrowString(out, directive, va_arg(args, const char*));
        } else {
            AppendWideString(out, directive, va_arg(args, const wchar16*));
        }
        break;
    case 'S': AppendNarrowString(out, directive, va_arg(args, const char*)); break;
    case '%': out += '%'; break;
    default:
        // An unknown conversion consumes no argument and is written as it stands.
        out += '%';
        out += conversion;
        break;
    }
}

} // namespace

WString WideFormatV(const wchar16* format, va_list args)
{
    WString out;
    if (format == nullptr) return out;
    va_list ap;
    // A working copy leaves the caller's list where it was. It also gives a true va_list object to
    // bind by reference, since on some platforms the parameter is an array type decayed to a
    // pointer.
    va_copy(ap, args);
    const wchar16* p = format;
    while (*p != 0) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        // Built anew for each percent sign, so no width or flag carries over.
        Directive directive;
        ParseDirective(p, directive, ap);
        // A format that ends inside a directive drops that directive; stepping on would pass the
        // terminator.
        if (*p == 0) break;
        AppendConversion(out, *p++, directive, ap);
    }
    va_end(ap);
    return out;
}

WString WideFormat(const wchar16* format, ...)
{
    va_list args;
    va_start(args, format);
    WString out = WideFormatV(format, args);
    va_end(args);
    return out;
}

void WideFormatToField(wchar16* field, std::size_t capacity, const wchar16* format, va_list args)
{
    // The text is built in full and then cut, so capacity limits only what is copied.
    const WString text = WideFormatV(format, args);
    WideCopyTruncated(field, capacity, text.c_str());
}

} // namespace zelplat
