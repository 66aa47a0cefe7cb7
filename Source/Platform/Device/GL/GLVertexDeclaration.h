// A vertex declaration turned into GL attribute formats: each element's
// Direct3D usage picks the attribute location the generated programs read.
// FVF codes are turned into the same form, so draws see one kind of layout.
#pragma once

#include "Platform/Device/GL/DeviceChild.h"
#include "Platform/Device/GL/FixedFunctionKey.h"

#include <epoxy/gl.h>

#include <vector>

namespace zelplat {

struct SVertexAttribute {
    uint8_t location;
    uint8_t stream;
    GLint size;
    GLenum type;
    GLboolean normalized;
    GLuint offset;
};

// What the programs need to know about the layout.
struct SVertexLayoutTraits {
    uint8_t pretransformed = 0;
    uint8_t hasNormal = 0;
    uint8_t hasDiffuse = 0;
    uint8_t hasSpecular = 0;
    uint8_t blendWeights = 0;
    uint8_t texDims[8] = {};
    uint16_t streamMask = 0;
};

class CGLVertexDeclaration : public TDeviceChild<IDirect3DVertexDeclaration9> {
public:
    // Null with D3DERR_INVALIDCALL in *result when the list cannot be read.
    static CGLVertexDeclaration* Create(CGLDevice* device, const D3DVERTEXELEMENT9* elements, HRESULT* result);
    // The element list of an FVF code; false for codes without a position.
    static bool ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& out);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    ~CGLVertexDeclaration() override;

    const std::vector<SVertexAttribute>& Attributes() const { return m_Attributes; }
    const SVertexLayoutTraits& Traits() const { return m_Traits; }
    // Bytes from a vertex's start in the stream to the end of the last element
    // read from it; 0 for a stream the layout does not read.
    UINT StreamExtent(int stream) const { return m_StreamExtents[stream]; }
    // Tells layouts apart where a freed one's address may come back.
    uint64_t Serial() const { return m_Serial; }
    // The vertex array holding this layout's attribute formats, made on first
    // use in the device's context.
    GLuint VertexArray();
    // Points a stream of the vertex array at a buffer, unless it already is;
    // serial is the buffer's NewObjectSerial.
    void BindStream(int stream, GLuint buffer, uint64_t serial, GLintptr offset, GLsizei stride);
    // Makes the elements of a stream that has no buffer read as Direct3D's
    // defaults for their usage, until the next BindStream of the stream.
    void UnbindStream(int stream);
    // Makes the next BindStream calls reach GL, for the device's debug re-apply.
    void ForgetStreams();
    // Makes the device own the declaration, for the ones it builds from FVF codes.
    void BecomeDeviceOwned() { DropInitialPublicReference(); }

private:
    CGLVertexDeclaration(CGLDevice* device, std::vector<D3DVERTEXELEMENT9> elements);
    bool Parse();

    std::vector<D3DVERTEXELEMENT9> m_Elements;  // D3DDECL_END included
    struct SStreamBinding {
        uint64_t serial = 0;
        GLintptr offset = 0;
        GLsizei stride = 0;
        bool unbound = false;  // its attributes read the defaults
    };
    void EnableStreamAttributes(int stream, bool enable);

    std::vector<SVertexAttribute> m_Attributes;
    SVertexLayoutTraits m_Traits;
    uint64_t m_Serial;
    GLuint m_VertexArray = 0;
    SStreamBinding m_Bindings[MAXD3DDECLSTREAMS];
    UINT m_StreamExtents[MAXD3DDECLSTREAMS] = {};
};

}  // namespace zelplat
