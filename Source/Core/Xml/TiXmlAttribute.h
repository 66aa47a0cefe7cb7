// One attribute of a loaded XML element: its name as written, its value as UTF-16
// text and the numeric readings the library needs. Copied out of the parser at
// load time, so it lives as long as the document that holds it.
#pragma once

#include "Platform/PlatformTypes.h"
#include <string>

#include "Platform/Text/WideString.h"

namespace zelcore {

class TiXmlAttribute {
  public:
    // Results of the Query members.
    enum QueryResult { QuerySuccess = 0, QueryWrongType = 1 };

    TiXmlAttribute(std::string nameUtf8, std::string valueUtf8);

    // The name as written in the file (UTF-8).
    const char* Name() const { return m_Name.c_str(); }
    const std::string& NameString() const { return m_Name; }

    // The value as zero-terminated UTF-16; owned by the attribute.
    const unsigned short* ValueUtf8() const { return m_WideValue.c_str(); }

    // The value when QueryIntValue accepts it, else 0.
    int IntValue() const;
    // The value when it is a decimal floating-point number (surrounding white
    // space allowed), else 0.0f.
    float FloatValue() const;

    // QuerySuccess and *value set when the whole value (surrounding white space
    // allowed) is a decimal integer within the signed 32-bit range; otherwise
    // QueryWrongType and *value untouched.
    int QueryIntValue(int* value) const;
    // QuerySuccess and *value set when the whole value is an unsigned 32-bit
    // integer, decimal or with a 0x/0X hexadecimal prefix; no sign is accepted.
    // Otherwise QueryWrongType and *value untouched.
    int QueryDwordValue(DWORD* value) const;

  private:
    std::string m_Name;
    std::string m_Value;
    zelplat::WString m_WideValue;
};

} // namespace zelcore
