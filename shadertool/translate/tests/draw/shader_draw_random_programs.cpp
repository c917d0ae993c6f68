// shader_draw_random_programs: random programs of statements with side
// effects (see random_programs.h), each worked out here and drawn on every
// target, whose drawn value must match.
//
// Usage: shader_draw_random_programs [--seed N] [--count N] [--keep] [--jobs N]
// The programs go sixteen to a batch, in the files random_program_writer.h
// describes (ProgramBatch): targets that take the programs' forms draw
// them, and the others must refuse them, with their message.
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
        ProgramBatch programs = NextProgramBatch(generator, batch, made, options.count);
        lost += programs.lost;
        made += static_cast<int>(programs.programs.size());
        for (const auto& program : programs.programs) tally.Add(*program);
        std::vector<std::string> paths;
        if (!WriteProgramBatch(run.Folder() + "/batch" + std::to_string(batch), batch, programs, &paths)) {
            printf("shader_draw_random_programs: cannot write the files of batch %d in %s\n", batch,
                   run.Folder().c_str());
            run.Unwritten(static_cast<int>(paths.size()));
            break;
        }
        for (const std::string& path : paths) run.Draw(path);
    }
    std::string summary = std::to_string(made) + " programs (seed " + std::to_string(options.seed) +
                          ") drawn on every target, " + std::to_string(run.Files()) + " files; " + tally.Text();
    if (lost) summary += "; " + std::to_string(lost) + " generated programs found no defined and steady form";
    return run.Finish(summary, options.keep);
}
