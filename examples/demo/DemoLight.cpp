// Sets up the demo's lights through the render system's light members.
#include "DemoLight.h"

#include "Core/Report.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

// The chain stops at the first refusal, and enabling comes last so that a light is switched on
// only once fully configured. Normalizing lets callers pass directions of any nonzero length.
bool CreateDirectional(zelcore::CRenderSystem& render, const zelmath::Vec4f& colour, const zelmath::Vec3f& direction)
{
    const int light = render.CreateLight();
    return light >= 0 && render.SetTypeLight(light, D3DLIGHT_DIRECTIONAL) && render.SetDiffuseLight(light, colour) &&
           render.SetSpecularLight(light, colour) && render.SetDirectionLight(light, direction.Normalized()) &&
           render.EnableLight(light, true);
}

} // namespace

bool CreateLights(zelcore::CRenderSystem& render)
{
    // Directions say where the light travels: the negative y of the first shines down, the
    // positive y of the second shines up.
    const bool made = CreateDirectional(render, {1.0f, 0.95f, 0.85f, 1.0f}, {0.5f, -0.7f, 0.5f}) &&
                      CreateDirectional(render, {0.25f, 0.35f, 0.55f, 1.0f}, {-0.6f, 0.2f, -0.4f});
    if (!made) ZEL_ERROR("CreateLights. The light manager refused a light.");
    return made;
}

} // namespace zeldemo
