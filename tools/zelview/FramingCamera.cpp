#include "FramingCamera.h"

#include <algorithm>
#include <cmath>

namespace zelview {

namespace {

using zelmath::Mat4f;
using zelmath::Vec3f;

constexpr float kFovY = 0.8f;
// The radius a box of no extent gets, so the camera still has a distance.
constexpr float kMinRadius = 1e-3f;
// Room around the sphere about the box, which holds every corner of it.
constexpr float kMargin = 1.05f;

} // namespace

SFramingCamera FrameBox(const zelmath::AABBox3f& box, float aspect)
{
    const Vec3f centre = box.Center();
    const float radius = std::max(box.Extent().Length() / 2, kMinRadius);
    // The sphere fits the narrower of the two fields of view.
    const float fovX = 2 * std::atan(std::tan(kFovY / 2) * aspect);
    const float halfFov = std::min(kFovY, fovX) / 2;
    const float distance = radius * kMargin / std::sin(halfFov);
    SFramingCamera camera;
    camera.m_Forward = Vec3f{-0.6f, -0.35f, 1.0f}.Normalized();
    camera.m_Eye = centre - camera.m_Forward * distance;
    camera.m_View = Mat4f::LookAtLH(camera.m_Eye, centre, {0, 1, 0});
    // The near plane just before the sphere, the far one just behind it.
    const float zNear = std::max(distance - radius * 1.5f, distance * 0.01f);
    camera.m_Projection = Mat4f::PerspectiveFovLH(kFovY, aspect, zNear, distance + radius * 1.5f);
    return camera;
}

} // namespace zelview
