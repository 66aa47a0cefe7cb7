// The model animation registry: XML definitions in, records of loaded cadre
// meshes out, each record holding one count on its definition.
#include "Animation/ModelAnimationManager.h"

#include <memory>
#include <utility>

#include "Core/Report.h"
#include "Core/Xml/TiXmlDocument.h"
#include "Core/Xml/TiXmlElement.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zelcore {

namespace {

// Gives null for an absent attribute; callers test for that and fall back to a default or refuse
// the element.
const TiXmlAttribute* Attribute(const TiXmlElement& element, const char* name)
{
    return element.Attributes().FindUpper(name);
}

// The cadre of one "Cadr" element, or false when it names no file or no model.
bool ReadCadr(const TiXmlElement& element, const zelplat::WString& defaultFile, SCadrDesc& cadr)
{
    // The cadre's own file wins over the animation's default; only when both are missing is the
    // cadre refused.
    if (const TiXmlAttribute* file = Attribute(element, "FileModel"))
        cadr.m_FileModel = file->ValueUtf8();
    else if (defaultFile.empty())
        return false;
    else
        cadr.m_FileModel = defaultFile;
    const TiXmlAttribute* number = Attribute(element, "NumberModel");
    // An absent number becomes -1 and so selects the model by name, just as a negative number in
    // the file does. With NumberModel 3, NameModel is not even read.
    cadr.m_NumberModel = number ? number->IntValue() : -1;
    if (cadr.m_NumberModel < 0) {
        const TiXmlAttribute* name = Attribute(element, "NameModel");
        // Leaves cadr partly filled, so the caller must discard it on false.
        if (!name) return false;
        cadr.m_NameModel = name->ValueUtf8();
    }
    const TiXmlAttribute* minTime = Attribute(element, "MinTime");
    const TiXmlAttribute* maxTime = Attribute(element, "MaxTime");
    cadr.m_MinTime = minTime ? minTime->FloatValue() : 0.0f;
    cadr.m_MaxTime = maxTime ? maxTime->FloatValue() : 0.0f;
    // A range of 0 to 0.5 counts as a time of its own; 2 to 2 does not, nor does a cadre without
    // time attributes, where both ends are 0.
    cadr.m_bTime = cadr.m_MaxTime > 0.0f && cadr.m_MaxTime != cadr.m_MinTime;
    return true;
}

void LoadCadrMesh(CRenderSystem& render, const SCadrDesc& cadr, int copy, bool flag1, bool flag2, SCadrMesh& out)
{
    const int mode = copy != 0 ? 2 : 0;
    // A cadre that fails keeps its empty mesh; the mesh manager has reported why.
    if (cadr.m_NumberModel < 0)
        render.LoadMesh(cadr.m_FileModel.c_str(), out.m_Mesh, cadr.m_NameModel.c_str(), mode, flag1, flag2, false);
    else
        render.LoadMesh(cadr.m_FileModel.c_str(), out.m_Mesh, cadr.m_NumberModel, mode, flag1, flag2, false);
    // Copied whether or not the load succeeded, so the record keeps the cadre's timing even with
    // an empty mesh.
    out.m_MinTime = cadr.m_MinTime;
    out.m_MaxTime = cadr.m_MaxTime;
    out.m_bTime = cadr.m_bTime;
}

} // namespace

CModelAnimationManager::CModelAnimationManager(CRenderSystem* renderSystem) : m_RenderSystem(renderSystem)
{
    if (!m_RenderSystem) ZEL_ERROR("ModelAnimationManager. Null render system!!!");
}

CModelAnimationManager::~CModelAnimationManager()
{
    // During destruction this virtual call reaches this class's Release, not an override: the
    // derived part is already gone by then.
    Release();
}

int CModelAnimationManager::LoadAnimations(const unsigned short* file)
{
    if (!m_RenderSystem) {
        ZEL_ERROR("LoadAnimations. Null render system!!!");
        return 0;
    }
    // Owns the element tree, so every element read below is valid only while this local lives.
    TiXmlDocument document(file);
    if (!document.LoadFile(TiXmlEncodingDetect)) {
        ZEL_ERROR("LoadAnimations. No load file xml %s: %S", file, document.ErrorText());
        return 0;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) {
        ZEL_ERROR("LoadAnimations. No find rot element");
        return 0;
    }
    // Each call passes the previous child to get the next, starting from null. One animation that
    // fails to load does not stop those after it.
    for (TiXmlElement* animation = root->IterateChildrenElementUpper("Animation", nullptr); animation;
         animation = root->IterateChildrenElementUpper("Animation", animation))
        LoadAnimation(animation);
    return 1;
}

int CModelAnimationManager::LoadAnimation(TiXmlElement* element)
{
    if (!m_RenderSystem) {
        ZEL_ERROR("LoadAnimation. Null render system!!!");
        return 0;
    }
    if (!element) {
        ZEL_ERROR("LoadAnimation. Element null!!!");
        return 0;
    }
    const TiXmlAttribute* name = Attribute(*element, "Name");
    if (!name) {
        ZEL_ERROR("LoadAnimation. NameAnimation empty.");
        return 0;
    }
    // Tested before a slot is taken, so a repeated name uses up no ID.
    if (FindAnimation(name->ValueUtf8()) != -1) return 1;
    // The reference is held through the loop below, which must therefore take no further slot from
    // the registry.
    SAnimModelDesc& definition = m_Animations[m_Animations.Take()];
    definition.m_Name = name->ValueUtf8();
    const TiXmlAttribute* file = Attribute(*element, "FileModel");
    const zelplat::WString defaultFile = file ? zelplat::WString(file->ValueUtf8()) : zelplat::WString();
    for (const TiXmlElement* child = element->IterateChildrenElementUpper("Cadr", nullptr); child;
         child = element->IterateChildrenElementUpper("Cadr", child)) {
        SCadrDesc cadr;
        // Refused cadres leave no gap: if the second of three names no model, the definition has
        // two cadres and the third gets index 1. An animation left with no cadres is still
        // defined.
        if (ReadCadr(*child, defaultFile, cadr)) definition.m_Cadrs.push_back(std::move(cadr));
    }
    return 1;
}

int CModelAnimationManager::FindAnimation(const unsigned short* name)
{
    const unsigned short* wanted = name ? name : ZW("");
    for (const int id : m_Animations.LiveIDs())
        if (m_Animations[id].m_Name == wanted) return id;
    return -1;
}

int CModelAnimationManager::GetAnimation(const unsigned short* name, SInfoAnimModel** info, int copy, bool flag1,
                                         bool flag2)
{
    if (!info) {
        ZEL_ERROR("GetAnimation. Null memory info.");
        return 0;
    }
    // An earlier record that cannot be given back stays the game's: dropping
    // it here would lose its meshes' references for good.
    if (!DeleteAnimation(info, 0)) return 0;
    const int id = FindAnimation(name);
    // An unknown name arrives here as -1 and is caught by the null test on definition, not by a
    // test of its own.
    SAnimModelDesc* definition = m_Animations.Find(id);
    if (!definition || !m_RenderSystem) return 0;
    // Counting up from -1 would give 0, and DeleteAnimation would then refuse the new record.
    if (definition->m_CountRef < 0) {
        ZEL_ERROR("GetAnimation. Invalid coutref animation.");
        return 0;
    }
    // Held by the smart pointer until everything is filled in, so an exception during loading
    // frees the record and leaves the count unraised.
    auto record = std::make_unique<SInfoAnimModel>();
    // Sized once up front, so each mesh is loaded directly into its final place and entry i
    // matches cadre i of the definition.
    record->m_Cadrs.resize(definition->m_Cadrs.size());
    for (std::size_t i = 0; i < definition->m_Cadrs.size(); ++i)
        LoadCadrMesh(*m_RenderSystem, definition->m_Cadrs[i], copy, flag1, flag2, record->m_Cadrs[i]);
    zelplat::WideCopyTruncated(record->m_Name, zel_string::kSize, definition->m_Name.c_str());
    record->m_ID = id;
    record->m_bLoad = 1;
    // Raised once per record, not per cadre; the matching decrement is in DeleteAnimation.
    definition->m_CountRef += 1;
    *info = record.release();
    return 1;
}

int CModelAnimationManager::DeleteAnimation(SInfoAnimModel** info, int force)
{
    if (!info) {
        ZEL_ERROR("DeleteAnimation. Null memory info.");
        return 0;
    }
    SInfoAnimModel* record = *info;
    // Nothing to give back counts as success, which lets GetAnimation call this on a pointer that
    // is still null.
    if (!record || record->m_ID == -1) return 1;
    // Both refusals come before the first change, so a refused record keeps its ID and meshes.
    SAnimModelDesc* definition = m_Animations.Find(record->m_ID);
    if (!definition || definition->m_CountRef <= 0) {
        ZEL_ERROR("DeleteAnimation. Invalid id animation.");
        return 0;
    }
    // Reaching 0 does not free the definition: it stays ready for the next GetAnimation until
    // DeleteFreeAnimations or Release.
    definition->m_CountRef -= 1;
    record->m_ID = -1;
    record->m_Name[0] = 0;
    // Each mesh is released explicitly because clearing the vector alone would not pass force on.
    for (SCadrMesh& cadr : record->m_Cadrs)
        cadr.m_Mesh.Release(force);
    record->m_Cadrs.clear();
    record->m_bLoad = 0;
    delete record;
    *info = nullptr;
    return 1;
}

int CModelAnimationManager::DeleteFreeAnimations()
{
    int freed = 0;
    // The first callback tells which definitions are in use, the second empties each one being
    // freed. A negative count is not in use, so it is reported and freed as well.
    m_Animations.FreeUnused([](const SAnimModelDesc& definition) { return definition.m_CountRef > 0; },
                            [&freed](int, SAnimModelDesc& definition) {
                                if (definition.m_CountRef < 0) ZEL_ERROR("DeleteFreeAnimations. Invalid CountRef < 0");
                                definition.m_Name.clear();
                                // Swapping with an empty vector gives the memory back, where clear
                                // would keep the capacity. It also means a reused slot starts
                                // without old cadres.
                                std::vector<SCadrDesc>().swap(definition.m_Cadrs);
                                ++freed;
                            });
    return freed;
}

void CModelAnimationManager::Release()
{
    // Freed slots too: a slot freed with a broken count still shows it here.
    for (std::size_t slot = 0; slot < m_Animations.Capacity(); ++slot) {
        const SAnimModelDesc& definition = m_Animations[static_cast<int>(slot)];
        if (definition.m_CountRef > 0)
            ZEL_ERROR("Release. Invalid CountRef > 0 NameAnimation = %s", definition.m_Name.c_str());
        else if (definition.m_CountRef < 0)
            ZEL_ERROR("Release. Invalid CountRef < 0 NameAnimation = %s", definition.m_Name.c_str());
    }
    // Comes after the reports, which still need the names and counts. Records the game holds are
    // only reported, never waited for.
    m_Animations.Clear();
}

} // namespace zelcore
