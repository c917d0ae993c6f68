// Runs glslangValidator's HLSL front end over a translated HLSL9, HLSL11 or
// PSSL text: "-D -V -e main -S vert|frag", with "--hlsl-dx9-compatible" for
// HLSL9, and for PSSL with macros in front that map its names to HLSL's.
// That front end is lenient, so passing it shows the text is well-formed
// HLSL, not that every shader compiler takes it.
#pragma once

#include <string>

#include "shadertool/frontend/shader_info.h"

namespace ShaderTool {
namespace testing {

// PSSL's names in the translated texts with HLSL's for them: its constant
// buffer keyword, its semantics and two sampling methods. Where these texts
// are concerned, PSSL differs from HLSL 11 in nothing else.
struct PSSLName {
    const char* pssl;
    const char* hlsl;
};
extern const PSSLName kPSSLNames[];
extern const int kPSSLNameCount;

// A "#define" line for each PSSL name, to go in front of a PSSL text.
std::string PSSLNameMacros();

// The function every translated text has its stage begin with ("-e").
extern const char kHLSLEntryPoint[];

// HLSL9's texts are read in the reader's DX9-compatible mode
// ("--hlsl-dx9-compatible"), for their samplers and semantics.
bool ReadsAsDX9(int target);

// glslangValidator's HLSL front end reads every text with GLSL's macros
// defined (GL_FRAGMENT_PRECISION_HIGH, and the name of each extension it
// knows, GL_ARB_texture_rectangle among them), which no HLSL compiler
// does, so that a name of the text that is one of them reads as its value.
// The text is given here with every name of it that begins with "GL_"
// undefined in front (unchanged when it has none).
std::string UndefineGLSLMacros(const std::string& text);

// The lines the compiled file holds in front of the text: PSSL's macros and
// the GL names undefined.
int LinesInFrontOfHLSL(int target, const std::string& text);

// True when the text compiles, or a limit of glslang's own
// (glslang_limits.h) stands in the way, whose refusal says nothing of the
// text: then `limit`, where asked for, tells which one (else -1).
// `messages` receives the validator's output (or, for a limit found in the
// text before it is run, the limit's words), with the compiled syntax tree
// when `with_tree` is set ("-i"), in which a call of a function of the text
// reads "Function Call: name(".
bool CompilesAsHLSL(int target, ShaderType stage, const char* text, std::string* messages, bool with_tree = false,
                    int* limit = nullptr);

}  // namespace testing
}  // namespace ShaderTool
