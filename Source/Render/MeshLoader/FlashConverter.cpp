// The flat viewer's text form of Zelm and Zelt files: comma-separated
// numbers in which the ground plane (x, z) becomes the stage and each
// textured triangle carries the affine map from its texture's pixels onto it.
// The bodies are checked as the mesh readers check them before anything is
// written.
#include <cmath>
#include <cstdio>
#include <string>

#include "Core/Report.h"
#include "Platform/File/FileSystem.h"
#include "Platform/Text/CodePage.h"
#include "Render/MeshLoader/MeshLoader.h"
#include "Render/MeshLoader/StaticMeshVariant.h"
#include "Render/MeshManager/MeshServices.h"
#include "Render/MeshManager/MeshTriInfo.h"

namespace zelcore {

namespace {

// Stage units per world unit before the caller's a and b: 1/40 across and 1/30 down. Together with
// the offsets 20 and 15 in WriteTransform, they map x from -20 to 20 onto 0 to a, and z from 15 to
// -15 onto 0 to b.
constexpr float kStageX = 0.025f;
constexpr float kStageY = 1.0f / 30.0f;
// Byte offsets from the start of a record, not of the file; each points at a 32-bit count that
// goes into the text.
constexpr std::size_t kZelmVertexTotalAt = 62;
constexpr std::size_t kZeltTriangleCountAt = 66;
// Below this size the determinant, twice the triangle's area in square texture pixels, is too
// small to divide by.
constexpr double kFlatDeterminant = 1e-5;

// The text being built; every item is followed by a comma.
class CFlashText {
  public:
    CFlashText() { m_Text.reserve(1000000); }
    void Int(long long value) { m_Text += std::to_string(value) + ','; }
    void Real(double value)
    {
        // A float of the largest magnitude takes 48 characters with sign, six decimals and comma,
        // so it fits.
        char item[64];
        std::snprintf(item, sizeof(item), "%f,", value);
        m_Text += item;
    }
    void Name(const std::string& name) { m_Text += '"' + name + "\","; }
    // The text without its last comma.
    std::string Finished() const { return m_Text.empty() ? m_Text : m_Text.substr(0, m_Text.size() - 1); }

  private:
    std::string m_Text;
};

// Scales model coordinates to the stage without moving them; the offset to the stage's corner is
// in WriteTransform alone. With a = 800, x = 10 becomes 10 * 0.025 * 800 = 200.
struct SStage {
    float a, b;
    float X(float x) const { return x * kStageX * a; }
    float Y(float z) const { return z * kStageY * b; }
};

// Writes sixteen numbers, row by row, with the axes reordered from x, y, z to x, z, y so that
// height comes last. The z column is negated because stage y grows downwards while z grows
// upwards.
void WriteTransform(CFlashText& text, const zelmath::Mat4<float>& m, const SStage& stage)
{
    for (int row : {0, 2, 1}) {
        text.Real(m.m[4 * row + 0]);
        text.Real(-m.m[4 * row + 2]);
        text.Real(m.m[4 * row + 1]);
        text.Real(m.m[4 * row + 3]);
    }
    // The translation is placed on the stage as well as scaled. With a = 800 and b = 600, a model
    // at x = 0, z = 0 lands at (20 * 0.025 * 800, 15 / 30 * 600) = (400, 300).
    text.Real((m.m[12] + 20.0f) * kStageX * stage.a);
    text.Real((15.0f - m.m[14]) * kStageY * stage.b);
    text.Real(m.m[13]);
    text.Real(m.m[15]);
}

// Writes two corners as X, Y and height. The first pairs the smallest x with the largest z, which
// is the upper left once the transform has turned z over.
void WriteBox(CFlashText& text, const zelmath::AABBox3<float>& box, const SStage& stage)
{
    text.Real(stage.X(box.min.x));
    text.Real(stage.Y(box.max.z));
    text.Real(box.min.y);
    text.Real(stage.X(box.max.x));
    text.Real(stage.Y(box.min.z));
    text.Real(box.max.y);
}

void WritePoint(CFlashText& text, const zelmath::Vec3<float>& p, const SStage& stage)
{
    text.Real(stage.X(p.x));
    text.Real(stage.Y(p.z));
    text.Real(p.y);
}

// The reader is taken by value, so seeking here leaves the caller's position alone.
zelmath::Vec3<float> PointAt(CByteReader reader, std::size_t offset)
{
    reader.Seek(offset);
    zelmath::Vec3<float> p;
    p.x = reader.F32();
    p.y = reader.F32();
    p.z = reader.F32();
    return p;
}

// The affine map (a, b, c, d, tx, ty) sending each (U, V) to its (X, Y), by
// Cramer's rule; false for a degenerate triangle.
bool TextureMatrix(const double U[3], const double V[3], const double X[3], const double Y[3], double out[6])
{
    // For pixels (0,0), (64,0), (0,64) this gives 64 * 64 = 4096. The sign depends on the winding,
    // hence the absolute value in the test below.
    const double D = (V[1] - V[2]) * U[0] - (V[0] - V[2]) * U[1] + (V[0] - V[1]) * U[2];
    if (std::fabs(D) < kFlatDeterminant) return false;
    // Finds the coefficients for which W = onU * U + onV * V + offset at all three corners. With
    // the pixels above and W = 10, 12, 10 they are 128 / 4096 = 0.03125, 0 and 10.
    auto solve = [&](const double* W, double& onU, double& onV, double& offset) {
        onU = (W[0] * (V[1] - V[2]) - V[0] * (W[1] - W[2]) + (W[1] * V[2] - W[2] * V[1])) / D;
        onV = (U[0] * (W[1] - W[2]) - W[0] * (U[1] - U[2]) + (U[1] * W[2] - U[2] * W[1])) / D;
        offset = (U[0] * (V[1] * W[2] - V[2] * W[1]) - V[0] * (U[1] * W[2] - U[2] * W[1]) +
                  W[0] * (U[1] * V[2] - U[2] * V[1])) /
                 D;
    };
    // X fills the even places and Y the odd ones, which gives the order a, b, c, d, tx, ty with X
    // = a * U + c * V + tx.
    solve(X, out[0], out[2], out[4]);
    solve(Y, out[1], out[3], out[5]);
    return true;
}

// Stands in where no map can be computed, so that a textured triangle still contributes six
// numbers and the items after it keep their places.
void WriteIdentity(CFlashText& text)
{
    for (double value : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0})
        text.Real(value);
}

bool WriteFile(const unsigned short* outFile, const std::string& text)
{
    FILE* file = zelplat::OpenFile(outFile, "wt");
    if (file == nullptr) {
        ZEL_ERROR("No open file %s", outFile);
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

} // namespace

// Caches the file through TestFile, then picks the converter by its type code. A type other than
// Zelm or Zelt, the flat variants included, returns 0 without writing anything.
ZELRESULT CMeshLoader::ConvertFileToFlash(const unsigned short* file, float a, float b)
{
    if (TestFile(file) != 0) {
        ZEL_ERROR("ConvertFileToFlash. Invalid mesh file %s", file);
        return E_FAIL;
    }
    const zelplat::WString path = m_TempFile;
    if (path.size() <= 4) return 0;
    // Drops the four letters of the extension but keeps the dot, so "house.zelm" becomes
    // "house.zelfm".
    const zelplat::WString stem = path.substr(0, path.size() - 4);
    ZELRESULT result;
    if (m_TypeFile == TypeZelm) {
        // Sets m_ModelDir, which the texture lookup in ConvertZelmToFlash starts from; the Zelt
        // converter looks up no textures.
        SplitModelPath(path.c_str());
        result = ConvertZelmToFlash((stem + ZW("zelfm")).c_str(), a, b);
    } else if (m_TypeFile == TypeZelt) {
        result = ConvertZeltToFlash((stem + ZW("zelft")).c_str(), a, b);
    } else {
        return 0;
    }
    if (result != 0) {
        ZEL_ERROR("ConvertFileToFlash. File: %s", path.c_str());
        return E_FAIL;
    }
    return 0;
}

// Collects the whole text in memory and opens the output at the end, so a model that fails its
// check leaves no partial file. Each model gives its name, vertex total, material count, transform
// and box, followed by its sub-meshes.
ZELRESULT CMeshLoader::ConvertZelmToFlash(const unsigned short* outFile, float a, float b)
{
    const SStage stage{a, b};
    const SRecordLayout& layout = *CachedFormat()->m_Layout;
    const DWORD models = HeaderCount();
    CFlashText text;
    text.Int(models);
    for (DWORD n = 0; n < models; ++n) {
        const int number = static_cast<int>(n);
        const std::size_t recordAt = RecordOffset(number);
        SModelData model;
        if (!PlanStaticModel(FileReader(), recordAt, kZelmVariant, number, model)) return E_FAIL;
        SBaseMeshInfo header;
        ReadModelHeader(layout, recordAt, header);
        CByteReader reader = FileReader();
        reader.Seek(recordAt + kZelmVertexTotalAt);
        text.Name(zelplat::WideToAnsi(header.m_NameModel.c_str()));
        text.Int(reader.U32());
        text.Int(model.m_MaterialCount);
        WriteTransform(text, header.m_Transform, stage);
        WriteBox(text, header.m_Box, stage);
        for (const SPlannedSubMesh& planned : model.m_SubMeshes) {
            const std::size_t vertices = model.m_Vertices + planned.m_FirstVertex * kZelmVariant.m_FileVertexSize;
            // A model planned as a whole has no sub-mesh heading and no texture maps; its points
            // follow the box directly.
            if (!model.m_WholeModel) {
                text.Name(planned.m_Entry.m_Name);
                text.Real(planned.m_Entry.m_Material.Diffuse.a);
                text.Int(static_cast<long long>(planned.m_VertexCount));
                text.Name(planned.m_Entry.m_Texture);
            }
            for (uint64_t v = 0; v < planned.m_VertexCount; ++v)
                WritePoint(text, PointAt(FileReader(), vertices + v * kZelmVariant.m_FileVertexSize), stage);
            if (model.m_WholeModel || !planned.Textured()) continue;

            const zelplat::WString name =
                zelplat::AnsiToWide(planned.m_Entry.m_Texture.data(), planned.m_Entry.m_Texture.size());
            UINT width = 0, height = 0;
            CTexture texture;
            const zelplat::WString textures = zelplat::WString(m_ModelDir) + ZW("Textures");
            // The model's own folder is tried first, then its Textures subfolder. m_ModelDir keeps
            // its trailing separator, so the name can be appended as it is.
            if (m_Services != nullptr &&
                (m_Services->LoadTexture(m_ModelDir, name.c_str(), texture, true, false) == 0 ||
                 m_Services->LoadTexture(textures.c_str(), name.c_str(), texture, true, false) == 0)) {
                // The pixel size is all the conversion needs from the texture, so it is released
                // as soon as that has been read.
                width = texture.GetWidth();
                height = texture.GetHeight();
                texture.Release(1);
            } else {
                ZEL_ERROR("No load texture %s", name.c_str());
            }
            // A texture that can't be loaded doesn't stop the conversion: the size stays 0 and the
            // triangles below get identity maps.
            if (width == 0 || height == 0) ZEL_WARNING("Нулевые размеры текстуры");
            // Texture coordinates take 8 bytes a vertex, two floats, in an array apart from the
            // positions.
            const std::size_t coords = model.m_TexCoords + planned.m_FirstVertex * 8;
            // Vertices aren't indexed: triangle t owns vertices 3t to 3t + 2, so triangle 2 uses
            // 6, 7 and 8.
            for (uint64_t t = 0; t < planned.m_VertexCount / 3; ++t) {
                double U[3], V[3], X[3], Y[3], matrix[6];
                for (int corner = 0; corner < 3; ++corner) {
                    const uint64_t v = 3 * t + static_cast<uint64_t>(corner);
                    CByteReader uv = FileReader();
                    uv.Seek(coords + v * 8);
                    // Coordinates become pixels here: 0.5 on a texture 256 wide is 128.
                    U[corner] = uv.F32() * static_cast<double>(width);
                    V[corner] = uv.F32() * static_cast<double>(height);
                    const zelmath::Vec3<float> p = PointAt(FileReader(), vertices + v * kZelmVariant.m_FileVertexSize);
                    X[corner] = stage.X(p.x);
                    Y[corner] = stage.Y(p.z);
                }
                if (width == 0 || height == 0) {
                    WriteIdentity(text);
                } else if (TextureMatrix(U, V, X, Y, matrix)) {
                    for (double value : matrix)
                        text.Real(value);
                } else {
                    ZEL_WARNING("Детерминанты нулевые");
                    WriteIdentity(text);
                }
            }
        }
    }
    return WriteFile(outFile, text.Finished()) ? 0 : E_FAIL;
}

// Like the Zelm form but without materials or textures. The indexed triangles are expanded, so a
// point shared by several triangles is written once for each use.
ZELRESULT CMeshLoader::ConvertZeltToFlash(const unsigned short* outFile, float a, float b)
{
    const SStage stage{a, b};
    const DWORD models = HeaderCount();
    CFlashText text;
    text.Int(models);
    for (DWORD n = 0; n < models; ++n) {
        const int number = static_cast<int>(n);
        SMeshTriInfo record;
        if (LoadMeshFromZelt(&record, number) != 0) return E_FAIL;
        CByteReader reader = FileReader();
        reader.Seek(RecordOffset(number) + kZeltTriangleCountAt);
        text.Name(zelplat::WideToAnsi(record.m_NameModel.c_str()));
        WriteTransform(text, record.m_Transform, stage);
        WriteBox(text, record.m_Box, stage);
        // The number of points that follow, three per triangle. The long long factor keeps the
        // product from wrapping at 32 bits.
        text.Int(3ll * reader.U32());
        for (const TTriangleIndices& triangle : record.m_Tris)
            for (uint32_t index : triangle)
                WritePoint(text, record.m_Points[index], stage);
    }
    return WriteFile(outFile, text.Finished()) ? 0 : E_FAIL;
}

} // namespace zelcore
