/*
 * Runs the shared drawing of random files. Start checks for the converters, opens a device only
 * when one process draws, and makes the scratch folder. Draw either draws a file at once and
 * records it, or queues it when there are several jobs. Finish draws the queue by forking jobs,
 * each with its own device and its own share of the files, which send their results back over a
 * pipe as lines of text. The parent turns those lines back into results by index and records them
 * in queue order, and the counts that Record keeps become the summary and the exit code.
 */
#include "shadertool/translate/tests/draw/random_run.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "shadertool/translate/tests/draw/draw_file.h"
#include "shadertool/translate/tests/draw/hlsl_to_glsl.h"
#include "shadertool/translate/tests/driver_test_support.h"

namespace ShaderTool {
namespace draw {

std::string MarkValues(const std::vector<double>& values) {
    std::string text;
    char number[32];
    for (double v : values) {
        // %.17g gives enough digits for each double to read back unchanged, and each value brings
        // its own leading space, so an empty vector gives an empty string.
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
        } else if (strcmp(argv[i], "--jobs") == 0 && i + 1 < argc && atoi(argv[i + 1]) > 0) {
            options->jobs = atoi(argv[++i]);
        } else {
            fprintf(stderr, "Usage: %s [--seed N] [--count N] [--keep] [--jobs N]\n", name);
            return false;
        }
    }
    return true;
}

bool RandomRun::Start() {
    std::string missing = FindHLSLConverters();
    // With jobs, each opens a device of its own: a process forked with a
    // GL context open would share its driver's threads and state.
    if (missing.empty() && jobs == 1) device = Device::Open(&missing);
    if (!missing.empty()) {
        printf("%s: %s\n", name, missing.c_str());
        return false;
    }
    testing::SetUpEngineForDriverTests();
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array, and the
    // folder takes its name only after that.
    char pattern[] = "/tmp/zk-random-shaders-XXXXXX";
    if (!mkdtemp(pattern)) {
        printf("%s: cannot make a scratch folder\n", name);
        return false;
    }
    folder = pattern;
    return true;
}

RandomRun::Result RandomRun::DrawOne(Device& on, const std::string& path) const {
    FileReport report = DrawFile(on, path, options);
    Result result;
    result.drawn = true;
    result.passed = report.Passed();
    // Only the lines that are neither ok nor left out are kept, and only for a file that failed.
    if (!result.passed)
        for (const std::string& line : report.Lines())
            if (line.find(": ok") == std::string::npos && line.find(": left out") == std::string::npos)
                result.lines.push_back(line);
    return result;
}

void RandomRun::Record(const std::string& path, const Result& result) {
    ++files;
    if (result.passed) return;
    ++failed;
    // A result that was never drawn is the empty one DrawWaiting makes for an index that no job
    // reported.
    if (!result.drawn) printf("%s: its drawing job ended before it was drawn\n", path.c_str());
    for (const std::string& line : result.lines) puts(line.c_str());
}

void RandomRun::Draw(const std::string& path) {
    if (jobs > 1)
        waiting.push_back(path);
    else
        Record(path, DrawOne(*device, path));
}

void RandomRun::Unwritten(int count) {
    files += count;
    failed += count;
}

// A job writes a line "F <index> <passed>" for each file it drew, then a
// line "L <line>" for each line of its targets that fail; or "E <why>"
// when it cannot draw at all.
void RandomRun::DrawShare(int job, int fd) const {
    FILE* out = fdopen(fd, "w");
    if (!out) return;
    std::string missing;
    std::unique_ptr<Device> own = Device::Open(&missing);
    if (!own) fprintf(out, "E %s\n", missing.c_str());
    // Job k takes the indexes k, k+jobs, and so on: with 3 jobs and 7 files, job 1 draws files 1
    // and 4. Without a device the loop does not run, so its files are never reported.
    for (size_t i = static_cast<size_t>(job); own && i < waiting.size(); i += static_cast<size_t>(jobs)) {
        Result result = DrawOne(*own, waiting[i]);
        fprintf(out, "F %zu %d\n", i, result.passed ? 1 : 0);
        for (const std::string& line : result.lines) fprintf(out, "L %s\n", line.c_str());
    }
    fclose(out);
}

void RandomRun::DrawWaiting() {
    std::vector<std::pair<pid_t, int>> running;
    // Flushing before the fork keeps buffered output from being written again by each child.
    fflush(stdout);
    for (int job = 0; job < jobs; ++job) {
        int ends[2];
        // When pipe or fork fails, fewer jobs run. The files they would have taken get no F line
        // and fail as not drawn.
        if (pipe(ends) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            DrawShare(job, ends[1]);
            exit(0);  // the scratch folder of its converters goes with it
        }
        // The parent closes its copy of the write end so that fgets sees the end of the file once
        // the child closes its own.
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            break;
        }
        running.push_back({pid, ends[0]});
    }
    std::map<size_t, Result> results;
    for (const auto& [pid, fd] : running) {
        FILE* in = fdopen(fd, "r");
        Result* last = nullptr;
        char line[65536];
        while (in && fgets(line, sizeof line, in)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (text.compare(0, 2, "E ") == 0) printf("%s: %s\n", name, text.c_str() + 2);
            if (text.compare(0, 2, "F ") == 0) {
                std::istringstream words(text.substr(2));
                size_t index = 0;
                int passed = 0;
                words >> index >> passed;
                // Each L line goes to the file of the last F line read from the same pipe. An L
                // line that comes before any F line is dropped.
                last = &results[index];
                last->drawn = true;
                last->passed = passed != 0;
            }
            if (text.compare(0, 2, "L ") == 0 && last) last->lines.push_back(text.substr(2));
        }
        if (in) fclose(in);
        waitpid(pid, nullptr, 0);
    }
    // Results are recorded in queue order, so the output reads as it would with one job.
    for (size_t i = 0; i < waiting.size(); ++i) Record(waiting[i], results[i]);
    waiting.clear();
}

int RandomRun::Finish(const std::string& summary, bool keep) {
    if (!waiting.empty()) DrawWaiting();
    printf("%s\n", summary.c_str());
    if (failed || keep)
        printf("the files are kept in %s\n", folder.c_str());
    else
        std::filesystem::remove_all(folder);
    printf("%d passed, %d failed\n", files - failed, failed);
    // The return value is the process's exit code: 0 only when no file failed.
    return failed == 0 ? 0 : 1;
}

}  // namespace draw
}  // namespace ShaderTool
