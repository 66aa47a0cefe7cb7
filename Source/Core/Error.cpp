// The report record's formatting; the formatter cuts to the field size.
#include "Core/Error.h"

#include <cstdarg>

#include "Platform/Text/WideFormat.h"

namespace zelcore {

void CError::operator()(const unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    zelplat::WideFormatToField(m_Message, kFieldSize, format, args);
    va_end(args);
}

void CError::AddFileAndLine(const unsigned short* file, int line)
{
    zelplat::WideCopyTruncated(m_File, kFieldSize, file);
    m_Line = line;
}

} // namespace zelcore
