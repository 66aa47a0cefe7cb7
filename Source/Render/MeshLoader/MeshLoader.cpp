// The model file container. Files come from outside, so the whole record chain
// of a named model file is checked once, when the file is cached: afterwards
// every query walks records that are known to lie inside the buffer.
#include "Render/MeshLoader/MeshLoader.h"

#include <cstring>
#include <new>

#include "Core/Report.h"
#include "Platform/File/FileSystem.h"
#include "Platform/PlatformTypes.h"
#include "Platform/Text/CodePage.h"
#include "Render/MeshManager/AnimationMeshInfo.h"
#include "Render/MeshManager/BaseMeshInfo.h"

namespace zelcore {

namespace {

// A 4-byte type code and a 4-byte record count. Records start right after them, which leaves
// offset 0 free to mean "no such record" in RecordOffset.
constexpr std::size_t kHeaderSize = 8;
// A record opens with its own 4-byte length; the name field takes the 50 bytes after it, 4 to 53,
// in each layout.
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kNameSize = 50;
constexpr std::size_t kWideNameCapacity = zel_string::kSize;

// Where the transform and the box lie inside a record, then the messages for a bad number. In all
// four layouts there is a gap between the end of the 64-byte matrix and the box: here the matrix
// ends at 138 and the box starts at 151, so the two need separate seeks.
const CMeshLoader::SRecordLayout kEffLayout = {74, 151, ZW("GetMatrixTransformEff. Invalid number model. Number = %i."),
                                               ZW("GetMatrixTransformEff. Invalid number model. Number = %i.")};
const CMeshLoader::SRecordLayout kZelmLayout = {78, 155, ZW("LoadMeshZelm. Invalid number model. Number = %i."),
                                                ZW("LoadMeshZelm. Invalid number model. Number = %i.")};
const CMeshLoader::SRecordLayout kZeltLayout = {70, 146, ZW("LoadMeshZelt. Invalid number model. Number = %i."),
                                                ZW("LoadMeshZelt. Invalid number model. Number = %i.")};
const CMeshLoader::SRecordLayout kZelpLayout = {62, 138, ZW("LoadMeshZelp. Invalid number model. Number = %i."),
                                                ZW("LoadMeshZelp. InvalBid number model. Number = %i.")};

using L = CMeshLoader;
// One row for each type code: layout, 2D flag, then the body reader for mesh, point, triangle and
// animated loads. BodyNone makes a load succeed with no body read, while BodyRefused makes it
// fail. The flat variants share the layouts of their solid counterparts. A null layout marks a
// file without a record chain, for which the name, count, transform and box queries find nothing.
const CMeshLoader::SModelFormat kFormats[] = {
    {L::TypeEff, &kEffLayout, 0, L::BodyEff, L::BodyNone, L::BodyNone, L::BodyRefused},
    {L::TypeZelm, &kZelmLayout, 0, L::BodyZelm, L::BodyNone, L::BodyNone, L::BodyRefused},
    {L::TypeZelt, &kZeltLayout, 0, L::BodyNone, L::BodyNone, L::BodyZelt, L::BodyRefused},
    {L::TypeZelp, &kZelpLayout, 0, L::BodyNone, L::BodyZelp, L::BodyNone, L::BodyRefused},
    {L::TypeFm2d, &kZelmLayout, 1, L::BodyFm2d, L::BodyNone, L::BodyNone, L::BodyRefused},
    {L::TypeFlatTriangles, &kZeltLayout, 1, L::BodyNone, L::BodyNone, L::BodyZelt, L::BodyRefused},
    {L::TypeFlatPoints, &kZelpLayout, 1, L::BodyNone, L::BodyZelp, L::BodyNone, L::BodyRefused},
    {L::TypeZel, nullptr, 0, L::BodyZel, L::BodyNone, L::BodyNone, L::BodyZel},
};
// Every code that is no model file: loads succeed with nothing loaded.
const CMeshLoader::SModelFormat kOtherFormat = {0, nullptr, 0, L::BodyNone, L::BodyNone, L::BodyNone, L::BodyRefused};

struct SLoadMessages {
    const unsigned short* m_InvalidFile;
    const unsigned short* m_NoModelName;
    const unsigned short* m_LoadFailed;
};

// Indexed directly by ELoadOperation, so the rows must stay in the order of its enumerators. The
// format arguments are the file; the name and the file; the number and the file.
const SLoadMessages kLoadMessages[] = {
    {ZW("LoadMesh. Invalid mesh file %s"), ZW("LoadMesh. No find model name %s from file %s."),
     ZW("LoadMesh. Load mesh Number = %i File: %s")},
    {ZW("LoadPoint. Invalid mesh file %s"), ZW("LoadPoint. No find model name %s from file %s."),
     ZW("LoadPoint. Load point Number = %i File: %s")},
    {ZW("LoadTriangle. Invalid mesh file %s"), ZW("LoadTriangle. No find model name %s from file %s."),
     ZW("LoadTriangle. Load triangle Number = %i File: %s")},
    {ZW("LoadAnimationMesh. Invalid mesh file %s"), ZW("LoadAnimationMesh. No find model name %s from file %s."),
     ZW("LoadAnimationMesh. Load mesh Number = %i File: %s")},
};

// Checks the header and every record of a named model file against its size.
// Reports the first fault and returns false.
bool CheckRecordChain(const std::vector<unsigned char>& bytes, const CMeshLoader::SRecordLayout& layout,
                      const unsigned short* file)
{
    CByteReader reader(bytes.data(), bytes.size());
    reader.Skip(4);
    const uint32_t count = reader.U32();
    // CacheBytes lets through any file of at least 4 bytes, so one of 4 to 7 bytes is caught here.
    if (reader.Failed()) {
        ZEL_ERROR("TestFile. No model count in file %s", file);
        return false;
    }
    // Throughout the walk offset stays at or below the buffer's size, which keeps the subtraction
    // further down from wrapping.
    std::size_t offset = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        const int record = static_cast<int>(i);
        reader.Seek(offset);
        const uint32_t length = reader.U32();
        if (reader.Failed()) {
            ZEL_ERROR("TestFile. Truncated model file. Record = %i. File: %s", record, file);
            return false;
        }
        // The length must cover the layout's fixed part, because the later header reads don't
        // compare their offsets with the record's length.
        if (length < layout.FixedSize()) {
            ZEL_ERROR("TestFile. Invalid record length. Record = %i. File: %s", record, file);
            return false;
        }
        // Compares with the bytes that are left instead of adding to offset, so a huge length
        // can't overflow. In a file of 1000 bytes, a record at 900 may be at most 100 long.
        if (length > bytes.size() - offset) {
            ZEL_ERROR("TestFile. Truncated model file. Record = %i. File: %s", record, file);
            return false;
        }
        // The search covers the full 50 bytes of the field, so it has to come after the length
        // checks. Without a zero in the field the name would have no end.
        if (std::memchr(&bytes[offset + kNameOffset], 0, kNameSize) == nullptr) {
            ZEL_ERROR("TestFile. Model name not terminated. Record = %i. File: %s", record, file);
            return false;
        }
        offset += length;
    }
    // Bytes after the last record are accepted and ignored.
    return true;
}

// Takes the reader by reference and moves it 24 bytes on: the three minimum coordinates come
// first, then the three maximum ones.
zelmath::AABBox3<float> ReadBoxAt(CByteReader& reader)
{
    zelmath::AABBox3<float> box;
    box.min.x = reader.F32();
    box.min.y = reader.F32();
    box.min.z = reader.F32();
    box.max.x = reader.F32();
    box.max.y = reader.F32();
    box.max.z = reader.F32();
    return box;
}

} // namespace

// Returns a valid pointer for any code, since unknown ones get kOtherFormat; callers test its
// layout or readers, not the pointer.
const CMeshLoader::SModelFormat* CMeshLoader::FindModelFormat(int32_t typeCode)
{
    for (const SModelFormat& format : kFormats) {
        if (format.m_TypeCode == typeCode) return &format;
    }
    return &kOtherFormat;
}

// A null service table is reported but not fatal. Queries on record-based files still work, while
// LoadZel refuses to run without it.
CMeshLoader::CMeshLoader(const SMeshServices* services) : m_Services(services)
{
    if (m_Services == nullptr) ZEL_ERROR("MeshLoader. Null render system!!!");
}

CMeshLoader::~CMeshLoader()
{
    Release();
}

// Forgets the cached file, so the next query reads from disk again, even for the same path. The
// emptied buffer is what TestFile goes by.
ZELRESULT CMeshLoader::Release()
{
    m_Buffer.clear();
    // clear alone would keep the allocation; this asks for the memory back.
    m_Buffer.shrink_to_fit();
    m_SizeBuffer = 0;
    m_TempFile.clear();
    m_TypeFile = -1;
    return 0;
}

// Tells whether name is the end of the cached path, starting at a path component. With
// "models\house.zelm" cached, "house.zelm" gives 1 but "use.zelm" gives 0, since the character
// before it is no separator. The comparison is case-sensitive.
int CMeshLoader::TestFileName(const unsigned short* name) const
{
    const std::size_t nameLength = zelplat::WideLength(name);
    const std::size_t pathLength = m_TempFile.size();
    if (nameLength == 0 || nameLength > pathLength) return 0;
    if (m_TempFile.compare(pathLength - nameLength, nameLength, name) != 0) return 0;
    // A full match has no character before it, so it must return before the index below is
    // computed.
    if (nameLength == pathLength) return 1;
    const unsigned short before = m_TempFile[pathLength - nameLength - 1];
    // '/' counts as well as '\': paths here may be written either way.
    return (before == '\\' || before == '/' || before == ':') ? 1 : 0;
}

// Makes file the cached one and returns 0; the queries and loads that take a path start here. The
// cache holds one file and is matched by exact spelling, so the same file written with other
// slashes or letter case is read again. A change on disk goes unnoticed while the file stays
// cached.
ZELRESULT CMeshLoader::TestFile(const unsigned short* file)
{
    // A cached file always holds at least its type code, so an empty buffer
    // means nothing is cached, whatever that code was.
    if (file != nullptr && !m_Buffer.empty() && m_TempFile == file) return 0;
    const zelplat::WString path = zelplat::ToWString(file);
    std::vector<unsigned char> bytes;
    // Running out of memory for a large file becomes an error code here and leaves the cached file
    // as it was.
    try {
        if (!zelplat::ReadFileBytes(path.c_str(), bytes)) {
            ZEL_ERROR("TestFile. No open file %s", path.c_str());
            return E_FAIL;
        }
    } catch (const std::bad_alloc&) {
        ZEL_ERROR("TestFile. No new memory. File %s", path.c_str());
        return E_FAIL;
    }
    return CacheBytes(path.c_str(), std::move(bytes));
}

// Caches a copy of the caller's bytes under the given path, replacing whatever was cached even if
// the path is the same. Later calls with that path find the cache filled and don't go to disk,
// until another file replaces it or Release is called.
ZELRESULT CMeshLoader::LoadFileFromMemory(const unsigned short* file, const unsigned char* bytes, std::size_t size)
{
    const zelplat::WString path = zelplat::ToWString(file);
    std::vector<unsigned char> copy;
    try {
        // A null pointer counts as zero bytes, which CacheBytes then rejects as an invalid size.
        copy.assign(bytes, bytes + (bytes == nullptr ? 0 : size));
    } catch (const std::bad_alloc&) {
        ZEL_ERROR("TestFile. No new memory. File %s", path.c_str());
        return E_FAIL;
    }
    return CacheBytes(path.c_str(), std::move(copy));
}

// The single way into the cache, for disk and memory alike. The members change after the checks
// have passed, so a rejected file leaves the previous one cached and usable.
ZELRESULT CMeshLoader::CacheBytes(const unsigned short* file, std::vector<unsigned char>&& bytes)
{
    // Four bytes are needed for the type code, and the upper limit keeps the size within the
    // 32-bit m_SizeBuffer.
    if (bytes.size() < sizeof(uint32_t) || bytes.size() > UINT32_MAX) {
        ZEL_ERROR("TestFile. Invalid size file %s", file);
        return E_FAIL;
    }
    const int32_t type = CByteReader(bytes.data(), bytes.size()).I32();
    const SModelFormat* format = FindModelFormat(type);
    // Formats without a layout have no chain to walk, so they are cached with nothing but their
    // type code read.
    if (format->m_Layout != nullptr && !CheckRecordChain(bytes, *format->m_Layout, file)) return E_FAIL;
    m_Buffer = std::move(bytes);
    m_SizeBuffer = static_cast<uint32_t>(m_Buffer.size());
    m_TempFile = file;
    m_TypeFile = type;
    return 0;
}

// The count that follows the type code. It is a record count just for formats with a layout, so
// callers sort out the others before asking.
DWORD CMeshLoader::HeaderCount() const
{
    CByteReader reader = FileReader();
    reader.Skip(4);
    return reader.U32();
}

// The length of the record at offset; the chain was checked when the file was
// cached, so the reads stay inside the buffer.
static std::size_t RecordLength(CByteReader reader, std::size_t offset)
{
    reader.Seek(offset);
    return reader.U32();
}

// Offset of a record from the start of the file, found by adding up the lengths before it: with
// lengths 200 and 300, record 2 starts at 8 + 200 + 300 = 508. A negative number is taken as
// record 0, and one past the end gives 0, which no real record can have.
std::size_t CMeshLoader::RecordOffset(int number) const
{
    const DWORD count = HeaderCount();
    const DWORD wanted = number < 0 ? 0u : static_cast<DWORD>(number);
    if (wanted >= count) return 0;
    // The walk starts over on each call, so the cost grows with the number; loops over all records
    // carry their own offset instead.
    std::size_t offset = kHeaderSize;
    for (DWORD i = 0; i < wanted; ++i)
        offset += RecordLength(FileReader(), offset);
    return offset;
}

// Expects the offset of an existing record, whose name CheckRecordChain has found to be
// terminated. The stored bytes are converted to wide characters.
zelplat::WString CMeshLoader::RecordName(std::size_t record) const
{
    CByteReader reader = FileReader();
    reader.Seek(record + kNameOffset);
    char field[kNameSize];
    reader.TerminatedField(field, kNameSize);
    return zelplat::AnsiToWide(field, std::strlen(field));
}

// Fills in the name, transform and box and leaves the rest of the record alone. Unlike
// ReadTransform and ReadBox it takes an offset, not a number, so the caller must have rejected 0
// already.
void CMeshLoader::ReadModelHeader(const SRecordLayout& layout, std::size_t offset, SBaseMeshInfo& record) const
{
    record.m_NameModel = RecordName(offset);
    // Keeps one place free for the terminator of a fixed-size wide name.
    if (record.m_NameModel.size() >= kWideNameCapacity) record.m_NameModel.resize(kWideNameCapacity - 1);
    CByteReader reader = FileReader();
    reader.Seek(offset + layout.m_TransformOffset);
    for (float& element : record.m_Transform.m)
        element = reader.F32();
    reader.Seek(offset + layout.m_BoxOffset);
    record.m_Box = ReadBoxAt(reader);
}

// The result 0 can mean an unreadable file, an empty one or a format without a record chain; just
// the first is reported.
DWORD CMeshLoader::GetCountModel(const unsigned short* file)
{
    if (TestFile(file) != 0) {
        ZEL_ERROR("GetCountModel. Invalid mesh file %s", file);
        return 0;
    }
    switch (m_TypeFile) {
    case TypeEff:
        return GetCountModelEff();
    case TypeZelm:
        return GetCountModelZelm();
    case TypeZelt:
    case TypeFlatTriangles:
        return GetCountModelZelt();
    case TypeZelp:
    case TypeFlatPoints:
        return GetCountModelZelp();
    case TypeFm2d:
        return GetCountModelFm2d();
    default:
        return 0;
    }
}

// Returns 1 when names were listed and 0 otherwise. The size of names on entry is the limit: the
// vector isn't grown, and count tells how many entries were filled.
int CMeshLoader::GetListNameModel(const unsigned short* file, std::vector<zel_string>& names, DWORD& count)
{
    count = 0;
    if (TestFile(file) != 0) {
        ZEL_ERROR("GetCountModel. Invalid mesh file %s", file);
        return 0;
    }
    if (CachedFormat()->m_Layout == nullptr) return 0;
    return m_TypeFile == TypeEff ? GetListNameModelEff(names, count) : GetListNameModelZelm(names, count);
}

// Index of the model with exactly this name, or -1. The name sits at the same offset in all
// layouts, so one search serves them all.
int CMeshLoader::GetNumberModelFromName(const unsigned short* file, const unsigned short* name)
{
    if (TestFile(file) != 0) {
        ZEL_ERROR("LoadMesh. Invalid mesh file %s", file);
        return -1;
    }
    // A Zel file has no record names, so it can't be searched by name and its models must be
    // loaded by number.
    if (CachedFormat()->m_Layout == nullptr) return -1;
    return FindNumberModelFromNameEff(name);
}

// A file that can't be read also gives 0, after the failure has been reported.
int CMeshLoader::IsFileModel(const unsigned short* file, const unsigned short* name)
{
    return GetNumberModelFromName(file, name) != -1 ? 1 : 0;
}

int CMeshLoader::Is2DFileModel(const unsigned short* file)
{
    if (TestFile(file) != 0) {
        ZEL_ERROR("Is2DFileModel. Invalid mesh file %s", file);
        return 0;
    }
    return CachedFormat()->m_Is2D;
}

// Returns 1 with out filled in. In all the cases that return 0, out keeps its former value.
int CMeshLoader::GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file, int number)
{
    if (TestFile(file) != 0) {
        ZEL_ERROR("GetMatrixTransform. Invalid mesh file %s", file);
        return 0;
    }
    switch (m_TypeFile) {
    case TypeEff:
        return GetMatrixTransformEff(out, number);
    case TypeZelm:
        return GetMatrixTransformZelm(out, number);
    case TypeZelt:
    case TypeFlatTriangles:
        return GetMatrixTransformZelt(out, number);
    case TypeZelp:
    case TypeFlatPoints:
        return GetMatrixTransformZelp(out, number);
    case TypeFm2d:
        return GetMatrixTransformFm2d(out, number);
    default:
        return 0;
    }
}

int CMeshLoader::GetMatrixTransform(zelmath::Mat4<float>& out, const unsigned short* file, const unsigned short* name)
{
    const int number = GetNumberModelFromName(file, name);
    // This test has to come before the numbered call: RecordOffset takes a negative number as
    // record 0, so -1 would return the first model's transform.
    if (number == -1) {
        ZEL_ERROR("GetMatrixTransform. No find model name %s from file %s.", name, file);
        return 0;
    }
    return GetMatrixTransform(out, file, number);
}

// Follows the same path as GetMatrixTransform: the type code picks the layout, ReadBox finds the
// record, and out is left alone when the result is 0.
int CMeshLoader::GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, int number)
{
    if (TestFile(file) != 0) {
        ZEL_ERROR("GetAABBox. Invalid mesh file %s", file);
        return 0;
    }
    switch (m_TypeFile) {
    case TypeEff:
        return GetAABBoxEff(out, number);
    case TypeZelm:
        return GetAABBoxZelm(out, number);
    case TypeZelt:
    case TypeFlatTriangles:
        return GetAABBoxZelt(out, number);
    case TypeZelp:
    case TypeFlatPoints:
        return GetAABBoxZelp(out, number);
    case TypeFm2d:
        return GetAABBoxFm2d(out, number);
    default:
        return 0;
    }
}

int CMeshLoader::GetAABBox(zelmath::AABBox3<float>& out, const unsigned short* file, const unsigned short* name)
{
    const int number = GetNumberModelFromName(file, name);
    // As with the transform, -1 must not get through, or the first model's box would be returned.
    if (number == -1) {
        ZEL_ERROR("GetAABBox. No find model name %s from file %s.", name, file);
        return 0;
    }
    return GetAABBox(out, file, number);
}

DWORD CMeshLoader::GetCountModelEff() const
{
    return HeaderCount();
}
DWORD CMeshLoader::GetCountModelZelm() const
{
    return HeaderCount();
}
DWORD CMeshLoader::GetCountModelZelt() const
{
    return HeaderCount();
}
DWORD CMeshLoader::GetCountModelZelp() const
{
    return HeaderCount();
}
DWORD CMeshLoader::GetCountModelFm2d() const
{
    return HeaderCount();
}

int CMeshLoader::GetListNameModelEff(std::vector<zel_string>& names, DWORD& count) const
{
    return ListNames(names, count);
}

int CMeshLoader::GetListNameModelZelm(std::vector<zel_string>& names, DWORD& count) const
{
    return ListNames(names, count);
}

// Copies names until either the records or the places in names run out, and returns 1 in both
// cases. A file of 5 models and a vector of 3 give a count of 3.
int CMeshLoader::ListNames(std::vector<zel_string>& names, DWORD& count) const
{
    count = 0;
    const DWORD models = HeaderCount();
    std::size_t offset = kHeaderSize;
    while (count < models && count < names.size()) {
        // A name too long for the fixed-size string is cut, not refused.
        zelplat::WideCopyTruncated(names[count].str, kWideNameCapacity, RecordName(offset).c_str());
        // Each record is reached from the one before, so the whole list costs a single pass over
        // the file.
        offset += RecordLength(FileReader(), offset);
        ++count;
    }
    return 1;
}

// The comparison is case-sensitive, and where several models share a name the lowest number is
// returned.
int CMeshLoader::FindNumberModelFromNameEff(const unsigned short* name) const
{
    const zelplat::WString wanted = zelplat::ToWString(name);
    const DWORD models = HeaderCount();
    std::size_t offset = kHeaderSize;
    for (DWORD i = 0; i < models; ++i) {
        if (RecordName(offset) == wanted) return static_cast<int>(i);
        offset += RecordLength(FileReader(), offset);
    }
    return -1;
}

// Shared by the per-format readers, which differ in the layout they pass. The number is checked
// before out is touched.
int CMeshLoader::ReadTransform(const SRecordLayout& layout, zelmath::Mat4<float>& out, int number) const
{
    const std::size_t record = RecordOffset(number);
    // Offset 0 is the file header and means the number is past the last record.
    if (record == 0) {
        ReportError(layout.m_TransformNumberMessage, number);
        return 0;
    }
    CByteReader reader = FileReader();
    reader.Seek(record + layout.m_TransformOffset);
    for (float& element : out.m)
        element = reader.F32();
    return 1;
}

// Counterpart of ReadTransform for the box, with the same treatment of bad numbers but the
// layout's own message.
int CMeshLoader::ReadBox(const SRecordLayout& layout, zelmath::AABBox3<float>& out, int number) const
{
    const std::size_t record = RecordOffset(number);
    if (record == 0) {
        ReportError(layout.m_BoxNumberMessage, number);
        return 0;
    }
    CByteReader reader = FileReader();
    reader.Seek(record + layout.m_BoxOffset);
    out = ReadBoxAt(reader);
    return 1;
}

int CMeshLoader::GetMatrixTransformEff(zelmath::Mat4<float>& out, int number) const
{
    return ReadTransform(kEffLayout, out, number);
}
int CMeshLoader::GetMatrixTransformZelm(zelmath::Mat4<float>& out, int number) const
{
    return ReadTransform(kZelmLayout, out, number);
}
int CMeshLoader::GetMatrixTransformZelt(zelmath::Mat4<float>& out, int number) const
{
    return ReadTransform(kZeltLayout, out, number);
}
int CMeshLoader::GetMatrixTransformZelp(zelmath::Mat4<float>& out, int number) const
{
    return ReadTransform(kZelpLayout, out, number);
}
// Fm2d records use the Zelm layout, here and in GetAABBoxFm2d, just as their row in kFormats says.
int CMeshLoader::GetMatrixTransformFm2d(zelmath::Mat4<float>& out, int number) const
{
    return ReadTransform(kZelmLayout, out, number);
}
int CMeshLoader::GetAABBoxEff(zelmath::AABBox3<float>& out, int number) const
{
    return ReadBox(kEffLayout, out, number);
}
int CMeshLoader::GetAABBoxZelm(zelmath::AABBox3<float>& out, int number) const
{
    return ReadBox(kZelmLayout, out, number);
}
int CMeshLoader::GetAABBoxZelt(zelmath::AABBox3<float>& out, int number) const
{
    return ReadBox(kZeltLayout, out, number);
}
int CMeshLoader::GetAABBoxZelp(zelmath::AABBox3<float>& out, int number) const
{
    return ReadBox(kZelpLayout, out, number);
}
int CMeshLoader::GetAABBoxFm2d(zelmath::AABBox3<float>& out, int number) const
{
    return ReadBox(kZelmLayout, out, number);
}

// Picks the column of kFormats that belongs to the operation.
CMeshLoader::EBodyReader CMeshLoader::ReaderFor(const SModelFormat& format, ELoadOperation operation)
{
    switch (operation) {
    case OpLoadMesh:
        return format.m_Mesh;
    case OpLoadPoint:
        return format.m_Point;
    case OpLoadTriangle:
        return format.m_Triangle;
    case OpLoadAnimationMesh:
        return format.m_AnimationMesh;
    }
    return BodyNone;
}

// The common start of all loads: caches the file, splits its path and checks that the format
// allows the operation. Null means the load must fail and the reason has been reported.
const CMeshLoader::SModelFormat* CMeshLoader::BeginLoad(ELoadOperation operation, const unsigned short* file)
{
    if (TestFile(file) != 0) {
        ReportError(kLoadMessages[operation].m_InvalidFile, file);
        return nullptr;
    }
    // Has to happen before a body reader runs, so that m_ModelDir and m_ModelFile belong to the
    // file being loaded and not to an earlier one.
    SplitModelPath(m_TempFile.c_str());
    const SModelFormat* format = CachedFormat();
    // BodyRefused occurs just in the animated column of the tables, which is why the message names
    // that load.
    if (ReaderFor(*format, operation) == BodyRefused) {
        ZEL_ERROR("LoadAnimationMesh. Invalid format file. File: %s", m_TempFile.c_str());
        return nullptr;
    }
    return format;
}

// The public load functions all end here. It prepares the file, hands the record to the format's
// body reader and then stamps the number and the 2D flag on it. If the reader fails, the record
// may already be partly filled, since nothing is rolled back.
ZELRESULT CMeshLoader::LoadModel(ELoadOperation operation, const unsigned short* file, SBaseMeshInfo* record,
                                 int number, bool loadTextures, bool uniqueTextures, bool keepColours)
{
    if (record == nullptr) {
        ZEL_ERROR("Null memory\n");
        return E_FAIL;
    }
    const SModelFormat* format = BeginLoad(operation, file);
    if (format == nullptr) return E_FAIL;
    record->m_NameMesh = m_TempFile;
    ZELRESULT result = 0;
    switch (ReaderFor(*format, operation)) {
    // There is nothing to read for this operation, such as points from a Zelm file. That counts as
    // success, but only the mesh name has been set; the number and the 2D flag stay as they were.
    case BodyNone:
    case BodyRefused:
        return 0;
    case BodyZelm:
        result = LoadMeshFromZelm(record, number, loadTextures, uniqueTextures, keepColours);
        break;
    case BodyFm2d:
        result = LoadMeshFromFm2d(record, number, loadTextures, uniqueTextures, keepColours);
        break;
    case BodyEff:
        result = LoadMeshFromEff(record, number, loadTextures, uniqueTextures, keepColours);
        break;
    case BodyZelp:
        result = LoadMeshFromZelp(record, number);
        break;
    case BodyZelt:
        result = LoadMeshFromZelt(record, number);
        break;
    case BodyZel:
        result = LoadZel(operation, record, number, loadTextures, uniqueTextures);
        break;
    }
    if (result != 0) {
        ReportLoadFailure(operation, number);
        return E_FAIL;
    }
    // The animated variant keeps the record's 2D flag; the animated reading
    // keeps its number too.
    if (operation != OpLoadAnimationMesh) record->m_NumberModel = number;
    // For Zel files the flag is left alone, because kFormats can't tell whether their models are
    // flat.
    if (format->m_Mesh != BodyZel) record->m_Is2D = format->m_Is2D;
    return 0;
}

// Splits Zel loads between the static and the animated reader; both are refused when there are no
// services.
ZELRESULT CMeshLoader::LoadZel(ELoadOperation operation, SBaseMeshInfo* record, int number, bool loadTextures,
                               bool uniqueTextures)
{
    if (m_Services == nullptr) {
        ZEL_ERROR("MeshLoader. Null render system!!!");
        return E_FAIL;
    }
    if (operation != OpLoadAnimationMesh) return LoadMeshFromZel(record, number, loadTextures, uniqueTextures);
    // LoadModel passes the record as its base type, so the animated type has to be recovered here.
    // The cast gives null if the record is of another type, and the load then fails with a report.
    auto* animated = dynamic_cast<SAnimationMeshInfo*>(record);
    if (animated == nullptr) {
        ZEL_ERROR("LoadAnimationMeshFromZel. Null memory");
        return E_FAIL;
    }
    return LoadAnimationMeshFromZel(*animated, number, loadTextures, uniqueTextures);
}

// Passes false for keepColours, which LoadModel hands to the Zelm, Fm2d and Eff readers but not to
// LoadZel.
ZELRESULT CMeshLoader::LoadAnimationMesh(const unsigned short* file, SAnimationMeshInfo& record, int number,
                                         bool loadTextures, bool uniqueTextures)
{
    return LoadModel(OpLoadAnimationMesh, file, &record, number, loadTextures, uniqueTextures, false);
}

ZELRESULT CMeshLoader::LoadMesh(const unsigned short* file, SBaseMeshInfo* record, int number, bool loadTextures,
                                bool uniqueTextures, bool keepColours)
{
    return LoadModel(OpLoadMesh, file, record, number, loadTextures, uniqueTextures, keepColours);
}

ZELRESULT CMeshLoader::LoadMesh(const unsigned short* file, SBaseMeshInfo* record, const unsigned short* name,
                                bool loadTextures, bool uniqueTextures, bool keepColours)
{
    // The name search leaves the file cached, so LoadModel finds it there and the file is read
    // from disk once.
    const int number = FindNumberForLoad(OpLoadMesh, file, name);
    if (number == -1) return E_FAIL;
    return LoadModel(OpLoadMesh, file, record, number, loadTextures, uniqueTextures, keepColours);
}

ZELRESULT CMeshLoader::LoadPoint(const unsigned short* file, SBaseMeshInfo* record, int number)
{
    // The texture and colour flags have no effect here, since the point column of kFormats leads
    // to no reader that takes them; the same holds for triangles.
    return LoadModel(OpLoadPoint, file, record, number, false, false, false);
}

ZELRESULT CMeshLoader::LoadPoint(const unsigned short* file, SBaseMeshInfo* record, const unsigned short* name)
{
    const int number = FindNumberForLoad(OpLoadPoint, file, name);
    if (number == -1) return E_FAIL;
    return LoadModel(OpLoadPoint, file, record, number, false, false, false);
}

ZELRESULT CMeshLoader::LoadTriangle(const unsigned short* file, SBaseMeshInfo* record, int number)
{
    return LoadModel(OpLoadTriangle, file, record, number, false, false, false);
}

ZELRESULT CMeshLoader::LoadTriangle(const unsigned short* file, SBaseMeshInfo* record, const unsigned short* name)
{
    const int number = FindNumberForLoad(OpLoadTriangle, file, name);
    if (number == -1) return E_FAIL;
    return LoadModel(OpLoadTriangle, file, record, number, false, false, false);
}

// Returns -1 both for an unknown name and for a file that can't be read. In the second case this
// message follows the ones about the file.
int CMeshLoader::FindNumberForLoad(ELoadOperation operation, const unsigned short* file, const unsigned short* name)
{
    const int number = GetNumberModelFromName(file, name);
    if (number == -1) ReportError(kLoadMessages[operation].m_NoModelName, name, file);
    return number;
}

// Names the cached file, which after a successful BeginLoad is the one being loaded.
void CMeshLoader::ReportLoadFailure(ELoadOperation operation, int number) const
{
    ReportError(kLoadMessages[operation].m_LoadFailed, number, m_TempFile.c_str());
}

// Splits at the last slash of either kind and leaves the separator with the folder:
// "data\house.zelm" gives "data\" and "house.zelm". Each part is cut to fit its 260-character
// buffer.
void CMeshLoader::SplitModelPath(const unsigned short* file)
{
    const zelplat::WString path = zelplat::ToWString(file);
    std::size_t split = path.find_last_of(ZW("\\/"));
    if (split == zelplat::WString::npos) {
        // Without a slash, a drive prefix still counts as the folder: "C:house.zelm" gives "C:"
        // and "house.zelm". A bare file name leaves the folder empty.
        split = (path.size() >= 2 && path[1] == ':') ? 2 : 0;
    } else {
        ++split;
    }
    zelplat::WideCopyTruncated(m_ModelDir, 260, path.substr(0, split).c_str());
    zelplat::WideCopyTruncated(m_ModelFile, 260, path.c_str() + split);
}

} // namespace zelcore
