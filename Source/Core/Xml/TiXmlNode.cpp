// Walks over the children of a node. Each child knows its own index, so the
// "next after previous" walks cost nothing per step.
#include "Core/Xml/TiXmlNode.h"

#include "Core/Xml/TiXmlElement.h"
#include "Core/Xml/XmlNameMatch.h"

namespace zelcore {

// Takes the string by value and moves it in, so the node owns its text. The parent stays null and
// the index 0 until AppendChild sets them.
TiXmlNode::TiXmlNode(NodeKind kind, zelplat::WString value) : m_Kind(kind), m_Value(std::move(value)) {}

TiXmlNode::~TiXmlNode() = default;

TiXmlNode* TiXmlNode::FirstChild() const
{
    return m_Children.empty() ? nullptr : m_Children.front().get();
}

TiXmlElement* TiXmlNode::FirstChildElement() const
{
    return NextElement(0, nullptr, true);
}

TiXmlElement* TiXmlNode::FirstChildElementUpper(const char* name) const
{
    return name == nullptr ? nullptr : NextElement(0, name, false);
}

TiXmlElement* TiXmlNode::IterateChildrenElementUpper(const char* name, const TiXmlElement* previous) const
{
    // A null name would match nothing in NextElement either; returning here spares the walk.
    if (name == nullptr) return nullptr;
    return NextElement(previous == nullptr ? 0 : IndexAfter(previous), name, false);
}

TiXmlElement* TiXmlNode::IterateChildrenElement(const TiXmlElement* previous) const
{
    return NextElement(previous == nullptr ? 0 : IndexAfter(previous), nullptr, true);
}

TiXmlNode* TiXmlNode::AppendChild(std::unique_ptr<TiXmlNode> child)
{
    child->m_Parent = this;
    // Set before the push, while the child count still equals the slot the child will get. The
    // index stays right because children are only appended at the end or cleared together.
    child->m_IndexInParent = m_Children.size();
    m_Children.push_back(std::move(child));
    return m_Children.back().get();
}

void TiXmlNode::ClearChildren()
{
    // Destroys the whole subtree, so node pointers taken from it earlier must not be used
    // afterwards.
    m_Children.clear();
}

std::size_t TiXmlNode::IndexAfter(const TiXmlNode* previous) const
{
    // The child count as a start makes the loop in NextElement end at once, so a foreign node
    // yields null.
    if (previous->m_Parent != this) return m_Children.size();
    return previous->m_IndexInParent + 1;
}

TiXmlElement* TiXmlNode::NextElement(std::size_t from, const char* name, bool anyName) const
{
    for (std::size_t i = from; i < m_Children.size(); ++i) {
        TiXmlElement* element = m_Children[i]->ToElement();
        // Text and other nodes give null from ToElement and are skipped. With children text, A,
        // text, B and previous A (index 1), the walk starts at 2, skips the text and returns B.
        // When anyName is set, the null name is never compared.
        if (element != nullptr && (anyName || XmlNameMatchUpper(element->NameString(), name))) return element;
    }
    return nullptr;
}

} // namespace zelcore
