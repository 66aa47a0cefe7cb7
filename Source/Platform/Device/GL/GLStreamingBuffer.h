// The vertex buffer behind draws from memory: a persistently mapped ring, so a
// draw's vertices cost a copy and no GL call. The ring is cut into segments
// fenced as the writer leaves them; the writer waits only when it comes round
// to a segment whose draws GL has not finished.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

namespace zelplat {

class CGLStreamingBuffer {
public:
    CGLStreamingBuffer() = default;
    CGLStreamingBuffer(const CGLStreamingBuffer&) = delete;
    CGLStreamingBuffer& operator=(const CGLStreamingBuffer&) = delete;

    // Needs the context current; false when GL gives no mapping.
    bool Create(GLsizeiptr capacity);
    // Copies the vertices on a stride boundary of their own and returns the
    // index of the first one counted in strides from the buffer's start, or -1
    // when GL gave no mapping. The buffer name changes when a draw needs more
    // room than a segment holds.
    GLint Write(const void* data, GLsizeiptr bytes, GLsizeiptr stride);
    GLuint Name() const { return m_Buffer; }
    uint64_t Serial() const { return m_Serial; }
    // Gives the buffer back to GL; the context must be current.
    void Destroy();

private:
    static constexpr int kSegments = 4;

    void MoveTo(int segment);

    GLuint m_Buffer = 0;
    uint64_t m_Serial = 0;
    uint8_t* m_Mapped = nullptr;
    GLsizeiptr m_Capacity = 0;
    GLsizeiptr m_Offset = 0;
    int m_Segment = 0;
    GLsync m_Fences[kSegments] = {};
};

}  // namespace zelplat
