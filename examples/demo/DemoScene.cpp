// Builds and draws the demo's scene through the render system.
#include "DemoScene.h"

#include "DemoLight.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

bool CDemoScene::Init(const unsigned short* modelFile, const zelplat::WString& animation)
{
    m_Render.SetColorClear(kClearColour);
    return m_Character.Load(m_Render, modelFile, animation) && CreateLights(m_Render) && m_Panels.Create(m_Render) &&
           m_Text.Create(m_Render);
}

void CDemoScene::Draw(float seconds, bool showStatistics)
{
    m_Render.Clear();
    m_Camera.Apply(m_Render);
    m_Character.Draw(m_Render, seconds);
    m_Panels.Draw(m_Render);
    m_Text.DrawTitle(m_Render, m_Character.Name(), m_Character.AnimationName());
    m_Rate.OnFrame(seconds);
    if (!showStatistics) return;
    // The counts of the frame presented last: this one is still being drawn.
    SDeviceStatistics last = {};
    m_Render.GetDevice()->GetStatistics(&last, TRUE);
    m_Text.DrawStatistics(m_Render, m_Rate.PerSecond(), last);
}

} // namespace zeldemo
