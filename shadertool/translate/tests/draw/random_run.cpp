#include "shadertool/translate/tests/draw/random_run.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "shadertool/translate/tests/draw/draw_file.h"
#include "shadertool/translate/tests/draw/hlsl_to_glsl.h"
#include "shadertool/translate/tests/driver_test_support.h"

namespace ShaderTool {
namespace draw {

std::string MarkValues(const std::vector<double>& values) {
    std::string text;
    char number[32];
    for (double v : values) {
        snprintf(number, sizeof number, " %.17g", v);
        text += number;
    }
    return text;
}

bool ReadRandomRunOptions(int argc, char** argv, const char* name, RandomRunOptions* options) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            options->seed = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
        } else if (strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            options->count = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--keep") == 0) {
            options->keep = true;
        } else {
            fprintf(stderr, "Usage: %s [--seed N] [--count N] [--keep]\n", name);
            return false;
        }
    }
    return true;
}

bool RandomRun::Start() {
    std::string missing = FindHLSLConverters();
    device = missing.empty() ? Device::Open(&missing) : nullptr;
    if (!device) {
        printf("%s: %s\n", name, missing.c_str());
        return false;
    }
    testing::SetUpEngineForDriverTests();
    char pattern[] = "/tmp/zk-random-shaders-XXXXXX";
    if (!mkdtemp(pattern)) {
        printf("%s: cannot make a scratch folder\n", name);
        return false;
    }
    folder = pattern;
    return true;
}

void RandomRun::Draw(const std::string& path) {
    FileReport report = DrawFile(*device, path, DrawOptions());
    ++files;
    if (report.Passed()) return;
    ++failed;
    for (const std::string& line : report.Lines())
        if (line.find(": ok") == std::string::npos && line.find(": left out") == std::string::npos) puts(line.c_str());
}

void RandomRun::Unwritten(int count) {
    files += count;
    failed += count;
}

int RandomRun::Finish(const std::string& summary, bool keep) {
    printf("%s\n", summary.c_str());
    if (failed || keep)
        printf("the files are kept in %s\n", folder.c_str());
    else
        std::filesystem::remove_all(folder);
    printf("%d passed, %d failed\n", files - failed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace draw
}  // namespace ShaderTool
