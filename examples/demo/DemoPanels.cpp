// Builds the panels as 2D meshes coloured by their material: the 2D render
// settings light them with a white ambient, so the material's ambient colour
// is the panel's colour and its diffuse alpha its opacity.
#include "DemoPanels.h"

#include "Core/Report.h"
#include "Render/RenderSystem/RenderSystem.h"

namespace zeldemo {

namespace {

struct SPanel {
    zelmath::Rect2f m_Area;
    float m_Colour[4];
};

D3DMATERIAL9 PanelMaterial(const float (&colour)[4])
{
    D3DMATERIAL9 material = {};
    material.Ambient = {colour[0], colour[1], colour[2], colour[3]};
    material.Diffuse = {0, 0, 0, colour[3]};
    return material;
}

} // namespace

zelmath::Rect2f CDemoPanels::StatisticsArea()
{
    return zelmath::Rect2f::FromCorners(16, 16, 470, 196);
}

zelmath::Rect2f CDemoPanels::TitleArea()
{
    return zelmath::Rect2f::FromCorners(0, 700, 1024, 768);
}

bool CDemoPanels::Create(zelcore::CRenderSystem& render)
{
    const SPanel panels[] = {
        {StatisticsArea(), {0.10f, 0.16f, 0.36f, 0.60f}},
        {TitleArea(), {0.02f, 0.02f, 0.05f, 0.70f}},
        {zelmath::Rect2f::FromCorners(0, 696, 1024, 700), {0.95f, 0.65f, 0.20f, 0.90f}},
    };
    const int seting = render.GetRenderSetingID(ZW("MT_DIFFUSE_ALPHA_2D"));
    if (seting < 0) {
        ZEL_ERROR("CDemoPanels::Create. No setting MT_DIFFUSE_ALPHA_2D.");
        return false;
    }
    for (const SPanel& panel : panels) {
        zelcore::CMesh mesh;
        zelmath::Rect2f area = panel.m_Area;
        if (render.CreateMesh2D(mesh, area) != zelcore::ZEL_OK) {
            ZEL_ERROR("CDemoPanels::Create. Create a panel.");
            return false;
        }
        mesh.SetRenderSeting(0, seting);
        mesh.SetD3DMaterial(0, PanelMaterial(panel.m_Colour));
        m_Panels.push_back(mesh);
    }
    return true;
}

void CDemoPanels::Draw(zelcore::CRenderSystem& render) const
{
    // The panels' positions are pixels already: no world transform of the
    // scene may move them. Without keepAlphaBlend the draw would switch
    // blending off after the setting turned it on.
    render.SetTransformIdentity();
    for (const zelcore::CMesh& panel : m_Panels)
        render.RenderMesh(panel, 0, 1);
}

} // namespace zeldemo
