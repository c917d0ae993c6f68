// What the fuzz targets that take arbitrary bytes as a Shader XML file
// through the shader tool's driver share: the file served from memory as
// the only file there is (so sources, includes and constants files that
// name another fail the same way on every run), one driver for every
// target, and a translation at each level, as zk-shader-tool runs them.
// Nothing is written: with no output directory the driver keeps the texts
// to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/storage/database_manager.h"
#include "engine/storage/mount_system.h"
#include "fuzz/engine_fuzz_setup.h"
#include "shadertool/frontend/targets.h"
#include "shadertool/translate/translator_driver.h"

namespace ZKFuzzShader {

using namespace ShaderTool;

inline const char kInputPath[] = "shader.xml";

// The input at kInputPath and nothing else: no other file exists, none can
// be written, no folder can be listed.
class InputFileSystem : public ZKFileSystem::System {
public:
    void Serve(const uint8_t* data, size_t size) {
        input = data;
        input_size = size;
    }

    ZKFileSystem::File* OpenFile(ZKFileSystem::PathPrefix prefix, const nString& path,
                                 ZKFileSystem::OpenMode mode) override {
        if (mode != ZKFileSystem::OPEN_MODE_READ || !IsInput(path)) return nullptr;
        ZKFileSystem::MemoryFile* file = new ZKFileSystem::MemoryFile(prefix);
        if (input_size > 0 && file->Write(input, input_size) != input_size) {
            delete file;
            return nullptr;
        }
        file->SetPosition(0, 0);  // back to the start, for the reader
        file->size = int64_t(input_size);
        return file;
    }
    bool CloseFile(ZKFileSystem::File* file) override {
        delete file;
        return true;
    }
    bool FileExists(ZKFileSystem::PathPrefix, const nString& path) override { return IsInput(path); }
    void FindFiles(ZKFileSystem::PathPrefix, nString&, nString&, const nArray<nString>&, bool,
                   nArray<nString>&) override {}

private:
    static bool IsInput(const nString& path) { return path == nString(kInputPath); }

    const uint8_t* input = nullptr;
    size_t input_size = 0;
};

inline zk_bitmap_t* NoBitmap(const char*) { return nullptr; }

// The engine, once, with the input's file system in place of the disk.
inline InputFileSystem& SetUpInput() {
    static InputFileSystem* files = [] {
        ZKFuzzSetUpEngine();
        // A texture's source names a bitmap, which no input can provide.
        zk->graphics->ZK_Graphics_GetBitmap = NoBitmap;
        static InputFileSystem served;
        ZKFileSystem::file_systems[ZKFileSystem::PATH_PREFIX_RES] = &served;
        return &served;
    }();
    return *files;
}

inline TranslatorDriver& Driver() {
    static TranslatorDriver* driver = [] {
        // Never destroyed: the engine's state goes first at exit.
        TranslatorDriver* made = new TranslatorDriver;
        made->Initialize(ALL_TARGETS, nString(), false);
        return made;
    }();
    return *driver;
}

// The targets translated at a level: all of them at the first, only those
// that have levels at the others.
inline int TargetsAtLevel(int level_row) {
    int targets = 0;
    for (const TargetDescription& target : kTargets)
        if (level_row == 0 || target.levels) targets |= target.bit;
    return targets;
}

// Translates the input at the level of the row; with `compile`, each text a
// translator writes goes to the compiler installed for its target.
inline void TranslateAtLevel(TranslatorDriver& driver, int level_row, bool compile) {
    TranslatorDriver::Options options;
    options.target_mask = TargetsAtLevel(level_row);
    options.level_mask = kLevels[level_row].bit;
    options.compile = compile;
    bool translated = driver.Translate(nString(kInputPath), options, true);
    // A file that translates has said nothing is wrong with it.
    if (translated && driver.GetMasterLog().has_errors) abort();
    driver.Reset();
    // The database manager keeps every file it has read, the input and any
    // constants file it names, until it is told to let go.
    while (zk_dman.databases.Count() > 0) zk_dman.ReleaseDatabase(zk_dman.databases[0]);
}

}  // namespace ZKFuzzShader
