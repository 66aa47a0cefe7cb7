// The part of the Direct3D state that decides the shape of the generated
// fixed-function programs. Two draws with equal keys share one program; the
// values that only change numbers (colours, matrices, fog range) are uniforms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zelplat {

// Attribute locations of the vertex elements, one per Direct3D usage.
enum EVertexAttribute : uint8_t {
    kAttrPosition = 0,
    kAttrBlendWeight = 1,
    kAttrNormal = 2,
    kAttrDiffuse = 3,
    kAttrSpecular = 4,
    kAttrPointSize = 5,
    kAttrTexCoord0 = 6,
    kAttrBlendIndices = 14,
    kAttrCount = 15
};

// Where a lighting colour comes from after the material source states.
enum EColorSource : uint8_t { kFromMaterial = 0, kFromDiffuse = 1, kFromSpecular = 2 };

enum EFogPlace : uint8_t { kFogOff = 0, kFogVertex = 1, kFogTable = 2, kFogFromSpecularAlpha = 3 };

struct SStageKey {
    uint8_t colorOp;
    uint8_t colorArg[3];  // arg0, arg1, arg2, with their modifier bits
    uint8_t alphaOp;
    uint8_t alphaArg[3];
    uint8_t resultTemp;
    uint8_t texCoordIndex;
    uint8_t texGen;          // the D3DTSS_TCI_ value shifted down by 16
    uint8_t transformCount;  // D3DTTFF_COUNTn, 0 for none
    uint8_t projected;
    uint8_t hasTexture;  // a texture is bound to the stage's sampler
};

struct SFixedFunctionKey {
    uint8_t pretransformed;
    uint8_t hasNormal;
    uint8_t hasDiffuse;
    uint8_t hasSpecular;
    uint8_t blendWeights;   // weights the vertex carries
    uint8_t blendMatrices;  // world matrices blended: 1 to 4
    uint8_t texDims[8];     // components of each coordinate set; 0 when missing
    uint8_t lighting;
    uint8_t localViewer;
    uint8_t normalizeNormals;
    uint8_t specular;
    uint8_t diffuseSource;
    uint8_t ambientSource;
    uint8_t specularSource;
    uint8_t emissiveSource;
    uint8_t lightTypes[8];  // D3DLIGHTTYPE of each active light, 0 past the last
    uint8_t fogPlace;
    uint8_t fogMode;  // D3DFOGMODE
    uint8_t rangeFog;
    uint8_t flatShade;
    uint8_t depthBias;  // a depth bias or slope-scaled bias is set
    uint8_t alphaFunc;  // D3DCMPFUNC, 0 when alpha testing is off
    uint8_t stageCount;
    SStageKey stages[8];

    bool operator==(const SFixedFunctionKey& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};

struct SFixedFunctionKeyHash {
    // Eight bytes a step: a draw that switches between two materials hashes a key every time.
    size_t operator()(const SFixedFunctionKey& key) const
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
        uint64_t hash = 1469598103934665603ull;
        size_t i = 0;
        for (; i + 8 <= sizeof(key); i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof(word));
            hash = (hash ^ word) * 1099511628211ull;
            hash ^= hash >> 29;
        }
        for (; i < sizeof(key); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        return static_cast<size_t>(hash);
    }
};

}  // namespace zelplat
