// The orbiting camera's matrices, left-handed as the device expects.
#include "DemoCamera.h"

#include <algorithm>
#include <cmath>

#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

constexpr float kFovY = 0.9f;
constexpr float kMaxPitch = 1.4f;
constexpr float kMinDistance = 1.5f;
constexpr float kMaxDistance = 12.0f;

zelmath::Mat4f LookAtLH(const zelmath::Vec3f& eye, const zelmath::Vec3f& at, const zelmath::Vec3f& up)
{
    const zelmath::Vec3f z = (at - eye).Normalized();
    const zelmath::Vec3f x = up.Cross(z).Normalized();
    const zelmath::Vec3f y = z.Cross(x);
    zelmath::Mat4f m = zelmath::Mat4f::Identity();
    const zelmath::Vec3f axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        m.m[0 + c] = axes[c].x;
        m.m[4 + c] = axes[c].y;
        m.m[8 + c] = axes[c].z;
        m.m[12 + c] = -axes[c].Dot(eye);
    }
    return m;
}

zelmath::Mat4f PerspectiveLH(float fovY, float aspect, float zNear, float zFar)
{
    zelmath::Mat4f m = {};
    const float ys = 1.0f / std::tan(fovY / 2);
    m.m[0] = ys / aspect;
    m.m[5] = ys;
    m.m[10] = zFar / (zFar - zNear);
    m.m[11] = 1.0f;
    m.m[14] = -zNear * zFar / (zFar - zNear);
    return m;
}

} // namespace

void CDemoCamera::Orbit(float yaw, float pitch, float distance)
{
    m_Yaw += yaw;
    m_Pitch = std::clamp(m_Pitch + pitch, -kMaxPitch, kMaxPitch);
    m_Distance = std::clamp(m_Distance + distance, kMinDistance, kMaxDistance);
}

zelmath::Vec3f CDemoCamera::Eye() const
{
    const float flat = m_Distance * std::cos(m_Pitch);
    return {flat * std::sin(m_Yaw), m_Distance * std::sin(m_Pitch), -flat * std::cos(m_Yaw)};
}

zelmath::Mat4f CDemoCamera::View() const
{
    return LookAtLH(Eye(), {0, 0, 0}, {0, 1, 0});
}

zelmath::Mat4f CDemoCamera::Projection(float aspect) const
{
    return PerspectiveLH(kFovY, aspect, 0.05f, 50.0f);
}

void CDemoCamera::Apply(zelcore::CRenderSystem& render) const
{
    const int height = std::max(render.GetHeight(), 1);
    const zelmath::Mat4f view = View();
    const zelmath::Mat4f projection = Projection(static_cast<float>(render.GetWidth()) / static_cast<float>(height));
    render.SetTransform(D3DTS_VIEW, &view);
    render.SetTransform(D3DTS_PROJECTION, &projection);
}

} // namespace zeldemo
