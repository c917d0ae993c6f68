/*
 * Holds the text tables of the HLSL-family translators: three dialect records, filled positionally
 * in the field order of HLSLDialect, and lookups from the frontend's semantics, texture kinds and
 * sampling operators to HLSL spellings. The translators copy dialect fields when they declare
 * structures and special inputs. They call the lookups while writing semantics, HLSL9 tex-function
 * names and texture-object methods.
 */
#include "shadertool/translate/hlsl_tables.h"

#include "shadertool/frontend/shader_info.h"
#include "shadertool/translate/translator.h"

namespace ShaderTool {

namespace {

// Indexed by op - OP_SAMPLE_TEXTURE, so the order must follow the sampling operators: plain, grad,
// lod, lod with offset. Both lod forms share one method, and the offset goes on as an extra
// argument.
const char* const HLSL11_SAMPLER_METHODS[] = {"Sample", "SampleGrad", "SampleLevel", "SampleLevel"};
const char* const PSSL_SAMPLER_METHODS[] = {"Sample", "SampleGradient", "SampleLOD", "SampleLOD"};

struct VertexInputSemantic {
    int semantic;
    const char* name;
};

// Searched linearly, so the order of entries does not matter; a semantic missing here reads as "".
const VertexInputSemantic VERTEX_INPUT_SEMANTICS[] = {
    {INPUT_POSITION, "POSITION"},
    {INPUT_COLOR, "COLOR"},
    {INPUT_TEXTURE_COORDINATE_0, "TEXCOORD0"},
    {INPUT_NORMAL, "NORMAL"},
    {INPUT_TEXTURE_COORDINATE_1, "TEXCOORD1"},
    {INPUT_TANGENT, "TANGENT"},
    {INPUT_BITANGENT, "BINORMAL"},
    {INPUT_4_BONE_INDICES, "BLENDINDICES"},
    {INPUT_4_BONE_WEIGHTS, "BLENDWEIGHT"},
};

}  // namespace

// No constant buffer, instance id, vertex id or sampler methods: constants are plain globals, and
// sampling goes through tex2D-style functions.
const HLSLDialect HLSL9_DIALECT = {
    "COLOR",
    "POSITION",
    false,
    nullptr,
    "float _facing : VFACE",
    nullptr,
    nullptr,
    "input._facing",
    "(input._facing > 0.0f)",
    nullptr,
    nullptr,
    nullptr,
};

const HLSLDialect HLSL11_DIALECT = {
    "SV_TARGET",
    "SV_POSITION",
    true,
    "cbuffer",
    "bool _facing : SV_IsFrontFace",
    "uint _instance_id : SV_InstanceID",
    "uint _vertex_id : SV_VertexID",
    "(input._facing ? 1.0f : -1.0f)",
    "input._facing",
    "int(input._instance_id)",
    "int(input._vertex_id)",
    HLSL11_SAMPLER_METHODS,
};

const HLSLDialect PSSL_DIALECT = {
    "S_TARGET_OUTPUT",
    "S_POSITION",
    true,
    "ConstantBuffer",
    "float _facing : S_FRONT_FACE",
    "uint _instance_id : S_INSTANCE_ID",
    "uint _vertex_id : S_VERTEX_ID",
    "input._facing",
    "(input._facing > 0.0f)",
    "int(input._instance_id)",
    "int(input._vertex_id)",
    PSSL_SAMPLER_METHODS,
};

const char* GetHLSLVertexInputSemanticName(int semantic) {
    for (const VertexInputSemantic& entry : VERTEX_INPUT_SEMANTICS)
        if (entry.semantic == semantic) return entry.name;
    return "";
}

const char* GetHLSLVertexOutputSemanticName(int semantic) {
    switch (semantic) {
    case OUTPUT_COLOR: return "COLOR";
    // Null makes GetVertexOutputSemanticName fall back to the dialect's position semantic, whereas
    // "" yields an empty semantic name.
    case OUTPUT_POSITION: return nullptr;
    case OUTPUT_TEXTURE_COORDINATE: return "TEXCOORD";
    default: return "";
    }
}

const char* GetHLSL9TextureKindName(TextureKind kind) {
    switch (kind) {
    case TEXTURE_2D: return "2D";
    case TEXTURE_3D: return "3D";
    case TEXTURE_CUBE: return "CUBE";
    default: return "";
    }
}

const char* GetHLSL9SamplingEnding(Operator op) {
    switch (op) {
    case OP_SAMPLE_TEXTURE_GRAD: return "grad";
    case OP_SAMPLE_TEXTURE_LOD:
    case OP_SAMPLE_TEXTURE_LOD_OFFSET: return "lod";
    default: return "";
    }
}

const char* const HLSL_SUBSTITUTED_CALLS[SUBSTITUTED_CALL_COUNT] = {nullptr, nullptr, "mul", "all", "any"};

const char* GetHLSLSamplerMethodName(const HLSLDialect& dialect, Operator op) {
    // The range check keeps the subtraction inside the four-entry tables. For example,
    // OP_SAMPLE_TEXTURE_LOD gives index 2, which is "SampleLevel" for HLSL11 and "SampleLOD" for
    // PSSL.
    if (!dialect.sampler_methods || op < OP_SAMPLE_TEXTURE || op > OP_SAMPLE_TEXTURE_LOD_OFFSET) return "";
    return dialect.sampler_methods[op - OP_SAMPLE_TEXTURE];
}

}  // namespace ShaderTool
