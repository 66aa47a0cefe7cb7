// Builds and draws the demo's scene through the render system.
#include "DemoScene.h"

#include "DemoLight.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

bool CDemoScene::Init(const unsigned short* modelFile)
{
    m_Render.SetColorClear(kClearColour);
    return m_Model.Load(m_Render, modelFile) && CreateSun(m_Render) >= 0 && m_Panels.Create(m_Render) &&
           m_Text.Create(m_Render);
}

void CDemoScene::Draw(float seconds, bool showText)
{
    m_Render.Clear();
    m_Camera.Apply(m_Render);
    m_Model.Draw(m_Render, seconds);
    m_Panels.Draw(m_Render);
    m_Rate.OnFrame(seconds);
    if (!showText) return;
    // The counts of the frame presented last: this one is still being drawn.
    SDeviceStatistics last = {};
    m_Render.GetDevice()->GetStatistics(&last, TRUE);
    m_Text.Draw(m_Render, m_Rate.PerSecond(), last);
}

} // namespace zeldemo
