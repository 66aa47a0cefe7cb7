// Feeds arbitrary text to the XML reader and walks the whole tree it builds,
// reading every attribute in every way the library does.
#include <cstddef>
#include <cstdint>

#include "Core/Xml/TiXmlDocument.h"
#include "Core/Xml/TiXmlElement.h"

namespace {

void Walk(zelcore::TiXmlNode& node)
{
    for (zelcore::TiXmlElement* e = node.IterateChildrenElement(nullptr); e != nullptr;
         e = node.IterateChildrenElement(e)) {
        zelcore::TiXmlAttributeSet& attributes = e->Attributes();
        for (std::size_t i = 0; i < attributes.Count(); ++i) {
            const zelcore::TiXmlAttribute* a = attributes.At(i);
            int value = 0;
            DWORD dword = 0;
            a->QueryIntValue(&value);
            a->QueryDwordValue(&dword);
            a->FloatValue();
            attributes.FindUpper(a->Name());
        }
        node.IterateChildrenElementUpper(e->NameString().c_str(), e);
        if (zelcore::TiXmlNode* first = e->FirstChild()) first->ValueUtf8();
        Walk(*e);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zelcore::TiXmlDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size)) Walk(document);
    return 0;
}
