// The streaming ring of draws from memory.
#include "Platform/Device/GL/GLStreamingBuffer.h"

#include "Platform/Device/GL/DeviceChild.h"

#include <cstring>

namespace zelplat {

namespace {

constexpr GLbitfield kMapping = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;

}  // namespace

bool CGLStreamingBuffer::Create(GLsizeiptr capacity)
{
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, capacity, nullptr, kMapping);
    void* mapped = glMapNamedBufferRange(buffer, 0, capacity, kMapping);
    // The old buffer goes only after the new one has its name: a vertex array
    // still bound to the old one must not see the name come back.
    Destroy();
    m_Buffer = buffer;
    m_Serial = NewObjectSerial();
    m_Mapped = static_cast<uint8_t*>(mapped);
    m_Capacity = mapped ? capacity : 0;
    m_Offset = 0;
    m_Segment = 0;
    return mapped != nullptr;
}

void CGLStreamingBuffer::Destroy()
{
    for (GLsync& fence : m_Fences) {
        if (fence)
            glDeleteSync(fence);
        fence = nullptr;
    }
    if (m_Buffer)
        glDeleteBuffers(1, &m_Buffer);
    m_Buffer = 0;
    m_Mapped = nullptr;
}

void CGLStreamingBuffer::MoveTo(int segment)
{
    while (m_Segment != segment) {
        m_Fences[m_Segment] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        m_Segment = (m_Segment + 1) % kSegments;
        GLsync& fence = m_Fences[m_Segment];
        if (!fence)
            continue;
        GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
        while (glClientWaitSync(fence, flags, 1000000000ull) == GL_TIMEOUT_EXPIRED)
            flags = 0;
        glDeleteSync(fence);
        fence = nullptr;
    }
}

GLint CGLStreamingBuffer::Write(const void* data, GLsizeiptr bytes, GLsizeiptr stride)
{
    if (bytes > m_Capacity / kSegments && !Create(bytes * kSegments))
        return -1;
    const GLsizeiptr segmentBytes = m_Capacity / kSegments;
    GLsizeiptr offset = (m_Offset + stride - 1) / stride * stride;
    if (offset + bytes > m_Capacity) {
        MoveTo(0);
        offset = 0;
    }
    // A draw no larger than a segment reaches at most into the next one.
    MoveTo(static_cast<int>((offset + bytes - 1) / segmentBytes));
    std::memcpy(m_Mapped + offset, data, static_cast<size_t>(bytes));
    m_Offset = offset + bytes;
    return static_cast<GLint>(offset / stride);
}

}  // namespace zelplat
