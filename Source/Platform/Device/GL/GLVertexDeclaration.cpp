// Reading vertex element lists and FVF codes.
#include "Platform/Device/GL/GLVertexDeclaration.h"

#include "Platform/Device/GL/GLDevice.h"

#include <algorithm>

namespace zelplat {

namespace {

// Turns Direct3D vertex layouts into GL vertex arrays. An element list, given directly or built
// from an FVF code by ElementsFromFVF, goes through Create, where Parse checks it and derives the
// attributes, the bytes needed per stream and the traits. The vertex array is built from those
// attributes on first use, and BindStream and UnbindStream then change its buffers while
// remembering the last binding of each stream to skip needless GL calls. These calls need a
// current context, which they don't make current themselves.
struct SDeclType {
    // Either a count of components or GL_BGRA, which GL accepts in the same place for four bytes
    // in reversed colour order.
    GLint size;
    GLenum type;
    GLboolean normalized;
    // The size of the whole element in memory; it advances the offsets of FVF layouts and gives
    // the extents in Parse.
    uint8_t bytes;
};

// Indexed by D3DDECLTYPE.
const SDeclType kDeclTypes[] = {
    {1, GL_FLOAT, GL_FALSE, 4},
    {2, GL_FLOAT, GL_FALSE, 8},
    {3, GL_FLOAT, GL_FALSE, 12},
    {4, GL_FLOAT, GL_FALSE, 16},
    {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4},  // D3DCOLOR: B, G, R, A in memory
    {4, GL_UNSIGNED_BYTE, GL_FALSE, 4},
    {2, GL_SHORT, GL_FALSE, 4},
    {4, GL_SHORT, GL_FALSE, 8},
    {4, GL_UNSIGNED_BYTE, GL_TRUE, 4},
    {2, GL_SHORT, GL_TRUE, 4},
    {4, GL_SHORT, GL_TRUE, 8},
    {2, GL_UNSIGNED_SHORT, GL_TRUE, 4},
    {4, GL_UNSIGNED_SHORT, GL_TRUE, 8},
    {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE, 4},
    {4, GL_INT_2_10_10_10_REV, GL_TRUE, 4},
    {2, GL_HALF_FLOAT, GL_FALSE, 4},
    {4, GL_HALF_FLOAT, GL_FALSE, 8},
};

// The stream number that D3DDECL_END() carries to mark the end of an element list.
constexpr uint8_t kEndStream = 0xFF;

// The attribute location of a usage, or -1 for usages the programs do not read.
int LocationOf(BYTE usage, BYTE index)
{
    // Both position usages share one location, so a list with both is refused by Parse as a
    // duplicate. Colours and texture coordinates take consecutive locations, and an index beyond
    // their 2 and 8 slots gives -1.
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT:
        return index == 0 ? kAttrPosition : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return index == 0 ? kAttrBlendWeight : -1;
    case D3DDECLUSAGE_BLENDINDICES:
        return index == 0 ? kAttrBlendIndices : -1;
    case D3DDECLUSAGE_NORMAL:
        return index == 0 ? kAttrNormal : -1;
    case D3DDECLUSAGE_PSIZE:
        return index == 0 ? kAttrPointSize : -1;
    case D3DDECLUSAGE_COLOR:
        return index < 2 ? kAttrDiffuse + index : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return index < 8 ? kAttrTexCoord0 + index : -1;
    default:
        return -1;
    }
}

// Appends an element of stream 0 and moves offset past it, so the order of the calls is the order
// of the data in the vertex.
void Push(std::vector<D3DVERTEXELEMENT9>& out, WORD& offset, BYTE type, BYTE usage, BYTE index)
{
    out.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = static_cast<WORD>(offset + kDeclTypes[type].bytes);
}

}  // namespace

// The list includes its end marker, which Parse stops at and GetDeclaration hands back.
CGLVertexDeclaration::CGLVertexDeclaration(CGLDevice* device, std::vector<D3DVERTEXELEMENT9> elements)
    : TDeviceChild(device, false), m_Elements(std::move(elements)), m_Serial(NewObjectSerial())
{
}

CGLVertexDeclaration::~CGLVertexDeclaration()
{
    if (!m_VertexArray)
        return;
    CGLContext& context = Device()->Context();
    if (!context.MakeCurrent())
        return;
    glDeleteVertexArrays(1, &m_VertexArray);
    context.ForgetVertexArray(m_VertexArray);
}

// Built on first use, so a declaration never drawn with costs no GL object and its destructor has
// nothing to delete.
GLuint CGLVertexDeclaration::VertexArray()
{
    if (m_VertexArray)
        return m_VertexArray;
    glCreateVertexArrays(1, &m_VertexArray);
    for (const SVertexAttribute& a : m_Attributes) {
        glEnableVertexArrayAttrib(m_VertexArray, a.location);
        glVertexArrayAttribFormat(m_VertexArray, a.location, a.size, a.type, a.normalized, a.offset);
        // The stream number is the binding index, so one call per stream in BindStream supplies
        // all attributes that read from it.
        glVertexArrayAttribBinding(m_VertexArray, a.location, a.stream);
    }
    return m_VertexArray;
}

// The buffer is compared by serial and not by GL name, because GL may reuse the name of a deleted
// buffer and the new one would pass for the old. The stream indexes m_Bindings unchecked, so it
// must be a valid stream number.
void CGLVertexDeclaration::BindStream(int stream, GLuint buffer, uint64_t serial, GLintptr offset, GLsizei stride)
{
    SStreamBinding& b = m_Bindings[stream];
    // An unbound stream is always bound anew, since UnbindStream has taken its buffer away and
    // disabled its attributes.
    if (b.unbound)
        EnableStreamAttributes(stream, true);
    else if (b.serial == serial && b.offset == offset && b.stride == stride)
        return;
    glVertexArrayVertexBuffer(VertexArray(), static_cast<GLuint>(stream), buffer, offset, stride);
    b = {serial, offset, stride, false};
}

void CGLVertexDeclaration::UnbindStream(int stream)
{
    SStreamBinding& b = m_Bindings[stream];
    if (b.unbound)
        return;
    EnableStreamAttributes(stream, false);
    // Nothing may keep a freed buffer alive through the vertex array.
    glVertexArrayVertexBuffer(VertexArray(), static_cast<GLuint>(stream), 0, 0, 0);
    b = {0, 0, 0, true};
}

// A disabled attribute reads the context's current value, which the
// generated programs take for Direct3D's default of the usage.
void CGLVertexDeclaration::EnableStreamAttributes(int stream, bool enable)
{
    const GLuint vertexArray = VertexArray();
    for (const SVertexAttribute& a : m_Attributes) {
        if (a.stream != stream)
            continue;
        if (enable) {
            glEnableVertexArrayAttrib(vertexArray, a.location);
            continue;
        }
        glDisableVertexArrayAttrib(vertexArray, a.location);
        // Diffuse becomes 1, 1, 1, 1, specular 0, 0, 0, 0 and the others 0, 0, 0, 1. The value
        // belongs to the context and not to the vertex array, but it depends on the location
        // alone, so each declaration sets the same one.
        const float value = a.location == kAttrDiffuse ? 1.f : 0.f;
        glVertexAttrib4f(a.location, value, value, value, a.location == kAttrSpecular ? 0.f : 1.f);
    }
}

// Drops the remembered bindings and enables the attributes of every stream in use again, since
// UnbindStream may have disabled some. It builds the vertex array if there is none yet.
void CGLVertexDeclaration::ForgetStreams()
{
    for (SStreamBinding& b : m_Bindings)
        b = SStreamBinding();
    for (int s = 0; s < MAXD3DDECLSTREAMS; ++s)
        if (m_Traits.streamMask & (1u << s))
            EnableStreamAttributes(s, true);
}

CGLVertexDeclaration* CGLVertexDeclaration::Create(CGLDevice* device, const D3DVERTEXELEMENT9* elements,
                                                   HRESULT* result)
{
    *result = D3DERR_INVALIDCALL;
    if (!elements)
        return nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    for (int i = 0;; ++i) {
        // Tested before the element is read, so a list without an end marker is refused and not
        // read past MAXD3DDECLLENGTH entries.
        if (i >= MAXD3DDECLLENGTH)
            return nullptr;
        list.push_back(elements[i]);
        if (elements[i].Stream == kEndStream)
            break;
    }
    auto* declaration = new CGLVertexDeclaration(device, std::move(list));
    bool parsed = false;
    try {
        // Parse can throw when its attribute list grows; the half-made declaration is released
        // before the exception goes on to the caller.
        parsed = declaration->Parse();
    } catch (...) {
        declaration->Release();
        throw;
    }
    if (!parsed) {
        declaration->Release();
        return nullptr;
    }
    *result = D3D_OK;
    return declaration;
}

bool CGLVertexDeclaration::Parse()
{
    // One bit per attribute location already taken, for finding duplicates and, at the end, a
    // missing position.
    uint32_t seen = 0;
    for (const D3DVERTEXELEMENT9& e : m_Elements) {
        if (e.Stream == kEndStream)
            break;
        // These limits also guard the table lookup by type and the array and mask indexed by
        // stream below.
        if (e.Stream >= MAXD3DDECLSTREAMS || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > MAXD3DDECLUSAGE ||
            e.Method != D3DDECLMETHOD_DEFAULT)
            return false;
        const int location = LocationOf(e.Usage, e.UsageIndex);
        // A usage the programs do not read is skipped without an error, and it adds nothing to the
        // stream mask or the extents.
        if (location < 0)
            continue;
        if (seen & (1u << location))
            return false;
        seen |= 1u << location;
        const SDeclType& t = kDeclTypes[e.Type];
        m_Attributes.push_back({static_cast<uint8_t>(location), static_cast<uint8_t>(e.Stream), t.size, t.type,
                                t.normalized, e.Offset});
        // The extent is the end of the furthest element read from the stream: a FLOAT3 at offset
        // 12 makes it at least 24 bytes.
        m_StreamExtents[e.Stream] = std::max<UINT>(m_StreamExtents[e.Stream], e.Offset + t.bytes);
        m_Traits.streamMask = static_cast<uint16_t>(m_Traits.streamMask | (1u << e.Stream));
        // GL_BGRA is a GL constant, far too large for a byte, and stands for four components.
        const uint8_t components = static_cast<uint8_t>(t.size == GL_BGRA ? 4 : t.size);
        if (location == kAttrPosition)
            m_Traits.pretransformed = e.Usage == D3DDECLUSAGE_POSITIONT;
        else if (location == kAttrNormal)
            m_Traits.hasNormal = 1;
        else if (location == kAttrDiffuse)
            m_Traits.hasDiffuse = 1;
        else if (location == kAttrSpecular)
            m_Traits.hasSpecular = 1;
        else if (location == kAttrBlendWeight)
            m_Traits.blendWeights = components;
        else if (location >= kAttrTexCoord0 && location < kAttrTexCoord0 + 8)
            m_Traits.texDims[location - kAttrTexCoord0] = components;
    }
    // A declaration without a position is refused.
    return (seen & (1u << kAttrPosition)) != 0;
}

// Lays the elements out in the fixed order of FVF vertices, without gaps. XYZ, normal, diffuse and
// one 2D texture set get offsets 0, 12, 24 and 28, for 36 bytes in all. With an unknown position
// type it returns false and leaves out empty.
bool CGLVertexDeclaration::ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& out)
{
    out.clear();
    WORD offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // XYZRHW must be tested before the range further down, because its value lies between XYZ and
    // XYZB5 and would be taken for a blended position.
    if (position == D3DFVF_XYZRHW) {
        Push(out, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
    } else if (position == D3DFVF_XYZW) {
        Push(out, offset, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
    } else if (position >= D3DFVF_XYZ && position <= D3DFVF_XYZB5) {
        Push(out, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        // XYZB1..XYZB5 are 6, 8, ..., 14: the beta count sits above XYZRHW's 4.
        const int betas = position == D3DFVF_XYZ ? 0 : static_cast<int>((position - D3DFVF_XYZRHW) / 2);
        // The flags turn the last beta into four packed indices. XYZB4 with D3DFVF_LASTBETA_UBYTE4
        // has 4 betas: a FLOAT3 of weights at offset 12, then the indices at 24. Plain XYZ has no
        // beta to turn, so the flags do nothing there.
        const bool lastIsIndices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0 && betas > 0;
        const int weights = std::min(lastIsIndices ? betas - 1 : betas, 4);
        // Relies on FLOAT1 to FLOAT4 being consecutive type values: 3 weights give FLOAT1 + 2,
        // which is FLOAT3.
        if (weights > 0)
            Push(out, offset, static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        if (lastIsIndices)
            Push(out, offset, (fvf & D3DFVF_LASTBETA_D3DCOLOR) ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4,
                 D3DDECLUSAGE_BLENDINDICES, 0);
    } else {
        return false;
    }
    if (fvf & D3DFVF_NORMAL)
        Push(out, offset, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE)
        Push(out, offset, D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE)
        Push(out, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        Push(out, offset, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    // The count field is four bits wide and can hold up to 15, but there are only 8 texture
    // coordinate locations.
    const DWORD sets = std::min<DWORD>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
    // Indexed by the two-bit size code of a set, in which 0 means two components and 3 means one.
    // The code of set i starts at bit 16 + 2 * i, so set 1 uses bits 18 and 19.
    static const BYTE kTexTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
    for (DWORD i = 0; i < sets; ++i)
        Push(out, offset, kTexTypes[(fvf >> (16 + i * 2)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    out.push_back(D3DDECL_END());
    return true;
}

// With a null pElement it only gives the count, so a caller can size its array first. The count
// includes the end marker: three elements are reported as 4, and the array must have room for that
// many.
HRESULT CGLVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements)
{
    if (!pNumElements)
        return D3DERR_INVALIDCALL;
    if (pElement)
        std::copy(m_Elements.begin(), m_Elements.end(), pElement);
    *pNumElements = static_cast<UINT>(m_Elements.size());
    return D3D_OK;
}

}  // namespace zelplat
