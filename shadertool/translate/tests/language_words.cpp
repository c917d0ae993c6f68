/*
 * Keeps, for each shading language the translator deals with, one list of keywords and one list of
 * built-in function names. Each list is a nullptr-terminated array of C strings. A table pairs
 * each language's display name with a mask of target flags and its two lists. Tests can look up
 * one language by its exact name, check whether a word is in a list, ask whether a word is a ZKSL
 * keyword, or collect every word of every language once in table order. All data is constant and
 * built at static initialization, so the functions share no mutable state and can be called in any
 * order.
 */
#include "shadertool/translate/tests/language_words.h"

#include <cstring>
#include <set>

#include "shadertool/frontend/targets.h"

namespace ShaderTool {
namespace testing {

namespace {

// Target mask for the OpenGL-family outputs: the bitwise OR of four target flags from targets.h.
// It is the mask for every GLSL and GLSL ES entry in kLanguageWords, and it goes into the ZKSL
// entry together with kHLSL.
const int kGL = ESSL20 | ESSL30 | GLSL21 | GLSL31;
// Target mask for the HLSL-family outputs. PSSL is one of its three flags, so every HLSL entry in
// the table is tagged with the PSSL target as well. The PSSL entry itself uses only the PSSL flag.
const int kHLSL = HLSL9 | HLSL11 | PSSL;

// ZKSL's keywords, reserved words, built-in variables and entry point.
const char* const ZKSL_KEYWORDS[] = {
    "bool", "float", "float2", "float2x2", "float3", "float3x3", "float4", "float4x4", "int", "int2", "int3",
    "int4", "void", "break", "const", "continue", "discard", "do", "else", "for", "if", "return", "while", "true",
    "false", "bool2", "bool3", "bool4", "case", "default", "in", "inout", "out", "sample", "struct", "switch",
    "Texture2D", "Texture3D", "TextureCube", "uint", "uint2", "uint3", "uint4", "input", "output", "texture",
    "constants", "main", nullptr,
};
// ZKSL's built-in functions, kept apart from its keywords. IsZKSLWord never reads this list, so a
// name such as "lerp" or "saturate" is not reported as a ZKSL word. AllLanguageWords does return
// these names.
const char* const ZKSL_FUNCTIONS[] = {
    "abs", "acos", "all", "any", "asin", "atan", "atan2", "ceil", "clamp", "cos", "cross", "degrees", "distance",
    "dot", "exp", "exp2", "floor", "frac", "length", "lerp", "log", "log2", "max", "min", "normalize", "pow",
    "radians", "reflect", "rsqrt", "sampleTexture", "sampleTextureGrad", "sampleTextureLod",
    "sampleTextureLodOffset", "saturate", "sign", "sin", "smoothstep", "sqrt", "step", "tan", "transpose", nullptr,
};

// The "Reserved" marker only splits the source text. Words before and after it end up in one
// array, and no function here can tell a reserved word from an active keyword. A word that appears
// in several languages is stored once per list, and AllLanguageWords drops the repeats.
const char* const GLSL120_KEYWORDS[] = {
    "attribute", "const", "uniform", "varying", "centroid", "break", "continue", "do", "for", "while", "if",
    "else", "in", "out", "inout", "float", "int", "void", "bool", "true", "false", "invariant", "discard",
    "return", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2",
    "mat4x3", "mat4x4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4",
    "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow", "sampler2DShadow", "struct",
    // Reserved.
    "asm", "class", "union", "enum", "typedef", "template", "this", "packed", "goto", "switch", "default",
    "inline", "noinline", "volatile", "public", "static", "extern", "external", "interface", "long", "short",
    "double", "half", "fixed", "unsigned", "lowp", "mediump", "highp", "precision", "input", "output", "hvec2",
    "hvec3", "hvec4", "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "sampler2DRect", "sampler3DRect",
    "sampler2DRectShadow", "sizeof", "cast", "namespace", "using", nullptr,
};
// Built-in function names for GLSL 1.20. The list must keep its nullptr terminator, because
// ListHolds and AllLanguageWords walk it until they reach that entry and use no length.
const char* const GLSL120_FUNCTIONS[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "pow", "exp", "log", "exp2", "log2",
    "sqrt", "inversesqrt", "abs", "sign", "floor", "ceil", "fract", "mod", "min", "max", "clamp", "mix", "step",
    "smoothstep", "length", "distance", "dot", "cross", "normalize", "ftransform", "faceforward", "reflect",
    "refract", "matrixCompMult", "outerProduct", "transpose", "lessThan", "lessThanEqual", "greaterThan",
    "greaterThanEqual", "equal", "notEqual", "any", "all", "not", "texture1D", "texture1DProj", "texture1DLod",
    "texture1DProjLod", "texture2D", "texture2DProj", "texture2DLod", "texture2DProjLod", "texture3D",
    "texture3DProj", "texture3DLod", "texture3DProjLod", "textureCube", "textureCubeLod", "shadow1D", "shadow2D",
    "shadow1DProj", "shadow2DProj", "shadow1DLod", "shadow2DLod", "shadow1DProjLod", "shadow2DProjLod", "dFdx",
    "dFdy", "fwidth", "noise1", "noise2", "noise3", "noise4", nullptr,
};

// Keywords for GLSL 1.40. The list stands alone rather than extending GLSL 1.20, so words such as
// "attribute" and "varying" are written again here. Dropping a word from this list does not remove
// it from the older one.
const char* const GLSL140_KEYWORDS[] = {
    "attribute", "const", "uniform", "varying", "layout", "centroid", "flat", "smooth", "noperspective", "break",
    "continue", "do", "for", "while", "switch", "case", "default", "if", "else", "in", "out", "inout", "float",
    "int", "void", "bool", "true", "false", "invariant", "discard", "return", "mat2", "mat3", "mat4", "mat2x2",
    "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2", "mat4x3", "mat4x4", "vec2", "vec3", "vec4",
    "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "uint", "uvec2", "uvec3", "uvec4", "lowp", "mediump",
    "highp", "precision", "sampler1D", "sampler2D", "sampler3D", "samplerCube", "sampler1DShadow",
    "sampler2DShadow", "samplerCubeShadow", "sampler1DArray", "sampler2DArray", "sampler1DArrayShadow",
    "sampler2DArrayShadow", "isampler1D", "isampler2D", "isampler3D", "isamplerCube", "isampler1DArray",
    "isampler2DArray", "usampler1D", "usampler2D", "usampler3D", "usamplerCube", "usampler1DArray",
    "usampler2DArray", "sampler2DRect", "sampler2DRectShadow", "isampler2DRect", "usampler2DRect",
    "samplerBuffer", "isamplerBuffer", "usamplerBuffer", "struct",
    // Reserved.
    "common", "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this", "packed",
    "goto", "inline", "noinline", "volatile", "public", "static", "extern", "external", "interface", "long",
    "short", "double", "half", "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3", "hvec4",
    "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "sampler3DRect", "filter", "image1D", "image2D",
    "image3D", "imageCube", "iimage1D", "iimage2D", "iimage3D", "iimageCube", "uimage1D", "uimage2D", "uimage3D",
    "uimageCube", "image1DArray", "image2DArray", "iimage1DArray", "iimage2DArray", "uimage1DArray",
    "uimage2DArray", "image1DShadow", "image2DShadow", "image1DArrayShadow", "image2DArrayShadow", "imageBuffer",
    "iimageBuffer", "uimageBuffer", "sizeof", "cast", "namespace", "using", "row_major", nullptr,
};
// GLSL 1.40 function names, complete in themselves. A lookup through FindLanguageWords("GLSL
// 1.40") sees only this list and never falls back to GLSL120_FUNCTIONS.
const char* const GLSL140_FUNCTIONS[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp", "mix", "step", "smoothstep", "isnan",
    "isinf", "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract",
    "matrixCompMult", "outerProduct", "transpose", "determinant", "inverse", "lessThan", "lessThanEqual",
    "greaterThan", "greaterThanEqual", "equal", "notEqual", "any", "all", "not", "textureSize", "texture",
    "textureProj", "textureLod", "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset",
    "textureLodOffset", "textureProjLod", "textureProjLodOffset", "textureGrad", "textureGradOffset",
    "textureProjGrad", "textureProjGradOffset", "dFdx", "dFdy", "fwidth", "noise1", "noise2", "noise3", "noise4",
    nullptr,
};

// GLSL 4.60 keywords, including the double-precision matrix types and the image types. A name such
// as "sampler3DRect" appears only after the Reserved marker here, but it still matches like any
// other entry.
const char* const GLSL460_KEYWORDS[] = {
    "const", "uniform", "buffer", "shared", "attribute", "varying", "coherent", "volatile", "restrict",
    "readonly", "writeonly", "atomic_uint", "layout", "centroid", "flat", "smooth", "noperspective", "patch",
    "sample", "invariant", "precise", "break", "continue", "do", "for", "while", "switch", "case", "default", "if",
    "else", "subroutine", "in", "out", "inout", "int", "void", "bool", "true", "false", "float", "double",
    "discard", "return", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "uint",
    "uvec2", "uvec3", "uvec4", "dvec2", "dvec3", "dvec4", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4",
    "mat3x2", "mat3x3", "mat3x4", "mat4x2", "mat4x3", "mat4x4", "dmat2", "dmat3", "dmat4", "dmat2x2", "dmat2x3",
    "dmat2x4", "dmat3x2", "dmat3x3", "dmat3x4", "dmat4x2", "dmat4x3", "dmat4x4", "lowp", "mediump", "highp",
    "precision", "sampler1D", "sampler1DShadow", "sampler1DArray", "sampler1DArrayShadow", "isampler1D",
    "isampler1DArray", "usampler1D", "usampler1DArray", "sampler2D", "sampler2DShadow", "sampler2DArray",
    "sampler2DArrayShadow", "isampler2D", "isampler2DArray", "usampler2D", "usampler2DArray", "sampler2DRect",
    "sampler2DRectShadow", "isampler2DRect", "usampler2DRect", "sampler2DMS", "isampler2DMS", "usampler2DMS",
    "sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray", "sampler3D", "isampler3D", "usampler3D",
    "samplerCube", "samplerCubeShadow", "isamplerCube", "usamplerCube", "samplerCubeArray",
    "samplerCubeArrayShadow", "isamplerCubeArray", "usamplerCubeArray", "samplerBuffer", "isamplerBuffer",
    "usamplerBuffer", "image1D", "iimage1D", "uimage1D", "image1DArray", "iimage1DArray", "uimage1DArray",
    "image2D", "iimage2D", "uimage2D", "image2DArray", "iimage2DArray", "uimage2DArray", "image2DRect",
    "iimage2DRect", "uimage2DRect", "image2DMS", "iimage2DMS", "uimage2DMS", "image2DMSArray", "iimage2DMSArray",
    "uimage2DMSArray", "image3D", "iimage3D", "uimage3D", "imageCube", "iimageCube", "uimageCube",
    "imageCubeArray", "iimageCubeArray", "uimageCubeArray", "imageBuffer", "iimageBuffer", "uimageBuffer",
    "struct",
    // Reserved.
    "common", "partition", "active", "asm", "class", "union", "enum", "typedef", "template", "this", "resource",
    "goto", "inline", "noinline", "public", "static", "extern", "external", "interface", "long", "short", "half",
    "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3", "hvec4", "fvec2", "fvec3", "fvec4",
    "filter", "sizeof", "cast", "namespace", "using", "sampler3DRect", nullptr,
};
// GLSL 4.60 function names, the longest function list in the table. Because searches are linear,
// how long ListHolds takes on a miss grows with the size of this list.
const char* const GLSL460_FUNCTIONS[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp", "mix", "step", "smoothstep", "isnan",
    "isinf", "floatBitsToInt", "floatBitsToUint", "intBitsToFloat", "uintBitsToFloat", "fma", "frexp", "ldexp",
    "packUnorm2x16", "packSnorm2x16", "packUnorm4x8", "packSnorm4x8", "unpackUnorm2x16", "unpackSnorm2x16",
    "unpackUnorm4x8", "unpackSnorm4x8", "packHalf2x16", "unpackHalf2x16", "packDouble2x32", "unpackDouble2x32",
    "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract", "matrixCompMult",
    "outerProduct", "transpose", "determinant", "inverse", "lessThan", "lessThanEqual", "greaterThan",
    "greaterThanEqual", "equal", "notEqual", "any", "all", "not", "uaddCarry", "usubBorrow", "umulExtended",
    "imulExtended", "bitfieldExtract", "bitfieldInsert", "bitfieldReverse", "bitCount", "findLSB", "findMSB",
    "textureSize", "textureQueryLod", "textureQueryLevels", "textureSamples", "texture", "textureProj",
    "textureLod", "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset", "textureLodOffset",
    "textureProjLod", "textureProjLodOffset", "textureGrad", "textureGradOffset", "textureProjGrad",
    "textureProjGradOffset", "textureGather", "textureGatherOffset", "textureGatherOffsets",
    "atomicCounterIncrement", "atomicCounterDecrement", "atomicCounter", "atomicCounterAdd",
    "atomicCounterSubtract", "atomicCounterMin", "atomicCounterMax", "atomicCounterAnd", "atomicCounterOr",
    "atomicCounterXor", "atomicCounterExchange", "atomicCounterCompSwap", "atomicAdd", "atomicMin", "atomicMax",
    "atomicAnd", "atomicOr", "atomicXor", "atomicExchange", "atomicCompSwap", "imageSize", "imageSamples",
    "imageLoad", "imageStore", "imageAtomicAdd", "imageAtomicMin", "imageAtomicMax", "imageAtomicAnd",
    "imageAtomicOr", "imageAtomicXor", "imageAtomicExchange", "imageAtomicCompSwap", "dFdx", "dFdy", "dFdxFine",
    "dFdyFine", "dFdxCoarse", "dFdyCoarse", "fwidth", "fwidthFine", "fwidthCoarse", "interpolateAtCentroid",
    "interpolateAtSample", "interpolateAtOffset", "noise1", "noise2", "noise3", "noise4", "EmitStreamVertex",
    "EndStreamPrimitive", "EmitVertex", "EndPrimitive", "barrier", "memoryBarrier", "memoryBarrierAtomicCounter",
    "memoryBarrierBuffer", "memoryBarrierShared", "memoryBarrierImage", "groupMemoryBarrier", "anyInvocation",
    "allInvocations", "allInvocationsEqual", nullptr,
};

// GLSL ES 1.00 keywords. Some words, such as "flat", sit in the reserved part here but are active
// keywords in GLSL ES 3.00. Membership tests still treat every listed word the same way.
const char* const ESSL100_KEYWORDS[] = {
    "attribute", "const", "uniform", "varying", "break", "continue", "do", "for", "while", "if", "else", "in",
    "out", "inout", "float", "int", "void", "bool", "true", "false", "lowp", "mediump", "highp", "precision",
    "invariant", "discard", "return", "mat2", "mat3", "mat4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4",
    "bvec2", "bvec3", "bvec4", "sampler2D", "samplerCube", "struct",
    // Reserved.
    "asm", "class", "union", "enum", "typedef", "template", "this", "packed", "goto", "switch", "default",
    "inline", "noinline", "volatile", "public", "static", "extern", "external", "interface", "flat", "long",
    "short", "double", "half", "fixed", "unsigned", "superp", "input", "output", "hvec2", "hvec3", "hvec4",
    "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "sampler1D", "sampler3D", "sampler1DShadow",
    "sampler2DShadow", "sampler2DRect", "sampler3DRect", "sampler2DRectShadow", "sizeof", "cast", "namespace",
    "using", nullptr,
};
// GLSL ES 1.00 function names. This is the shortest GLSL-family list, limited to the texture2D and
// textureCube lookup families.
const char* const ESSL100_FUNCTIONS[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "pow", "exp", "log", "exp2", "log2",
    "sqrt", "inversesqrt", "abs", "sign", "floor", "ceil", "fract", "mod", "min", "max", "clamp", "mix", "step",
    "smoothstep", "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract",
    "matrixCompMult", "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal", "notEqual", "any",
    "all", "not", "texture2D", "texture2DProj", "texture2DLod", "texture2DProjLod", "textureCube",
    "textureCubeLod", nullptr,
};

// GLSL ES 3.00 keywords. "attribute" and "varying" appear here only after the Reserved marker, yet
// a ListHolds call on this array still finds them.
const char* const ESSL300_KEYWORDS[] = {
    "const", "uniform", "layout", "centroid", "flat", "smooth", "break", "continue", "do", "for", "while",
    "switch", "case", "default", "if", "else", "in", "out", "inout", "float", "int", "void", "bool", "true",
    "false", "invariant", "discard", "return", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2",
    "mat3x3", "mat3x4", "mat4x2", "mat4x3", "mat4x4", "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2",
    "bvec3", "bvec4", "uint", "uvec2", "uvec3", "uvec4", "lowp", "mediump", "highp", "precision", "sampler2D",
    "sampler3D", "samplerCube", "sampler2DShadow", "samplerCubeShadow", "sampler2DArray", "sampler2DArrayShadow",
    "isampler2D", "isampler3D", "isamplerCube", "isampler2DArray", "usampler2D", "usampler3D", "usamplerCube",
    "usampler2DArray", "struct",
    // Reserved.
    "attribute", "varying", "coherent", "volatile", "restrict", "readonly", "writeonly", "resource",
    "atomic_uint", "noperspective", "patch", "sample", "subroutine", "common", "partition", "active", "asm",
    "class", "union", "enum", "typedef", "template", "this", "goto", "inline", "noinline", "public", "static",
    "extern", "external", "interface", "long", "short", "double", "half", "fixed", "unsigned", "superp", "input",
    "output", "hvec2", "hvec3", "hvec4", "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "sampler3DRect",
    "filter", "image1D", "image2D", "image3D", "imageCube", "iimage1D", "iimage2D", "iimage3D", "iimageCube",
    "uimage1D", "uimage2D", "uimage3D", "uimageCube", "image1DArray", "image2DArray", "iimage1DArray",
    "iimage2DArray", "uimage1DArray", "uimage2DArray", "imageBuffer", "iimageBuffer", "uimageBuffer",
    "sampler1D", "sampler1DShadow", "sampler1DArray", "sampler1DArrayShadow", "isampler1D", "isampler1DArray",
    "usampler1D", "usampler1DArray", "sampler2DRect", "sampler2DRectShadow", "isampler2DRect", "usampler2DRect",
    "samplerBuffer", "isamplerBuffer", "usamplerBuffer", "sampler2DMS", "isampler2DMS", "usampler2DMS",
    "sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray", "sizeof", "cast", "namespace", "using", nullptr,
};
// GLSL ES 3.00 function names. The list has only a subset of the pack and unpack functions and no
// atomic or image functions.
const char* const ESSL300_FUNCTIONS[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp", "mix", "step", "smoothstep", "isnan",
    "isinf", "floatBitsToInt", "floatBitsToUint", "intBitsToFloat", "uintBitsToFloat", "packSnorm2x16",
    "unpackSnorm2x16", "packUnorm2x16", "unpackUnorm2x16", "packHalf2x16", "unpackHalf2x16", "length",
    "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract", "matrixCompMult",
    "outerProduct", "transpose", "determinant", "inverse", "lessThan", "lessThanEqual", "greaterThan",
    "greaterThanEqual", "equal", "notEqual", "any", "all", "not", "textureSize", "texture", "textureProj",
    "textureLod", "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset", "textureLodOffset",
    "textureProjLod", "textureProjLodOffset", "textureGrad", "textureGradOffset", "textureProjGrad",
    "textureProjGradOffset", "dFdx", "dFdy", "fwidth", nullptr,
};

// GLSL ES 3.20 keywords. Like every other list, this one holds a complete set for the language and
// does not add to ESSL300_KEYWORDS.
const char* const ESSL320_KEYWORDS[] = {
    "const", "uniform", "buffer", "shared", "coherent", "volatile", "restrict", "readonly", "writeonly",
    "atomic_uint", "layout", "centroid", "flat", "smooth", "patch", "sample", "precise", "break", "continue",
    "do", "for", "while", "switch", "case", "default", "if", "else", "in", "out", "inout", "float", "int",
    "void", "bool", "true", "false", "invariant", "discard", "return", "mat2", "mat3", "mat4", "mat2x2",
    "mat2x3", "mat2x4", "mat3x2", "mat3x3", "mat3x4", "mat4x2", "mat4x3", "mat4x4", "vec2", "vec3", "vec4",
    "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "uint", "uvec2", "uvec3", "uvec4", "lowp", "mediump",
    "highp", "precision", "sampler2D", "sampler3D", "samplerCube", "sampler2DShadow", "samplerCubeShadow",
    "sampler2DArray", "sampler2DArrayShadow", "samplerCubeArray", "samplerCubeArrayShadow", "samplerBuffer",
    "sampler2DMS", "sampler2DMSArray", "isampler2D", "isampler3D", "isamplerCube", "isampler2DArray",
    "isamplerCubeArray", "isamplerBuffer", "isampler2DMS", "isampler2DMSArray", "usampler2D", "usampler3D",
    "usamplerCube", "usampler2DArray", "usamplerCubeArray", "usamplerBuffer", "usampler2DMS",
    "usampler2DMSArray", "image2D", "iimage2D", "uimage2D", "image2DArray", "iimage2DArray", "uimage2DArray",
    "image3D", "iimage3D", "uimage3D", "imageCube", "iimageCube", "uimageCube", "imageCubeArray",
    "iimageCubeArray", "uimageCubeArray", "imageBuffer", "iimageBuffer", "uimageBuffer", "struct",
    // Reserved.
    "attribute", "varying", "noperspective", "subroutine", "common", "partition", "active", "asm", "class",
    "union", "enum", "typedef", "template", "this", "resource", "goto", "inline", "noinline", "public", "static",
    "extern", "external", "interface", "long", "short", "double", "half", "fixed", "unsigned", "superp", "input",
    "output", "hvec2", "hvec3", "hvec4", "dvec2", "dvec3", "dvec4", "fvec2", "fvec3", "fvec4", "filter",
    "sizeof", "cast", "namespace", "using", "sampler3DRect", "image1D", "iimage1D", "uimage1D", "image1DArray",
    "iimage1DArray", "uimage1DArray", "sampler1D", "sampler1DShadow", "sampler1DArray", "sampler1DArrayShadow",
    "isampler1D", "isampler1DArray", "usampler1D", "usampler1DArray", "sampler2DRect", "sampler2DRectShadow",
    "isampler2DRect", "usampler2DRect", nullptr,
};
// GLSL ES 3.20 function names, covering the atomic, image, interpolation and geometry-stage
// functions. The nullptr at the end stops every scan.
const char* const ESSL320_FUNCTIONS[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp", "mix", "step", "smoothstep", "isnan",
    "isinf", "floatBitsToInt", "floatBitsToUint", "intBitsToFloat", "uintBitsToFloat", "fma", "frexp", "ldexp",
    "packUnorm2x16", "packSnorm2x16", "packUnorm4x8", "packSnorm4x8", "unpackUnorm2x16", "unpackSnorm2x16",
    "unpackUnorm4x8", "unpackSnorm4x8", "packHalf2x16", "unpackHalf2x16", "length", "distance", "dot", "cross",
    "normalize", "faceforward", "reflect", "refract", "matrixCompMult", "outerProduct", "transpose",
    "determinant", "inverse", "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal",
    "notEqual", "any", "all", "not", "uaddCarry", "usubBorrow", "umulExtended", "imulExtended", "bitfieldExtract",
    "bitfieldInsert", "bitfieldReverse", "bitCount", "findLSB", "findMSB", "textureSize", "texture",
    "textureProj", "textureLod", "textureOffset", "texelFetch", "texelFetchOffset", "textureProjOffset",
    "textureLodOffset", "textureProjLod", "textureProjLodOffset", "textureGrad", "textureGradOffset",
    "textureProjGrad", "textureProjGradOffset", "textureGather", "textureGatherOffset", "textureGatherOffsets",
    "atomicCounterIncrement", "atomicCounterDecrement", "atomicCounter", "atomicAdd", "atomicMin", "atomicMax",
    "atomicAnd", "atomicOr", "atomicXor", "atomicExchange", "atomicCompSwap", "imageSize", "imageLoad",
    "imageStore", "imageAtomicAdd", "imageAtomicMin", "imageAtomicMax", "imageAtomicAnd", "imageAtomicOr",
    "imageAtomicXor", "imageAtomicExchange", "imageAtomicCompSwap", "dFdx", "dFdy", "fwidth",
    "interpolateAtCentroid", "interpolateAtSample", "interpolateAtOffset", "EmitVertex", "EndPrimitive",
    "barrier", "memoryBarrier", "memoryBarrierAtomicCounter", "memoryBarrierBuffer", "memoryBarrierShared",
    "memoryBarrierImage", "groupMemoryBarrier", nullptr,
};

// Shader model 3 as the compilers of effect files read it.
const char* const HLSL3_KEYWORDS[] = {
    "asm", "asm_fragment", "bool", "column_major", "compile", "compile_fragment", "const", "discard", "do", "double", "else", "extern", "false", "float", "for", "half", "if", "in", "inline", "inout", "int",
    "matrix", "out", "pass", "pixelfragment", "PixelShader", "pixelshader", "PIXELSHADER", "register", "return",
    "row_major", "sampler", "sampler1D", "sampler2D", "sampler3D", "samplerCUBE", "sampler_state", "shared",
    "stateblock", "stateblock_state", "static", "string", "struct", "technique", "texture", "texture1D",
    "texture2D", "texture3D", "textureCUBE", "true", "typedef", "uniform", "vector", "vertexfragment",
    "VertexShader", "vertexshader", "VERTEXSHADER", "void", "volatile", "while", "break", "continue", "dword",
    "float1", "float2", "float3", "float4", "float1x1", "float2x3", "float4x4", "half1", "half2", "half3", "half4",
    "half3x3", "int1", "int2", "int3", "int4", "bool1", "bool2", "bool3", "bool4", "double1", "double4",
    // Reserved.
    "auto", "case", "catch", "char", "class", "const_cast", "default", "delete", "dynamic_cast", "enum",
    "explicit", "friend", "goto", "long", "mutable", "namespace", "new", "operator", "private", "protected",
    "public", "reinterpret_cast", "short", "signed", "sizeof", "static_cast", "switch", "template", "this",
    "throw", "try", "typename", "union", "unsigned", "using", "virtual", nullptr,
};
// Shader model 3 intrinsic functions. strcmp is case-sensitive, so the lookups here treat words
// that differ only in case as distinct. For example, "PixelShader", "pixelshader" and
// "PIXELSHADER" in HLSL3_KEYWORDS are three separate entries.
const char* const HLSL3_FUNCTIONS[] = {
    "abs", "acos", "all", "any", "asin", "atan", "atan2", "ceil", "clamp", "clip", "cos", "cosh", "cross",
    "D3DCOLORtoUBYTE4", "ddx", "ddy", "degrees", "determinant", "distance", "dot", "exp", "exp2", "faceforward",
    "floor", "fmod", "frac", "frexp", "fwidth", "isfinite", "isinf", "isnan", "ldexp", "length", "lerp", "lit",
    "log", "log10", "log2", "max", "min", "modf", "mul", "noise", "normalize", "pow", "radians", "reflect",
    "refract", "round", "rsqrt", "saturate", "sign", "sin", "sincos", "sinh", "smoothstep", "sqrt", "step", "tan",
    "tanh", "tex1D", "tex1Dbias", "tex1Dgrad", "tex1Dlod", "tex1Dproj", "tex2D", "tex2Dbias", "tex2Dgrad",
    "tex2Dlod", "tex2Dproj", "tex3D", "tex3Dbias", "tex3Dgrad", "tex3Dlod", "tex3Dproj", "texCUBE", "texCUBEbias",
    "texCUBEgrad", "texCUBElod", "texCUBEproj", "transpose", "trunc", nullptr,
};

// Shader model 4 adds the resource objects, the geometry stage and the
// constant buffers.
const char* const HLSL4_KEYWORDS[] = {
    "BlendState", "Buffer", "cbuffer", "centroid", "DepthStencilState", "DepthStencilView", "GeometryShader",
    "line", "lineadj", "linear", "LineStream", "nointerpolation", "noperspective", "point", "PointStream",
    "RasterizerState", "RenderTargetView", "sample", "SamplerState", "SamplerComparisonState", "tbuffer",
    "technique10", "Texture1D", "Texture1DArray", "Texture2D", "Texture2DArray", "Texture2DMS",
    "Texture2DMSArray", "Texture3D", "TextureCube", "TextureCubeArray", "triangle", "triangleadj",
    "TriangleStream", "uint", "uint1", "uint2", "uint3", "uint4", "uint2x2", "snorm", "unorm", "precise",
    "export", "interface", nullptr,
};
// Holds only the functions shader model 4 adds. The "HLSL shader model 4" entry points at this
// list alone, so FindLanguageWords followed by ListHolds will not find "abs" there. A caller who
// wants the full model must also search the shader model 3 entry.
const char* const HLSL4_FUNCTIONS[] = {
    "asfloat", "asint", "asuint", "countbits", "f16tof32", "f32tof16", "firstbithigh", "firstbitlow",
    "GetRenderTargetSampleCount", "GetRenderTargetSamplePosition", "reversebits", "rcp", nullptr,
};

// Shader model 5 adds the tessellation and compute stages, the writable
// resources and the minimum-precision types.
const char* const HLSL5_KEYWORDS[] = {
    "AppendStructuredBuffer", "ByteAddressBuffer", "ComputeShader", "ConsumeStructuredBuffer", "DomainShader",
    "fxgroup", "globallycoherent", "groupshared", "HullShader", "Hullshader", "InputPatch", "OutputPatch",
    "packoffset", "RWBuffer", "RWByteAddressBuffer", "RWStructuredBuffer", "RWTexture1D", "RWTexture1DArray",
    "RWTexture2D", "RWTexture2DArray", "RWTexture3D", "StructuredBuffer", "technique11", "min16float",
    "min10float", "min16int", "min12int", "min16uint", "min16float4", "min12int2", "NULL", "CompileShader",
    "RasterizerOrderedBuffer", "RasterizerOrderedByteAddressBuffer", "RasterizerOrderedStructuredBuffer",
    "RasterizerOrderedTexture1D", "RasterizerOrderedTexture2D", "RasterizerOrderedTexture3D", "ConstantBuffer",
    "TextureBuffer", nullptr,
};
// Functions added by shader model 5. Like the shader model 4 lists, this one holds only additions
// and has nothing inherited from the earlier models.
const char* const HLSL5_FUNCTIONS[] = {
    "abort", "AllMemoryBarrier", "AllMemoryBarrierWithGroupSync", "asdouble", "CheckAccessFullyMapped",
    "ddx_coarse", "ddx_fine", "ddy_coarse", "ddy_fine", "DeviceMemoryBarrier", "DeviceMemoryBarrierWithGroupSync",
    "dst", "errorf", "EvaluateAttributeAtCentroid", "EvaluateAttributeAtSample", "EvaluateAttributeSnapped",
    "fma", "GroupMemoryBarrier", "GroupMemoryBarrierWithGroupSync", "InterlockedAdd", "InterlockedAnd",
    "InterlockedCompareExchange", "InterlockedCompareStore", "InterlockedExchange", "InterlockedMax",
    "InterlockedMin", "InterlockedOr", "InterlockedXor", "mad", "msad4", "printf", "Process2DQuadTessFactorsAvg",
    "Process2DQuadTessFactorsMax", "Process2DQuadTessFactorsMin", "ProcessIsolineTessFactors",
    "ProcessQuadTessFactorsAvg", "ProcessQuadTessFactorsMax", "ProcessQuadTessFactorsMin",
    "ProcessTriTessFactorsAvg", "ProcessTriTessFactorsMax", "ProcessTriTessFactorsMin", nullptr,
};

// PSSL's own words beside HLSL's.
const char* const PSSL_KEYWORDS[] = {
    "ConstantBuffer", "DataBuffer", "RW_DataBuffer", "RegularBuffer", "RW_RegularBuffer", "ByteBuffer",
    "RW_ByteBuffer", "AppendRegularBuffer", "ConsumeRegularBuffer", "RW_Texture1D", "RW_Texture1D_Array",
    "RW_Texture2D", "RW_Texture2D_Array", "RW_Texture3D", "MS_Texture2D", "MS_Texture2D_Array", "Texture1D_Array",
    "Texture2D_Array", "TextureCube_Array", "PointBuffer", "LineBuffer", "TriangleBuffer",
    "thread_group_memory", "nointerp", "nopersp", "short", "ushort", "long", "ulong", "ushort2", "ulong4",
    "short3", nullptr,
};
// PSSL intrinsics that sit beside the HLSL ones. Only this list and PSSL_KEYWORDS are tied to the
// PSSL entry, which is tagged with the single PSSL target flag.
const char* const PSSL_FUNCTIONS[] = {
    "ThreadGroupMemoryBarrier", "ThreadGroupMemoryBarrierSync", "SharedMemoryBarrier", "AtomicAdd", "AtomicMin",
    "AtomicMax", "AtomicAnd", "AtomicOr", "AtomicXor", "AtomicExchange", "AtomicCmpExchange", nullptr,
};

}  // namespace

// The table that all lookups go through. Each entry gives, in order, the name FindLanguageWords
// matches against, a mask of target flags, the keyword list and the function list. ZKSL is tagged
// with every flag from both kGL and kHLSL. The table order decides the order of AllLanguageWords'
// result, so reordering entries changes which language a word is first collected from.
const LanguageWords kLanguageWords[] = {
    {"ZKSL", kGL | kHLSL, ZKSL_KEYWORDS, ZKSL_FUNCTIONS},
    {"GLSL 1.20", kGL, GLSL120_KEYWORDS, GLSL120_FUNCTIONS},
    {"GLSL 1.40", kGL, GLSL140_KEYWORDS, GLSL140_FUNCTIONS},
    {"GLSL 4.60", kGL, GLSL460_KEYWORDS, GLSL460_FUNCTIONS},
    {"GLSL ES 1.00", kGL, ESSL100_KEYWORDS, ESSL100_FUNCTIONS},
    {"GLSL ES 3.00", kGL, ESSL300_KEYWORDS, ESSL300_FUNCTIONS},
    {"GLSL ES 3.20", kGL, ESSL320_KEYWORDS, ESSL320_FUNCTIONS},
    {"HLSL shader model 3", kHLSL, HLSL3_KEYWORDS, HLSL3_FUNCTIONS},
    {"HLSL shader model 4", kHLSL, HLSL4_KEYWORDS, HLSL4_FUNCTIONS},
    {"HLSL shader model 5", kHLSL, HLSL5_KEYWORDS, HLSL5_FUNCTIONS},
    {"PSSL", PSSL, PSSL_KEYWORDS, PSSL_FUNCTIONS},
};
// Derived from the array size, so adding or removing an entry updates it with no other change.
// With the eleven entries shown it evaluates to 11.
const int kLanguageWordCount = sizeof(kLanguageWords) / sizeof(kLanguageWords[0]);

// Returns the table entry whose name equals language exactly and case-sensitively, for example
// "GLSL ES 3.00". The pointer refers into the static table, so it stays valid for the whole
// program and must not be freed. language must not be null, because it goes straight to strcmp.
const LanguageWords* FindLanguageWords(const char* language) {
    // A linear scan in table order. All eleven names are distinct, so at most one entry can match
    // and the order only affects speed.
    for (const LanguageWords& words : kLanguageWords)
        if (strcmp(words.language, language) == 0) return &words;
    // Reached on any near miss, such as "glsl 1.20" (wrong case) or "GLSL 1.2" (incomplete).
    // Callers must check for nullptr before using the result.
    return nullptr;
}

// Reports whether word equals an element of a nullptr-terminated list. The comparison is exact and
// case-sensitive. word must not be null, since it is passed to strcmp.
bool ListHolds(const char* const* list, const char* word) {
    // The list check lets a null list pointer through with no elements read. The *list check stops
    // at the terminator, so a list that holds only nullptr yields no match.
    for (; list && *list; ++list)
        if (strcmp(*list, word) == 0) return true;
    // Covers three cases: a null list, an empty list and a word that is not in the list.
    return false;
}

// True only for words in ZKSL_KEYWORDS that are not among the five names in kNames. For example,
// "float4" gives true, while "main", "input" and "abs" all give false: "main" and "input" are
// excluded by kNames, and "abs" is only in the function list, which is never searched.
bool IsZKSLWord(const char* word) {
    // Names kept out of IsZKSLWord's answer even though they sit in ZKSL_KEYWORDS. The list is
    // nullptr-terminated so ListHolds can walk it, and it is static so it is built once.
    static const char* const kNames[] = {"input", "output", "texture", "constants", "main", nullptr};
    // Does two linear scans. The && skips the second scan whenever the word is not a ZKSL keyword
    // at all.
    return ListHolds(ZKSL_KEYWORDS, word) && !ListHolds(kNames, word);
}

// Collects every keyword and function name from every table entry, with each distinct string
// appearing once. Words keep the order in which they are first met. The five names IsZKSLWord
// excludes are still returned here.
std::vector<std::string> AllLanguageWords() {
    // Holds the result in first-seen order. This order is stable from run to run because it
    // follows the table and the lists rather than the set.
    std::vector<std::string> words;
    // Tracks the strings already added. Its insert result decides whether a string is new, so the
    // vector never gets a duplicate. For example, "const" is taken from ZKSL and later skipped in
    // GLSL 1.20.
    std::set<std::string> seen;
    // Visits the entries in table order, and within each entry the keywords before the functions.
    // The inner loop dereferences each list without a null check, so every entry must point at a
    // real, terminated array. A word listed both as a keyword and as a function is recorded when
    // it is first met.
    for (const LanguageWords& language : kLanguageWords)
        for (const char* const* list : {language.keywords, language.functions})
            for (; *list; ++list)
                if (seen.insert(*list).second) words.push_back(*list);
    // Returned by value. The vector owns std::string copies, so the result does not depend on the
    // static arrays, and its size equals the number of distinct words across all lists.
    return words;
}

}  // namespace testing
}  // namespace ShaderTool
