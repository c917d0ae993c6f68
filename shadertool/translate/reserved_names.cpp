#include "shadertool/translate/reserved_names.h"

#include <cstring>

#include "shadertool/frontend/name_index.h"
#include "shadertool/frontend/token.h"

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
constexpr const char* const GLSL_RESERVED_WORDS[] = {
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
constexpr const char* const HLSL_RESERVED_WORDS[] = {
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
    "globallycoherent", "ConstantBuffer", "TextureBuffer",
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
constexpr const char* const HLSL9_RESERVED_WORDS[] = {
    "texture1D", "texture2D", "texture3D", "textureCUBE", "pixelshader", "vertexshader", "PIXELSHADER",
    "VERTEXSHADER", nullptr,
};

// The types of later shader models, and the constant buffer's name.
constexpr const char* const HLSL11_RESERVED_WORDS[] = {
    "RasterizerOrderedBuffer", "RasterizerOrderedByteAddressBuffer", "RasterizerOrderedStructuredBuffer",
    "RasterizerOrderedTexture1D", "RasterizerOrderedTexture2D", "RasterizerOrderedTexture3D", "Constants", nullptr,
};

// PSSL's own buffer, texture and qualifier words and types, and the
// constant buffer's name.
constexpr const char* const PSSL_RESERVED_WORDS[] = {
    "DataBuffer", "RW_DataBuffer", "RegularBuffer", "RW_RegularBuffer", "ByteBuffer",
    "RW_ByteBuffer", "AppendRegularBuffer", "ConsumeRegularBuffer", "RW_Texture1D", "RW_Texture1D_Array",
    "RW_Texture2D", "RW_Texture2D_Array", "RW_Texture3D", "MS_Texture2D", "MS_Texture2D_Array", "Texture1D_Array",
    "Texture2D_Array", "TextureCube_Array", "PointBuffer", "LineBuffer", "TriangleBuffer", "thread_group_memory",
    "nointerp", "nopersp", "ushort", "ulong", "Constants", nullptr,
};

constexpr const char* const HLSL_SCALAR_TYPES[] = {"bool",       "int",        "uint",     "dword",    "half",
                                         "float",      "double",     "min16float", "min10float", "min16int",
                                         "min12int",   "min16uint",  nullptr};
// With HLSL's minimum-precision types, which the texts' HLSL front end
// keeps from names.
constexpr const char* const PSSL_SCALAR_TYPES[] = {"bool",       "int",        "uint",     "half",     "float",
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
constexpr const char* const GLSL_PREFIXES[] = {
    "gl_", "GL_", "_in_", "_vary_", "_out_", "_const_", "_tex_", kHelperFunctionPrefix, nullptr,
};
constexpr const char* const HLSL_PREFIXES[] = {
    "_const_", "_tex_", "_smp_", kHelperFunctionPrefix, kConditionalTemporaryPrefix, "__", nullptr,
};

// A word list's hash table, made by the compiler: twice as many slots as
// words, so that a probe ends soon.
constexpr size_t SlotsFor(size_t words) {
    size_t slots = 1;
    while (slots < 2 * words) slots *= 2;
    return slots;
}

constexpr size_t LengthOf(const char* text) {
    size_t length = 0;
    while (text[length]) ++length;
    return length;
}

template <size_t kEntries>  // the words and the null entry after them
struct HashedWords {
    static constexpr size_t kSlots = SlotsFor(kEntries - 1);
    uint16_t slots[kSlots] = {};

    constexpr explicit HashedWords(const char* const (&words)[kEntries]) {
        for (size_t w = 0; w + 1 < kEntries; ++w) {
            size_t slot = NameIndex::Hash(words[w], LengthOf(words[w])) & (kSlots - 1);
            while (slots[slot] != 0) slot = (slot + 1) & (kSlots - 1);
            slots[slot] = static_cast<uint16_t>(w + 1);
        }
    }
};

template <const auto& kWords>
struct Hashed {
    static constexpr HashedWords<sizeof kWords / sizeof kWords[0]> table{kWords};
    static constexpr WordSet set{kWords, table.slots, static_cast<unsigned>(table.kSlots - 1)};
};

bool IsSize(char c) { return c >= '1' && c <= '4'; }

bool HasPrefix(const ReservedNames& row, const char* name) {
    for (const char* const* prefix = row.prefixes; prefix && *prefix; ++prefix)
        if (**prefix == *name && strncmp(name, *prefix, strlen(*prefix)) == 0) return true;
    return false;
}

bool IsSizedTypeName(const ReservedNames& row, const char* name, size_t length) {
    for (const char* const* scalar = row.sized_scalar_types; scalar && *scalar; ++scalar) {
        size_t scalar_length = strlen(*scalar);
        if (strncmp(name, *scalar, scalar_length) != 0) continue;
        const char* size = name + scalar_length;
        if (length == scalar_length + 1 && IsSize(size[0])) return true;
        if (length == scalar_length + 3 && IsSize(size[0]) && size[1] == 'x' && IsSize(size[2])) return true;
    }
    return false;
}

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool IsReservedWord(const ReservedNames& row, const char* name, size_t length) {
    unsigned hash = NameIndex::Hash(name, length);
    for (const WordSet* set : row.word_sets)
        if (set && set->Contains(name, length, hash)) return true;
    return false;
}

// The rules of a row of a name of that length.
bool HasReservedForm(const ReservedNames& row, const char* name, size_t length) {
    if (HasPrefix(row, name)) return true;
    if (row.infix && strstr(name, row.infix)) return true;
    return length > 1 && IsSize(name[length - 1]) && IsSizedTypeName(row, name, length);
}

}  // namespace

// The GL family refuses one list, the names its languages keep for
// themselves and the prefixes of its texts and its compilers' macros, and
// writes the Shader XML's ids after prefixes; the HLSL dialects refuse the
// words of every HLSL dialect and their own, the sized forms of their
// scalar types and the prefixes of their texts and their compilers'
// macros, and write those ids bare.
const ReservedNames kReservedNames[kTargetCount] = {
    {ESSL20, {&Hashed<GLSL_RESERVED_WORDS>::set, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {ESSL30, {&Hashed<GLSL_RESERVED_WORDS>::set, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {GLSL21, {&Hashed<GLSL_RESERVED_WORDS>::set, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {GLSL31, {&Hashed<GLSL_RESERVED_WORDS>::set, nullptr}, nullptr, GLSL_PREFIXES, "__", false},
    {HLSL9, {&Hashed<HLSL_RESERVED_WORDS>::set, &Hashed<HLSL9_RESERVED_WORDS>::set}, HLSL_SCALAR_TYPES,
     HLSL_PREFIXES, nullptr, true},
    {HLSL11, {&Hashed<HLSL_RESERVED_WORDS>::set, &Hashed<HLSL11_RESERVED_WORDS>::set}, HLSL_SCALAR_TYPES,
     HLSL_PREFIXES, nullptr, true},
    {PSSL, {&Hashed<HLSL_RESERVED_WORDS>::set, &Hashed<PSSL_RESERVED_WORDS>::set}, PSSL_SCALAR_TYPES,
     HLSL_PREFIXES, nullptr, true},
};

bool WordSet::Contains(const char* name, size_t length, unsigned hash) const {
    for (unsigned slot = hash & mask; slots[slot] != 0; slot = (slot + 1) & mask) {
        const char* word = words[slots[slot] - 1];
        if (strncmp(word, name, length) == 0 && word[length] == '\0') return true;
    }
    return false;
}

const ReservedNames* GetReservedNames(int target) {
    for (const ReservedNames& row : kReservedNames)
        if (row.target == target) return &row;
    return nullptr;
}

bool IsReservedName(int target, const char* name) {
    const ReservedNames* row = GetReservedNames(target);
    if (!row || !name) return false;
    size_t length = strlen(name);
    return IsReservedWord(*row, name, length) || HasReservedForm(*row, name, length);
}

bool HasReservedForm(int target, const char* name) {
    const ReservedNames* row = GetReservedNames(target);
    return row && name && HasReservedForm(*row, name, strlen(name));
}

bool IsWritableId(const char* id) {
    if (!id || !*id) return false;
    for (size_t length = 0; id[length]; ++length)
        if (length >= Token::kMaximumLength || !(IsLetterOrDigit(id[length]) || id[length] == '_')) return false;
    return true;
}

bool IsWritableIdRefused(int target, const char* id, size_t length, bool bare) {
    const ReservedNames* row = GetReservedNames(target);
    if (!row) return false;
    // A prefix ends in "_" and an id cannot begin with one, so a prefixed
    // id holds the infix exactly when the id does.
    if (!bare || !row->bare_interface_ids) return row->infix && strstr(id, row->infix);
    return (*id >= '0' && *id <= '9') || IsReservedWord(*row, id, length) || HasReservedForm(*row, id, length);
}

bool IsInterfaceIdRefused(int target, const char* id) {
    if (!GetReservedNames(target) || !id) return false;
    return !IsWritableId(id) || IsWritableIdRefused(target, id, strlen(id), true);
}

bool IsPrefixedIdRefused(int target, const char* id) {
    if (!GetReservedNames(target) || !id) return false;
    return !IsWritableId(id) || IsWritableIdRefused(target, id, strlen(id), false);
}

}  // namespace ShaderTool
