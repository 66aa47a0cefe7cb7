// The std140 uniform block of the fixed-function values shared by the device
// and its generated programs. The transforms, which change every draw, are
// plain program uniforms instead: updating a block in use costs more.
// Matrices are stored in Direct3D's row-major order, which GLSL reads as the
// transpose; the shaders therefore write M * v for Direct3D's v * M.
#pragma once

namespace zelplat {

constexpr int kFixedFunctionBlockBinding = 1;

struct SLightBlock {
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float position[4];   // camera space
    float direction[4];  // camera space, normalised
    float attenuation[4];  // a0, a1, a2, range
    float spot[4];         // cos(theta / 2), cos(phi / 2), falloff
};

// A light's colours times the material's.
struct SLightProducts {
    float diffuse[4];
    float specular[4];
    float ambient[4];
};

struct SFixedFunctionBlock {
    SLightBlock lights[8];
    float materialDiffuse[4];
    float materialAmbient[4];
    float materialSpecular[4];
    float materialEmissive[4];
    float materialPower[4];
    float globalAmbient[4];
    float fogColor[4];
    float fogParams[4];  // start, end, density
    float textureFactor[4];
    float alphaRef[4];
    float stageConstant[8][4];
    float textureMatrix[8][16];
    float depthBias[4];  // bias, slope scale
    SLightProducts lightProducts[8];
    float sceneColor[4];  // emissive + ambient * (global + directional ambient), diffuse alpha
    float specularAlpha[4];
};

}  // namespace zelplat
