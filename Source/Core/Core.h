// The root object of the library: a game makes one and reaches every
// top-level subsystem through it. The core only creates, hands out and
// destroys them; the game initialises each one itself (the window first, whose
// handle the render system takes) and opens the log.
#pragma once

namespace zelsound {
class CSoundSystem;
}

namespace zelcore {

class CInputSystem;
class CRenderSystem;
class CWindowSystem;
class CModelAnimationManager;
class CScriptFunctions;

// Every getter returns the same pointer for the core's whole life; the core
// owns the objects. Not copied: each subsystem has one owner.
class CCore {
  public:
    // Creates the window system, the input system, the render system, the
    // sound system, the model animation manager (on that render system) and
    // the script registry, in this order, logging an information after each.
    // Never fails: a subsystem that meets a problem reports it and is kept.
    // Only an allocation failure propagates, after what was made is destroyed.
    CCore();
    // Destroys the model animation manager, the input system, the render
    // system, the sound system, the window system and the script registry, in
    // this order: the animation manager borrows the render system, and the
    // input devices and the graphics device are attached to the window.
    ~CCore();
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    CInputSystem* GetInput() const { return m_Input; }
    CRenderSystem* GetRender() const { return m_Render; }
    CWindowSystem* GetWindow() const { return m_Window; }
    zelsound::CSoundSystem* GetSound() const { return m_Sound; }
    CModelAnimationManager* GetAnimModelManager() const { return m_AnimModelManager; }
    CScriptFunctions* GetScript() const { return m_Script; }

  private:
    void Create();
    void Destroy();

    CInputSystem* m_Input = nullptr;
    CRenderSystem* m_Render = nullptr;
    CWindowSystem* m_Window = nullptr;
    zelsound::CSoundSystem* m_Sound = nullptr;
    CModelAnimationManager* m_AnimModelManager = nullptr;
    CScriptFunctions* m_Script = nullptr;
};

} // namespace zelcore
