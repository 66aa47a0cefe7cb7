// The render settings file reader. A "SMOOTH" pseudo sampler state is a flag of
// the setting, not a device state; once a setting is smooth, later "SMOOTH"
// elements are left to the sampler table like any other name.
#include "Render/RenderSetingsManager/RenderSetingsReader.h"

#include "Core/Report.h"
#include "Core/Xml/TiXmlAttribute.h"
#include "Core/Xml/TiXmlElement.h"
#include "Core/Xml/TiXmlNode.h"
#include "Render/RenderSetingsManager/RenderConstReader.h"
#include "Render/RenderSetingsManager/RenderStateLimits.h"

namespace zelcore {
namespace {

// The element's text: its first child node when that node is text.
const unsigned short* ElementText(const TiXmlElement& element)
{
    // Only the first child counts, so an element that opens with another element, or has no child
    // at all, yields null even when text follows later. The callers treat null as "skip this
    // element".
    const TiXmlNode* child = element.FirstChild();
    if (child == nullptr || child->Kind() != TiXmlNode::KindText) return nullptr;
    return child->ValueUtf8();
}

const unsigned short* AttributeText(const TiXmlElement& element, const char* name)
{
    // A missing attribute gives null, while an attribute that is present but empty gives whatever
    // text it holds, so a caller that must refuse empty text has to test for it separately, as the
    // material name check does.
    const TiXmlAttribute* attribute = element.Attributes().FindUpper(name);
    return attribute == nullptr ? nullptr : attribute->ValueUtf8();
}

// Only the text is folded, and only for the letters a to z, so the word must be passed in
// capitals. "True" against "TRUE" matches, while a lower-case word could never match a letter.
bool EqualsUpper(const unsigned short* text, const char* word)
{
    for (; *word != 0; ++text, ++word) {
        unsigned short c = *text;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned short>(c - 'a' + 'A');
        // This also stops at the end of a shorter text: its terminating zero differs from the
        // remaining letter of the word, so nothing beyond the terminator is read.
        if (c != static_cast<unsigned char>(*word)) return false;
    }
    // The word has run out here, so the text must end too. "TRUEX" against "TRUE" passes the loop
    // and is refused at this point.
    return *text == 0;
}

void ReadRenderStates(const TiXmlElement& material, const TRenderConstTable& table, CRenderSeting& seting)
{
    // Passing the previous element back in continues the walk after it, and null starts it. The
    // continue statements below therefore still advance to the next sibling.
    for (const TiXmlElement* element = material.IterateChildrenElementUpper("RenderState", nullptr);
         element != nullptr; element = material.IterateChildrenElementUpper("RenderState", element)) {
        const unsigned short* name = AttributeText(*element, "State");
        const unsigned short* text = ElementText(*element);
        DWORD state = 0, value = 0;
        if (name == nullptr || text == nullptr || !ResolveRenderConst(table, name, text, state, value)) continue;
        // The check is made on the unsigned number before the cast to int, so 255 is the last
        // number kept and 256 is dropped.
        if (state >= kRenderStateCount) continue;
        seting.m_RenderStates.emplace_back(static_cast<int>(state), name, static_cast<int>(value), text);
    }
}

// Reads one kind of stage state ("SamplerState" or "TextureStageState") of a
// stage; smooth is null for the kind that knows no "SMOOTH".
void ReadStageStates(const TiXmlElement& stageElement, int stage, const char* kind, const TRenderConstTable& table,
                     DWORD stateCount, std::vector<SParam3>& out, CRenderSeting* smooth, int smoothActive)
{
    for (const TiXmlElement* element = stageElement.IterateChildrenElementUpper(kind, nullptr); element != nullptr;
         element = stageElement.IterateChildrenElementUpper(kind, element)) {
        const unsigned short* name = AttributeText(*element, "Type");
        const unsigned short* text = ElementText(*element);
        if (name == nullptr || text == nullptr) continue;
        // The flag belongs to the whole setting, not to the stage: each stage of a material passes
        // the same setting, so a "TRUE" in one stage also ends this special handling for the
        // stages after it.
        if (smooth != nullptr && smooth->m_Smooth == 0 && EqualsUpper(name, "SMOOTH")) {
            if (EqualsUpper(text, "TRUE")) {
                smooth->m_Smooth = 1;
                smooth->m_SmoothActive = smoothActive;
            }
            // While the setting is not yet smooth, the element is consumed whatever its text is.
            // "FALSE" changes nothing, and a later "TRUE" can still switch smoothing on.
            continue;
        }
        DWORD state = 0, value = 0;
        // The resolver runs first because it fills in the state number that the range check reads.
        // The limit comes from the caller, as the two kinds have caches of different sizes.
        if (!ResolveRenderConst(table, name, text, state, value) || state >= stateCount) continue;
        out.emplace_back(stage, static_cast<int>(state), name, static_cast<int>(value), text);
    }
}

void ReadStages(const TiXmlElement& material, const SRenderConstTables& tables, int smoothActive,
                CRenderSeting& seting)
{
    for (const TiXmlElement* element = material.IterateChildrenElementUpper("Stage", nullptr); element != nullptr;
         element = material.IterateChildrenElementUpper("Stage", element)) {
        const TiXmlAttribute* num = element->Attributes().FindUpper("Num");
        int stage = 0;
        if (num == nullptr || num->QueryIntValue(&stage) != TiXmlAttribute::QuerySuccess) continue;
        // The negative test must stay ahead of the cast, which would turn -1 into a huge unsigned
        // number. Stages 0 to 7 pass.
        if (stage < 0 || static_cast<DWORD>(stage) >= kStageCount) continue;
        ReadStageStates(*element, stage, "SamplerState", tables.m_SamplerStates, kSamplerStateCount,
                        seting.m_SamplerStates, &seting, smoothActive);
        ReadStageStates(*element, stage, "TextureStageState", tables.m_TextureStageStates, kTextureStageStateCount,
                        seting.m_TextureStageStates, nullptr, smoothActive);
    }
}

} // namespace

// New settings are added behind whatever the list already holds, and the list is left untouched on
// failure. A material whose states were all skipped still yields a setting, and two materials with
// the same name yield two.
ZELRESULT ReadRenderSetings(const TiXmlNode& document, const SRenderConstTables& tables, int smoothActive,
                            std::vector<CRenderSeting>& out)
{
    const TiXmlElement* root = document.FirstChildElementUpper("Render");
    if (root == nullptr) {
        ZEL_ERROR("LoadSetingsFromXml. No find teg <Render>.");
        return ZEL_FAIL;
    }
    for (const TiXmlElement* material = root->IterateChildrenElementUpper("Material", nullptr); material != nullptr;
         material = root->IterateChildrenElementUpper("Material", material)) {
        const unsigned short* name = AttributeText(*material, "Name");
        // An empty name would mark the slot free, so it counts as no name.
        if (name == nullptr || *name == 0) continue;
        CRenderSeting seting;
        ReadRenderStates(*material, tables.m_RenderStates, seting);
        ReadStages(*material, tables, smoothActive, seting);
        seting.m_Name = zelplat::ToWString(name);
        // The setting is moved out, so its name and state lists have to be complete before this
        // step. The next round starts with a fresh object, and no state carries over from one
        // material to the next.
        out.push_back(std::move(seting));
    }
    return ZEL_OK;
}

} // namespace zelcore
