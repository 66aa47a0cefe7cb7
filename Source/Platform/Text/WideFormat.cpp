// The wide formatter. Numbers go through the C library's narrow snprintf with a
// rebuilt conversion spec, so their digits, rounding and padding are the C ones;
// strings are padded here because they are wide.
#include "Platform/Text/WideFormat.h"

#include <cstdio>
#include <string>

#include "Platform/Text/WideConvert.h"

namespace zelplat {

namespace {

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    enum { None, Short, Long, LongLong } length = None;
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

int ReadNumber(const wchar16*& p)
{
    long value = 0;
    while (IsDigit(*p)) {
        if (value < 100000) value = value * 10 + (*p - '0');
        ++p;
    }
    return static_cast<int>(value);
}

void AppendNarrow(WString& out, const char* text)
{
    for (; *text != 0; ++text) out += static_cast<unsigned char>(*text);
}

void AppendPadded(WString& out, const WString& text, const Spec& spec)
{
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t pad = text.size() < width ? width - text.size() : 0;
    if (!spec.leftAlign) out.append(pad, ' ');
    out += text;
    if (spec.leftAlign) out.append(pad, ' ');
}

std::string NarrowSpec(const Spec& spec, const char* length, char conversion)
{
    std::string s = "%" + spec.flags;
    if (spec.width >= 0) s += std::to_string(spec.width);
    if (spec.precision >= 0) s += "." + std::to_string(spec.precision);
    s += length;
    s += conversion;
    return s;
}

// snprintf with a runtime spec built from validated pieces only.
template <typename T>
void AppendNumber(WString& out, const Spec& spec, const char* length, char conversion, T value)
{
    const std::string narrowSpec = NarrowSpec(spec, length, conversion);
    char small[128];
    const int n = std::snprintf(small, sizeof small, narrowSpec.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        AppendNarrow(out, small);
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), narrowSpec.c_str(), value);
    AppendNarrow(out, big.c_str());
}

void AppendSigned(WString& out, const Spec& spec, char conversion, va_list& args)
{
    switch (spec.length) {
    case Spec::LongLong: AppendNumber(out, spec, "ll", conversion, va_arg(args, long long)); break;
    case Spec::Long: AppendNumber(out, spec, "l", conversion, va_arg(args, long)); break;
    case Spec::Short: AppendNumber(out, spec, "", conversion, static_cast<short>(va_arg(args, int))); break;
    default: AppendNumber(out, spec, "", conversion, va_arg(args, int)); break;
    }
}

void AppendUnsigned(WString& out, const Spec& spec, char conversion, va_list& args)
{
    switch (spec.length) {
    case Spec::LongLong: AppendNumber(out, spec, "ll", conversion, va_arg(args, unsigned long long)); break;
    case Spec::Long: AppendNumber(out, spec, "l", conversion, va_arg(args, unsigned long)); break;
    case Spec::Short:
        AppendNumber(out, spec, "", conversion, static_cast<unsigned short>(va_arg(args, unsigned int)));
        break;
    default: AppendNumber(out, spec, "", conversion, va_arg(args, unsigned int)); break;
    }
}

void AppendWideString(WString& out, const Spec& spec, const wchar16* text)
{
    static const wchar16 kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    if (text == nullptr) text = kNull;
    std::size_t n = WideLength(text);
    if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < n) n = spec.precision;
    AppendPadded(out, WString(text, n), spec);
}

void AppendNarrowString(WString& out, const Spec& spec, const char* text)
{
    WString wide = Utf8ToWide(text == nullptr ? "(null)" : text);
    if (spec.precision >= 0 && static_cast<std::size_t>(spec.precision) < wide.size()) wide.resize(spec.precision);
    AppendPadded(out, wide, spec);
}

// Reads flags, width, precision and length, leaving p on the conversion letter.
void ParseSpec(const wchar16*& p, Spec& spec, va_list& args)
{
    while (IsFlag(*p)) {
        if (*p == '-') spec.leftAlign = true;
        if (spec.flags.find(static_cast<char>(*p)) == std::string::npos) spec.flags += static_cast<char>(*p);
        ++p;
    }
    if (*p == '*') {
        spec.width = va_arg(args, int);
        if (spec.width < 0) {
            spec.leftAlign = true;
            spec.flags += '-';
            spec.width = spec.width == -2147483647 - 1 ? 0 : -spec.width;
        }
        ++p;
    } else if (IsDigit(*p)) {
        spec.width = ReadNumber(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            spec.precision = va_arg(args, int);
            if (spec.precision < 0) spec.precision = -1;
            ++p;
        } else {
            spec.precision = ReadNumber(p);
        }
    }
    if (*p == 'h') {
        spec.length = Spec::Short;
        ++p;
    } else if (*p == 'l') {
        ++p;
        spec.length = Spec::Long;
        if (*p == 'l') {
            spec.length = Spec::LongLong;
            ++p;
        }
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
        spec.length = Spec::LongLong;
        p += 3;
    } else if (*p == 'z') {
        spec.length = Spec::Long;
        ++p;
    }
}

void AppendConversion(WString& out, wchar16 conversion, Spec& spec, va_list& args)
{
    switch (conversion) {
    case 'd':
    case 'i': AppendSigned(out, spec, 'd', args); break;
    case 'u':
    case 'x':
    case 'X':
    case 'o': AppendUnsigned(out, spec, static_cast<char>(conversion), args); break;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A': AppendNumber(out, spec, "", static_cast<char>(conversion), va_arg(args, double)); break;
    case 'p': AppendNumber(out, spec, "", 'p', va_arg(args, void*)); break;
    case 'c': {
        WString one;
        one += static_cast<wchar16>(va_arg(args, int));
        AppendPadded(out, one, spec);
        break;
    }
    case 's':
        if (spec.length == Spec::Short) {
            AppendNarrowString(out, spec, va_arg(args, const char*));
        } else {
            AppendWideString(out, spec, va_arg(args, const wchar16*));
        }
        break;
    case 'S': AppendNarrowString(out, spec, va_arg(args, const char*)); break;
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
    va_copy(ap, args);
    const wchar16* p = format;
    while (*p != 0) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        Spec spec;
        ParseSpec(p, spec, ap);
        if (*p == 0) break;
        AppendConversion(out, *p++, spec, ap);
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
    const WString text = WideFormatV(format, args);
    WideCopyTruncated(field, capacity, text.c_str());
}

} // namespace zelplat
