// The reader of the engine's binary model files: one file at a time is read
// whole into memory and kept as a cache, the models in it are counted, named,
// found by name and asked for their transform and box, and each variant is
// matched to the body reader that turns one of its models into a mesh record.
// Body readers check every offset, count and length against the file before
// they create anything, so a corrupt body is refused with nothing made.
#pragma once

#include "Platform/PlatformTypes.h"
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Core/ByteReader.h"
#include "Core/CoreTypes.h"
#include "Core/Math/AABBox3.h"
#include "Core/Math/Mat4.h"
#include "Platform/Text/WideString.h"
#include "Render/MeshLoader/StaticMeshVariant.h"

namespace zelcore {

class CSubMesh;
class CVertexBuffer;
struct SAnimationMeshInfo;
struct SBaseMeshInfo;
struct SMeshInfo;
struct SMeshServices;
struct SStaticVariant;
struct SZelModel;
struct SZelStream;
struct SZelSubMesh;

class CMeshLoader {
  public:
    // Type codes: the first u32 of a model file.
    enum : int32_t {
        TypeEff = 0x0EFF,
        TypeZelm = 0x0C3A,
        TypeZelt = 0x0C3B,
        TypeZelp = 0x0C3C,
        TypeFm2d = 0x0C3D,
        TypeFlatTriangles = 0x0C3E,
        TypeFlatPoints = 0x0C3F,
        TypeZel = 0xC3
    };

    // The body reader a load operation hands a model to. BodyNone: the
    // operation loads nothing, reports nothing and succeeds; BodyRefused: the
    // operation reports an invalid format and fails.
    enum EBodyReader { BodyNone, BodyRefused, BodyEff, BodyZelm, BodyFm2d, BodyZelt, BodyZelp, BodyZel };

    // Where the transform and box of one record lie, and what a bad model number
    // is reported as (one message for each query).
    struct SRecordLayout {
        std::size_t m_TransformOffset;
        std::size_t m_BoxOffset;
        const unsigned short* m_TransformNumberMessage;
        const unsigned short* m_BoxNumberMessage;
        // Bytes of the record's fixed fields: its length must cover them.
        std::size_t FixedSize() const { return m_BoxOffset + 6 * sizeof(float); }
    };

    // One row of the dispatch table.
    struct SModelFormat {
        int32_t m_TypeCode;
        // Null for a file without names, transforms or boxes (the animated mesh).
        const SRecordLayout* m_Layout;
        int m_Is2D;
        EBodyReader m_Mesh;
        EBodyReader m_Point;
        EBodyReader m_Triangle;
        EBodyReader m_AnimationMesh;
    };

    // The row of a type code, or null for a code that is no model file.
    static const SModelFormat* FindModelFormat(int32_t typeCode);

    // services is not owned (the mesh manager's); a null one is reported and
    // kept: the queries and the point and triangle readers do not need it.
    explicit CMeshLoader(const SMeshServices* services);
    ~CMeshLoader();
    CMeshLoader(const CMeshLoader&) = delete;
    CMeshLoader& operator=(const CMeshLoader&) = delete;

    // 1 when the cached path ends with name and name is the whole path or
    // follows a '\', '/' or ':'; 0 otherwise and for an empty or null name.
    int TestFileName(const unsigned short* name) const;
    // The cached path, empty when nothing is cached; owned by the loader.
    const unsigned short* GetTempFile() const { return m_TempFile.c_str(); }
    // Type code of the cached file, -1 when nothing is cached.
    int32_t GetTypeFile() const { return m_TypeFile; }

    // Caches size bytes under the path file as if the file had been read from
    // disk; later operations with that path use them. 0, or 0x80004005 (with
    // the previous cache kept) for bytes no model file can hold.
    ZELRESULT LoadFileFromMemory(const unsigned short* file, const unsigned char* bytes, std::size_t size);

    // Number of models of a named model file; 0 for other files and when the
    // file cannot be read.
    DWORD GetCountModel(const unsigned short* file);
    // Sets count to 0, then writes the names of the first models into names
    // (never grown: at most names.size() of them) and counts them. 1 on
    // success; 0 for other files and when the file cannot be read.
    int GetListNameModel(const unsigned short* file, std::vector<zel_string>& names, DWORD& count);
    // Index of the first model whose name equals name (case-sensitive); -1 when
    // none does, for other files and when the file cannot be read.
    int GetNumberModelFromName(const unsigned short* file, const unsigned short* name);
    // 1 when GetNumberModelFromName finds the model, else 0.
    int IsFileModel(const unsigned short* file, const unsigned short* name);
    // 1 for the flat (2D) variants, else 0 (also when the file cannot be read).
    int Is2DFileModel(const unsigned short* file);

    // 1 and the transform or box of a model; 0 (out untouched) when the file
    // cannot be read, has no such model or is no named model file. A negative
    // number means the first model.
    int GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file, int number);
    int GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file, const unsigned short* name);
    int GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, int number);
    int GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, const unsigned short* name);

    // Load one model into a record: an SMeshInfo for LoadMesh, an
    // SMeshPointInfo for LoadPoint, an SMeshTriInfo for LoadTriangle. 0, or
    // 0x80004005 after reporting why. A variant the operation does not read
    // loads nothing and returns 0 (the record keeps only m_NameMesh).
    // loadTextures and uniqueTextures go to the texture manager; keepColours
    // keeps the file's diffuse and ambient colours instead of white.
    ZELRESULT LoadMesh(const unsigned short* file, SBaseMeshInfo* record, int number, bool loadTextures,
                       bool uniqueTextures, bool keepColours);
    ZELRESULT LoadMesh(const unsigned short* file, SBaseMeshInfo* record, const unsigned short* name, bool loadTextures,
                       bool uniqueTextures, bool keepColours);
    ZELRESULT LoadPoint(const unsigned short* file, SBaseMeshInfo* record, int number);
    ZELRESULT LoadPoint(const unsigned short* file, SBaseMeshInfo* record, const unsigned short* name);
    ZELRESULT LoadTriangle(const unsigned short* file, SBaseMeshInfo* record, int number);
    ZELRESULT LoadTriangle(const unsigned short* file, SBaseMeshInfo* record, const unsigned short* name);

    // One animated model into an animated record: its sub-meshes, bones, frame
    // tree and animations. The record's model number is left as it was. 0, or
    // 0x80004005 after reporting why.
    ZELRESULT LoadAnimationMesh(const unsigned short* file, SAnimationMeshInfo& record, int number, bool loadTextures,
                                bool uniqueTextures);

    // Number of models of an animated model file; 0 for other files and when
    // the file cannot be read.
    DWORD GetCountAnimationModel(const unsigned short* file);
    // One model of an animated model file, read and checked as the body
    // readers read it but without making anything: the sub-meshes only, or
    // everything when animated. 1, or 0 after reporting why. The streams point
    // into the cached file: valid until another file is cached.
    int GetAnimationModel(const unsigned short* file, int number, bool animated, SZelModel& out);

    // What one model holds, read and checked as its body reader reads it but
    // without making anything: the materials of a static model in table
    // order (none for point and triangle sets) and its vertex (or point) and
    // triangle totals.
    struct SModelSummary {
        std::vector<SMaterialEntry> m_Materials;
        uint64_t m_VertexCount = 0;
        uint64_t m_TriangleCount = 0;
    };
    // 1, or 0 after reporting why (also for files without bodies to read).
    int GetModelSummary(const unsigned short* file, int number, SModelSummary& out);

    // Writes the flat viewer's text file of a Zelm or Zelt file beside it
    // (the last 4 characters of the path become "zelfm" or "zelft"); a and b
    // are the stage's width and height. 0, also for other variants and paths
    // of 4 characters or fewer; 0x80004005 after reporting why.
    ZELRESULT ConvertFileToFlash(const unsigned short* file, float a, float b);

    // Drops the cache; returns 0.
    ZELRESULT Release();

  protected:
    // Load operations, for the messages they report.
    enum ELoadOperation { OpLoadMesh, OpLoadPoint, OpLoadTriangle, OpLoadAnimationMesh };

    // Makes file the cached file, reading it unless it is already the cached
    // path. 0, or 0x80004005 after reporting why (the previous cache kept).
    ZELRESULT TestFile(const unsigned short* file);

    // First steps of a load: reads the file (reporting the operation's
    // "Invalid mesh file"), splits its path into m_ModelDir and m_ModelFile and
    // returns the reader the dispatch table names for the operation. Null on
    // failure. An animation load of any other variant is reported here and gives
    // null too.
    const SModelFormat* BeginLoad(ELoadOperation operation, const unsigned short* file);
    // The reader of a row for an operation.
    static EBodyReader ReaderFor(const SModelFormat& format, ELoadOperation operation);
    // The number of the named model for a load by name, or -1 after reporting.
    int FindNumberForLoad(ELoadOperation operation, const unsigned short* file, const unsigned short* name);
    // Reports that the body reader failed on model number.
    void ReportLoadFailure(ELoadOperation operation, int number) const;

    // Body readers: fill record with model number of the cached file. 0, or
    // 0x80004005 after reporting why.
    ZELRESULT LoadMeshFromZelm(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures,
                               bool keepColours);
    ZELRESULT LoadMeshFromFm2d(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures,
                               bool keepColours);
    ZELRESULT LoadMeshFromEff(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures,
                              bool keepColours);
    ZELRESULT LoadMeshFromZel(SBaseMeshInfo* record, int number, bool loadTextures, bool uniqueTextures);
    ZELRESULT LoadAnimationMeshFromZel(SAnimationMeshInfo& record, int number, bool loadTextures, bool uniqueTextures);
    ZELRESULT LoadMeshFromZelp(SBaseMeshInfo* record, int number);
    ZELRESULT LoadMeshFromZelt(SBaseMeshInfo* record, int number);
    ZELRESULT ConvertZelmToFlash(const unsigned short* outFile, float a, float b);
    ZELRESULT ConvertZeltToFlash(const unsigned short* outFile, float a, float b);

    // Per-variant queries. They read the cached file, which must be of their
    // variant (the public members check that).
    DWORD GetCountModelEff() const;
    DWORD GetCountModelZelm() const;
    DWORD GetCountModelZelt() const;
    DWORD GetCountModelZelp() const;
    DWORD GetCountModelFm2d() const;
    int GetListNameModelEff(std::vector<zel_string>& names, DWORD& count) const;
    int GetListNameModelZelm(std::vector<zel_string>& names, DWORD& count) const;
    int FindNumberModelFromNameEff(const unsigned short* name) const;
    int GetMatrixTransformEff(zelmath::Mat4<float>& out, int number) const;
    int GetMatrixTransformZelm(zelmath::Mat4<float>& out, int number) const;
    int GetMatrixTransformZelt(zelmath::Mat4<float>& out, int number) const;
    int GetMatrixTransformZelp(zelmath::Mat4<float>& out, int number) const;
    int GetMatrixTransformFm2d(zelmath::Mat4<float>& out, int number) const;
    int GetAABBoxEff(zelmath::AABBox3<float>& out, int number) const;
    int GetAABBoxZelm(zelmath::AABBox3<float>& out, int number) const;
    int GetAABBoxZelt(zelmath::AABBox3<float>& out, int number) const;
    int GetAABBoxZelp(zelmath::AABBox3<float>& out, int number) const;
    int GetAABBoxFm2d(zelmath::AABBox3<float>& out, int number) const;

    int32_t m_TypeFile = -1;
    zelplat::WString m_TempFile;
    std::vector<unsigned char> m_Buffer;
    uint32_t m_SizeBuffer = 0;
    const SMeshServices* m_Services = nullptr;
    unsigned short m_ModelDir[260] = {};
    unsigned short m_ModelFile[260] = {};

  private:
    // Runs the body reader of the dispatch table for a load and sets the
    // record's number and 2D flag on success.
    ZELRESULT LoadModel(ELoadOperation operation, const unsigned short* file, SBaseMeshInfo* record, int number,
                        bool loadTextures, bool uniqueTextures, bool keepColours);
    ZELRESULT LoadZel(ELoadOperation operation, SBaseMeshInfo* record, int number, bool loadTextures,
                      bool uniqueTextures);
    // A reader over the whole of animated record number, or a failed one
    // after reporting why.
    CByteReader ZelRecord(int number) const;
    // Reads and checks model number of the cached animated file.
    ZELRESULT ReadZelModel(int number, bool animated, SZelModel& model) const;
    bool MakeStreamZel(const SZelStream& stream, CVertexBuffer& buffer) const;
    ZELRESULT MakeSubMeshZel(const SZelSubMesh& planned, CSubMesh& sub, bool loadTextures, bool uniqueTextures) const;
    // Replaces the record's sub-meshes with those of the model.
    ZELRESULT MakeSubMeshesZel(const SZelModel& model, SMeshInfo& record, bool loadTextures, bool uniqueTextures) const;
    ZELRESULT LoadStaticMesh(const SStaticVariant& variant, SBaseMeshInfo* record, int number, bool loadTextures,
                             bool uniqueTextures, bool keepColours);
    // The model record's name, transform and box into record.
    void ReadModelHeader(const SRecordLayout& layout, std::size_t offset, SBaseMeshInfo& record) const;
    // A reader over the whole cached file.
    CByteReader FileReader() const { return CByteReader(m_Buffer.data(), m_Buffer.size()); }
    // Refuses bytes whose header or record chain does not fit (after reporting
    // why), then replaces the cache with them.
    ZELRESULT CacheBytes(const unsigned short* file, std::vector<unsigned char>&& bytes);
    const SModelFormat* CachedFormat() const { return FindModelFormat(m_TypeFile); }
    // Byte offset of record number (a negative number is the first record),
    // or 0 when the file has no such record.
    std::size_t RecordOffset(int number) const;
    DWORD HeaderCount() const;
    zelplat::WString RecordName(std::size_t record) const;
    int ListNames(std::vector<zel_string>& names, DWORD& count) const;
    int ReadTransform(const SRecordLayout& layout, zelmath::Mat4<float>& out, int number) const;
    int ReadBox(const SRecordLayout& layout, zelmath::AABBox3<float>& out, int number) const;
    void SplitModelPath(const unsigned short* file);
};

} // namespace zelcore
