// Where glslang falls short of the languages it reads, its refusal of a
// translated text says nothing of the text. Each such limit is listed here
// once, with the texts it covers, for whatever compiles the texts with
// glslang (the compile fuzz target, the table rows test): found in the text
// before glslang is called, or, where glslang refuses without crashing and
// the text alone does not show it, by glslang's first message.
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
    // never taken for one).
    const char* first_message;
};

// GLSL21 samples levels and gradients through GL_EXT_gpu_shader4, which
// glslang does not know: it refuses the functions the extension brings.
bool EnablesGpuShader4(const std::string& text);

// A static global of the HLSL family set from a call of a function of the
// text needs no pattern: glslangValidator crashes on it in making SPIR-V,
// which the compile fuzz target does not do, and glslang's linker sees a
// recursion that is not there only where the function is defined before the
// global, which the texts never do (they define every function after the
// globals).
inline constexpr GlslangLimit kGlslangLimits[] = {
    {"the extension GL_EXT_gpu_shader4", GLSL21, EnablesGpuShader4, nullptr},
    // all() and any() of a comparison of matrices, as the HLSL family
    // writes a matrix == and !=: glslang's HLSL reader finds no overload for
    // a bool matrix. The texts write them of vectors too, which it takes.
    {"all() of a matrix comparison", HLSL | PSSL, nullptr,
     "'all' : ambiguous best function under implicit type conversion"},
    {"any() of a matrix comparison", HLSL | PSSL, nullptr,
     "'any' : ambiguous best function under implicit type conversion"},
};
constexpr int kGlslangLimitCount = sizeof kGlslangLimits / sizeof kGlslangLimits[0];

// The index of the limit found in a text of the target, or -1.
int FindGlslangLimitInText(int target, const std::string& text);

// The index of the limit whose words glslang's first error on a text of the
// target has, or -1. `messages` as glslang gives them, from its library
// ("ERROR: 1:12: words") or from glslangValidator ("ERROR: /tmp/file:12:
// words", after a line that names the file).
int FindGlslangLimitOfRefusal(int target, const std::string& messages);

// The line of the text that glslang's first error names, or 0: `lines_in_front`
// are the lines the compiled file holds before the text.
int FirstErrorLine(const std::string& messages, int lines_in_front);

}  // namespace testing
}  // namespace ShaderTool
