// A node of a loaded XML tree and the walks the library makes over it. The
// document copies every name and value out of the parser as UTF-16 when it
// loads, so the pointers returned here stay valid until the document is
// destroyed or loads again; the tree owns all its nodes.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Text/WideString.h"

namespace zelcore {

class TiXmlElement;

class TiXmlNode {
  public:
    enum NodeKind { KindDocument, KindElement, KindText, KindOther };

    TiXmlNode(NodeKind kind, zelplat::WString value);
    virtual ~TiXmlNode();
    TiXmlNode(const TiXmlNode&) = delete;
    TiXmlNode& operator=(const TiXmlNode&) = delete;

    NodeKind Kind() const { return m_Kind; }
    // Of an element its name, of a text node its text, of a comment its
    // content; zero-terminated UTF-16 owned by the node.
    const unsigned short* ValueUtf8() const { return m_Value.c_str(); }

    TiXmlNode* Parent() const { return m_Parent; }
    // The first child node of any kind, or null.
    TiXmlNode* FirstChild() const;
    // The element itself when this node is one, else null.
    virtual TiXmlElement* ToElement() { return nullptr; }

    // The first child element, or null.
    TiXmlElement* FirstChildElement() const;
    // The first child element whose name matches (ASCII letters without regard
    // to case), or null; null for a null name.
    TiXmlElement* FirstChildElementUpper(const char* name) const;
    // The first matching child element when previous is null, else the next
    // matching one after previous; null at the end and when previous is not a
    // child of this node.
    TiXmlElement* IterateChildrenElementUpper(const char* name, const TiXmlElement* previous) const;
    // The same over child elements of any name.
    TiXmlElement* IterateChildrenElement(const TiXmlElement* previous) const;

    // Takes ownership of child and appends it; returns it. Used while a
    // document is built.
    TiXmlNode* AppendChild(std::unique_ptr<TiXmlNode> child);

  protected:
    void ClearChildren();

  private:
    // Index of the child after previous, or the child count when previous is
    // not one of this node's children.
    std::size_t IndexAfter(const TiXmlNode* previous) const;
    TiXmlElement* NextElement(std::size_t from, const char* name, bool anyName) const;

    NodeKind m_Kind;
    zelplat::WString m_Value;
    TiXmlNode* m_Parent = nullptr;
    std::size_t m_IndexInParent = 0;
    std::vector<std::unique_ptr<TiXmlNode>> m_Children;
};

} // namespace zelcore
