// shader_draw_random_interfaces: random Shader XML interfaces (see
// random_interfaces.h), each drawn on every target, whose drawn values
// must match, checked at a few pixels where the picture varies, and each
// refused where the tool's rules say with the words they say: a target
// that refuses a file otherwise, or with a message more, fails it.
//
// Usage: shader_draw_random_interfaces [--seed N] [--count N] [--keep] [--jobs N]
// The files are written to a scratch folder, kept when a target fails (or
// with --keep) so that the failing file can be drawn again with
// shader_draw; a failing line names the file and the target.
#include <cstdio>
#include <string>

#include "shadertool/translate/tests/draw/random_interfaces.h"
#include "shadertool/translate/tests/draw/random_run.h"

int main(int argc, char** argv) {
    using namespace ShaderTool::draw;
    RandomRunOptions options;
    options.count = 240;
    if (!ReadRandomRunOptions(argc, argv, "shader_draw_random_interfaces", &options)) return 2;
    DrawOptions draw;
    draw.every_message_marked = true;
    RandomRun run("shader_draw_random_interfaces", draw, options.jobs);
    if (!run.Start()) return 1;
    InterfaceGenerator generator(options.seed);
    InterfaceReach reach;
    for (int i = 0; i < options.count; ++i) {
        RandomInterface file = generator.Next();
        reach.Add(file);
        std::string path = run.Folder() + "/interface" + std::to_string(i) + ".xml";
        // A file cut short is refused as one that cannot be read, which no
        // mark of it expects: the run would fail without saying why.
        if (!WriteInterfaceFile(path, file)) {
            printf("shader_draw_random_interfaces: cannot write %s\n", path.c_str());
            run.Unwritten(1);
            break;
        }
        run.Draw(path);
    }
    return run.Finish("interfaces (seed " + std::to_string(options.seed) + ") drawn on every target: " + reach.Text(),
                      options.keep);
}
