// Types shared by every subsystem: the fixed name record of name lists and the
// status codes that operations which create, load, bind or draw return.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Platform/Text/WideString.h"

namespace zelcore {

// 0 for success, 0x80004005 for failure.
typedef int32_t ZELRESULT;
constexpr ZELRESULT ZEL_OK = 0;
constexpr ZELRESULT ZEL_FAIL = static_cast<ZELRESULT>(0x80004005u);

} // namespace zelcore

// One wide name of 260 units, zero-terminated; texts that do not fit are cut
// to 259 units without splitting a surrogate pair. Plain data so that name
// lists (vectors of it) copy and store as files lay them out.
struct zel_string {
    static constexpr int kSize = 260;
    unsigned short str[kSize];

    constexpr zel_string() : str{} {}
    zel_string(const unsigned short* text) : str{} { Set(text); }

    // Replaces the text (null gives empty).
    void Set(const unsigned short* text) { zelplat::WideCopyTruncated(str, kSize, text); }
    const unsigned short* c_str() const { return str; }
    // Equal texts; units after the terminating zero do not count.
    bool operator==(const zel_string& o) const
    {
        for (int i = 0; i < kSize; ++i) {
            if (str[i] != o.str[i]) return false;
            if (str[i] == 0) return true;
        }
        return true;
    }
};

static_assert(sizeof(zel_string) == 520 && std::is_standard_layout_v<zel_string> &&
              std::is_trivially_copyable_v<zel_string>);
