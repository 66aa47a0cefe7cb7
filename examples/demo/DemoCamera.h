// The demo's camera: it circles the origin, where the model stands scaled to
// a unit radius, looking at it from a yaw, a pitch and a distance.
#pragma once

#include "Core/Math/Mat4.h"
#include "Core/Math/Vec3.h"

namespace zelcore {
class CRenderSystem;
}

namespace zeldemo {

class CDemoCamera {
  public:
    // Turns around the vertical axis and tilts (radians), and moves nearer or
    // farther; the tilt and the distance stay within sensible bounds.
    void Orbit(float yaw, float pitch, float distance);
    // Sends the view and the projection for the back buffer's aspect. The
    // device forgets its transforms on a reset, so this runs every frame.
    void Apply(zelcore::CRenderSystem& render) const;

    zelmath::Vec3f Eye() const;
    zelmath::Mat4f View() const;
    zelmath::Mat4f Projection(float aspect) const;

  private:
    float m_Yaw = 0.35f;
    float m_Pitch = 0.3f;
    float m_Distance = 2.8f;
};

} // namespace zeldemo
