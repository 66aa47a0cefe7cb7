// The core's creation and destruction orders, with the log lines that trace
// the creation.
#include "Core/Core.h"

#include "Animation/ModelAnimationManager.h"
#include "Core/Report.h"
#include "Input/InputSystem.h"
#include "Platform/Sound/SoundSystem.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Script/ScriptFunctions.h"
#include "Window/WindowSystem.h"

namespace zelcore {

namespace {

// Builds the six subsystems in a fixed order and deletes them in another. The constructor's
// failure path and the destructor share one teardown, which also works on a half-built core: the
// pointers start null, and deleting null does nothing.
template <class Subsystem> void DestroyOne(Subsystem*& subsystem)
{
    delete subsystem;
    subsystem = nullptr;
}

} // namespace

CCore::CCore()
{
    try {
        Create();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so whatever Create
        // had made is released here before the exception goes on.
        Destroy();
        throw;
    }
}

CCore::~CCore()
{
    Destroy();
}

void CCore::Create()
{
    m_Window = new CWindowSystem(this);
    ZEL_INFO("New Window System. OK.");
    m_Input = new CInputSystem(this);
    ZEL_INFO("New Input System. OK.");
    m_Render = new CRenderSystem(this);
    ZEL_INFO("New Render System. OK.");
    m_Sound = new zelsound::CSoundSystem();
    ZEL_INFO("New Sound System. OK.");
    m_AnimModelManager = new CModelAnimationManager(m_Render);
    ZEL_INFO("New Model animation manager.");
    m_Script = new CScriptFunctions();
    ZEL_INFO("New script system.");
}

void CCore::Destroy()
{
    DestroyOne(m_AnimModelManager);
    DestroyOne(m_Input);
    DestroyOne(m_Render);
    DestroyOne(m_Sound);
    DestroyOne(m_Window);
    DestroyOne(m_Script);
}

} // namespace zelcore
