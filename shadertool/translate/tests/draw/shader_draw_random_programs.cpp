// shader_draw_random_programs: random programs of statements with side
// effects (see random_programs.h), each worked out here and drawn on every
// target, whose drawn value must match.
//
// Usage: shader_draw_random_programs [--seed N] [--count N] [--keep] [--jobs N]
// Programs go four to an output, one a channel, sixteen to a batch: a file
// of four outputs for the targets that take several, and the same programs
// four to a file for ESSL20 and GLSL21, which take one. A third of the
// programs run in the vertex stage. Some batches are of a kind of their
// own: programs with bit-wise operators, in one file for the targets that
// take them, and programs whose globals all have initializers, which
// neither ES target takes where they are not constant, and which the HLSL
// family and PSSL refuse where an operand that &&, || or ?: may skip has
// a side effect there: those targets must refuse such a file, with their
// message, and the others draw it.
//
// The files are written to a scratch folder, kept when a target fails (or
// with --keep) so that the failing file can be drawn again with
// shader_draw; a failing line names the file, the target and the output,
// and the file names each program's output and channel.
#include <cstdio>
#include <string>
#include <vector>

#include "shadertool/translate/tests/draw/random_program_checks.h"
#include "shadertool/translate/tests/draw/random_program_writer.h"
#include "shadertool/translate/tests/draw/random_programs.h"
#include "shadertool/translate/tests/draw/random_run.h"

namespace {

using namespace ShaderTool::draw;

constexpr int kPerBatch = 16;
const char* const kSeveralOutputs = "ESSL30,GLSL31,HLSL9,HLSL11,PSSL";
const char* const kOneOutput = "ESSL20,GLSL21";
const char* const kBitwiseTargets = "ESSL30,GLSL31,HLSL11,PSSL";

// The HLSL family's refusal of a side effect in an operand that &&, || or
// ?: may skip, in a global's initializer, where it cannot write the
// operator as statements; and the ES targets' refusal of an initializer
// that is not constant.
const LineRefusal kSkippedOperandInInitializer = {
    "HLSL9,HLSL11,PSSL", "may skip is not supported in a global variable's initializer on target"};
const LineRefusal kInitializerNotConstant = {"ESSL20,ESSL30", "must be a constant expression."};

enum class BatchKind { PLAIN, BITWISE, INITIALIZERS };

BatchKind KindOf(int batch) {
    if (batch % 5 == 4) return BatchKind::BITWISE;
    if (batch % 8 == 6) return BatchKind::INITIALIZERS;
    return BatchKind::PLAIN;
}

LineRefusal Refusal(const Program& program, const Expr& expression, bool global) {
    if (global && HasSkippableSideEffect(ProgramEffects(program), expression)) return kSkippedOperandInInitializer;
    return LineRefusal();
}

std::vector<LineRefusal> FileRefusals(const std::vector<const Program*>& programs) {
    for (const Program* p : programs)
        for (const auto& s : p->initializers)
            if (!IsConstantExpression(*s->expr)) return {kInitializerNotConstant};
    return {};
}

struct File {
    std::string path;
    const char* targets;
    std::vector<const Program*> programs;
};

std::vector<File> BatchFiles(const std::string& stem, BatchKind kind, const std::vector<const Program*>& programs) {
    std::vector<File> files;
    files.push_back({stem + ".xml", kind == BatchKind::BITWISE ? kBitwiseTargets : kSeveralOutputs, programs});
    if (kind == BatchKind::BITWISE) return files;
    for (size_t o = 0; o * 4 < programs.size(); ++o) {
        std::vector<const Program*> four(programs.begin() + static_cast<long>(o * 4),
                                         programs.begin() + static_cast<long>(std::min(programs.size(), o * 4 + 4)));
        files.push_back({stem + "_o" + std::to_string(o) + ".xml", kOneOutput, four});
    }
    return files;
}

// How many programs hold the forms that targets rewrite.
struct Tally : FormCounts {
    std::string Text() const {
        auto n = [](int count) { return std::to_string(count); };
        return n(skippable_side_effect) + " with a side effect in an operand that &&, || or ?: may skip, " +
               n(matrix_product_target) + " with *= of a matrix product and " + n(remainder_target) +
               " with %= whose target has a side effect; " + n(deep_call) +
               " that call there a function that writes a global two calls below it or deeper, " +
               n(element_call) + " one that writes only elements of globals; " + n(shared_callee) +
               " with a function that writes a global called by one that writes its own and by a later one that "
               "does not; " +
               n(array_first_declaration) + " that declare names after an array with an initializer list, " +
               n(array_in_for_header) + " such an array in a for loop's header; " + n(leading_constructor) +
               " with an expression statement that begins with a constructor or a conversion, " +
               n(skipped_constructor) + " with one in an operand that &&, || or ?: may skip";
    }
};

}  // namespace

int main(int argc, char** argv) {
    RandomRunOptions options;
    options.count = 512;
    if (!ReadRandomRunOptions(argc, argv, "shader_draw_random_programs", &options)) return 2;
    RandomRun run("shader_draw_random_programs", DrawOptions(), options.jobs);
    if (!run.Start()) return 1;
    ProgramGenerator generator(options.seed);
    Tally tally;
    int made = 0, lost = 0;
    for (int batch = 0; made < options.count; ++batch) {
        BatchKind kind = KindOf(batch);
        RandomConstants constants = generator.NewConstants();
        std::vector<std::unique_ptr<Program>> kept;
        std::vector<const Program*> programs;
        while (static_cast<int>(programs.size()) < kPerBatch && made < options.count) {
            ProgramGenerator::Kind program_kind;
            program_kind.stage = made % 3 == 2 ? ProgramStage::VERTEX : ProgramStage::PIXEL;
            program_kind.bitwise = kind == BatchKind::BITWISE;
            program_kind.initializers = kind == BatchKind::INITIALIZERS;
            std::string prefix = "p" + std::to_string(programs.size());
            std::unique_ptr<Program> program = generator.Next(prefix, program_kind, constants);
            if (!program) {
                ++lost;
                continue;
            }
            tally.Add(*program);
            programs.push_back(program.get());
            kept.push_back(std::move(program));
            ++made;
        }
        std::vector<File> files = BatchFiles(run.Folder() + "/batch" + std::to_string(batch), kind, programs);
        bool written = true;
        for (const File& f : files)
            written = WriteProgramFile(f.path, f.targets, constants, f.programs, Refusal, FileRefusals(f.programs)) &&
                      written;
        if (!written) {
            printf("shader_draw_random_programs: cannot write the files of batch %d in %s\n", batch,
                   run.Folder().c_str());
            run.Unwritten(static_cast<int>(files.size()));
            break;
        }
        for (const File& f : files) run.Draw(f.path);
    }
    std::string summary = std::to_string(made) + " programs (seed " + std::to_string(options.seed) +
                          ") drawn on every target, " + std::to_string(run.Files()) + " files; " + tally.Text();
    if (lost) summary += "; " + std::to_string(lost) + " generated programs found no defined and steady form";
    return run.Finish(summary, options.keep);
}
