// The text tables of the GLSL-family translators: how each dialect declares
// and names the values a Shader XML describes, and how it spells the
// built-in functions whose ZKSL names it does not share.
#pragma once

namespace ShaderTool {

// Declaration formats, in this order.
enum GLSLDeclaration : int {
    DECLARE_VERTEX_INPUT = 0,   // (type, id)
    DECLARE_VERTEX_OUTPUT,      // (type, id)
    DECLARE_PIXEL_INPUT,        // (type, id)
    DECLARE_PIXEL_OUTPUT,       // (index, id) with a location layout, else (id, id)
    DECLARE_CONSTANT,           // (type, id)
    DECLARE_CONSTANT_ARRAY,     // (type, id, count)
    DECLARE_TEXTURE,            // (sampler suffix, id)
    GLSL_DECLARATION_COUNT
};

// Variable formats, in this order; each takes the variable's id.
enum GLSLVariable : int {
    NAME_VERTEX_INPUT = 0,
    NAME_VERTEX_OUTPUT,
    NAME_POSITION_OUTPUT,
    NAME_PIXEL_INPUT,
    NAME_PIXEL_OUTPUT,
    NAME_CONSTANT,
    NAME_TEXTURE,
    GLSL_VARIABLE_COUNT
};

extern const char* const GLSL_DECLARATION_FORMATS[GLSL_DECLARATION_COUNT];
extern const char* const GLSL31_DECLARATION_FORMATS[GLSL_DECLARATION_COUNT];
extern const char* const ESSL30_DECLARATION_FORMATS[GLSL_DECLARATION_COUNT];

extern const char* const GLSL_VARIABLE_FORMATS[GLSL_VARIABLE_COUNT];
extern const char* const GLSL31_VARIABLE_FORMATS[GLSL_VARIABLE_COUNT];

// A ZKSL built-in that the GLSL dialects spell differently.
struct GLSLFunctionRename {
    const char* zksl;
    const char* glsl21;  // GLSL21 and ESSL20; the sampling names get the texture suffix appended
    const char* glsl31;  // GLSL31 and ESSL30
};

extern const GLSLFunctionRename GLSL_FUNCTION_RENAMES[];
extern const int GLSL_FUNCTION_RENAME_COUNT;

// The built-in functions of ES 1.00 and of ES 3.00, which a shader may not
// redefine; ES 3.00 does not let it overload them either. A user function
// of such a name is refused for those dialects, and ES 3.00, which keeps
// its built-in functions in the global scope, refuses a global variable of
// such a name too.
extern const char* const ESSL20_BUILT_IN_FUNCTIONS[];
extern const int ESSL20_BUILT_IN_FUNCTION_COUNT;
extern const char* const ESSL30_BUILT_IN_FUNCTIONS[];
extern const int ESSL30_BUILT_IN_FUNCTION_COUNT;

// Functions that are no built-ins of a dialect's language but that a
// compiler keeps as built-ins in that dialect, so that a user function of
// the name does not compile there (nor, where `globals` is set, a global
// variable of the name).
struct GLSLKeptFunction {
    const char* name;
    int targets;
    bool globals;
};
extern const GLSLKeptFunction GLSL_KEPT_FUNCTIONS[];
extern const int GLSL_KEPT_FUNCTION_COUNT;

// The functions the texts call for an operator or built-in of ZKSL that
// the dialect has not, in SubstitutedCall order (translator.h): GLSL 1.20
// and ES 1.00 reserve "%" and write a remainder with mod(), and no GLSL
// dialect has saturate(), which they write as clamp().
extern const char* const GLSL21_SUBSTITUTED_CALLS[];
extern const char* const GLSL31_SUBSTITUTED_CALLS[];

// The built-in functions of GLSL 1.20 and 1.40 that take no sampler. A
// desktop compiler lets a user function take one's parameters only with
// its result type ("overloaded functions must have the same return
// type"): the first list gives the type of its first parameter, the second
// another type (or takes an out parameter, which no ZKSL function has).
extern const char* const GLSL_TYPE_KEEPING_BUILT_IN_FUNCTIONS[];
extern const int GLSL_TYPE_KEEPING_BUILT_IN_FUNCTION_COUNT;
extern const char* const GLSL_TYPE_CHANGING_BUILT_IN_FUNCTIONS[];
extern const int GLSL_TYPE_CHANGING_BUILT_IN_FUNCTION_COUNT;

}  // namespace ShaderTool
