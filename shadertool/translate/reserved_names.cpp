#include "shadertool/translate/reserved_names.h"

#include <cstring>

#include "shadertool/frontend/name_index.h"

namespace ShaderTool {

const char kHelperFunctionPrefix[] = "_assign_";
const char kConditionalTemporaryPrefix[] = "_cond_";

namespace {

// Keywords and reserved words of GLSL 1.20 and 1.40 and of ES 1.00 and 3.00
// that ZKSL takes as ordinary identifiers, and the words of later versions
// that the compilers refuse in these dialects too: the image, multisample
// and cube-array types, the memory qualifiers and atomic_uint (ES 3.00 and,
// for the images, GLSL 1.40 in glslangValidator), and the double matrices
// (every dialect in Mesa). Every GL-family target refuses them all, so that
// a file that translates for one translates for the others.
const char* const GLSL_RESERVED_WORDS[] = {
    "attribute", "const", "uniform", "varying", "buffer", "shared", "layout", "centroid", "flat", "smooth",
    "noperspective", "patch", "sample", "invariant", "precise", "precision", "lowp", "mediump", "highp", "in",
    "out", "inout", "break", "continue", "do", "for", "while", "switch", "case", "default", "if", "else",
    "discard", "return", "true", "false", "subroutine", "float", "int", "void", "bool", "uint", "double",
    "vec2", "vec3", "vec4", "ivec2", "ivec3", "ivec4", "bvec2", "bvec3", "bvec4", "uvec2", "uvec3", "uvec4",
    "dvec2", "dvec3", "dvec4", "mat2", "mat3", "mat4", "mat2x2", "mat2x3", "mat2x4", "mat3x2", "mat3x3",
    "mat3x4", "mat4x2", "mat4x3", "mat4x4", "sampler1D", "sampler2D", "sampler3D", "samplerCube",
    "sampler1DShadow", "sampler2DShadow", "samplerCubeShadow", "sampler1DArray", "sampler2DArray",
    "sampler1DArrayShadow", "sampler2DArrayShadow", "isampler1D", "isampler2D", "isampler3D", "isamplerCube",
    "isampler1DArray", "isampler2DArray", "usampler1D", "usampler2D", "usampler3D", "usamplerCube",
    "usampler1DArray", "usampler2DArray", "sampler2DRect", "sampler2DRectShadow", "isampler2DRect",
    "usampler2DRect", "samplerBuffer", "isamplerBuffer", "usamplerBuffer", "sampler3DRect",
    "samplerExternalOES", "struct", "common", "partition", "active", "asm", "class", "union", "enum",
    "typedef", "template", "this", "packed", "resource", "goto", "inline", "noinline", "volatile", "public",
    "static", "extern", "external", "interface", "long", "short", "half", "fixed", "unsigned", "superp",
    "input", "output", "hvec2", "hvec3", "hvec4", "fvec2", "fvec3", "fvec4", "filter", "sizeof", "cast",
    "namespace", "using", "row_major", "coherent", "restrict", "readonly", "writeonly", "atomic_uint", "dmat2",
    "dmat3", "dmat4", "dmat2x2", "dmat2x3", "dmat2x4", "dmat3x2", "dmat3x3", "dmat3x4", "dmat4x2", "dmat4x3",
    "dmat4x4", "image1D", "image2D", "image3D", "imageCube", "image1DArray", "image2DArray", "image2DRect",
    "imageBuffer", "image2DMS", "image2DMSArray", "imageCubeArray", "image1DShadow", "image2DShadow",
    "image1DArrayShadow", "image2DArrayShadow", "iimage1D", "iimage2D", "iimage3D", "iimageCube", "iimage1DArray",
    "iimage2DArray", "iimage2DRect", "iimageBuffer", "iimage2DMS", "iimage2DMSArray", "iimageCubeArray",
    "uimage1D", "uimage2D", "uimage3D", "uimageCube", "uimage1DArray", "uimage2DArray", "uimage2DRect",
    "uimageBuffer", "uimage2DMS", "uimage2DMSArray", "uimageCubeArray", "sampler2DMS", "isampler2DMS",
    "usampler2DMS", "sampler2DMSArray", "isampler2DMSArray", "usampler2DMSArray", "samplerCubeArray",
    "samplerCubeArrayShadow", "isamplerCubeArray", "usamplerCubeArray", nullptr,
};

// Keywords and reserved words of every HLSL dialect that ZKSL takes as
// ordinary names, and the structures the translation declares with the
// members it adds to the input structure.
const char* const HLSL_RESERVED_WORDS[] = {
    "AppendStructuredBuffer", "asm", "asm_fragment", "BlendState", "bool", "break", "Buffer", "ByteAddressBuffer",
    "case", "cbuffer", "centroid", "class", "column_major", "compile", "compile_fragment", "CompileShader", "const",
    "continue", "ComputeShader", "ConsumeStructuredBuffer", "default", "DepthStencilState", "DepthStencilView",
    "discard", "do", "double", "DomainShader", "dword", "else", "export", "extern", "false", "float", "for",
    "fxgroup", "GeometryShader", "groupshared", "half", "Hullshader", "HullShader", "if", "in", "inline", "inout",
    "InputPatch", "int", "interface", "line", "lineadj", "linear", "LineStream", "matrix", "namespace",
    "nointerpolation", "noperspective", "NULL", "out", "OutputPatch", "packoffset", "pass", "pixelfragment",
    "PixelShader", "point", "PointStream", "precise", "RasterizerState", "RenderTargetView", "return", "register",
    "row_major", "RWBuffer", "RWByteAddressBuffer", "RWStructuredBuffer", "RWTexture1D", "RWTexture1DArray",
    "RWTexture2D", "RWTexture2DArray", "RWTexture3D", "sample", "sampler", "SamplerState", "SamplerComparisonState",
    "shared", "snorm", "stateblock", "stateblock_state", "static", "string", "struct", "switch", "StructuredBuffer",
    "tbuffer", "technique", "technique10", "technique11", "texture", "Texture1D", "Texture1DArray", "Texture2D",
    "Texture2DArray", "Texture2DMS", "Texture2DMSArray", "Texture3D", "TextureCube", "TextureCubeArray", "true",
    "typedef", "triangle", "triangleadj", "TriangleStream", "uint", "uniform", "unorm", "unsigned", "vector",
    "vertexfragment", "VertexShader", "void", "volatile", "while", "min16float", "min10float", "min16int",
    "min12int", "min16uint", "sampler1D", "sampler2D", "sampler3D", "samplerCUBE", "sampler_state",
    "globallycoherent", "ConstantBuffer",
    // Reserved for the language's future.
    "auto", "catch", "char", "const_cast", "delete", "dynamic_cast", "enum", "explicit", "friend", "goto", "long",
    "mutable", "new", "operator", "private", "protected", "public", "reinterpret_cast", "short", "signed", "sizeof",
    "static_cast", "template", "this", "throw", "try", "typename", "union", "using", "virtual",
    // The entry point's structures, and the members the special inputs add
    // to the input structure: no name of the source reaches a member, but
    // the source keeps out of every name the translation writes.
    "VertexInput", "VertexOutput", "PixelInput", "PixelOutput", "_facing", "_instance_id", "_vertex_id",
    nullptr,
};

// The texture types and shader objects of the effect syntax that shader
// model 3 compilers read.
const char* const HLSL9_RESERVED_WORDS[] = {
    "texture1D", "texture2D", "texture3D", "textureCUBE", "pixelshader", "vertexshader", "PIXELSHADER",
    "VERTEXSHADER", nullptr,
};

// The types of later shader models, and the constant buffer's name.
const char* const HLSL11_RESERVED_WORDS[] = {
    "RasterizerOrderedBuffer", "RasterizerOrderedByteAddressBuffer", "RasterizerOrderedStructuredBuffer",
    "RasterizerOrderedTexture1D", "RasterizerOrderedTexture2D", "RasterizerOrderedTexture3D", "Constants", nullptr,
};

// PSSL's own buffer, texture and qualifier words and types, and the
// constant buffer's name.
const char* const PSSL_RESERVED_WORDS[] = {
    "DataBuffer", "RW_DataBuffer", "RegularBuffer", "RW_RegularBuffer", "ByteBuffer",
    "RW_ByteBuffer", "AppendRegularBuffer", "ConsumeRegularBuffer", "RW_Texture1D", "RW_Texture1D_Array",
    "RW_Texture2D", "RW_Texture2D_Array", "RW_Texture3D", "MS_Texture2D", "MS_Texture2D_Array", "Texture1D_Array",
    "Texture2D_Array", "TextureCube_Array", "PointBuffer", "LineBuffer", "TriangleBuffer", "thread_group_memory",
    "nointerp", "nopersp", "ushort", "ulong", "Constants", nullptr,
};

const char* const HLSL_SCALAR_TYPES[] = {"bool",       "int",        "uint",     "dword",    "half",
                                         "float",      "double",     "min16float", "min10float", "min16int",
                                         "min12int",   "min16uint",  nullptr};
// With HLSL's minimum-precision types, which the texts' HLSL front end
// keeps from names.
const char* const PSSL_SCALAR_TYPES[] = {"bool",       "int",        "uint",     "half",     "float",
                                         "double",     "short",      "ushort",   "long",     "ulong",
                                         "min16float", "min10float", "min16int", "min12int", "min16uint",
                                         nullptr};

// The prefixes of the names each family writes of its own: the Shader XML's
// vertex inputs, varyings, pixel outputs, constants and textures (and
// HLSL's sampler states, and HLSL9's reciprocal texture sizes, which are
// constants), the helper functions, and (HLSL) the temporaries of split
// conditional operators. GLSL's own names begin with "gl_", and the
// macros its compilers define (GL_ES, GL_FRAGMENT_PRECISION_HIGH) and a
// driver may define for any extension it has with "GL_"; the HLSL
// compilers' macros (__LINE__, __FILE__, __HLSL_VERSION) begin with "__",
// which C reserves for them.
// A family refuses the prefixes of all its dialects (GLSL21 and ESSL20
// write no "_out_", HLSL9 no "_smp_"), as the GL family refuses the words
// of all its dialects, so that a file that translates for one translates
// for the others.
const char* const GLSL_PREFIXES[] = {
    "gl_", "GL_", "_in_", "_vary_", "_out_", "_const_", "_tex_", kHelperFunctionPrefix, nullptr,
};
const char* const HLSL_PREFIXES[] = {
    "_const_", "_tex_", "_smp_", kHelperFunctionPrefix, kConditionalTemporaryPrefix, "__", nullptr,
};

// Each row's words as one hashed set, built once per process.
class RowWords {
public:
    RowWords() {
        for (int row = 0; row < kTargetCount; ++row)
            for (const char* const* list : kReservedNames[row].word_lists)
                for (; list && *list; ++list) words[row].Insert(*list);
    }
    RowWords(const RowWords&) = delete;
    RowWords& operator=(const RowWords&) = delete;

    NameSet words[kTargetCount];
};

const RowWords& Words() {
    static const RowWords words;
    return words;
}

// What the rules of each row need, built once per process: its scalar
// types as a hashed set, and the first characters of its prefixes, which
// most names pass.
class RowForms {
public:
    RowForms() {
        for (int row = 0; row < kTargetCount; ++row) {
            for (const char* const* scalar = kReservedNames[row].sized_scalar_types; scalar && *scalar; ++scalar)
                scalars[row].Insert(*scalar);
            for (const char* const* prefix = kReservedNames[row].prefixes; prefix && *prefix; ++prefix)
                prefix_starts[row][static_cast<unsigned char>(**prefix)] = true;
        }
    }
    RowForms(const RowForms&) = delete;
    RowForms& operator=(const RowForms&) = delete;

    NameSet scalars[kTargetCount];
    bool prefix_starts[kTargetCount][256] = {};
};

const RowForms& Forms() {
    static const RowForms forms;
    return forms;
}

bool IsSize(char c) { return c >= '1' && c <= '4'; }

bool IsSizedTypeName(const NameSet& scalars, const char* name, size_t length) {
    if (length >= 2 && IsSize(name[length - 1]) && scalars.Contains(name, length - 1)) return true;
    return length >= 4 && IsSize(name[length - 3]) && name[length - 2] == 'x' && IsSize(name[length - 1]) &&
           scalars.Contains(name, length - 3);
}

bool HasPrefix(const ReservedNames& row, int index, const char* name) {
    if (!Forms().prefix_starts[index][static_cast<unsigned char>(*name)]) return false;
    for (const char* const* prefix = row.prefixes; prefix && *prefix; ++prefix)
        if (strncmp(name, *prefix, strlen(*prefix)) == 0) return true;
    return false;
}

}  // namespace

// The GL family refuses one list, the names its languages keep for
// themselves and the prefixes of its texts and its compilers' macros, and
// writes the Shader XML's ids after prefixes; the HLSL dialects refuse the
// words of every HLSL dialect and their own, the sized forms of their
// scalar types and the prefixes of their texts and their compilers'
// macros, and write those ids bare.
const ReservedNames kReservedNames[kTargetCount] = {
    {ESSL20, {GLSL_RESERVED_WORDS, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {ESSL30, {GLSL_RESERVED_WORDS, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {GLSL21, {GLSL_RESERVED_WORDS, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {GLSL31, {GLSL_RESERVED_WORDS, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {HLSL9, {HLSL_RESERVED_WORDS, HLSL9_RESERVED_WORDS}, HLSL_SCALAR_TYPES, HLSL_PREFIXES, nullptr, true},
    {HLSL11, {HLSL_RESERVED_WORDS, HLSL11_RESERVED_WORDS}, HLSL_SCALAR_TYPES, HLSL_PREFIXES, nullptr, true},
    {PSSL, {HLSL_RESERVED_WORDS, PSSL_RESERVED_WORDS}, PSSL_SCALAR_TYPES, HLSL_PREFIXES, nullptr, true},
};

const ReservedNames* GetReservedNames(int target) {
    for (const ReservedNames& row : kReservedNames)
        if (row.target == target) return &row;
    return nullptr;
}

bool IsReservedName(int target, const char* name) {
    const ReservedNames* row = GetReservedNames(target);
    if (!row || !name) return false;
    int index = static_cast<int>(row - kReservedNames);
    return Words().words[index].Contains(name) || HasReservedForm(target, name);
}

bool HasReservedForm(int target, const char* name) {
    const ReservedNames* row = GetReservedNames(target);
    if (!row || !name) return false;
    int index = static_cast<int>(row - kReservedNames);
    if (HasPrefix(*row, index, name)) return true;
    if (row->infix && strstr(name, row->infix)) return true;
    size_t length = strlen(name);
    return length > 1 && IsSize(name[length - 1]) && IsSizedTypeName(Forms().scalars[index], name, length);
}

// A prefix ends in "_" and an id cannot begin with one, so a prefixed id
// holds the infix exactly when the id does.
bool IsInterfaceIdRefused(int target, const char* id) {
    const ReservedNames* row = GetReservedNames(target);
    if (!row || !id) return false;
    if (row->bare_interface_ids) return IsReservedName(target, id);
    return row->infix && strstr(id, row->infix);
}

}  // namespace ShaderTool
