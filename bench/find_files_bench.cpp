// Listing a folder of many files through the file-system table, as the
// shader tool lists an input folder: the time per file should not grow with
// the folder. Gives the processor time of one listing and, as "user_ms",
// its user time alone (the kernel's part, reading the folder, grows with
// the folder whatever the engine does).
// Run: cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_BENCH=ON &&
// cmake --build build-release --target find_files_bench && build-release/bench/find_files_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/storage_engine_setup.h"
#include "engine/storage/filesystem_api.h"

namespace {

// A new folder holding `count` empty files named as Shader XMLs.
std::string MakeFolder(int count) {
    char pattern[] = "/tmp/zk-find-files-bench-XXXXXX";
    if (!mkdtemp(pattern)) return "";
    for (int i = 0; i < count; ++i) {
        char name[64];
        snprintf(name, sizeof name, "%s/shader-%05d.xml", pattern, i);
        int file = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (file >= 0) close(file);
    }
    return pattern;
}

void RemoveFolder(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        snprintf(name, sizeof name, "%s/shader-%05d.xml", folder.c_str(), i);
        unlink(name);
    }
    rmdir(folder.c_str());
}

double UserSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
}

void FindFilesInFolder(benchmark::State& state) {
    StartEngineWithFileSystems();
    int count = int(state.range(0));
    std::string folder = MakeFolder(count);
    if (folder.empty()) {
        state.SkipWithError("no folder could be made");
        return;
    }
    zk_file_system_api_t* files = zk->file_system;
    double user = 0;
    for (auto _ : state) {
        double before = UserSeconds();
        zk_list_t* list = files->ZK_FileSystem_FindFiles(folder.c_str(), "*.xml", false);
        user += UserSeconds() - before;
        if (!list || list->count != count) state.SkipWithError("the listing missed files");
        zk->ZK_FreeList(list);
    }
    state.counters["user_ms"] = benchmark::Counter(user * 1000 / double(state.iterations()));
    state.counters["files"] = count;
    RemoveFolder(folder, count);
}

BENCHMARK(FindFilesInFolder)->Arg(10000)->Arg(40000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
