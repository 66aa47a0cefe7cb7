// How the reader's name lookups compare names: ASCII letters without regard to
// case, everything else byte for byte, so files written with any capitalisation
// of the documented names are read alike.
#pragma once

#include <string>

namespace zelcore {

// True when the UTF-8 name equals the ASCII name, ignoring the case of ASCII
// letters. A null name matches nothing.
bool XmlNameMatchUpper(const std::string& utf8Name, const char* asciiName);

} // namespace zelcore
