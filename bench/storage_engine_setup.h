// What the storage benchmarks read and list through: the engine's state,
// its core mutexes and its file systems, set up once per process.
#pragma once

#include "engine/app/startup.h"
#include "engine/runtime/state.h"
#include "engine/storage/filesystem.h"

inline void StartEngineWithFileSystems() {
    static bool done = false;
    if (done) return;
    done = true;
    ZKI_StateSetup(nullptr);
    ZKI_CreateCoreMutexes();
    ZKFileSystem::Initialize();
}
