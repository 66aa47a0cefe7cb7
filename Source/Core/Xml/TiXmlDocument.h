// An XML document read from a file with a wide name, or from memory. Loading
// parses the whole text, copies the tree out of the parser as UTF-16 and keeps
// only that copy; malformed text is a failed load and leaves an empty tree.
#pragma once

#include <cstddef>
#include <string>

#include "Core/Xml/TiXmlEncoding.h"
#include "Core/Xml/TiXmlNode.h"

namespace zelcore {

class TiXmlDocument : public TiXmlNode {
  public:
    TiXmlDocument();
    // Keeps a copy of the file name for LoadFile(encoding); a null name is empty.
    explicit TiXmlDocument(const unsigned short* file);
    ~TiXmlDocument() override;

    // Reads and parses the file named at construction. True when the file was
    // read and parsed; false leaves the document without children.
    bool LoadFile(TiXmlEncoding encoding = TiXmlEncodingDetect);
    // Remembers file as the document's file name, then loads it as above.
    bool LoadFile(const unsigned short* file, TiXmlEncoding encoding = TiXmlEncodingDetect);
    // Parses length bytes of text; the same result and tree as a file load.
    bool Parse(const char* text, std::size_t length, TiXmlEncoding encoding = TiXmlEncodingDetect);

    const unsigned short* FileName() const { return m_FileName.c_str(); }
    // Why the last load failed (for logs): the parser's message, which names
    // the line, or that the file could not be read; empty after a success.
    const char* ErrorText() const { return m_ErrorText.c_str(); }

  private:
    zelplat::WString m_FileName;
    std::string m_ErrorText;
};

} // namespace zelcore
