// Soak: the demo's scene through the core object for many frames (100,000 by
// default): a skinned character walking (assimp's Wuson converted by zelconv,
// or the tests' bending bar where the converter or the model is missing),
// lit boxes, 2D panels and text, with a texture, a vertex buffer, a 2D mesh,
// a mesh copy, a second pose of the character and a light created and freed
// every frame, and a forced device loss every 1,000 frames (none on the last
// one). It measures the growth of the process's memory from frame 1,000 to
// the end and, after each loss, checks that the long-lived textures and vertex
// buffers kept every texel and vertex and that a fixed frame draws the same
// pixels as before the first loss.
//
//   bench_soak [--frames N] [--loss-every N] [--max-growth-kb K]
//
// Exits 1 when a check fails: a mismatch, a failed call, a loss not survived,
// or (with --max-growth-kb) more growth than K kilobytes.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Animation/AnimationController.h"
#include "Animation/AnimationKey.h"
#include "Animation/AnimationSet.h"
#include "Core/Core.h"
#include "Core/Math/Mat4.h"
#include "Core/Math/Rect2.h"
#include "Core/Report.h"
#include "Input/InputSystem.h"
#include "Platform/Debug/DebugOutput.h"
#include "Platform/Debug/ProcessMemory.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Image/ImageDecoder.h"
#include "Platform/Text/WideConvert.h"
#include "Platform/Text/WideFormat.h"
#include "Render/FontManager/Font.h"
#include "Render/Material/Material.h"
#include "Render/MeshManager/AnimationMesh.h"
#include "Render/MeshManager/Mesh.h"
#include "Render/MeshManager/MeshBodyBuilder.h"
#include "Render/MeshManager/SubMesh.h"
#include "Render/MeshManager/ZelBuilder.h"
#include "Render/RenderSystem/RenderSystem.h"
#include "Render/TextureManager/Texture.h"
#include "Render/VertexBufferManager/VertexBuffer.h"
#include "Window/WindowSystem.h"

using namespace zelplat::literals;

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 384;
constexpr int kMeasureFrame = 1000;
constexpr long kSettle = 10;
// Text is placed in back-buffer pixels, 2D meshes on the 1024 x 768 screen.
constexpr zelmath::Rect2<float> kTextRect = zelmath::Rect2<float>::FromCorners(20, 340, 500, 380);
// A 2D mesh's material is black, lit by its setting's white ambient light:
// the game gives it its colour.
constexpr D3DMATERIAL9 kWhite2D = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
constexpr DWORD kVertexFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

struct SOptions {
    long frames = 100000;
    long lossEvery = 1000;
    long maxGrowthKb = -1;
};

bool ParseOptions(int argc, char** argv, SOptions& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (name == "--frames" && value > 0)
            options.frames = value;
        else if (name == "--loss-every" && value > 0)
            options.lossEvery = value;
        else if (name == "--max-growth-kb" && value >= 0)
            options.maxGrowthKb = value;
        else
            return false;
    }
    return argc % 2 == 1;
}

struct SMemory {
    uint64_t process = 0; // mapped images + heap in use
    uint64_t heap = 0;
    uint64_t rss = 0;
};

SMemory MeasureMemory()
{
    SMemory m;
    m.heap = zelplat::HeapBytesInUse();
    m.process = zelplat::ProcessMemoryInUse();
    unsigned long long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu %llu", &pages, &resident) == 2)
            m.rss = resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
    return m;
}

double Mb(uint64_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}
double SignedKb(uint64_t from, uint64_t to)
{
    return (static_cast<double>(to) - static_cast<double>(from)) / 1024.0;
}

// Texel t of a level: a pattern that differs between levels and textures.
uint32_t PatternTexel(uint32_t seed, uint32_t t)
{
    uint32_t x = (t + 1) * 2654435761u ^ seed * 40503u;
    x ^= x >> 13;
    return x * 0x5bd1e995u;
}

// An 8 x 8 checker of 8-texel cells in two colours, large enough that every
// filter shows the cell centres as they are.
uint32_t CheckerTexel(uint32_t x, uint32_t y)
{
    return ((x / 8 + y / 8) % 2) ? 0xFFE0A030u : 0xFF2050C0u;
}

// The vertices of a unit cube as a Zelm body: position and normal per vertex,
// texture coordinates apart; faces wound clockwise seen from outside.
void AddBox(modeltest::SStaticDesc& desc)
{
    const float faces[6][3][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    const float corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (const auto& face : faces) {
        const float* n = face[0];
        const float* u = face[1];
        const float* v = face[2];
        for (const auto& c : corners) {
            const float a = c[0] - 0.5f, b = c[1] - 0.5f;
            for (int k = 0; k < 3; ++k)
                desc.vertices.push_back(0.5f * n[k] + a * u[k] + b * v[k]);
            desc.vertices.insert(desc.vertices.end(), {n[0], n[1], n[2]});
            desc.texCoords.insert(desc.texCoords.end(), {c[0], 1 - c[1]});
        }
    }
}

bool WriteFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A 24-bit BMP of the checker, bottom row first as the format stores it.
bool WriteCheckerBmp(const std::string& name, int size)
{
    std::vector<unsigned char> b(54 + static_cast<size_t>(size * size * 3), 0);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(size), 4);
    put(22, static_cast<uint32_t>(size), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            put(54 + static_cast<size_t>(((size - 1 - y) * size + x) * 3),
                CheckerTexel(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) & 0xFFFFFF, 3);
    return WriteFile(name, b);
}

bool WriteBoxModel(const std::string& name)
{
    modeltest::SStaticDesc desc;
    desc.name = "box";
    for (int i = 0; i < 3; ++i) {
        desc.box[i] = -0.5f;
        desc.box[i + 3] = 0.5f;
    }
    AddBox(desc);
    modeltest::SMaterialDesc material;
    material.triangles = 12;
    material.texture = "checker.bmp";
    desc.materials.push_back(material);
    return WriteFile(name, modeltest::BuildStatic(0x0C3A, {desc}).bytes);
}

// The character's file: the converted Wuson when the converter and assimp's
// models were found at build time and the conversion works, else the bar.
struct SCharacter {
    const char* file;
    const unsigned short* animation;
};

SCharacter WriteCharacter()
{
#if defined(ZELCONV_EXE) && defined(ZEL_ASSIMP_MODELS)
    const std::string command = std::string("\"") + ZELCONV_EXE + "\" --animated \"" + ZEL_ASSIMP_MODELS +
                                "/X/Testwuson.X\" wuson.zel >zelconv.log 2>&1";
    if (std::system(command.c_str()) == 0) return {"wuson.zel", ZW("Wuson_Walk")};
#endif
    if (!WriteFile("bar.zel", zeltest::BuildZel({zeltest::BendingBar()}).bytes)) return {nullptr, nullptr};
    return {"bar.zel", ZW("Bend")};
}

// The longest track of the animation now playing; 1 when there is none.
float PlayingLength(const zelcore::CAnimationMesh& mesh)
{
    zelcore::CAnimationController* controller = mesh.GetController();
    float length = 0;
    if (controller)
        for (int index : controller->GetPlayAnimations())
            if (zelcore::CAnimationSet* set = controller->GetAnimation(index))
                for (DWORD k = 0; k < set->GetCountKeys(); ++k)
                    if (zelcore::CAnimationKey* key = set->GetKey(k)) length = std::max(length, key->GetEndTime());
    return length > 0 ? length : 1.0f;
}

// The posed box at the time last updated, from the positions that open each
// vertex of stream 0
// (the animated file stores no box); false when a buffer cannot be read.
bool BindPoseBox(const zelcore::CAnimationMesh& mesh, zelmath::AABBox3f& box)
{
    bool first = true;
    for (int n = 0; n < mesh.GetSubMeshCount(); ++n) {
        zelcore::CSubMesh sub;
        if (mesh.GetSubMesh(n, sub) != zelcore::ZEL_OK || sub.m_VertexBuffers.empty()) return false;
        zelcore::CVertexBuffer& stream = sub.m_VertexBuffers[0];
        void* data = nullptr;
        if (stream.GetSizeElement() < 12 || stream.Lock(0, 0, &data, D3DLOCK_READONLY) != zelcore::ZEL_OK || !data)
            return false;
        for (unsigned int at = 0; at + 12 <= stream.GetLength(); at += stream.GetSizeElement()) {
            zelmath::Vec3f p;
            std::memcpy(&p, static_cast<const unsigned char*>(data) + at, sizeof p);
            if (first) box = zelmath::AABBox3f::FromPoint(p);
            box.AddPoint(p);
            first = false;
        }
        stream.Unlock();
    }
    if (first) return false;
    // The skin is drawn through the bones' final matrices, which carry the
    // frame tree's own placement and scale: the box goes where bone 0 takes it.
    if (mesh.GetBones().empty()) return true;
    const zelmath::Mat4f& bone = mesh.GetBones()[0].m_FinalMatrix;
    const zelmath::AABBox3f bind = box;
    box = zelmath::AABBox3f::FromPoint(bone.TransformPoint(bind.min));
    for (int corner = 1; corner < 8; ++corner)
        box.AddPoint(bone.TransformPoint({corner & 1 ? bind.max.x : bind.min.x, corner & 2 ? bind.max.y : bind.min.y,
                                          corner & 4 ? bind.max.z : bind.min.z}));
    return true;
}

// The model centred and scaled to a size of 1.6.
zelmath::Mat4f FitCharacter(const zelmath::AABBox3f& box)
{
    const zelmath::Vec3f centre = box.Center(), extent = box.Extent();
    const float largest = std::max({extent.x, extent.y, extent.z, 1e-3f});
    return zelmath::Mat4f::Translation(-centre.x, -centre.y, -centre.z) *
           zelmath::Mat4f::Scaling(1.6f / largest, 1.6f / largest, 1.6f / largest);
}

struct SVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A quad of two triangles in the z = 0 plane facing the camera.
void QuadVertices(SVertex* out, float x, float y, float size)
{
    const float corners[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 6; ++i)
        out[i] = {x + corners[i][0] * size, y + corners[i][1] * size, 0, 0, 0, -1, corners[i][0], 1 - corners[i][1]};
}

// Every texel of every level, read through a lock.
std::vector<uint32_t> ReadTexels(zelcore::CTexture& texture, unsigned int levels)
{
    std::vector<uint32_t> texels;
    for (unsigned int level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc = {};
        D3DLOCKED_RECT locked = {};
        if (texture.GetLevelDesc(level, &desc) != zelcore::ZEL_OK ||
            texture.LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != zelcore::ZEL_OK || !locked.pBits)
            return {};
        for (UINT y = 0; y < desc.Height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(locked.pBits) +
                                                                size_t(y) * static_cast<size_t>(locked.Pitch));
            texels.insert(texels.end(), row, row + desc.Width);
        }
        texture.UnlockRect(level);
    }
    return texels;
}

std::vector<unsigned char> ReadVertices(zelcore::CVertexBuffer& buffer)
{
    void* data = nullptr;
    if (buffer.Lock(0, 0, &data, D3DLOCK_READONLY) != zelcore::ZEL_OK || !data) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> copy(bytes, bytes + buffer.GetLength());
    buffer.Unlock();
    return copy;
}

// Counts of differing units, the size difference counted as well.
template <class T> long CountDifferent(const std::vector<T>& a, const std::vector<T>& b)
{
    const size_t n = std::min(a.size(), b.size());
    long count = static_cast<long>(std::max(a.size(), b.size()) - n);
    for (size_t i = 0; i < n; ++i)
        count += a[i] != b[i] ? 1 : 0;
    return count;
}

struct SLongLivedTexture {
    zelcore::CTexture texture;
    unsigned int levels = 1;
    std::vector<uint32_t> texels;
};

struct SLongLivedBuffer {
    zelcore::CVertexBuffer buffer;
    std::vector<unsigned char> bytes;
};

void CountReport(const unsigned short*, void* user)
{
    ++*static_cast<long*>(user);
}

class CSoak {
  public:
    explicit CSoak(const SOptions& options) : m_Options(options) {}
    ~CSoak() { ReleaseScene(); }
    CSoak(const CSoak&) = delete;
    CSoak& operator=(const CSoak&) = delete;

    bool Open();
    void Run();
    bool Print() const;

  private:
    bool CreateScene();
    bool CreateLongLivedTextures();
    bool CreateLongLivedBuffers();
    bool CreateLights();
    bool Check(bool ok)
    {
        m_Failures += ok ? 0 : 1;
        return ok;
    }
    void ReleaseScene();

    void Frame(long frame);
    void SetCamera();
    void DrawBoxes(float seconds);
    void DrawCharacter(float seconds, bool secondPose);
    void DrawFreshBuffer(float seconds);
    void DrawFreshTexture(long frame);
    void DrawOverlay(long frame);
    void DrawFixedFrame();
    bool Screenshot(std::vector<unsigned char>& pixels);
    void VerifyAfterLoss();

    SOptions m_Options;
    zelcore::CCore m_Core;
    zelcore::CRenderSystem* m_Render = nullptr;
    zelcore::CMesh m_Box;
    zelcore::CAnimationMesh m_Character;
    zelmath::Mat4f m_CharacterFit;
    float m_CharacterLength = 1;
    zelcore::CMesh m_Panel;
    zelcore::CFont m_Font;
    zelcore::CMaterial m_QuadMaterial;
    SLongLivedTexture m_Textures[3];
    SLongLivedBuffer m_Buffers[2];
    int m_Lights[2] = {-1, -1};
    // A 2D mesh's material names no setting: the game gives it one.
    int m_Seting2D = -1;
    std::vector<unsigned char> m_Reference;

    long m_Frames = 0;
    long m_LossesForced = 0;
    long m_LossesSurvived = 0;
    long m_TexelMismatches = 0;
    long m_VertexMismatches = 0;
    long m_PixelMismatches = 0;
    long m_Failures = 0;
    long m_Reports = 0;
    double m_Seconds = 0;
    SMemory m_AtMeasure;
    SMemory m_AtEnd;
};

bool CSoak::Open()
{
    zelplat::SetDebugOutputHook(&CountReport, &m_Reports);
    int fullScreen = 0;
    if (m_Core.GetWindow()->Init(ZW("Soak"), ZW("ZELCore soak"), 0, kWidth, kHeight, fullScreen, nullptr) !=
        zelcore::ZEL_OK)
        return false;
    HWND hwnd = m_Core.GetWindow()->GetHWnd();
    zelcore::SDevInitParams params;
    params.m_Width = kWidth;
    params.m_Height = kHeight;
    m_Render = m_Core.GetRender();
    if (m_Render->Init(hwnd, params) != zelcore::ZEL_OK) return false;
    if (m_Core.GetInput()->Init(hwnd) != zelcore::ZEL_OK) return false;
    m_Core.GetInput()->Acquire();
    return CreateScene();
}

bool CSoak::CreateScene()
{
    if (!WriteCheckerBmp("checker.bmp", 64) || !WriteBoxModel("box.zelm")) return false;
    if (m_Render->LoadMesh(ZW("box.zelm"), m_Box, 0, 0, true, false, false) != zelcore::ZEL_OK) return false;
    const SCharacter character = WriteCharacter();
    if (!character.file ||
        m_Render->LoadAnimationMesh(zelplat::Utf8ToWide(character.file).c_str(), m_Character, 0, 0) !=
            zelcore::ZEL_OK ||
        m_Character.PlayAnimation(character.animation) != zelcore::ZEL_OK)
        return false;
    m_CharacterLength = PlayingLength(m_Character);
    zelmath::AABBox3f bindBox;
    if (m_Character.Update(0) != zelcore::ZEL_OK || !BindPoseBox(m_Character, bindBox)) return false;
    m_CharacterFit = FitCharacter(bindBox);
    if (m_Render->CreateFontW(m_Font, ZW("Arial"), 28, 0, 1, 0, 256) != zelcore::ZEL_OK) return false;
    // A font comes without settings: the game names the ones it draws with.
    m_Font.SetRenderSetingID(m_Render->GetRenderSetingID(ZW("MT_FONT_TEXT")));
    m_Font.SetShadowRenderSetingID(m_Render->GetRenderSetingID(ZW("MT_FONT_SHADOW")));
    if (!CreateLongLivedTextures() || !CreateLongLivedBuffers() || !CreateLights()) return false;
    zelmath::Rect2<float> rect = zelmath::Rect2<float>::FromCorners(40, 40, 296, 296);
    m_Seting2D = m_Render->GetRenderSetingID(ZW("MT_TEXTURE_ALPHA_2D"));
    if (m_Seting2D < 0 || m_Render->CreateMesh2D(m_Panel, rect, m_Textures[0].texture) != zelcore::ZEL_OK ||
        !m_Panel.SetRenderSeting(0, m_Seting2D) || !m_Panel.SetD3DMaterial(0, kWhite2D))
        return false;
    m_QuadMaterial.m_D3DMaterial.Diffuse = {1, 1, 1, 1};
    m_QuadMaterial.m_D3DMaterial.Ambient = {1, 1, 1, 1};
    m_QuadMaterial.m_RenderSeting = m_Render->GetRenderSetingID(ZW("MT_TEXTURE_SOLID"));
    m_QuadMaterial.m_Declaration = m_Render->GetDeclarationID(ZW("XYZNormalTex1"));
    m_QuadMaterial.PushTexture(m_Textures[1].texture);
    if (m_QuadMaterial.m_RenderSeting < 0 || m_QuadMaterial.m_Declaration < 0) return false;
    DrawFixedFrame();
    return Screenshot(m_Reference);
}

// The checker (one level), a patterned texture with three levels, and the
// box's texture loaded from its file; each one's texels read back through a
// lock once they are in place.
bool CSoak::CreateLongLivedTextures()
{
    const struct {
        UINT size, levels;
        D3DFORMAT format;
    } made[2] = {{64, 1, D3DFMT_X8R8G8B8}, {32, 3, D3DFMT_A8R8G8B8}};
    for (int i = 0; i < 2; ++i) {
        SLongLivedTexture& t = m_Textures[i];
        t.levels = made[i].levels;
        if (m_Render->CreateTexture(t.texture, made[i].size, made[i].size, made[i].levels, 0, made[i].format,
                                    D3DPOOL_MANAGED) != zelcore::ZEL_OK)
            return false;
        for (UINT level = 0; level < t.levels; ++level) {
            D3DLOCKED_RECT locked = {};
            if (t.texture.LockRect(level, &locked, nullptr, 0) != zelcore::ZEL_OK || !locked.pBits) return false;
            const UINT size = made[i].size >> level;
            for (UINT y = 0; y < size; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(locked.pBits) +
                                                        size_t(y) * static_cast<size_t>(locked.Pitch));
                for (UINT x = 0; x < size; ++x)
                    row[x] = i == 0 ? CheckerTexel(x, y) : PatternTexel(level * 7 + 1, y * size + x);
            }
            t.texture.UnlockRect(level);
        }
    }
    if (m_Render->LoadTexture(ZW("checker.bmp"), m_Textures[2].texture, true, false) != zelcore::ZEL_OK) return false;
    for (SLongLivedTexture& t : m_Textures) {
        t.texels = ReadTexels(t.texture, t.levels);
        if (t.texels.empty()) return false;
    }
    return true;
}

// The quad drawn every frame, and a block of patterned floats in a shared
// buffer beside the blocks made and freed every frame.
bool CSoak::CreateLongLivedBuffers()
{
    if (m_Render->CreateVertexBuffer(6 * sizeof(SVertex), sizeof(SVertex), 0, kVertexFVF, D3DPOOL_MANAGED,
                                     m_Buffers[0].buffer) != zelcore::ZEL_OK ||
        m_Render->CreateVertexBuffer(4096, 16, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_MANAGED, m_Buffers[1].buffer) !=
            zelcore::ZEL_OK)
        return false;
    void* data = nullptr;
    if (m_Buffers[0].buffer.Lock(&data) != zelcore::ZEL_OK || !data) return false;
    QuadVertices(static_cast<SVertex*>(data), -1.6f, 0.4f, 0.8f);
    m_Buffers[0].buffer.Unlock();
    if (m_Buffers[1].buffer.Lock(&data) != zelcore::ZEL_OK || !data) return false;
    auto* words = static_cast<uint32_t*>(data);
    for (uint32_t i = 0; i < 4096 / 4; ++i)
        words[i] = PatternTexel(99, i);
    m_Buffers[1].buffer.Unlock();
    for (SLongLivedBuffer& b : m_Buffers) {
        b.bytes = ReadVertices(b.buffer);
        if (b.bytes.empty()) return false;
    }
    return true;
}

bool CSoak::CreateLights()
{
    m_Lights[0] = m_Render->CreateLight();
    m_Lights[1] = m_Render->CreateLight();
    return m_Render->SetTypeLight(m_Lights[0], D3DLIGHT_DIRECTIONAL) &&
           m_Render->SetDiffuseLight(m_Lights[0], {1.0f, 0.95f, 0.85f, 1.0f}) &&
           m_Render->SetDirectionLight(m_Lights[0], zelmath::Vec3f{0.5f, -0.6f, 0.65f}.Normalized()) &&
           m_Render->EnableLight(m_Lights[0], true) && m_Render->SetTypeLight(m_Lights[1], D3DLIGHT_DIRECTIONAL) &&
           m_Render->SetDiffuseLight(m_Lights[1], {0.2f, 0.25f, 0.4f, 1.0f}) &&
           m_Render->SetDirectionLight(m_Lights[1], zelmath::Vec3f{-0.4f, 0.7f, 0.2f}.Normalized()) &&
           m_Render->EnableLight(m_Lights[1], true);
}

// The handles go back to their managers before the core destroys them.
void CSoak::ReleaseScene()
{
    m_Box.Release();
    m_Character.Release();
    m_Panel.Release();
    m_Font.Release(1);
    m_QuadMaterial = zelcore::CMaterial();
    for (SLongLivedTexture& t : m_Textures)
        t.texture.Release(1);
    for (SLongLivedBuffer& b : m_Buffers)
        b.buffer.Release(1);
    if (m_Render)
        for (int& light : m_Lights)
            if (light >= 0) m_Render->DeleteLight(light);
    zelplat::SetDebugOutputHook(nullptr, nullptr);
}

void CSoak::SetCamera()
{
    const zelmath::Mat4f view = zelmath::Mat4f::Translation(0, 0, 4);
    const zelmath::Mat4f projection = zelmath::Mat4f::PerspectiveFovLH(0.9f, float(kWidth) / float(kHeight), 0.1f, 100.0f);
    m_Render->SetTransform(D3DTS_VIEW, &view);
    m_Render->SetTransform(D3DTS_PROJECTION, &projection);
}

// The shared box, and a copy made, drawn and dropped this frame.
void CSoak::DrawBoxes(float seconds)
{
    const zelmath::Mat4f spin = zelmath::Mat4f::RotationY(0.9f * seconds + 0.6f) *
                                zelmath::Mat4f::RotationX(0.5f * seconds + 0.5f) *
                                zelmath::Mat4f::Translation(-0.6f, -0.2f, 0);
    m_Render->SetTransform(D3DTS_WORLD, &spin);
    Check(m_Render->RenderMesh(m_Box, 0, 0) == zelcore::ZEL_OK);
    zelcore::CMesh copy;
    Check(m_Render->LoadMesh(ZW("box.zelm"), copy, 0, 2, true, false, false) == zelcore::ZEL_OK);
    const zelmath::Mat4f beside = zelmath::Mat4f::Scaling(0.5f, 0.5f, 0.5f) * zelmath::Mat4f::RotationZ(seconds) *
                                  zelmath::Mat4f::Translation(-1.2f, -0.8f, 0);
    m_Render->SetTransform(D3DTS_WORLD, &beside);
    Check(m_Render->RenderMesh(copy, 0, 0) == zelcore::ZEL_OK);
    copy.Release();
}

// The character at the time, turning; with secondPose, a second handle on
// the same record is made, posed half a cycle later, drawn beside it and dropped.
void CSoak::DrawCharacter(float seconds, bool secondPose)
{
    Check(m_Character.Update(std::fmod(seconds, m_CharacterLength)) == zelcore::ZEL_OK);
    const zelmath::Mat4f place =
        m_CharacterFit * zelmath::Mat4f::RotationY(0.4f * seconds) * zelmath::Mat4f::Translation(1.1f, -0.1f, 0);
    m_Render->SetTransform(D3DTS_WORLD, &place);
    Check(m_Render->RenderAnimationMesh(m_Character) == zelcore::ZEL_OK);
    if (!secondPose) return;
    zelcore::CAnimationMesh twin(m_Character);
    Check(twin.Update(std::fmod(seconds + 0.5f * m_CharacterLength, m_CharacterLength)) == zelcore::ZEL_OK);
    const zelmath::Mat4f beside =
        place * zelmath::Mat4f::Scaling(0.5f, 0.5f, 0.5f) * zelmath::Mat4f::Translation(1.3f, 0.4f, 0);
    m_Render->SetTransform(D3DTS_WORLD, &beside);
    Check(m_Render->RenderAnimationMesh(twin) == zelcore::ZEL_OK);
    twin.Release();
}

// The long-lived quad, then a buffer made, filled, drawn and freed this frame.
void CSoak::DrawFreshBuffer(float seconds)
{
    const zelmath::Mat4f identity = zelmath::Mat4f::Identity();
    m_Render->SetTransform(D3DTS_WORLD, &identity);
    m_Render->BindMaterial(m_QuadMaterial, 1, 1, 1, 0);
    Check(m_Render->SetVertexBuffer(0, m_Buffers[0].buffer, 0) == zelcore::ZEL_OK);
    Check(SUCCEEDED(m_Render->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)));
    zelcore::CVertexBuffer fresh;
    if (!Check(m_Render->CreateVertexBuffer(6 * sizeof(SVertex), sizeof(SVertex), 0, kVertexFVF, D3DPOOL_MANAGED,
                                            fresh) == zelcore::ZEL_OK))
        return;
    void* data = nullptr;
    if (Check(fresh.Lock(&data) == zelcore::ZEL_OK && data)) {
        QuadVertices(static_cast<SVertex*>(data), 0.9f + 0.2f * std::sin(seconds), 0.5f, 0.6f);
        fresh.Unlock();
        Check(m_Render->SetVertexBuffer(0, fresh, 0) == zelcore::ZEL_OK);
        Check(SUCCEEDED(m_Render->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)));
    }
    fresh.Release(1);
}

// A texture made and filled this frame, shown on a 2D mesh made for it; both freed.
void CSoak::DrawFreshTexture(long frame)
{
    zelcore::CTexture texture;
    if (!Check(m_Render->CreateTexture(texture, 32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) == zelcore::ZEL_OK))
        return;
    D3DLOCKED_RECT locked = {};
    if (Check(texture.LockRect(0, &locked, nullptr, 0) == zelcore::ZEL_OK && locked.pBits)) {
        for (UINT y = 0; y < 32; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(locked.pBits) +
                                                    size_t(y) * static_cast<size_t>(locked.Pitch));
            for (UINT x = 0; x < 32; ++x)
                row[x] = 0xC0000000u | PatternTexel(static_cast<uint32_t>(frame), y * 32 + x) >> 8;
        }
        texture.UnlockRect(0);
    }
    zelcore::CMesh quad;
    const float left = 700.0f + static_cast<float>(frame % 200);
    zelmath::Rect2<float> rect = zelmath::Rect2<float>::FromCorners(left, 500, left + 120, 620);
    if (Check(m_Render->CreateMesh2D(quad, rect, texture) == zelcore::ZEL_OK && quad.SetRenderSeting(0, m_Seting2D) &&
              quad.SetD3DMaterial(0, kWhite2D)))
        Check(m_Render->RenderMesh(quad, 0, 0) == zelcore::ZEL_OK);
    quad.Release();
    texture.Release(1);
}

void CSoak::DrawOverlay(long frame)
{
    Check(m_Render->RenderMesh(m_Panel, 0, 0) == zelcore::ZEL_OK);
    const zelplat::WString text =
        zelplat::WideFormat(ZW("Frame %i, losses %i"), static_cast<int>(frame), static_cast<int>(m_LossesForced));
    Check(m_Render->DrawTextW(m_Font, kTextRect, text.c_str(), 0, 0xFFFFFFFFu, 1, 0, 0) == zelcore::ZEL_OK);
}

void CSoak::Frame(long frame)
{
    const float seconds = static_cast<float>(frame) / 60.0f;
    // A light made and dropped every frame beside the two that stay.
    int spark = m_Render->CreateLight();
    Check(spark >= 0 && m_Render->SetTypeLight(spark, D3DLIGHT_POINT) &&
          m_Render->SetDiffuseLight(spark, {0.6f, 0.2f, 0.1f, 1.0f}) &&
          m_Render->SetPositionLight(spark, {std::sin(seconds) * 2, 1, -2}) && m_Render->SetRangeLight(spark, 6) &&
          m_Render->SetAttenuation0Light(spark, 1) && m_Render->EnableLight(spark, true));
    m_Render->SetColorClear(0xFF181E38);
    Check(m_Render->Begin() == zelcore::ZEL_OK);
    Check(m_Render->Clear() == zelcore::ZEL_OK);
    SetCamera();
    DrawBoxes(seconds);
    DrawCharacter(seconds, true);
    DrawFreshBuffer(seconds);
    DrawFreshTexture(frame);
    DrawOverlay(frame);
    Check(m_Render->End() == zelcore::ZEL_OK);
    m_Render->DeleteLight(spark);
    m_Render->FreeNullMemory();
}

// Everything the scene keeps, at fixed places and times: the frame whose
// pixels must not change across a loss.
void CSoak::DrawFixedFrame()
{
    m_Render->SetColorClear(0xFF181E38);
    Check(m_Render->Begin() == zelcore::ZEL_OK);
    Check(m_Render->Clear() == zelcore::ZEL_OK);
    SetCamera();
    const zelmath::Mat4f turn = zelmath::Mat4f::RotationY(0.6f) * zelmath::Mat4f::RotationX(0.5f) *
                                zelmath::Mat4f::Translation(-0.6f, -0.2f, 0);
    m_Render->SetTransform(D3DTS_WORLD, &turn);
    Check(m_Render->RenderMesh(m_Box, 0, 0) == zelcore::ZEL_OK);
    DrawCharacter(0.3f, false);
    const zelmath::Mat4f identity = zelmath::Mat4f::Identity();
    m_Render->SetTransform(D3DTS_WORLD, &identity);
    m_Render->BindMaterial(m_QuadMaterial, 1, 1, 1, 0);
    Check(m_Render->SetVertexBuffer(0, m_Buffers[0].buffer, 0) == zelcore::ZEL_OK);
    Check(SUCCEEDED(m_Render->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2)));
    Check(m_Render->RenderMesh(m_Panel, 0, 0) == zelcore::ZEL_OK);
    Check(m_Render->DrawTextW(m_Font, kTextRect, ZW("Fixed frame"), 0, 0xFFFFFFFFu, 1, 0, 0) == zelcore::ZEL_OK);
    Check(m_Render->End() == zelcore::ZEL_OK);
}

// The presented image's pixels, through the device's screenshot.
bool CSoak::Screenshot(std::vector<unsigned char>& pixels)
{
    const zelplat::WString file = ZW("soak.png");
    std::vector<unsigned char> bytes;
    zelplat::DecodedImage image;
    if (FAILED(m_Render->GetDevice()->SaveScreenshot(file.c_str())) || !zelplat::ReadFileBytes(file.c_str(), bytes) ||
        !zelplat::DecodeImage(bytes.data(), bytes.size(), image) || image.levels.empty())
        return false;
    pixels = std::move(image.levels[0]);
    return true;
}

void CSoak::VerifyAfterLoss()
{
    long texels = 0, vertices = 0;
    for (SLongLivedTexture& t : m_Textures)
        texels += CountDifferent(t.texels, ReadTexels(t.texture, t.levels));
    for (SLongLivedBuffer& b : m_Buffers)
        vertices += CountDifferent(b.bytes, ReadVertices(b.buffer));
    DrawFixedFrame();
    std::vector<unsigned char> pixels;
    const long pixelsOff = Screenshot(pixels) ? CountDifferent(m_Reference, pixels) : 1;
    m_TexelMismatches += texels;
    m_VertexMismatches += vertices;
    m_PixelMismatches += pixelsOff;
    if (texels == 0 && vertices == 0 && pixelsOff == 0) ++m_LossesSurvived;
}

void CSoak::Run()
{
    const auto start = std::chrono::steady_clock::now();
    bool resetSeen = false;
    long drained = 0;
    long framesSinceCheck = 0;
    for (long frame = 1;; ++frame) {
        while (m_Core.GetWindow()->PeekMessageWindow() == 1) {
        }
        // A reset happens inside this call, which then skips the frame.
        if (m_Render->TestCooperativeLevel() != zelcore::ZEL_OK) {
            resetSeen = true;
            framesSinceCheck = 0;
        } else if (resetSeen) {
            resetSeen = false;
            VerifyAfterLoss();
        } else {
            m_Core.GetInput()->Update();
            Frame(frame);
            ++framesSinceCheck;
        }
        m_Frames = frame;
        if (frame == std::min(static_cast<long>(kMeasureFrame), m_Options.frames)) m_AtMeasure = MeasureMemory();
        // No loss on the last frame: the driver frees a reset's old back
        // buffers only once its threads are done with the frames that drew
        // into them, which under load can take more than a few frames, so a
        // loss at the end would be measured as growth.
        if (frame < m_Options.frames && frame % m_Options.lossEvery == 0) {
            m_Render->GetDevice()->SimulateDeviceLoss();
            ++m_LossesForced;
            framesSinceCheck = 0;
        }
        // A loss just before the end is seen through, and a few frames more
        // are drawn; a device that never comes back stops the run later.
        if (frame >= m_Options.frames && (framesSinceCheck >= kSettle || ++drained > 100)) break;
    }
    m_Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m_AtEnd = MeasureMemory();
}

bool CSoak::Print() const
{
    const double growthKb = SignedKb(m_AtMeasure.process, m_AtEnd.process);
    std::printf("| frames | seconds | frames/s | memory at %d | memory at end | growth | heap growth | RSS growth | "
                "losses survived | texel / vertex / pixel mismatches |\n",
                kMeasureFrame);
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    std::printf("| %ld | %.1f | %.0f | %.2f MB | %.2f MB | %+.1f KB | %+.1f KB | %+.1f KB | %ld of %ld | %ld / %ld / "
                "%ld |\n",
                m_Frames, m_Seconds, static_cast<double>(m_Frames) / m_Seconds, Mb(m_AtMeasure.process),
                Mb(m_AtEnd.process), growthKb, SignedKb(m_AtMeasure.heap, m_AtEnd.heap),
                SignedKb(m_AtMeasure.rss, m_AtEnd.rss), m_LossesSurvived, m_LossesForced, m_TexelMismatches,
                m_VertexMismatches, m_PixelMismatches);
    std::printf("memory: mapped images + heap in use; RSS from /proc/self/statm; failed calls %ld; reports %ld\n",
                m_Failures, m_Reports);
    const bool growthOk = m_Options.maxGrowthKb < 0 || growthKb <= static_cast<double>(m_Options.maxGrowthKb);
    if (!growthOk) std::printf("FAIL: growth above %ld KB\n", m_Options.maxGrowthKb);
    const bool ok = growthOk && m_Failures == 0 && m_LossesSurvived == m_LossesForced &&
                    m_TexelMismatches + m_VertexMismatches + m_PixelMismatches == 0;
    if (!ok) std::printf("FAIL\n");
    return ok;
}

// A scratch directory holding the render settings the game ships with.
std::filesystem::path EnterScratchDirectory()
{
    const char* data = std::getenv("ZELCORE_TEST_DATA");
    const std::filesystem::path source = std::filesystem::absolute(data ? data : "data");
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zel_soak_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* file : {"RenderConst.xml", "RenderSetings.xml"})
        std::filesystem::copy_file(source / file, dir / file);
    std::filesystem::current_path(dir);
    return dir;
}

} // namespace

int main(int argc, char** argv)
{
    SOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_soak [--frames N] [--loss-every N] [--max-growth-kb K]\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    zelplat::SetDebugOutputEnabled(false);
    const std::filesystem::path dir = EnterScratchDirectory();
    zelcore::InitDebugSystem(ZW("."), ZW("soak_log.html"));
    bool ok = false;
    {
        CSoak soak(options);
        if (soak.Open()) {
            soak.Run();
            ok = soak.Print();
        } else {
            std::printf("FAIL: the scene could not be set up (see %s/soak_log.html)\n", dir.string().c_str());
        }
    }
    std::error_code error;
    std::filesystem::current_path(dir.parent_path(), error);
    if (ok) std::filesystem::remove_all(dir, error);
    return ok ? 0 : 1;
}
