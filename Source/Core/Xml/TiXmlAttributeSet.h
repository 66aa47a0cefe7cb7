// The attributes of one element, in document order. Owns its attributes; the
// pointers it hands out stay valid while the element lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/Xml/TiXmlAttribute.h"

namespace zelcore {

class TiXmlAttributeSet {
  public:
    // Appends an attribute; used while a document is built from the parser.
    void Add(std::string nameUtf8, std::string valueUtf8);

    // The first attribute whose name matches (ASCII letters compared without
    // regard to case), or null; null also for a null name.
    TiXmlAttribute* FindUpper(const char* name) const;

    std::size_t Count() const { return m_Attributes.size(); }
    // The attribute at index, or null past the end.
    TiXmlAttribute* At(std::size_t index) const;

  private:
    std::vector<std::unique_ptr<TiXmlAttribute>> m_Attributes;
};

} // namespace zelcore
