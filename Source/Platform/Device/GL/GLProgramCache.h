// The programs generated for fixed-function keys: each key's vertex and
// fragment shaders are generated, compiled and linked once, on the first draw
// that needs them, and kept with their uniform locations until the device goes.
#pragma once

#include "Platform/Device/GL/FixedFunctionKey.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>

namespace zelplat {

struct SProgram {
    // 0 when the program did not compile or link (reported then).
    GLuint name = 0;
    GLint world = -1, worldViewProj = -1, projection = -1, screenToClip = -1, depthToClip = -1;
    // The versions of the transforms and of the projection it holds; 0 for none yet.
    uint64_t transformsSet = 0, projectionSet = 0;
};

class CGLProgramCache {
public:
    CGLProgramCache() = default;
    CGLProgramCache(const CGLProgramCache&) = delete;
    CGLProgramCache& operator=(const CGLProgramCache&) = delete;

    // The program of the key, made now if it is new; the context must be
    // current. The pointer stays valid until Destroy.
    SProgram* ProgramFor(const SFixedFunctionKey& key);
    // Gives every program back to GL; the context must be current.
    void Destroy();

private:
    static SProgram CompileProgram(const SFixedFunctionKey& key);

    std::unordered_map<SFixedFunctionKey, SProgram, SFixedFunctionKeyHash> m_Programs;
};

}  // namespace zelplat
