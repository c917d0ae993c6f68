// Where glslang falls short of the languages it reads, its refusal of a
// translated text says nothing of the text. Each such limit is listed here
// once, with the texts it covers, for whatever compiles the texts with
// glslang: the helpers that run glslangValidator (glsl_glslang.h,
// hlsl_glslang.h) consult it themselves, and so do the compile fuzz target
// and the table rows test, which count what it leaves out. A limit is found
// in the text before glslang is called, or, where glslang refuses without
// crashing and the text alone does not show it, by glslang's first message
// together with the call the text holds at the line it names.
#pragma once

#include <string>

#include "shadertool/frontend/targets.h"

namespace ShaderTool {
namespace testing {

struct GlslangLimit {
    const char* pattern;  // in words
    int targets;          // whose texts it covers
    // Found in the text (null: not looked for there)...
    bool (*InText)(const std::string& text);
    // ...or glslang's first error on such a text, after its place (null:
    // never taken for one)...
    const char* first_message;
    // ...on a line of the text that holds the call glslang refuses: a
    // message alone may stand for another fault of the text.
    bool (*OnLine)(const std::string& line);
    // Met only where glslang makes SPIR-V of the text, as glslangValidator
    // does of every HLSL text it reads (its library need not).
    bool in_spirv_only;
};

// GLSL21 samples levels and gradients through GL_EXT_gpu_shader4, which
// glslang does not know: it refuses the functions the extension brings.
bool EnablesGpuShader4(const std::string& text);

// A static global of the HLSL family set from a call of a function of the
// text: glslangValidator crashes on it in making SPIR-V. (Glslang's linker
// sees a recursion that is not there only where the function is defined
// before the global, which the texts never do: they declare every function
// before the globals and define it after them.)
bool SetsAGlobalFromAFunctionOfTheText(const std::string& text);

// all() of an == comparison, any() of a != comparison, as the HLSL family
// writes a matrix == and != (the argument's own operator, outside any
// parentheses within it).
bool CallsAllOfAnEquality(const std::string& line);
bool CallsAnyOfAnInequality(const std::string& line);

// A statement of an HLSL text that begins with the name `layout`
// ("layout = 2;", "layout++;", "layout[0] = 1;", a for loop's initializer):
// glslang's HLSL reader takes the name there for a layout qualifier, though
// it takes it as a name elsewhere ("int layout = 1;", "++layout;").
bool BeginsAStatementWithLayout(const std::string& text);

// The names SubpassInput, SubpassInputMS and uint64_t, which glslang's HLSL
// reader keeps as words of its own wherever they stand, though the HLSL of
// these targets has no such words.
bool NamesAWordOfGlslangsHLSLReader(const std::string& text);

inline constexpr GlslangLimit kGlslangLimits[] = {
    {"the extension GL_EXT_gpu_shader4", GLSL21, EnablesGpuShader4, nullptr, nullptr, false},
    {"a static global set from a call of a function of the text", HLSL | PSSL, SetsAGlobalFromAFunctionOfTheText,
     nullptr, nullptr, true},
    // glslang's HLSL reader finds no overload of all() and any() for a
    // bool matrix. The texts write them of vectors too, which it takes.
    {"all() of a matrix comparison", HLSL | PSSL, nullptr,
     "'all' : ambiguous best function under implicit type conversion", CallsAllOfAnEquality, false},
    {"any() of a matrix comparison", HLSL | PSSL, nullptr,
     "'any' : ambiguous best function under implicit type conversion", CallsAnyOfAnInequality, false},
    {"a statement that begins with the name layout", HLSL | PSSL, BeginsAStatementWithLayout, nullptr, nullptr,
     false},
    {"the names SubpassInput, SubpassInputMS and uint64_t", HLSL | PSSL, NamesAWordOfGlslangsHLSLReader, nullptr,
     nullptr, false},
};
constexpr int kGlslangLimitCount = sizeof kGlslangLimits / sizeof kGlslangLimits[0];

// The index of the limit found in a text of the target, or -1;
// `making_spirv` when glslang is to make SPIR-V of it.
int FindGlslangLimitInText(int target, const std::string& text, bool making_spirv);

// The index of the limit that glslang's refusal of a text of the target
// meets, or -1: its first error has the limit's words, at a line of the
// text that holds the limit's call. `messages` as glslang gives them, from
// its library ("ERROR: 1:12: words") or from glslangValidator ("ERROR:
// /tmp/file:12: words", after a line that names the file);
// `lines_in_front` are the lines the compiled file holds before the text.
int FindGlslangLimitOfRefusal(int target, const std::string& text, int lines_in_front,
                              const std::string& messages);

// The line of the text that glslang's first error names, or 0: `lines_in_front`
// are the lines the compiled file holds before the text.
int FirstErrorLine(const std::string& messages, int lines_in_front);

}  // namespace testing
}  // namespace ShaderTool
