// Compiles GL-family text with glslangValidator, the reference front end of
// the GLSL and ESSL languages, after putting the dialect's #version line in
// front of it (the translators write none). Where a limit of glslang's own
// (glslang_limits.h) stands in the way, its refusal says nothing of the
// text: a text the limit covers is taken as compiled, and `limit`, where
// asked for, tells which one it was (else -1).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shadertool/frontend/shader_info.h"

namespace ShaderTool {
namespace testing {

// "#version 120" and so on, with its line break.
const char* GLSLVersionLine(int target);

// True when the compiler accepts the text, or a limit of glslang's stands
// in the way; `messages` gets its output (or, for a limit found in the
// text before it is run, the limit's words). Fails with a message when the
// compiler cannot be run.
bool CompilesWithGlslang(int target, ShaderType stage, const char* text, std::string* messages);
bool CompilesWithGlslang(int target, ShaderType stage, const char* text, std::string* messages, int* limit);

// The same for an ESSL20 text within OpenGL ES 2.0's minimum limits, which
// glslangValidator checks with the project's limits file
// (tools/shader-tool/essl20-limits.conf): loops of the one form and the
// indexes those limits allow.
bool CompilesWithinES2Limits(ShaderType stage, const char* text, std::string* messages);

// True when each text compiles on its own, all in one run of the compiler
// (which a text at a time costs); `messages` gets its output, which names
// the file of each text it refuses. Texts a limit covers are left out of
// the run; when the run fails, each text is compiled alone, so that a
// limit met there is told from a refusal.
bool AllCompileWithGlslang(int target, const std::vector<std::pair<ShaderType, std::string>>& texts,
                           std::string* messages);

// True when the two stages also link ("-l"): what the vertex stage passes on
// matches what the pixel stage reads, name by name and type by type. A pair
// of which one stage meets a limit is not linked, and is taken.
bool LinksWithGlslang(int target, const char* vertexText, const char* pixelText, std::string* messages);
bool LinksWithGlslang(int target, const char* vertexText, const char* pixelText, std::string* messages,
                      int* limit);

}  // namespace testing
}  // namespace ShaderTool
