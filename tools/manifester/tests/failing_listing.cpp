// Put in front of the C library in zk-manifester by its run tests
// (LD_PRELOAD): the listing of the folder named by ZK_FAILING_LISTING, as
// the program names it, fails with EIO after its first two entries, as a
// listing does on a disk that fails partway through a folder.
#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

DIR* failing = nullptr;
int entries_read = 0;

// The C library's own, found without touching errno: a listing's end is
// told from its failure only through errno.
template <class Function>
Function Next(const char* name) {
    int error = errno;
    Function next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    errno = error;
    return next;
}

}  // namespace

extern "C" DIR* opendir(const char* name) {
    static auto next = Next<DIR* (*)(const char*)>("opendir");
    DIR* listing = next(name);
    const char* named = getenv("ZK_FAILING_LISTING");
    if (listing && named && strcmp(name, named) == 0) {
        failing = listing;
        entries_read = 0;
    }
    return listing;
}

extern "C" dirent* readdir(DIR* listing) {
    static auto next = Next<dirent* (*)(DIR*)>("readdir");
    if (listing == failing && entries_read == 2) {
        errno = EIO;
        return nullptr;
    }
    dirent* entry = next(listing);
    if (listing == failing && entry) ++entries_read;
    return entry;
}

extern "C" int closedir(DIR* listing) {
    static auto next = Next<int (*)(DIR*)>("closedir");
    if (listing == failing) failing = nullptr;
    return next(listing);
}
