// GLSL generation for the fixed-function key. The equations are Direct3D's:
// lighting in camera space, colours clamped per vertex and per stage, the
// half-pixel offset applied to the clip position so that pixel centres sit on
// integer coordinates. The vertex shader runs on the drawing thread under a
// software rasteriser, so it does only what the key needs: what is constant
// for a draw (the combined matrices with the half-pixel offset folded in, the
// products of material and light colours) comes worked out from the device,
// and only the varyings the fragment shader reads are written.
#include "Platform/Device/GL/ShaderGenerator.h"

#include "Platform/Device/D3D9Types.h"
#include "Platform/Device/GL/UniformBlocks.h"

#include <string>

namespace zelplat {

namespace {

// Builds the GLSL text of a vertex and a fragment shader from a key by appending pieces of source
// to one string. The vertex path writes position, lighting, fog and texture coordinates in that
// order, because later pieces name locals (viewPos, N, specular) that earlier ones declare. The
// fragment path runs the texture stages on current and temp, then applies specular, fog and the
// alpha test. Both ask the same predicates about the key, so a pair meant to link must come from
// equal keys. This block goes into both, and its std140 layout must match the buffer behind
// binding 1.
const char* const kBlocks = R"(
// World-view matrix i at 2i, its normal matrix at 2i + 1: one upload a draw.
uniform mat4 uWorld[8];
// World-view-projection, then the normal matrix, when no camera-space position is needed.
uniform mat4 uWorldViewProj[2];
// Both with the half-pixel offset folded in.
uniform mat4 uProjection;
uniform vec4 uScreenToClip;  // x and y scale, x and y offset
uniform vec2 uDepthToClip;   // scale, offset
struct Light {
    vec4 diffuse;
    vec4 specular;
    vec4 ambient;
    vec4 position;
    vec4 direction;
    vec4 attenuation;
    vec4 spot;
};
// The light's colours times the material's, for materials whose colours do not come from the vertex.
struct LightProducts {
    vec4 diffuse;
    vec4 specular;
    vec4 ambient;
};
layout(std140, binding = 1) uniform FixedFunction {
    Light uLights[8];
    vec4 uMatDiffuse;
    vec4 uMatAmbient;
    vec4 uMatSpecular;
    vec4 uMatEmissive;
    vec4 uMatPower;
    vec4 uGlobalAmbient;
    vec4 uFogColor;
    vec4 uFogParams;
    vec4 uTextureFactor;
    vec4 uAlphaRef;
    vec4 uStageConstant[8];
    mat4 uTextureMatrix[8];
    vec4 uDepthBias;
    LightProducts uLightProducts[8];
    vec4 uSceneColor;
    vec4 uSpecularAlpha;
};
)";

std::string Num(int value)
{
    return std::to_string(value);
}

// The trailing space lets the result stand right before in or out. A flat varying takes the
// provoking vertex's value, which GL state picks, not this text.
std::string Interp(const SFixedFunctionKey& key)
{
    return key.flatShade ? "flat " : "";
}

// Whether an operation reads argument i (0 for arg0).
bool OpReadsArg(uint8_t op, int i)
{
    // The default counts arg1 and arg2 as read even for operations that StageOp reduces to a1.
    switch (op) {
    case D3DTOP_SELECTARG1: return i == 1;
    case D3DTOP_SELECTARG2: return i == 2;
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP: return true;
    default: return i != 0;
    }
}

bool OpReadsTexture(uint8_t op, const uint8_t args[3])
{
    // These two blend by the texture's own alpha, so they read it whatever their arguments name.
    if (op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM)
        return true;
    for (int i = 0; i < 3; ++i)
        if (OpReadsArg(op, i) && (args[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
            return true;
    return false;
}

bool ColorReadsTexture(const SStageKey& st)
{
    return OpReadsTexture(st.colorOp, st.colorArg);
}

bool AlphaReadsTexture(const SStageKey& st)
{
    // A disabled operation has to be ruled out first: OpReadsArg would take it for an ordinary
    // two-argument one and report a texture left in its arguments.
    return st.alphaOp != D3DTOP_DISABLE && OpReadsTexture(st.alphaOp, st.alphaArg);
}

// Whether the stage's arguments name the texture at all, read or not.
bool StageNamesTexture(const SStageKey& st)
{
    // Unread arguments count because WriteStage writes out all three colour arguments, and the
    // shader would not compile if one named an undeclared tex. The last test adds operations that
    // read the texture's alpha without naming it.
    for (int i = 0; i < 3; ++i)
        if ((st.colorArg[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE || (st.alphaArg[i] & D3DTA_SELECTMASK) == D3DTA_TEXTURE)
            return true;
    return ColorReadsTexture(st) || AlphaReadsTexture(st);
}

// The fragment shader samples the stage's texture, so it reads its coordinates.
bool StageSamples(const SStageKey& st)
{
    return st.hasTexture && StageNamesTexture(st);
}

bool StageProjects(const SStageKey& st)
{
    // The divisor is the last transformed component: with a count of 3, (6, 4, 2) samples at (3,
    // 2). A count of 1 would divide x by itself, and 0 would give the index -1.
    return st.projected && st.transformCount > 1;
}

// The fragment shader reads the specular colour for the specular sum or as a stage argument.
bool ReadsSpecular(const SFixedFunctionKey& key)
{
    if (key.specular)
        return true;
    // An argument counts even if its operation ignores it, since its text can still name
    // vSpecular, which must then be declared.
    for (int s = 0; s < key.stageCount; ++s)
        for (int i = 0; i < 3; ++i)
            if ((key.stages[s].colorArg[i] & D3DTA_SELECTMASK) == D3DTA_SPECULAR ||
                (key.stages[s].alphaArg[i] & D3DTA_SELECTMASK) == D3DTA_SPECULAR)
                return true;
    return false;
}

void WriteVaryings(const SFixedFunctionKey& key, const char* direction, std::string& out)
{
    // Unconditional, because the fragment shader starts current from it.
    out += Interp(key) + direction + " vec4 vDiffuse;\n";
    if (ReadsSpecular(key))
        out += Interp(key) + direction + " vec4 vSpecular;\n";
    if (key.fogPlace != kFogOff)
        out += std::string(direction) + " float vFog;\n";
    // A projected stage carries all four components so that the division can wait for the fragment
    // shader.
    for (int s = 0; s < key.stageCount; ++s)
        if (StageSamples(key.stages[s]))
            out += std::string(direction) + (StageProjects(key.stages[s]) ? " vec4" : " vec2") + " vTex" + Num(s) + ";\n";
}

bool IsTexGen(uint8_t texGen, DWORD mode)
{
    // The key keeps the high half of the Direct3D value, where the generation mode sits:
    // D3DTSS_TCI_CAMERASPACEPOSITION, 0x20000, is stored as 2.
    return texGen == (mode >> 16);
}

// Whether anything reads the camera-space position: attenuated lights, the
// local viewer, fog from depth or range, texture coordinates made from it.
bool NeedsViewPosition(const SFixedFunctionKey& key)
{
    if (key.pretransformed)
        return false;
    if (key.lighting) {
        // A zero type ends the light list, so lights must be packed from index 0; WriteLighting
        // stops at the same place.
        for (int i = 0; i < 8 && key.lightTypes[i]; ++i)
            if (key.lightTypes[i] != D3DLIGHT_DIRECTIONAL)
                return true;
        if (key.specular && key.localViewer)
            return true;
    }
    if (key.fogPlace == kFogVertex || key.fogPlace == kFogTable)
        return true;
    // Coordinates made from the normal are not tested for, because they need N alone, which the
    // combined-matrix path also provides.
    for (int s = 0; s < key.stageCount; ++s) {
        const uint8_t texGen = key.stages[s].texGen;
        if (StageSamples(key.stages[s]) &&
            (IsTexGen(texGen, D3DTSS_TCI_CAMERASPACEPOSITION) || IsTexGen(texGen, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) ||
             IsTexGen(texGen, D3DTSS_TCI_SPHEREMAP)))
            return true;
    }
    return false;
}

// A colour source that names a vertex colour the vertex lacks falls back to the material.
bool FromMaterial(const SFixedFunctionKey& key, uint8_t source)
{
    return source == kFromMaterial || (source == kFromDiffuse && !key.hasDiffuse) ||
           (source == kFromSpecular && !key.hasSpecular);
}

// The lighting colours all come from the material, so their products with the lights come from the device.
bool MaterialColorsOnly(const SFixedFunctionKey& key)
{
    return FromMaterial(key, key.diffuseSource) && FromMaterial(key, key.ambientSource) &&
           FromMaterial(key, key.specularSource) && FromMaterial(key, key.emissiveSource);
}

std::string ColorInput(const SFixedFunctionKey& key, uint8_t source, const char* material)
{
    // The fallback has to agree with FromMaterial, since MaterialColorsOnly relies on that
    // function to decide whether the device's products can replace these inputs.
    if (source == kFromDiffuse && key.hasDiffuse)
        return "aDiffuse";
    if (source == kFromSpecular && key.hasSpecular)
        return "aSpecular";
    return material;
}

void WritePosition(const SFixedFunctionKey& key, std::string& out)
{
    // Multiplying by w lets GL's divide restore the screen position while w still drives
    // perspective-correct interpolation: an rhw of 0.5 gives w 2. An rhw of 0 counts as w 1 to
    // avoid a division by zero. viewPos and N are zeroed so that later pieces can name them.
    if (key.pretransformed) {
        // Screen-space input: pixel centres at integer coordinates, w from rhw.
        out += "    float w = aPosition.w == 0.0 ? 1.0 : 1.0 / aPosition.w;\n"
               "    gl_Position = vec4(aPosition.xy * uScreenToClip.xy + uScreenToClip.zw,\n"
               "                       aPosition.z * uDepthToClip.x + uDepthToClip.y, 1.0) * w;\n"
               "    vec3 viewPos = vec3(0.0);\n"
               "    vec3 N = vec3(0.0);\n";
        return;
    }
    out += "    vec4 p = vec4(aPosition.xyz, 1.0);\n";
    // A count of 0 still uses the first matrix. Four is the limit: weights has four entries and
    // uWorld holds four pairs.
    const int matrices = key.blendMatrices < 1 ? 1 : key.blendMatrices;
    // One combined matrix goes straight to clip space here and viewPos is a placeholder. Anything
    // new that reads viewPos must be added to NeedsViewPosition, or it would see zero on this
    // path.
    if (matrices == 1 && !NeedsViewPosition(key)) {
        out += "    gl_Position = uWorldViewProj[0] * p;\n"
               "    vec3 viewPos = vec3(0.0);\n";
        out += key.hasNormal ? "    vec3 N = mat3(uWorldViewProj[1]) * aNormal;\n" : "    vec3 N = vec3(0.0);\n";
        // Without a normal N is zero, which makes each light's NdotL zero. It must not be
        // normalised, as that is undefined for a zero vector.
        if (key.normalizeNormals && key.hasNormal)
            out += "    N = normalize(N);\n";
        return;
    }
    if (matrices == 1) {
        out += "    vec3 viewPos = (uWorld[0] * p).xyz;\n";
        out += key.hasNormal ? "    vec3 N = mat3(uWorld[1]) * aNormal;\n" : "    vec3 N = vec3(0.0);\n";
    } else {
        out += "    float weights[4];\n    float rest = 1.0;\n";
        // Vertices carry one weight fewer than there are matrices, and the last matrix gets what
        // is left of 1: with three matrices, weights of 0.5 and 0.3 leave 0.2. A weight the vertex
        // lacks counts as 0, so its share goes to the last matrix.
        for (int i = 0; i < matrices - 1; ++i)
            out += "    weights[" + Num(i) + "] = " + (i < key.blendWeights ? "aBlendWeight[" + Num(i) + "]" : "0.0") +
                   ";\n    rest -= weights[" + Num(i) + "];\n";
        out += "    weights[" + Num(matrices - 1) + "] = rest;\n";
        out += "    vec3 viewPos = vec3(0.0);\n    vec3 N = vec3(0.0);\n";
        for (int i = 0; i < matrices; ++i) {
            out += "    viewPos += weights[" + Num(i) + "] * (uWorld[" + Num(2 * i) + "] * p).xyz;\n";
            if (key.hasNormal)
                out += "    N += weights[" + Num(i) + "] * (mat3(uWorld[" + Num(2 * i + 1) + "]) * aNormal);\n";
        }
    }
    // Comes after the blend, because a weighted sum of unit normals can be shorter than 1.
    if (key.normalizeNormals && key.hasNormal)
        out += "    N = normalize(N);\n";
    out += "    gl_Position = uProjection * vec4(viewPos, 1.0);\n";
}

void WriteLight(const SFixedFunctionKey& key, int i, std::string& out)
{
    const std::string l = "uLights[" + Num(i) + "]";
    // The braces keep L, atten and the other locals of one light apart from those of the next, as
    // the blocks follow one another in main.
    out += "    {\n        vec3 L;\n        float atten = 1.0;\n";
    if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
        out += "        L = -" + l + ".direction.xyz;\n";
    } else {
        // In a, x, y and z are the constant, linear and quadratic terms and w is the range. With
        // (1, 0.1, 0, 100), a vertex 10 away gets 1 / (1 + 1) = 0.5, and one beyond 100 gets
        // nothing. The 1e-12 floors prevent a division by zero for a vertex at the light or terms
        // that sum to zero.
        out += "        vec3 toLight = " + l + ".position.xyz - viewPos;\n"
               "        float dist = length(toLight);\n"
               "        L = toLight / max(dist, 1e-12);\n"
               "        vec4 a = " + l + ".attenuation;\n"
               "        atten = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-12);\n";
        // With a unit direction, rho is the cosine between the spot's axis and the ray to the
        // vertex. Full light starts above sp.x and none is left at sp.y: with 0.9 and 0.7, a rho
        // of 0.8 lies halfway and gives 0.5 to the power sp.z.
        if (key.lightTypes[i] == D3DLIGHT_SPOT)
            out += "        float rho = dot(-L, " + l + ".direction.xyz);\n"
                   "        vec4 sp = " + l + ".spot;\n"
                   "        float spot = rho > sp.x ? 1.0 : (rho <= sp.y ? 0.0 :\n"
                   "            pow(max((rho - sp.y) / max(sp.x - sp.y, 1e-12), 0.0), sp.z));\n"
                   "        atten *= spot;\n";
    }
    // With material colours the products come ready, and a directional
    // light's ambient share is in the scene colour.
    const bool products = MaterialColorsOnly(key);
    // Without products the sums collect the light's colours alone, and WriteLighting multiplies
    // the material in afterwards.
    const std::string colors = products ? "uLightProducts[" + Num(i) + "]" : l;
    out += "        float NdotL = max(dot(N, L), 0.0);\n";
    if (!products || key.lightTypes[i] != D3DLIGHT_DIRECTIONAL)
        out += "        ambientSum += " + colors + ".ambient.rgb * atten;\n";
    out += key.lightTypes[i] == D3DLIGHT_DIRECTIONAL
               ? "        diffuseSum += " + colors + ".diffuse.rgb * NdotL;\n"
               : "        diffuseSum += " + colors + ".diffuse.rgb * (NdotL * atten);\n";
    if (key.specular) {
        // Without a local viewer each vertex takes the eye to lie along -z, which spares the
        // shader viewPos.
        out += key.localViewer ? "        vec3 toEye = normalize(-viewPos);\n" : "        vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
        // A surface turned away from the light gets no highlight, even where N and H still face
        // each other.
        out += "        if (NdotL > 0.0) {\n"
               "            vec3 H = normalize(toEye + L);\n"
               "            specularSum += " + colors + ".specular.rgb * pow(max(dot(N, H), 0.0), uMatPower.x) * atten;\n"
               "        }\n";
    }
    out += "    }\n";
}

void WriteLighting(const SFixedFunctionKey& key, std::string& out)
{
    const std::string diffuse = key.hasDiffuse ? "aDiffuse" : "vec4(1.0)";
    const std::string specular = key.hasSpecular ? "aSpecular" : "vec4(0.0)";
    // Each of the three paths below sets vDiffuse and declares specular, which WriteFog and the
    // vSpecular write read later. A vertex without colours counts as opaque white with zero
    // specular.
    if (!key.lighting) {
        out += "    vDiffuse = " + diffuse + ";\n    vec4 specular = " + specular + ";\n";
        return;
    }
    if (MaterialColorsOnly(key)) {
        out += "    vec3 ambientSum = vec3(0.0);\n    vec3 diffuseSum = vec3(0.0);\n    vec3 specularSum = vec3(0.0);\n";
        for (int i = 0; i < 8 && key.lightTypes[i]; ++i)
            WriteLight(key, i, out);
        // The sums already include the material here, so nothing is multiplied again.
        out += "    vDiffuse = vec4(clamp(uSceneColor.rgb + ambientSum + diffuseSum, 0.0, 1.0), uSceneColor.a);\n"
               "    vec4 specular = vec4(clamp(specularSum, 0.0, 1.0), uSpecularAlpha.x);\n";
        return;
    }
    // At least one colour comes from the vertex, so the material is applied after the loop. Both
    // alphas come from their colour source and are untouched by the lights.
    out += "    vec4 matDiffuse = " + ColorInput(key, key.diffuseSource, "uMatDiffuse") + ";\n";
    out += "    vec4 matAmbient = " + ColorInput(key, key.ambientSource, "uMatAmbient") + ";\n";
    out += "    vec4 matSpecular = " + ColorInput(key, key.specularSource, "uMatSpecular") + ";\n";
    out += "    vec4 matEmissive = " + ColorInput(key, key.emissiveSource, "uMatEmissive") + ";\n";
    out += "    vec3 ambientSum = vec3(0.0);\n    vec3 diffuseSum = vec3(0.0);\n    vec3 specularSum = vec3(0.0);\n";
    for (int i = 0; i < 8 && key.lightTypes[i]; ++i)
        WriteLight(key, i, out);
    out += "    vDiffuse = vec4(clamp(matEmissive.rgb + matAmbient.rgb * (uGlobalAmbient.rgb + ambientSum)\n"
           "                          + matDiffuse.rgb * diffuseSum, 0.0, 1.0), clamp(matDiffuse.a, 0.0, 1.0));\n"
           "    vec4 specular = vec4(clamp(matSpecular.rgb * specularSum, 0.0, 1.0), clamp(matSpecular.a, 0.0, 1.0));\n";
}

std::string FogFormula(uint8_t mode, const char* distance)
{
    // The result is the share of the object's colour that stays: 1 is clear, 0 is all fog. With 10
    // and 50 in uFogParams.x and y, a linear distance of 20 gives 30 / 40 = 0.75. Callers clamp
    // it, since distances outside that span leave the 0 to 1 range.
    const std::string d = distance;
    switch (mode) {
    case D3DFOG_LINEAR:
        return "(uFogParams.y - " + d + ") / (uFogParams.y - uFogParams.x)";
    case D3DFOG_EXP:
        return "exp(-" + d + " * uFogParams.z)";
    case D3DFOG_EXP2:
        return "exp(-(" + d + " * uFogParams.z) * (" + d + " * uFogParams.z))";
    default:
        return "1.0";
    }
}

void WriteFog(const SFixedFunctionKey& key, std::string& out)
{
    switch (key.fogPlace) {
    case kFogVertex:
        out += key.rangeFog ? "    float fogDist = length(viewPos);\n" : "    float fogDist = viewPos.z;\n";
        out += "    vFog = clamp(" + FogFormula(key.fogMode, "fogDist") + ", 0.0, 1.0);\n";
        break;
    // Table fog passes on the depth and leaves the formula to the fragment shader, while vertex
    // fog interpolates a finished factor.
    case kFogTable:
        out += key.pretransformed ? "    vFog = aPosition.z;\n" : "    vFog = viewPos.z;\n";
        break;
    case kFogFromSpecularAlpha:
        out += "    vFog = specular.a;\n";
        break;
    default:
        break;
    }
}

std::string TexCoordInput(const SFixedFunctionKey& key, int index)
{
    const std::string a = "aTex" + Num(index);
    // Missing components follow Direct3D: the one after the last is 1, so a
    // 2D transform keeps its translation in the third row.
    switch (key.texDims[index]) {
    case 1:
        return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
    case 2:
        return "vec4(" + a + ".xy, 1.0, 0.0)";
    case 3:
        return "vec4(" + a + ".xyz, 1.0)";
    case 4:
        return a;
    // With no coordinates in the vertex the 1 stays in third place, so a texture matrix can still
    // apply its translation.
    default:
        return "vec4(0.0, 0.0, 1.0, 0.0)";
    }
}

bool GeneratesReflection(const SFixedFunctionKey& key)
{
    for (int s = 0; s < key.stageCount; ++s)
        if (key.stages[s].texGen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16 ||
            key.stages[s].texGen == D3DTSS_TCI_SPHEREMAP >> 16)
            return true;
    return false;
}

// The camera-space view reflected about the normal: the view runs from the
// eye to the vertex, or along +z without a local viewer.
void WriteReflection(const SFixedFunctionKey& key, std::string& out)
{
    // N is normalised whatever the key says, because reflect expects a unit normal. As an example,
    // the normal (0, 0, -1) turns the view (0, 0, 1) into (0, 0, -1); sphere is then 2 * 2 = 4 and
    // both map coordinates come to 0.5.
    out += std::string("    vec3 reflection = reflect(") + (key.localViewer ? "normalize(viewPos)" : "vec3(0.0, 0.0, 1.0)") +
           ", normalize(N));\n";
    // The sphere map seen by a camera that looks along +z with v growing
    // downwards: its centre is the view reflected straight back.
    out += "    float sphere = 2.0 * length(reflection - vec3(0.0, 0.0, 1.0));\n";
}

void WriteTexCoords(const SFixedFunctionKey& key, std::string& out)
{
    // Written once ahead of the loop, since several stages may share reflection and sphere.
    if (GeneratesReflection(key))
        WriteReflection(key, out);
    for (int s = 0; s < key.stageCount; ++s) {
        const SStageKey& st = key.stages[s];
        if (!StageSamples(st))
            continue;
        std::string source;
        switch (st.texGen) {
        case D3DTSS_TCI_CAMERASPACENORMAL >> 16:
            source = "vec4(N, 1.0)";
            break;
        case D3DTSS_TCI_CAMERASPACEPOSITION >> 16:
            source = "vec4(viewPos, 1.0)";
            break;
        case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16:
            source = "vec4(reflection, 1.0)";
            break;
        case D3DTSS_TCI_SPHEREMAP >> 16:
            source = "vec4(reflection.x / sphere + 0.5, -reflection.y / sphere + 0.5, 1.0, 0.0)";
            break;
        default:
            source = TexCoordInput(key, st.texCoordIndex);
        }
        // The matrix goes by stage, not by coordinate set, so two stages can transform the same
        // set differently.
        if (st.transformCount)
            source = "uTextureMatrix[" + Num(s) + "] * " + source;
        // A swizzle binds tighter than *, so without the parentheses .xy would cut the vector
        // before the matrix is applied.
        out += "    vTex" + Num(s) + " = " + (StageProjects(st) ? source : "(" + source + ").xy") + ";\n";
    }
}

std::string StageArg(uint8_t arg, int stage, bool alpha)
{
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = "vDiffuse";
        break;
    case D3DTA_CURRENT:
        v = "current";
        break;
    case D3DTA_TEXTURE:
        v = "tex" + Num(stage);
        break;
    case D3DTA_TFACTOR:
        v = "uTextureFactor";
        break;
    case D3DTA_SPECULAR:
        v = "vSpecular";
        break;
    case D3DTA_TEMP:
        v = "temp";
        break;
    case D3DTA_CONSTANT:
        v = "uStageConstant[" + Num(stage) + "]";
        break;
    default:
        v = "vec4(1.0)";
    }
    // Replication comes before the complement: at stage 0 a texture argument with both flags
    // becomes (vec4(1.0) - vec4(tex0.a)). Alpha arguments are replicated without the flag, so the
    // expressions from StageOp serve colour and alpha alike.
    if ((arg & D3DTA_ALPHAREPLICATE) || alpha)
        v = "vec4(" + v + ".a)";
    if (arg & D3DTA_COMPLEMENT)
        v = "(vec4(1.0) - " + v + ")";
    return v;
}

// The result of a colour or alpha operation; a0..a2 are the stage's arguments.
std::string StageOp(uint8_t op, int stage)
{
    // The expressions are bare, so the caller must put them in parentheses before taking .rgb or
    // .a. mix(a2, a1, t) gives arg1 at t = 1. In DOTPRODUCT3 the 4 makes up for both vectors being
    // stored at half scale around 0.5: (1, 0.5, 0.5) with itself gives 4 * 0.25 = 1.
    const std::string tex = "tex" + Num(stage);
    switch (op) {
    case D3DTOP_SELECTARG1: return "a1";
    case D3DTOP_SELECTARG2: return "a2";
    case D3DTOP_MODULATE: return "a1 * a2";
    case D3DTOP_MODULATE2X: return "a1 * a2 * 2.0";
    case D3DTOP_MODULATE4X: return "a1 * a2 * 4.0";
    case D3DTOP_ADD: return "a1 + a2";
    case D3DTOP_ADDSIGNED: return "a1 + a2 - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(a1 + a2 - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return "a1 - a2";
    case D3DTOP_ADDSMOOTH: return "a1 + a2 - a1 * a2";
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(a2, a1, vDiffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(a2, a1, " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(a2, a1, uTextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return "a1 + a2 * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(a2, a1, current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return "a1 + a1.a * a2";
    case D3DTOP_MODULATECOLOR_ADDALPHA: return "a1 * a2 + a1.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - a1.a) * a2 + a1";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(vec4(1.0) - a1) * a2 + a1.a";
    case D3DTOP_DOTPRODUCT3: return "vec4(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5))";
    case D3DTOP_MULTIPLYADD: return "a0 + a1 * a2";
    case D3DTOP_LERP: return "mix(a2, a1, a0)";
    default: return "a1";  // PREMODULATE and the bump-mapping ops pass arg1 on
    }
}

// Direct3D passes the stage's input on where an operation reads a texture
// that is not bound.
void WriteStage(const SFixedFunctionKey& key, int s, std::string& out)
{
    const SStageKey& st = key.stages[s];
    const std::string n = Num(s);
    // Decided separately for colour and alpha, so a missing texture in one half leaves the other
    // half's operation working.
    const bool colorPasses = !st.hasTexture && ColorReadsTexture(st);
    const bool alphaPasses = !st.hasTexture && AlphaReadsTexture(st);
    if (StageNamesTexture(st) && !st.hasTexture) {
        // Only arguments that the operations leave unread see this.
        out += "    vec4 tex" + n + " = vec4(1.0);\n";
    } else if (StageNamesTexture(st)) {
        std::string coord = "vTex" + n + ".xy";
        // Divided per fragment, because quotients taken at the vertices would not interpolate
        // correctly.
        if (StageProjects(st))
            coord = "(vTex" + n + ".xy / vTex" + n + "[" + Num(st.transformCount - 1) + "])";
        out += "    vec4 tex" + n + " = texture(uTexture" + n + ", " + coord + ");\n";
    }
    out += "    {\n";
    for (int i = 0; i < 3; ++i)
        out += "        vec4 a" + Num(i) + " = " + StageArg(st.colorArg[i], s, false) + ";\n";
    out += colorPasses ? "        vec3 rgb = current.rgb;\n"
                       : "        vec3 rgb = clamp((" + StageOp(st.colorOp, s) + ").rgb, 0.0, 1.0);\n";
    // The fallback is the alpha of current even when the stage writes to temp.
    std::string alpha = "current.a";
    // A dot product fills alpha as well as colour, so the stage's alpha operation is skipped.
    if (st.colorOp == D3DTOP_DOTPRODUCT3 && !colorPasses) {
        alpha = "rgb.r";
    } else if (st.alphaOp != D3DTOP_DISABLE && !alphaPasses) {
        // Reuses a0 to a2, which is why rgb has to be stored first. current is not assigned until
        // the stage's last line, so the alpha half still reads the stage's input.
        for (int i = 0; i < 3; ++i)
            out += "        a" + Num(i) + " = " + StageArg(st.alphaArg[i], s, true) + ";\n";
        alpha = "clamp((" + StageOp(st.alphaOp, s) + ").a, 0.0, 1.0)";
    }
    out += std::string("        ") + (st.resultTemp ? "temp" : "current") + " = vec4(rgb, " + alpha + ");\n    }\n";
}

const char* CompareOp(uint8_t func)
{
    // a8 and ref are the integers that GenerateFragmentShader declares just before the test.
    // D3DCMP_ALWAYS falls to the default and discards nothing.
    switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "a8 < ref";
    case D3DCMP_EQUAL: return "a8 == ref";
    case D3DCMP_LESSEQUAL: return "a8 <= ref";
    case D3DCMP_GREATER: return "a8 > ref";
    case D3DCMP_NOTEQUAL: return "a8 != ref";
    case D3DCMP_GREATEREQUAL: return "a8 >= ref";
    default: return "true";
    }
}

// Direct3D adds its bias to the window depth, and the slope-scaled bias
// times the triangle's greatest depth slope. GL's polygon offset counts its
// units in a step the implementation chooses, so the bias is written here.
void WriteDepthBias(std::string& out)
{
    // The larger of the two screen-space slopes scales uDepthBias.y: slopes of 0.002 and 0.005
    // with a factor of 2 and a constant of 0.001 add 0.011. The clamp keeps the sum within the
    // depth range.
    out += "    float depthSlope = max(abs(dFdx(gl_FragCoord.z)), abs(dFdy(gl_FragCoord.z)));\n"
           "    gl_FragDepth = clamp(gl_FragCoord.z + uDepthBias.x + uDepthBias.y * depthSlope, 0.0, 1.0);\n";
}

}  // namespace

std::string GenerateVertexShader(const SFixedFunctionKey& key)
{
    std::string out = "#version 450 core\n";
    // Inputs are declared whatever the key uses, so locations stay the same across programs. They
    // have to match the locations that vertex layouts assign.
    out += "layout(location = 0) in vec4 aPosition;\n"
           "layout(location = 1) in vec4 aBlendWeight;\n"
           "layout(location = 2) in vec3 aNormal;\n"
           "layout(location = 3) in vec4 aDiffuse;\n"
           "layout(location = 4) in vec4 aSpecular;\n";
    for (int i = 0; i < 8; ++i)
        out += "layout(location = " + Num(kAttrTexCoord0 + i) + ") in vec4 aTex" + Num(i) + ";\n";
    out += kBlocks;
    WriteVaryings(key, "out", out);
    out += "void main() {\n";
    WritePosition(key, out);
    WriteLighting(key, out);
    if (ReadsSpecular(key))
        out += "    vSpecular = specular;\n";
    WriteFog(key, out);
    WriteTexCoords(key, out);
    out += "}\n";
    return out;
}

std::string GenerateFragmentShader(const SFixedFunctionKey& key)
{
    std::string out = "#version 450 core\n";
    out += kBlocks;
    WriteVaryings(key, "in", out);
    // The binding ties stage s to texture unit s in the text itself, so no sampler uniform has to
    // be set.
    for (int s = 0; s < key.stageCount; ++s)
        out += "layout(binding = " + Num(s) + ") uniform sampler2D uTexture" + Num(s) + ";\n";
    out += "layout(location = 0) out vec4 fragColor;\n";
    // A key with no stages therefore outputs the diffuse colour, and a first stage that reads
    // D3DTA_CURRENT gets it too. temp reads as zero until a stage writes it.
    out += "void main() {\n    vec4 current = vDiffuse;\n    vec4 temp = vec4(0.0);\n";
    // Before any discard, while the neighbours' depths are there to compare.
    if (key.depthBias)
        WriteDepthBias(out);
    for (int s = 0; s < key.stageCount; ++s)
        WriteStage(key, s, out);
    out += "    vec4 color = current;\n";
    // Added before the fog, so fog covers highlights too. Neither step touches alpha, so the alpha
    // test sees what the stages produced.
    if (key.specular)
        out += "    color.rgb = clamp(color.rgb + vSpecular.rgb, 0.0, 1.0);\n";
    if (key.fogPlace == kFogTable)
        out += "    float fog = clamp(" + FogFormula(key.fogMode, "vFog") + ", 0.0, 1.0);\n";
    else if (key.fogPlace != kFogOff)
        out += "    float fog = vFog;\n";
    if (key.fogPlace != kFogOff)
        out += "    color.rgb = mix(uFogColor.rgb, color.rgb, fog);\n";
    if (key.alphaFunc) {
        // Alpha is rounded to 8 bits to compare as an integer: 0.5 becomes int(127.5 + 0.5) = 128,
        // which passes GREATEREQUAL against a ref of 128 but fails GREATER. uAlphaRef.x is
        // therefore on the 0 to 255 scale.
        out += "    int a8 = int(color.a * 255.0 + 0.5);\n    int ref = int(uAlphaRef.x);\n";
        out += std::string("    if (!(") + CompareOp(key.alphaFunc) + ")) discard;\n";
    }
    out += "    fragColor = color;\n}\n";
    return out;
}

}  // namespace zelplat
