// Lookup of an element's attributes by name.
#include "Core/Xml/TiXmlAttributeSet.h"

#include "Core/Xml/XmlNameMatch.h"

namespace zelcore {

void TiXmlAttributeSet::Add(std::string nameUtf8, std::string valueUtf8)
{
    // Each attribute has its own allocation, so growth of the vector moves only the owning
    // pointers and those already handed out by FindUpper and At stay valid.
    m_Attributes.push_back(std::make_unique<TiXmlAttribute>(std::move(nameUtf8), std::move(valueUtf8)));
}

TiXmlAttribute* TiXmlAttributeSet::FindUpper(const char* name) const
{
    // The scan runs in document order, so of "ID" and "id" the earlier wins.
    for (const auto& attribute : m_Attributes) {
        if (XmlNameMatchUpper(attribute->NameString(), name)) return attribute.get();
    }
    return nullptr;
}

TiXmlAttribute* TiXmlAttributeSet::At(std::size_t index) const
{
    return index < m_Attributes.size() ? m_Attributes[index].get() : nullptr;
}

} // namespace zelcore
