// Case-blind comparison of XML names for the reader's lookups.
#include "Core/Xml/XmlNameMatch.h"

namespace zelcore {

namespace {

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool XmlNameMatchUpper(const std::string& utf8Name, const char* asciiName)
{
    if (asciiName == nullptr) return false;
    std::size_t i = 0;
    for (; i < utf8Name.size(); ++i) {
        if (asciiName[i] == '\0' || UpperAscii(utf8Name[i]) != UpperAscii(asciiName[i])) return false;
    }
    return asciiName[i] == '\0';
}

} // namespace zelcore
