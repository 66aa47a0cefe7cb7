// Reads the render constant tables out of a loaded XML document and turns the
// words of a settings file into device numbers through them. Needs no device,
// so the readers can be driven by outside input alone.
#pragma once

#include "Core/CoreTypes.h"
#include "Platform/PlatformTypes.h"
#include "Render/RenderSetingsManager/RenderEnumConstInfo.h"

namespace zelcore {

class TiXmlNode;

// Fills the three tables (emptied first) from the "RenderConst" root of
// document. ZEL_FAIL with a report when there is no such root; problems inside
// the file are reported as warnings and cost only the element concerned.
ZELRESULT ReadRenderConst(const TiXmlNode& document, TRenderConstTable& renderStates,
                          TRenderConstTable& samplerStates, TRenderConstTable& textureStageStates);

// Reads text as the C library's strtoul does with a 32-bit unsigned long:
// white space and a sign before the digits, reading stops at the first stray
// character, no digits give 0, a number that does not fit gives 0xFFFFFFFF.
// Hexadecimal only when text starts with "0x" (lower-case) and is longer than two.
DWORD ParseRenderDword(const unsigned short* text);

// Looks name up in table and reads text by the entry's kind. False when the
// name is unknown or an enumerated value name is not in the entry; state and
// value are then untouched.
bool ResolveRenderConst(const TRenderConstTable& table, const unsigned short* name, const unsigned short* text,
                        DWORD& state, DWORD& value);

} // namespace zelcore
