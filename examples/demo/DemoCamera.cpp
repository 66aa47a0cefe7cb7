// The orbiting camera's matrices, left-handed as the device expects.
#include "DemoCamera.h"

#include <algorithm>
#include <cmath>

#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

constexpr float kFovY = 0.9f;
// Just under a quarter turn (about 1.571), so the line of sight never becomes parallel to the up
// vector (0, 1, 0) that View passes on; LookAtLH could not derive a sideways axis from two
// parallel vectors.
constexpr float kMaxPitch = 1.4f;
constexpr float kMinDistance = 1.5f;
constexpr float kMaxDistance = 12.0f;

} // namespace

void CDemoCamera::Orbit(float yaw, float pitch, float distance)
{
    m_Yaw += yaw;
    m_Pitch = std::clamp(m_Pitch + pitch, -kMaxPitch, kMaxPitch);
    m_Distance = std::clamp(m_Distance + distance, kMinDistance, kMaxDistance);
}

zelmath::Vec3f CDemoCamera::Eye() const
{
    // The distance's share in the horizontal plane. With yaw 0, pitch 0 and distance 2.8 the eye
    // is at (0, 0, -2.8), looking along +z; a positive pitch lifts it.
    const float flat = m_Distance * std::cos(m_Pitch);
    return {flat * std::sin(m_Yaw), m_Distance * std::sin(m_Pitch), -flat * std::cos(m_Yaw)};
}

zelmath::Mat4f CDemoCamera::View() const
{
    return zelmath::Mat4f::LookAtLH(Eye(), {0, 0, 0}, {0, 1, 0});
}

zelmath::Mat4f CDemoCamera::Projection(float aspect) const
{
    return zelmath::Mat4f::PerspectiveFovLH(kFovY, aspect, 0.05f, 50.0f);
}

void CDemoCamera::Apply(zelcore::CRenderSystem& render) const
{
    // A height of zero would make the aspect's division meaningless, so it counts as one.
    const int height = std::max(render.GetHeight(), 1);
    const zelmath::Mat4f view = View();
    const zelmath::Mat4f projection = Projection(static_cast<float>(render.GetWidth()) / static_cast<float>(height));
    render.SetTransform(D3DTS_VIEW, &view);
    render.SetTransform(D3DTS_PROJECTION, &projection);
}

} // namespace zeldemo
