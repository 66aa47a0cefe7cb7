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

// Left-handed: the camera looks down its +z.
Mat4f LookAt(const Vec3f& eye, const Vec3f& at, const Vec3f& up)
{
    const Vec3f z = (at - eye).Normalized();
    const Vec3f x = up.Cross(z).Normalized();
    const Vec3f y = z.Cross(x);
    Mat4f m = Mat4f::Identity();
    m(0, 0) = x.x, m(0, 1) = y.x, m(0, 2) = z.x;
    m(1, 0) = x.y, m(1, 1) = y.y, m(1, 2) = z.y;
    m(2, 0) = x.z, m(2, 1) = y.z, m(2, 2) = z.z;
    m(3, 0) = -x.Dot(eye), m(3, 1) = -y.Dot(eye), m(3, 2) = -z.Dot(eye);
    return m;
}

// Left-handed, depth 0 at the near plane and 1 at the far one.
Mat4f Perspective(float fovY, float aspect, float zNear, float zFar)
{
    Mat4f m;
    const float ys = 1.0f / std::tan(fovY / 2);
    m(0, 0) = ys / aspect;
    m(1, 1) = ys;
    m(2, 2) = zFar / (zFar - zNear);
    m(2, 3) = 1.0f;
    m(3, 2) = -zNear * zFar / (zFar - zNear);
    return m;
}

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
    camera.m_View = LookAt(camera.m_Eye, centre, {0, 1, 0});
    // The near plane just before the sphere, the far one just behind it.
    const float zNear = std::max(distance - radius * 1.5f, distance * 0.01f);
    camera.m_Projection = Perspective(kFovY, aspect, zNear, distance + radius * 1.5f);
    return camera;
}

} // namespace zelview
