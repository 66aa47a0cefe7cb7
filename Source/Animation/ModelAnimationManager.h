// Frame-by-frame animations of static models: named sequences of cadres, each
// one model of a model file over a time range, read from XML files. On request
// the manager loads the meshes of every cadre of one animation through the
// render system and hands them to the game in one record, counting the records
// out per definition; the time ranges are the game's to use.
#pragma once

#include "Animation/AnimModelDesc.h"
#include "Animation/InfoAnimModel.h"
#include "Core/Registry.h"

namespace zelcore {

class CRenderSystem;
class TiXmlElement;

// Members return 1 for success and 0 for failure unless they say otherwise;
// every failure is reported first. The render system is borrowed and must
// outlive the manager and every record the manager handed out. Calls between
// the members go through the virtual slots, so a derived manager sees them.
class CModelAnimationManager {
  public:
    // A null render system is reported and kept: every load then refuses.
    explicit CModelAnimationManager(CRenderSystem* renderSystem);
    // Release(). Virtual, as the members are: a derived manager may be
    // destroyed through this class.
    virtual ~CModelAnimationManager();
    CModelAnimationManager(const CModelAnimationManager&) = delete;
    CModelAnimationManager& operator=(const CModelAnimationManager&) = delete;

    // Defines the animations of every "Animation" child of the file's root
    // element (its result not looked at). 0 when the file cannot be read or
    // is not well-formed XML, or has no root element.
    virtual int LoadAnimations(const unsigned short* file);
    // Defines the animation of one "Animation" element: its "Name", and its
    // "Cadr" children that name a file and a model (the others are skipped).
    // A name already defined keeps its first definition and gives 1.
    virtual int LoadAnimation(TiXmlElement* element);
    // Frees every definition no record is out of; returns how many.
    virtual int DeleteFreeAnimations();
    // Reports definitions still in use, then forgets every definition. The
    // records the game holds are not touched; DeleteAnimation refuses them
    // from then on, and deleting one (delete) gives its meshes back.
    virtual void Release();
    // The ID of the first live definition of exactly that name (null is the
    // empty name), in load order; -1 when there is none.
    virtual int FindAnimation(const unsigned short* name);
    // Releases what *info holds, then loads every cadre of the named animation
    // (mode 2, a copy, when copy is non-zero, else shared; flag1 and flag2
    // passed to the load) into a new record in *info, owned by the game until
    // DeleteAnimation. A cadre that fails to load keeps an empty mesh. 0,
    // with nothing reported, for an unknown name; 0 with *info unchanged when
    // its earlier record cannot be released.
    virtual int GetAnimation(const unsigned short* name, SInfoAnimModel** info, int copy, bool flag1, bool flag2);
    // Gives the record's meshes back (Release(force) on each), destroys it and
    // sets *info to null; 1 also when there is no record or it was released.
    // A record of no live, counted definition is reported and left as it is.
    virtual int DeleteAnimation(SInfoAnimModel** info, int force);

  protected:
    CRenderSystem* m_RenderSystem;
    // Definitions by ID, the free-ID stack and the live IDs in load order.
    CRegistry<SAnimModelDesc> m_Animations;
};

} // namespace zelcore
