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

// The batches of shader_draw_random_programs, so that whatever else reads
// its files reads the same ones. Programs go four to an output, one a
// channel, sixteen to a batch: a file of four outputs for the targets that
// take several, and the same programs four to a file for ESSL20 and GLSL21,
// which take one. A third of the programs run in the vertex stage. Some
// batches are of a kind of their own: programs with bit-wise operators, in
// one file for the targets that take them, and programs whose globals all
// have initializers, which neither ES target takes where they are not
// constant, and which the HLSL family and PSSL refuse where an operand
// that &&, || or ?: may skip has a side effect there: those targets must
// refuse such a file, with their message, and the others draw it.
struct ProgramBatch {
    RandomConstants constants;
    std::vector<std::unique_ptr<Program>> programs;
    int lost = 0;  // generated programs that found no defined and steady form
};

// Batch number `batch`, whose programs follow the `made` ones of the
// batches before it, `count` programs in all.
ProgramBatch NextProgramBatch(ProgramGenerator& generator, int batch, int made, int count);

// Writes the batch's files, "<stem>.xml" and the files of one output after
// it; `paths` gets every file's path, written or not. False when one
// cannot be written whole.
bool WriteProgramBatch(const std::string& stem, int batch, const ProgramBatch& programs,
                       std::vector<std::string>* paths);

}  // namespace draw
}  // namespace ShaderTool
