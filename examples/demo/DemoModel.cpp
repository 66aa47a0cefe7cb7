// Loads the demo's model file and draws it turning.
#include "DemoModel.h"

#include <algorithm>

#include "Core/Report.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

// In radians, so a full turn takes about nine seconds.
constexpr float kTurnPerSecond = 0.7f;

// Adds the eight corners of box, through transform, to out.
void AddTransformedBox(zelmath::AABBox3f& out, bool first, const zelmath::AABBox3f& box,
                       const zelmath::Mat4f& transform)
{
    // The bits of corner choose max or min for x, y and z: 5 takes max x, min y and max z. All
    // eight are needed because a rotation can make any of them the outermost.
    for (int corner = 0; corner < 8; ++corner) {
        const zelmath::Vec3f p =
            transform.TransformPoint({corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                                      corner & 4 ? box.max.z : box.min.z});
        // The first point replaces the box instead of growing it, so its previous contents cannot
        // widen the result.
        if (first && corner == 0)
            out = zelmath::AABBox3f::FromPoint(p);
        else
            out.AddPoint(p);
    }
}

} // namespace

bool CDemoModel::Load(zelcore::CRenderSystem& render, const unsigned short* file)
{
    const DWORD count = render.GetCountModel(file);
    if (count == 0) {
        ZEL_ERROR("CDemoModel::Load. No model in %s.", file);
        return false;
    }
    m_Meshes.resize(count);
    for (DWORD i = 0; i < count; ++i) {
        // Shared (mode 0), its textures loaded now, the file's colours kept.
        if (render.LoadMesh(file, m_Meshes[i], static_cast<int>(i), 0, true, false, true) != zelcore::ZEL_OK) {
            ZEL_ERROR("CDemoModel::Load. Load model %i of %s.", static_cast<int>(i), file);
            return false;
        }
        AddTransformedBox(m_Box, i == 0, m_Meshes[i].GetBox(), m_Meshes[i].GetTransform());
    }
    // Must follow the loop, since the fit depends on the box around all the models together.
    FitToUnitSphere();
    return true;
}

void CDemoModel::FitToUnitSphere()
{
    const zelmath::Vec3f centre = m_Box.Center();
    // An extent of (2, 2, 1) has length 3, giving radius 1.5 and a scale of two thirds. The floor
    // keeps the scale finite when the box shrinks to a point.
    const float radius = std::max(m_Box.Extent().Length() / 2, 1e-4f);
    // The left factor applies first: the centre moves to the origin, then the size changes. In the
    // other order the unscaled offset would miss the centre.
    m_Fit = zelmath::Mat4f::Translation(-centre.x, -centre.y, -centre.z) *
            zelmath::Mat4f::Scaling(1 / radius, 1 / radius, 1 / radius);
}

void CDemoModel::Draw(zelcore::CRenderSystem& render, float seconds) const
{
    const zelmath::Mat4f turn = m_Fit * zelmath::Mat4f::RotationY(kTurnPerSecond * seconds);
    for (const zelcore::CMesh& mesh : m_Meshes) {
        // The mesh's own transform comes first, matching the space in which the common box was
        // measured. The turn comes after the fit, so the group spins about its centre.
        const zelmath::Mat4f world = mesh.GetTransform() * turn;
        render.SetTransform(D3DTS_WORLD, &world);
        render.RenderMesh(mesh, 0, 0);
    }
}

} // namespace zeldemo
