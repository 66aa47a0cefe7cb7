// One report record: the message and the source file and line of the
// statement that reports. The library keeps one process-wide pending record
// (see Report.h); games may keep records of their own.
#pragma once

#include "Platform/Text/WideString.h"

namespace zelcore {

// Texts longer than a field are cut to its first 259 units (the 260th is the
// terminating zero); a cut never splits a surrogate pair, so a pair that would
// straddle the end is dropped whole.
class CError {
  public:
    static constexpr int kFieldSize = 260;

    // Empty message, empty file, line 0.
    constexpr CError() : m_File{}, m_Line(0), m_Message{} {}

    // Message := the formatted text (wide printf conventions), cut to fit.
    void operator()(const unsigned short* format, ...);
    // File := file (cut to fit; null gives empty); line := line.
    void AddFileAndLine(const unsigned short* file, int line);

    // Fields in the order of the record; plain data, copied whole on assignment.
    unsigned short m_File[kFieldSize];
    int m_Line;
    unsigned short m_Message[kFieldSize];
};

} // namespace zelcore
