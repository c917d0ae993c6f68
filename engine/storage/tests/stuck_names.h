// Names that cannot be removed, for a test's span: removing one answers
// EPERM, as in a folder where only the owner of a name may remove it
// (a sticky, world-writable folder) and the file is another user's. A
// name is stuck by its path, or as a name of a stuck file: every name of
// it, also one made for it later (a hard link), is stuck. Every other name
// is removed as usual. The POSIX system's names go through
// ZKFileSystem::RemoveName, which the stand-in takes over.
//
//   StuckNames stuck;
//   stuck.Path(path);  // this name
//   stuck.File(path);  // every name of the file that stands at path now
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <utility>

#include "engine/storage/posix_system.h"

class StuckNames {
public:
    StuckNames() { ZKFileSystem::SetRemoveNameForTesting(Remove); }
    ~StuckNames() {
        ZKFileSystem::SetRemoveNameForTesting(nullptr);
        Paths().clear();
        Files().clear();
    }
    StuckNames(const StuckNames&) = delete;
    StuckNames& operator=(const StuckNames&) = delete;

    void Path(const std::string& path) { Paths().insert(path); }
    void File(const std::string& path) {
        struct stat status;
        if (lstat(path.c_str(), &status) == 0) Files().insert({status.st_dev, status.st_ino});
    }

private:
    static std::set<std::string>& Paths() {
        static std::set<std::string> paths;
        return paths;
    }
    static std::set<std::pair<dev_t, ino_t>>& Files() {
        static std::set<std::pair<dev_t, ino_t>> files;
        return files;
    }
    static int Remove(const char* path) {
        struct stat status;
        bool stuck = Paths().count(path) ||
                     (lstat(path, &status) == 0 && Files().count({status.st_dev, status.st_ino}));
        if (!stuck) return unlink(path);
        errno = EPERM;
        return -1;
    }
};
