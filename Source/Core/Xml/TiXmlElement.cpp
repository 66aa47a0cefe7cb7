// Elements keep the name twice: UTF-16 for callers, UTF-8 for the lookups.
#include "Core/Xml/TiXmlElement.h"

#include "Platform/Text/WideConvert.h"

namespace zelcore {

TiXmlElement::TiXmlElement(std::string nameUtf8)
    : TiXmlNode(KindElement, zelplat::Utf8ToWide(nameUtf8)), m_Name(std::move(nameUtf8))
{
}

} // namespace zelcore
