// One Shader XML drawn on every target it names: translated through the
// translation driver for each target on its own (as `zk-shader-tool -t
// <TARGET>` does), drawn on the device, and checked against the file's
// expectations and against the other targets' pictures. Each file and
// target gives one line:
//
//   <file> <TARGET>: ok
//   <file> <TARGET>: got (r, g, b, a) at (x, y) of output 'id', expected (r, g, b, a)
//   <file> <TARGET>: got (r, g, b, a) at (x, y) of output 'id', ESSL30 gave (r, g, b, a)
//   <file> <TARGET>: refused: <the first message>
//   <file> <TARGET>: left out
//
// and a few more for what should not happen (a translation the driver does
// not take, a refusal other than the marks say). Pixels are counted from
// the top-left one, x to the right and y down, as the marks name them.
//
// A refusal is never a pass: a target that refuses the file fails it
// unless an ERROR mark expects the refusal there (or a list of unchecked
// results does, see unchecked_results.h). A target the file leaves out
// (its target list) passes, unless the options say `all`.
#pragma once

#include <string>
#include <vector>

#include "shadertool/frontend/shader_info.h"
#include "shadertool/translate/tests/draw/draw_marks.h"
#include "shadertool/translate/tests/draw/gl_device.h"

namespace ShaderTool {
namespace draw {

// Every value drawn must lie this close to what it is compared with.
constexpr double kTolerance = 1.0 / 1024.0;

struct TargetLine {
    int target = 0;
    std::string verdict;  // "ok", "got ...", "refused: ...", "left out", ...
    bool failed = false;  // left out fails only as the options say
    bool differs = false;  // drawn, but not as expected or as the others
    bool unconverted = false;  // not drawn: the drawing's own converter refuses the text
    // Refused where no mark expects it: the words of each error message.
    bool refused = false;
    std::vector<std::string> refusal;
};

struct FileReport {
    std::string path;
    std::string problem;  // why the file as a whole failed (a mark cannot be read or names no output)
    bool not_a_shader = false;
    std::vector<TargetLine> targets;
    std::vector<std::string> shown;  // the pixels, when asked for

    bool Passed() const;
    std::vector<std::string> Lines() const;
};

struct DrawOptions {
    bool all = false;   // left-out targets fail the file too
    bool show = false;  // every drawn pixel follows the lines
    // Every message of a refusal the marks expect must be one a mark names,
    // those that name no place as well as the others.
    bool every_message_marked = false;
};

// One target's translation of a Shader XML, through the translation driver
// as `zk-shader-tool -t <TARGET>` makes it: the texts when it translates.
struct Translation {
    enum Outcome { NOT_A_SHADER, LEFT_OUT, REFUSED, TRANSLATED } outcome = NOT_A_SHADER;
    std::string vertex, pixel, log;
    ShaderInfo info;
};

// The engine the translation driver reads files through must be set up
// (testing::SetUpEngineForDriverTests), here and for DrawFile. The
// definitions are those of the file's `define` marks, which DrawFile
// gives.
Translation Translate(const std::string& path, int target,
                      const std::vector<Definition>& definitions = std::vector<Definition>());

FileReport DrawFile(Device& device, const std::string& path, const DrawOptions& options);

// The line of a target that draws nothing: left out, refused, or refused
// as the marks say (or translated where they say it must refuse). A target
// that translates and must be drawn keeps an empty verdict.
TargetLine JudgeUndrawn(const Translation& t, const Marks& marks, int target, const DrawOptions& options);

// The Shader XML files a path names: itself, or the "*.xml" files below a
// folder, in name order.
std::vector<std::string> ListShaderFiles(const std::string& path);

}  // namespace draw
}  // namespace ShaderTool
