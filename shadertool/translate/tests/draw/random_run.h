// What the programs that draw random Shader XML files share: their command
// line, the device and the scratch folder, the drawing of each file on
// every target it names, and the closing lines. The files are kept when a
// target fails (or with --keep), so that a failing file can be drawn again
// with shader_draw.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shadertool/translate/tests/draw/gl_device.h"

namespace ShaderTool {
namespace draw {

// The values of a mark (`set`, `expect`): " v0 v1 ...", each as exact as a
// double.
std::string MarkValues(const std::vector<double>& values);

struct RandomRunOptions {
    uint32_t seed = 1;
    int count = 0;
    bool keep = false;
};

// "[--seed N] [--count N] [--keep]"; false after printing the usage line.
bool ReadRandomRunOptions(int argc, char** argv, const char* name, RandomRunOptions* options);

class RandomRun {
public:
    explicit RandomRun(const char* name) : name(name) {}

    // Opens the driver and makes the scratch folder; false after saying why.
    bool Start();
    const std::string& Folder() const { return folder; }

    // Draws a file: every target it names must draw it as its marks say
    // or refuse it as they say. The lines of the targets that fail are
    // printed.
    void Draw(const std::string& path);
    // Files the run meant to draw and could not write: they fail.
    void Unwritten(int files);

    // Prints `summary`, where the files are kept when any failed or the
    // options keep them (else removes them), and the count of files that
    // passed and failed; the process's exit code.
    int Finish(const std::string& summary, bool keep);

    int Files() const { return files; }

private:
    const char* name;
    std::unique_ptr<Device> device;
    std::string folder;
    int files = 0, failed = 0;
};

}  // namespace draw
}  // namespace ShaderTool
