/*
 * Holds the text tables that the GLSL-family translators read: printf formats for declaring and
 * naming the Shader XML's values, a ZKSL-to-GLSL rename table for built-in functions, and name
 * lists of reserved functions. The declaration and variable format arrays are indexed by the
 * GLSLDeclaration and GLSLVariable enums, so their entries must stay in enum order.
 * GLSL21Translator starts from the GLSL_ tables, GLSL31Translator swaps in the GLSL31_ ones, and
 * ESSL30Translator swaps only its declaration formats. Each open-ended array gets an exported
 * count computed with sizeof, so adding a row keeps its count correct.
 */
#include "shadertool/translate/glsl_tables.h"

#include "shadertool/translate/translator.h"

namespace ShaderTool {

// Attribute/varying style; GLSL 1.20 and ESSL 1.00 write the one pixel
// output to gl_FragColor, so it is not declared.
const char* const GLSL_DECLARATION_FORMATS[GLSL_DECLARATION_COUNT] = {
    "attribute %s _in_%s;\n",
    "varying %s _vary_%s;\n",
    "varying %s _vary_%s;\n",
    "",
    "uniform %s _const_%s;\n",
    "uniform %s _const_%s[%i];\n",
    "uniform sampler%s _tex_%s;\n",
};

// The in/out style replaces attribute and varying, and since there is no gl_FragColor the pixel
// output gets its own vec4 declaration; when given (id, id) as described for no location layout,
// printf ignores the second id.
const char* const GLSL31_DECLARATION_FORMATS[GLSL_DECLARATION_COUNT] = {
    "in %s _in_%s;\n",
    "out %s _vary_%s;\n",
    "in %s _vary_%s;\n",
    "out vec4 _out_%s;\n",
    "uniform %s _const_%s;\n",
    "uniform %s _const_%s[%i];\n",
    "uniform sampler%s _tex_%s;\n",
};

// Only the pixel output differs from the GLSL 1.40 table: ESSL30Translator sets location_layout,
// so this format takes the output's index for %i and then its id.
const char* const ESSL30_DECLARATION_FORMATS[GLSL_DECLARATION_COUNT] = {
    "in %s _in_%s;\n",
    "out %s _vary_%s;\n",
    "in %s _vary_%s;\n",
    "layout(location = %i) out vec4 _out_%s;\n",
    "uniform %s _const_%s;\n",
    "uniform %s _const_%s[%i];\n",
    "uniform sampler%s _tex_%s;\n",
};

// The vertex output and the pixel input share the _vary_ prefix, so the names written in the two
// stages match and link. gl_Position and gl_FragColor have no %s, so the id passed to them is
// ignored.
const char* const GLSL_VARIABLE_FORMATS[GLSL_VARIABLE_COUNT] = {
    "_in_%s", "_vary_%s", "gl_Position", "_vary_%s", "gl_FragColor", "_const_%s", "_tex_%s",
};

// The pixel output is named _out_%s here, matching the declaration in GLSL31_DECLARATION_FORMATS.
const char* const GLSL31_VARIABLE_FORMATS[GLSL_VARIABLE_COUNT] = {
    "_in_%s", "_vary_%s", "gl_Position", "_vary_%s", "_out_%s", "_const_%s", "_tex_%s",
};

// InitializeFunctionMap copies one of the two right-hand columns into function_map. In the GLSL
// 1.20 column every sampling row maps to plain "texture", and GetBuiltInFunctionName then appends
// the texture suffix and the level ending, so sampleTextureLod becomes "texture", then the suffix,
// then "Lod".
const GLSLFunctionRename GLSL_FUNCTION_RENAMES[] = {
    {"atan2", "atan", "atan"},
    {"frac", "fract", "fract"},
    {"lerp", "mix", "mix"},
    {"rsqrt", "inversesqrt", "inversesqrt"},
    {"sampleTexture", "texture", "texture"},
    {"sampleTextureGrad", "texture", "textureGrad"},
    {"sampleTextureLod", "texture", "textureLod"},
    {"sampleTextureLodOffset", "texture", "textureLodOffset"},
};

// The array's bound is unknown in the header, so this count is how other files iterate it.
const int GLSL_FUNCTION_RENAME_COUNT = sizeof(GLSL_FUNCTION_RENAMES) / sizeof(GLSL_FUNCTION_RENAMES[0]);

const char* const ESSL20_BUILT_IN_FUNCTIONS[] = {
    // Angles and trigonometry, exponentials.
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "pow", "exp", "log", "exp2", "log2", "sqrt",
    "inversesqrt",
    // Common functions.
    "abs", "sign", "floor", "ceil", "fract", "mod", "min", "max", "clamp", "mix", "step", "smoothstep",
    // Geometry, matrices and vector relations.
    "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract", "matrixCompMult",
    "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal", "notEqual", "any", "all", "not",
    // Textures.
    "texture2D", "texture2DProj", "texture2DLod", "texture2DProjLod", "textureCube", "textureCubeLod",
};

const int ESSL20_BUILT_IN_FUNCTION_COUNT = sizeof(ESSL20_BUILT_IN_FUNCTIONS) / sizeof(ESSL20_BUILT_IN_FUNCTIONS[0]);

// ESSL30Translator::AddDialectNames adds these with NAME_BUILT_IN | NAME_GLOBAL_BUILT_IN, which
// refuses both user functions and global variables of these names.
const char* const ESSL30_BUILT_IN_FUNCTIONS[] = {
    // Angles and trigonometry, exponentials.
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt",
    // Common functions and packing.
    "abs", "sign", "floor", "trunc", "round", "roundEven", "ceil", "fract", "mod", "modf", "min", "max", "clamp",
    "mix", "step", "smoothstep", "isnan", "isinf", "floatBitsToInt", "floatBitsToUint", "intBitsToFloat",
    "uintBitsToFloat", "packSnorm2x16", "unpackSnorm2x16", "packUnorm2x16", "unpackUnorm2x16", "packHalf2x16",
    "unpackHalf2x16",
    // Geometry, matrices and vector relations.
    "length", "distance", "dot", "cross", "normalize", "faceforward", "reflect", "refract", "matrixCompMult",
    "outerProduct", "transpose", "determinant", "inverse", "lessThan", "lessThanEqual", "greaterThan",
    "greaterThanEqual", "equal", "notEqual", "any", "all", "not",
    // Textures and derivatives.
    "textureSize", "texture", "textureProj", "textureLod", "textureOffset", "texelFetch", "texelFetchOffset",
    "textureProjOffset", "textureLodOffset", "textureProjLod", "textureProjLodOffset", "textureGrad",
    "textureGradOffset", "textureProjGrad", "textureProjGradOffset", "dFdx", "dFdy", "fwidth",
};

const int ESSL30_BUILT_IN_FUNCTION_COUNT = sizeof(ESSL30_BUILT_IN_FUNCTIONS) / sizeof(ESSL30_BUILT_IN_FUNCTIONS[0]);

namespace {

// A mask of all four dialect targets; AddKeptFunctions tests it with "kept.targets & target", so
// an entry carrying it applies in every GLSL dialect.
const int kGLTargets = ESSL20 | ESSL30 | GLSL21 | GLSL31;

}  // namespace

// AddKeptFunctions adds an entry only if its targets mask shares a bit with the translator's
// target; a true third field also adds NAME_GLOBAL_BUILT_IN.
const GLSLKeptFunction GLSL_KEPT_FUNCTIONS[] = {
    // Mesa's ES 3.00 compiler: the texture functions of ES 1.00 and of its
    // 3D texture extension.
    {"texture2D", ESSL30, false}, {"texture2DProj", ESSL30, false}, {"texture2DLod", ESSL30, false},
    {"texture2DProjLod", ESSL30, false}, {"textureCube", ESSL30, false}, {"textureCubeLod", ESSL30, false},
    {"texture3D", ESSL30, false}, {"texture3DProj", ESSL30, false}, {"texture3DLod", ESSL30, false},
    {"texture3DProjLod", ESSL30, false},
    // glslangValidator: ES 1.00's derivative extension, and the gather,
    // image and barrier functions of ES 3.10 in ES 3.00.
    {"dFdx", ESSL20, false}, {"dFdy", ESSL20, false}, {"fwidth", ESSL20, false},
    {"textureGather", ESSL30, true}, {"textureGatherOffset", ESSL30, true}, {"textureGatherOffsets", ESSL30, true},
    {"imageLoad", ESSL30, true}, {"imageStore", ESSL30, true}, {"memoryBarrier", ESSL30, true},
    // Mesa takes a call of one of the atomic functions for its own in every
    // dialect.
    {"atomicAdd", kGLTargets, false}, {"atomicMin", kGLTargets, false}, {"atomicMax", kGLTargets, false},
    {"atomicAnd", kGLTargets, false}, {"atomicOr", kGLTargets, false}, {"atomicXor", kGLTargets, false},
    {"atomicExchange", kGLTargets, false}, {"atomicCompSwap", kGLTargets, false},
    {"imageAtomicAdd", kGLTargets, false}, {"imageAtomicMin", kGLTargets, false},
    {"imageAtomicMax", kGLTargets, false}, {"imageAtomicAnd", kGLTargets, false},
    {"imageAtomicOr", kGLTargets, false}, {"imageAtomicXor", kGLTargets, false},
    {"imageAtomicExchange", kGLTargets, false}, {"imageAtomicCompSwap", kGLTargets, false},
};
const int GLSL_KEPT_FUNCTION_COUNT = sizeof(GLSL_KEPT_FUNCTIONS) / sizeof(GLSL_KEPT_FUNCTIONS[0]);

// Slot 0 is the remainder call and slot 1 the saturate call. GLSL 1.40 leaves the remainder empty
// because GLSL31Translator::ProcessOperatorNode never routes % to ProcessModuloOperatorNode.
const char* const GLSL21_SUBSTITUTED_CALLS[SUBSTITUTED_CALL_COUNT] = {"mod", "clamp", nullptr, nullptr, nullptr};
const char* const GLSL31_SUBSTITUTED_CALLS[SUBSTITUTED_CALL_COUNT] = {nullptr, "clamp", nullptr, nullptr, nullptr};

// GLSL21Translator adds these with NAME_TYPE_KEEPING, so a user function of such a name is refused
// only when its result type differs from its first parameter's: float abs(vec3) is refused, vec3
// abs(vec3) is not.
const char* const GLSL_TYPE_KEEPING_BUILT_IN_FUNCTIONS[] = {
    "radians", "degrees", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "asinh", "acosh",
    "atanh", "pow", "exp", "log", "exp2", "log2", "sqrt", "inversesqrt", "abs", "sign", "floor", "trunc", "round",
    "roundEven", "ceil", "fract", "mod", "min", "max", "clamp", "mix", "cross", "normalize", "faceforward",
    "reflect", "refract", "matrixCompMult", "transpose", "inverse", "dFdx", "dFdy", "fwidth",
};
const int GLSL_TYPE_KEEPING_BUILT_IN_FUNCTION_COUNT =
    sizeof(GLSL_TYPE_KEEPING_BUILT_IN_FUNCTIONS) / sizeof(GLSL_TYPE_KEEPING_BUILT_IN_FUNCTIONS[0]);

// step() and smoothstep() give the type of their last parameter.
const char* const GLSL_TYPE_CHANGING_BUILT_IN_FUNCTIONS[] = {
    "step", "smoothstep", "modf", "isnan", "isinf", "length", "distance", "dot", "outerProduct", "determinant",
    "lessThan", "lessThanEqual", "greaterThan", "greaterThanEqual", "equal", "notEqual", "any", "all", "not",
    "ftransform", "noise1", "noise2", "noise3", "noise4",
};
// These are added with plain NAME_BUILT_IN, so any user function of one of these names is refused
// regardless of its signature.
const int GLSL_TYPE_CHANGING_BUILT_IN_FUNCTION_COUNT =
    sizeof(GLSL_TYPE_CHANGING_BUILT_IN_FUNCTIONS) / sizeof(GLSL_TYPE_CHANGING_BUILT_IN_FUNCTIONS[0]);

}  // namespace ShaderTool
