// What the programs that draw random Shader XML files share: their command
// line, the device and the scratch folder, the drawing of each file on
// every target it names, and the closing lines. The files are kept when a
// target fails (or with --keep), so that a failing file can be drawn again
// with shader_draw. With --jobs N the files are drawn N at a time, each
// process with a device of its own, once all are written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shadertool/translate/tests/draw/draw_file.h"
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
    int jobs = 1;
};

// "[--seed N] [--count N] [--keep] [--jobs N]"; false after printing the
// usage line.
bool ReadRandomRunOptions(int argc, char** argv, const char* name, RandomRunOptions* options);

class RandomRun {
public:
    explicit RandomRun(const char* name, const DrawOptions& options = DrawOptions(), int jobs = 1)
        : name(name), options(options), jobs(jobs) {}

    // Opens the driver (the jobs open their own) and makes the scratch
    // folder; false after saying why.
    bool Start();
    const std::string& Folder() const { return folder; }

    // Draws a file, or with several jobs keeps it to draw at the end: every
    // target it names must draw it as its marks say or refuse it as they
    // say. The lines of the targets that fail are printed.
    void Draw(const std::string& path);
    // Files the run meant to draw and could not write: they fail.
    void Unwritten(int files);

    // Draws the files kept to draw, then prints `summary`, where the files
    // are kept when any failed or the options keep them (else removes
    // them), and the count of files that passed and failed; the process's
    // exit code.
    int Finish(const std::string& summary, bool keep);

    int Files() const { return files + static_cast<int>(waiting.size()); }

private:
    const char* name;
    DrawOptions options;
    int jobs;
    std::unique_ptr<Device> device;
    std::string folder;
    int files = 0, failed = 0;
    std::vector<std::string> waiting;  // to draw in the jobs

    // One file's result: passed, or the lines of the targets that fail.
    struct Result {
        bool drawn = false, passed = false;
        std::vector<std::string> lines;
    };
    Result DrawOne(Device& on, const std::string& path) const;
    void Record(const std::string& path, const Result& result);
    // The waiting files drawn by `jobs` processes.
    void DrawWaiting();
    // A job's share of the waiting files, its results written to `fd`.
    void DrawShare(int job, int fd) const;
};

}  // namespace draw
}  // namespace ShaderTool
