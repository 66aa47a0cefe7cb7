// The constant file reader and the value resolver. Warnings carry the exact
// per-section texts that games' logs have always shown, including the older
// "TextureState" spelling of the texture-stage section.
#include "Render/RenderSetingsManager/RenderConstReader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/Report.h"
#include "Core/Xml/TiXmlAttribute.h"
#include "Core/Xml/TiXmlElement.h"
#include "Core/Xml/TiXmlNode.h"
#include "Platform/Text/WideConvert.h"

namespace zelcore {
namespace {

// The code first turns an XML document into three tables of render constants, then uses such a
// table to turn a state name and a value text into device numbers. Each table entry holds the
// state's number, the kind of value it takes and, for an enum, its named values; that kind later
// decides how the text is converted. The three sections share one reading path and differ only in
// their row of element name and warning texts. A bad entry is warned about and skipped, and only a
// missing root element fails the read.
struct SSectionInfo {
    const char* m_Element;
    // For a state with no Type attribute.
    const unsigned short* m_ElementWarning;
    // For a Type that does not parse as a number, and also for an unknown TypeEnum word.
    const unsigned short* m_TypeWarning;
    // For a state with no TypeEnum attribute.
    const unsigned short* m_TypeEnumWarning;
    // For an enum value whose Type is missing or is no number.
    const unsigned short* m_ValueTypeWarning;
};

const SSectionInfo kRenderStateSection = {
    "RenderState", ZW("LoadRenderConstFromFile. Invalid RenderState element."),
    ZW("LoadRenderConstFromFile. Invalid type RenderState."),
    ZW("LoadRenderConstFromFile. Invalid RenderState type enum."),
    ZW("LoadRenderConstFromFile. Invalid RenderState value type.")};

const SSectionInfo kSamplerStateSection = {
    "SamplerState", ZW("LoadRenderConstFromFile. Invalid SamplerState element."),
    ZW("LoadRenderConstFromFile. Invalid type SamplerState."),
    ZW("LoadRenderConstFromFile. Invalid SamplerState type enum."),
    ZW("LoadRenderConstFromFile. Invalid SamplerState value type.")};

const SSectionInfo kTextureStageStateSection = {
    "TextureStageState", ZW("LoadRenderConstFromFile. Invalid TextureState element"),
    ZW("LoadRenderConstFromFile. Invalid type TextureState."),
    ZW("LoadRenderConstFromFile. Invalid TextureState type enum."),
    ZW("LoadRenderConstFromFile. Invalid TextureState value type.")};

// The per-section texts are data, not formats; the report names the place of
// the statement that warns.
void Warn(SReportFormat text)
{
    ReportWarning(SReportFormat(ZW("%s"), text.m_File, text.m_Line), text.m_Text);
}

// False both for a missing attribute and for one that does not parse; a caller that must tell them
// apart looks for the attribute itself.
bool QueryDword(const TiXmlElement& element, DWORD& out)
{
    const TiXmlAttribute* type = element.Attributes().FindUpper("Type");
    return type != nullptr && type->QueryDwordValue(&out) == TiXmlAttribute::QuerySuccess;
}

// Only text is folded to capitals, and only its ASCII letters, so word must already be in
// capitals: "Enum" matches "ENUM". A shorter text fails at its terminator, so nothing is read past
// its end.
bool IsUpperWord(const unsigned short* text, const char* word)
{
    for (; *word != 0; ++text, ++word) {
        unsigned short c = *text;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned short>(c - 'a' + 'A');
        if (c != static_cast<unsigned char>(*word)) return false;
    }
    // Turns down a longer text, such as "ENUMS" for "ENUM".
    return *text == 0;
}

void ReadEnumValues(const TiXmlElement& state, const SSectionInfo& section, SRenderEnumConstInfo& entry)
{
    for (const TiXmlElement* value = state.IterateChildrenElement(nullptr); value != nullptr;
         value = state.IterateChildrenElement(value)) {
        DWORD number = 0;
        if (!QueryDword(*value, number)) {
            Warn(section.m_ValueTypeWarning);
            continue;
        }
        entry.m_Values.emplace(zelplat::ToWString(value->ValueUtf8()), number);
    }
}

void ReadState(const TiXmlElement& state, const SSectionInfo& section, TRenderConstTable& table)
{
    // Looked up before QueryDword so that a missing Type and a malformed one get different
    // warnings.
    const TiXmlAttribute* type = state.Attributes().FindUpper("Type");
    if (type == nullptr) {
        Warn(section.m_ElementWarning);
        return;
    }
    SRenderEnumConstInfo entry;
    if (!QueryDword(state, entry.m_State)) {
        Warn(section.m_TypeWarning);
        return;
    }
    const TiXmlAttribute* typeEnum = state.Attributes().FindUpper("TypeEnum");
    if (typeEnum == nullptr) {
        Warn(section.m_TypeEnumWarning);
        return;
    }
    const unsigned short* kind = typeEnum->ValueUtf8();
    if (IsUpperWord(kind, "ENUM")) {
        entry.m_Type = RENDER_CONST_ENUM;
        // Bad values are dropped one by one, so an enum may be stored with only some of its
        // values, or none.
        ReadEnumValues(state, section, entry);
    } else if (IsUpperWord(kind, "DWORD")) {
        entry.m_Type = RENDER_CONST_DWORD;
    } else if (IsUpperWord(kind, "FLOAT")) {
        entry.m_Type = RENDER_CONST_FLOAT;
    } else {
        Warn(section.m_TypeWarning);
        return;
    }
    // Reached only with a good number and a known kind, so a state that failed either test never
    // enters the table.
    table.emplace(zelplat::ToWString(state.ValueUtf8()), std::move(entry));
}

void ReadSection(const TiXmlElement& root, const SSectionInfo& section, TRenderConstTable& table)
{
    const TiXmlElement* element = root.FirstChildElementUpper(section.m_Element);
    // A section may be left out: its table stays empty, with no warning.
    if (element == nullptr) return;
    for (const TiXmlElement* state = element->IterateChildrenElement(nullptr); state != nullptr;
         state = element->IterateChildrenElement(state))
        ReadState(*state, section, table);
}

// Letters past F give 16 to 35 and other characters 99. Both are at or above the bases used here,
// 10 and 16, so the caller's test against the base ends the number.
unsigned DigitValue(char c)
{
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A' + 10);
    return 99;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// strtoul with a 32-bit result, as the files were written for; the platform's
// own unsigned long may be wider, so it is not called directly.
DWORD ReadUnsigned32(const char* p, unsigned base)
{
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The prefix is skipped only when a hex digit follows; "0x" alone is read as the number 0,
    // ending at the x.
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) p += 2;
    unsigned long long value = 0;
    bool overflow = false;
    for (unsigned digit; (digit = DigitValue(*p)) < base; ++p) {
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            // Holding the value at the 32-bit maximum keeps the next multiplication well inside 64
            // bits, however many digits follow.
            value = 0xFFFFFFFFull;
        }
    }
    // Comes before the sign is applied, so a number out of range gives the maximum even with a
    // minus.
    if (overflow) return 0xFFFFFFFFu;
    DWORD result = static_cast<DWORD>(value);
    // The minus wraps within 32 bits: "-1" gives 0xFFFFFFFF.
    return negative ? static_cast<DWORD>(0u - result) : result;
}

// The device takes float states as a DWORD with the same bits, so "1.0" becomes 0x3F800000. Text
// that does not start with a number gives 0.
DWORD FloatBits(const std::string& text)
{
    const float value = static_cast<float>(std::strtod(text.c_str(), nullptr));
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

ZELRESULT ReadRenderConst(const TiXmlNode& document, TRenderConstTable& renderStates,
                          TRenderConstTable& samplerStates, TRenderConstTable& textureStageStates)
{
    // Emptied before the root is looked for, so a failed read leaves no entries from an earlier
    // file.
    renderStates.clear();
    samplerStates.clear();
    textureStageStates.clear();
    const TiXmlElement* root = document.FirstChildElementUpper("RenderConst");
    if (root == nullptr) {
        ZEL_ERROR("LoadRenderConstFromFile. No xml element <RenderConst>.");
        return ZEL_FAIL;
    }
    ReadSection(*root, kRenderStateSection, renderStates);
    ReadSection(*root, kSamplerStateSection, samplerStates);
    ReadSection(*root, kTextureStageStateSection, textureStageStates);
    return ZEL_OK;
}

DWORD ParseRenderDword(const unsigned short* text)
{
    const std::string narrow = zelplat::WideToUtf8(text);
    // "0x1F" is read in base 16 and gives 31. Everything else is decimal, and a leading zero does
    // not mean octal: "010" gives 10.
    const bool hex = narrow.size() > 2 && narrow[0] == '0' && narrow[1] == 'x';
    return ReadUnsigned32(narrow.c_str(), hex ? 16 : 10);
}

// False means an unknown state name or a value name the enum does not list, and then neither state
// nor value has been written. DWORD and float texts do not fail: one without a number gives 0.
bool ResolveRenderConst(const TRenderConstTable& table, const unsigned short* name, const unsigned short* text,
                        DWORD& state, DWORD& value)
{
    const auto entry = table.find(zelplat::ToWString(name));
    if (entry == table.end()) return false;
    const SRenderEnumConstInfo& info = entry->second;
    if (info.m_Type == RENDER_CONST_ENUM) {
        const auto found = info.m_Values.find(zelplat::ToWString(text));
        if (found == info.m_Values.end()) return false;
        value = found->second;
    } else if (info.m_Type == RENDER_CONST_FLOAT) {
        value = FloatBits(zelplat::WideToUtf8(text));
    } else {
        value = ParseRenderDword(text);
    }
    state = info.m_State;
    return true;
}

} // namespace zelcore
