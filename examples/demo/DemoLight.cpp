// Sets up the demo's sun through the render system's light members.
#include "DemoLight.h"

#include "Core/Report.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

int CreateSun(zelcore::CRenderSystem& render)
{
    const int sun = render.CreateLight();
    const bool made = sun >= 0 && render.SetTypeLight(sun, D3DLIGHT_DIRECTIONAL) &&
                      render.SetDiffuseLight(sun, {1.0f, 0.95f, 0.85f, 1.0f}) &&
                      render.SetSpecularLight(sun, {1.0f, 1.0f, 1.0f, 1.0f}) &&
                      render.SetDirectionLight(sun, zelmath::Vec3f{0.5f, -0.7f, 0.5f}.Normalized()) &&
                      render.EnableLight(sun, true);
    if (!made) {
        ZEL_ERROR("CreateSun. The light manager refused the sun.");
        return -1;
    }
    return sun;
}

} // namespace zeldemo
