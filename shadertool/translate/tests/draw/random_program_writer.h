// Random programs (random_programs.h) written as ZKSL and as Shader XML
// files with their marks: four programs to a pixel output, one in each
// channel, each computed in its own stage; a vertex program's value reaches
// the pixel stage through a vertex output of its own output. A third of the
// int and float literals reach the code through the preprocessor: a
// general constant, a -d (a define mark), a #define, each in the forms the
// preprocessor reads (hexadecimal, octal, a sign, a float's point,
// exponent and f), so that the drawing holds its values to the literals'.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shadertool/translate/tests/draw/random_programs.h"

namespace ShaderTool {
namespace draw {

// The targets that refuse an expression (a statement's, or a global's
// initializer) and the pattern of their message, as an error mark gives
// them ("HLSL9,HLSL11,PSSL", "words"); empty targets where every target
// translates it.
struct LineRefusal {
    std::string targets;
    std::string pattern;
};
using RefusalOf = std::function<LineRefusal(const Program& program, const Expr& expression, bool global)>;

// A Shader XML for `targets` whose pixel outputs take the programs four by
// four, in order (a null program leaves its channel 0), with the values
// the programs give as the file's expectations and the refusals as error
// marks. False when the file cannot be written whole.
// `file_refusals` are refusals that name no line.
bool WriteProgramFile(const std::string& path, const std::string& targets, const RandomConstants& constants,
                      const std::vector<const Program*>& programs, const RefusalOf& refusal,
                      const std::vector<LineRefusal>& file_refusals);

}  // namespace draw
}  // namespace ShaderTool
