// An element of a loaded XML tree: its name (kept as written for the name
// lookups) and its attributes.
#pragma once

#include <string>

#include "Core/Xml/TiXmlAttributeSet.h"
#include "Core/Xml/TiXmlNode.h"

namespace zelcore {

class TiXmlElement : public TiXmlNode {
  public:
    explicit TiXmlElement(std::string nameUtf8);

    TiXmlElement* ToElement() override { return this; }

    // The name as written in the file (UTF-8).
    const std::string& NameString() const { return m_Name; }

    TiXmlAttributeSet& Attributes() { return m_Attributes; }
    const TiXmlAttributeSet& Attributes() const { return m_Attributes; }

  private:
    std::string m_Name;
    TiXmlAttributeSet m_Attributes;
};

} // namespace zelcore
