/*
 * Loads the models of one file, works out the box around them in world space, and sets the camera
 * and light from that box. Load takes one of two paths: an animated file goes to the player, any
 * other fills the mesh list. Both leave their result in m_WorldBox, which SetUp reads, so Load
 * comes first, then SetUp, then Draw for each frame.
 */
#include "ModelScene.h"

#include <cstdio>
#include <cstdlib>

#include "Platform/Text/WideConvert.h"
#include "ViewerOptions.h"

namespace zelview {

namespace {

using zelmath::Vec3f;
using zelmath::Vec4f;

// Textures loaded, shared with other loads, the file's colours kept.
constexpr bool kLoadTextures = true, kUniqueTextures = false, kKeepColours = true;

} // namespace

CModelScene::~CModelScene()
{
    m_Meshes.clear();
    m_Player.Release();
    // -1 means SetUp never got a light, so there is none to delete.
    if (m_Light != -1) m_Render.DeleteLight(m_Light);
}

bool CModelScene::Keep(zelcore::ZELRESULT loaded, const zelcore::CMesh& mesh)
{
    if (loaded != zelcore::ZEL_OK) return false;
    // Has to run before the push: AddToWorldBox takes an empty list as the sign that this mesh
    // starts the box.
    AddToWorldBox(mesh);
    m_Meshes.push_back(mesh);
    return true;
}

bool CModelScene::LoadOne(const zelplat::WString& file, int number)
{
    zelcore::CMesh mesh;
    // The mesh goes to Keep by reference, and LoadMesh has returned before Keep's body runs, so
    // Keep sees the loaded mesh.
    return Keep(m_Render.LoadMesh(file.c_str(), mesh, number, 0, kLoadTextures, kUniqueTextures, kKeepColours), mesh);
}

bool CModelScene::LoadNamed(const zelplat::WString& file, const std::string& name)
{
    const zelplat::WString wide = zelplat::Utf8ToWide(name);
    zelcore::CMesh mesh;
    return Keep(m_Render.LoadMesh(file.c_str(), mesh, wide.c_str(), 0, kLoadTextures, kUniqueTextures, kKeepColours),
                mesh);
}

bool CModelScene::LoadAnimated(const std::string& file, const std::string& model)
{
    if (!model.empty() && model != "0") {
        std::fprintf(stderr, "zelview: %s is an animated model file: it holds model 0 only\n", file.c_str());
        return false;
    }
    if (!m_Player.Load(m_Render, zelplat::Utf8ToWide(file))) {
        std::fprintf(stderr, "zelview: the animated model of %s does not load\n", file.c_str());
        return false;
    }
    m_Animated = true;
    // The file's box is the skin's before the bones place it: frame it as
    // every bone of the first pose carries it, which holds the posed model.
    const zelmath::AABBox3f& b = m_Player.Mesh().GetBox();
    // Marks that no point has been taken yet. The first point replaces the box, so the default one
    // at the origin does not stretch it.
    bool first = true;
    for (const zelcore::SAnimationBone& bone : m_Player.Mesh().GetBones())
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose max or min per axis: 5 is binary 101, so max x, min
            // y, max z.
            const Vec3f p = bone.m_FinalMatrix.TransformPoint(
                {corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z});
            if (first)
                m_WorldBox = zelmath::AABBox3f::FromPoint(p);
            else
                m_WorldBox.AddPoint(p);
            first = false;
        }
    // With no bones the loop took no point, and the file's box is used as it is.
    if (first) m_WorldBox = b;
    return true;
}

bool CModelScene::Load(const std::string& file, const std::string& model)
{
    const zelplat::WString wideFile = zelplat::Utf8ToWide(file);
    if (CAnimationPlayer::IsAnimatedFile(wideFile)) return LoadAnimated(file, model);
    const DWORD count = m_Render.GetCountModel(wideFile.c_str());
    if (count == 0) {
        std::fprintf(stderr, "zelview: %s holds no model the engine reads\n", file.c_str());
        return false;
    }
    // A model that fails here is reported and passed over; the load fails only if none is left at
    // the end.
    if (model.empty()) {
        for (DWORD i = 0; i < count; ++i)
            if (!LoadOne(wideFile, static_cast<int>(i)))
                std::fprintf(stderr, "zelview: model %u of %s does not load\n", static_cast<unsigned>(i), file.c_str());
    } else if (IsModelNumber(model)) {
        // IsModelNumber lets through nine digits at most, so the value fits a long.
        const long number = std::strtol(model.c_str(), nullptr, 10);
        if (number >= static_cast<long>(count)) {
            std::fprintf(stderr, "zelview: %s holds %u models, numbered from 0\n", file.c_str(),
                         static_cast<unsigned>(count));
            return false;
        }
        // The result is not needed: a failed load leaves m_Meshes empty, which the check below
        // reports. The same holds for a load by name.
        LoadOne(wideFile, static_cast<int>(number));
    } else {
        LoadNamed(wideFile, model);
    }
    if (m_Meshes.empty()) {
        std::fprintf(stderr, "zelview: nothing of %s loads\n", file.c_str());
        return false;
    }
    return true;
}

void CModelScene::AddToWorldBox(const zelcore::CMesh& mesh)
{
    const zelmath::AABBox3f& b = mesh.GetBox();
    for (int corner = 0; corner < 8; ++corner) {
        // All eight corners are transformed, not just min and max, since a rotation can make any
        // of them the outermost.
        const Vec3f p = mesh.GetTransform().TransformPoint(
            {corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y, corner & 4 ? b.max.z : b.min.z});
        if (m_Meshes.empty() && corner == 0)
            m_WorldBox = zelmath::AABBox3f::FromPoint(p);
        else
            m_WorldBox.AddPoint(p);
    }
}

bool CModelScene::SetUp(int width, int height)
{
    // 800 by 600 gives an aspect of about 1.33; a height of 0 falls back to 1 rather than dividing
    // by it.
    const SFramingCamera camera = FrameBox(m_WorldBox, height > 0 ? static_cast<float>(width) / height : 1.0f);
    if (FAILED(m_Render.SetTransform(D3DTS_VIEW, &camera.m_View)) ||
        FAILED(m_Render.SetTransform(D3DTS_PROJECTION, &camera.m_Projection)))
        return false;
    // A second call, for another size say, reuses the light instead of creating one more.
    if (m_Light == -1) m_Light = m_Render.CreateLight();
    // From over the camera's left shoulder, so the faces turned to the viewer
    // are lit unevenly and the shape reads.
    const Vec3f direction = (camera.m_Forward + Vec3f{0.6f, -0.6f, 0.0f}).Normalized();
    // The chain stops at the first call that fails. The light stays in m_Light even then, so the
    // destructor still deletes it.
    return m_Light != -1 && m_Render.SetTypeLight(m_Light, D3DLIGHT_DIRECTIONAL) &&
           m_Render.SetDirectionLight(m_Light, direction) &&
           m_Render.SetDiffuseLight(m_Light, Vec4f{0.9f, 0.9f, 0.85f, 1.0f}) &&
           m_Render.SetAmbientLight(m_Light, Vec4f{0.25f, 0.25f, 0.25f, 1.0f}) && m_Render.EnableLight(m_Light, true) &&
           m_Render.UpdateLight(m_Light);
}

bool CModelScene::Draw()
{
    if (m_Animated) {
        const zelmath::Mat4f identity = zelmath::Mat4f::Identity();
        // Identity matches LoadAnimated, which built the box from the bone matrices alone.
        return !FAILED(m_Render.SetTransform(D3DTS_WORLD, &identity)) &&
               m_Render.RenderAnimationMesh(m_Player.Mesh()) == zelcore::ZEL_OK;
    }
    for (const zelcore::CMesh& mesh : m_Meshes) {
        // The same transform that placed the mesh's corners in the box, set anew for each mesh
        // because the device holds one world matrix at a time.
        if (FAILED(m_Render.SetTransform(D3DTS_WORLD, &mesh.GetTransform()))) return false;
        if (m_Render.RenderMesh(mesh, 0, 0) != zelcore::ZEL_OK) return false;
    }
    return true;
}

} // namespace zelview
