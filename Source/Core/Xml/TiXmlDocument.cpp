// Loading a document through tinyxml2. The parser's tree is copied into ours and
// dropped before the load returns, so no parser type leaks past this file.
#include "Core/Xml/TiXmlDocument.h"

#include <memory>
#include <vector>

#include <tinyxml2.h>

#include "Core/Xml/TiXmlElement.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/WideConvert.h"

namespace zelcore {

namespace {

// UTF-16 text (by its byte order mark) re-encoded as UTF-8; an odd last byte is dropped.
std::string Utf16ToUtf8(const unsigned char* bytes, std::size_t length, bool bigEndian)
{
    zelplat::WString wide;
    wide.reserve(length / 2);
    // Starts at 2 to skip the byte order mark. With 5 bytes, the pair at 2 and 3 is read and the
    // loop ends at 4, as 5 is not below the length.
    for (std::size_t i = 2; i + 1 < length; i += 2) {
        // The letter A is stored as 41 00 in little-endian order and 00 41 in big-endian; both
        // give lo 0x41 and hi 0, hence the unit 0x0041.
        const unsigned lo = bigEndian ? bytes[i + 1] : bytes[i];
        const unsigned hi = bigEndian ? bytes[i] : bytes[i + 1];
        wide.push_back(static_cast<zelplat::wchar16>(lo | (hi << 8)));
    }
    return zelplat::WideToUtf8(wide);
}

// The text as UTF-8, with UTF-16 recognised by its byte order mark.
std::string TextAsUtf8(const unsigned char* bytes, std::size_t length, TiXmlEncoding encoding)
{
    // Only detection looks at the mark; with an explicit encoding the bytes go to the parser as
    // they are. A UTF-8 mark needs no case here because tinyxml2 skips it.
    if (encoding == TiXmlEncodingDetect && length >= 2) {
        if (bytes[0] == 0xFF && bytes[1] == 0xFE) return Utf16ToUtf8(bytes, length, false);
        if (bytes[0] == 0xFE && bytes[1] == 0xFF) return Utf16ToUtf8(bytes, length, true);
    }
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// Declared ahead because the copy is mutually recursive: CopyChildren calls CopyNode, which calls
// CopyElement, which comes back here for the next level.
void CopyChildren(const tinyxml2::XMLNode& from, TiXmlNode& to);

std::unique_ptr<TiXmlNode> CopyElement(const tinyxml2::XMLElement& from)
{
    auto element = std::make_unique<TiXmlElement>(from.Name());
    for (const tinyxml2::XMLAttribute* a = from.FirstAttribute(); a != nullptr; a = a->Next()) {
        element->Attributes().Add(a->Name(), a->Value());
    }
    CopyChildren(from, *element);
    return element;
}

std::unique_ptr<TiXmlNode> CopyNode(const tinyxml2::XMLNode& from)
{
    if (const tinyxml2::XMLElement* element = from.ToElement()) return CopyElement(*element);
    const char* value = from.Value() != nullptr ? from.Value() : "";
    // Elements have already returned, so this separates text, CDATA included, from the rest:
    // comments, declarations and unknown nodes become KindOther and keep their value.
    const TiXmlNode::NodeKind kind = from.ToText() != nullptr ? TiXmlNode::KindText : TiXmlNode::KindOther;
    return std::make_unique<TiXmlNode>(kind, zelplat::Utf8ToWide(value));
}

// The parser bounds the element depth, so this recursion is bounded too.
void CopyChildren(const tinyxml2::XMLNode& from, TiXmlNode& to)
{
    for (const tinyxml2::XMLNode* node = from.FirstChild(); node != nullptr; node = node->NextSibling()) {
        to.AppendChild(CopyNode(*node));
    }
}

} // namespace

TiXmlDocument::TiXmlDocument() : TiXmlNode(KindDocument, zelplat::WString()) {}

TiXmlDocument::TiXmlDocument(const unsigned short* file)
    : TiXmlNode(KindDocument, zelplat::WString()), m_FileName(zelplat::ToWString(file))
{
}

TiXmlDocument::~TiXmlDocument() = default;

bool TiXmlDocument::LoadFile(TiXmlEncoding encoding)
{
    // Cleared before the read, because a failed read returns without reaching Parse and would
    // otherwise leave the previous tree in place.
    ClearChildren();
    std::vector<unsigned char> bytes;
    if (m_FileName.empty() || !zelplat::ReadFileBytes(m_FileName.c_str(), bytes)) {
        m_ErrorText = "cannot read the file";
        return false;
    }
    return Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size(), encoding);
}

bool TiXmlDocument::LoadFile(const unsigned short* file, TiXmlEncoding encoding)
{
    // The name is replaced before the load is tried, so FileName gives the new file even when
    // loading fails, and a later LoadFile(encoding) tries it again.
    m_FileName = zelplat::ToWString(file);
    return LoadFile(encoding);
}

bool TiXmlDocument::Parse(const char* text, std::size_t length, TiXmlEncoding encoding)
{
    ClearChildren();
    // A null text counts as empty whatever length was passed. The parser reports an empty document
    // as an error, so the load fails.
    if (text == nullptr) length = 0;
    const std::string utf8 = TextAsUtf8(reinterpret_cast<const unsigned char*>(text), length, encoding);
    tinyxml2::XMLDocument parsed;
    if (parsed.Parse(utf8.data(), utf8.size()) != tinyxml2::XML_SUCCESS) {
        // The message belongs to the parser object, which is destroyed on return, so it is copied
        // into m_ErrorText here.
        m_ErrorText = parsed.ErrorStr() != nullptr ? parsed.ErrorStr() : "malformed XML";
        return false;
    }
    m_ErrorText.clear();
    // The parser's document is itself a node, so its top-level nodes, such as the declaration and
    // the root element, become direct children of this one. The copy must finish while parsed is
    // alive.
    CopyChildren(parsed, *this);
    return true;
}

} // namespace zelcore
