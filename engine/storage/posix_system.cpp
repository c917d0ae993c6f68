#include "engine/storage/posix_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/storage/filesystem_api.h"

namespace ZKFileSystem {

// ---------------------------------------------------------------- POSIXFile

POSIXFile::~POSIXFile() { Close(); }

bool POSIXFile::Close() {
    if (!stream) return true;
    // A full disk often shows only when the buffered data is written out
    // here; fclose releases the stream whatever it answers.
    bool flushed = fflush(stream) == 0;
    bool closed = fclose(stream) == 0;
    stream = nullptr;
    return flushed && closed;
}

void POSIXFile::Flush() { fflush(stream); }

int64_t POSIXFile::GetPosition() {
    long position = ftell(stream);
    return position < 0 ? 0 : position;
}

size_t POSIXFile::Read(void* buffer, size_t count) { return fread(buffer, 1, count, stream); }

int POSIXFile::SetPosition(int offset, zk_seek_t origin) { return fseek(stream, offset, origin); }

size_t POSIXFile::Write(const void* data, size_t count) { return fwrite(data, 1, count, stream); }

// ---------------------------------------------------------------- POSIXSystem

int64_t POSIXSystem::GetFileSize(const nString& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? int64_t(status.st_size) : 0;
}

// The open flags of each mode. Writing does not cut the file at the open:
// only once it is known to be a regular file.
static int OpenFlagsOf(OpenMode mode) {
    switch (mode) {
        case OPEN_MODE_APPEND: return O_WRONLY | O_CREAT | O_APPEND;
        case OPEN_MODE_READ: return O_RDONLY;
        case OPEN_MODE_WRITE: return O_WRONLY | O_CREAT;
        default: return -1;
    }
}

// A FIFO without a reader refuses a writer that will not wait (ENXIO), as
// a socket does; a folder refuses any writer (EISDIR).
static bool RefusedAsNoRegularFile(int error) { return error == ENXIO || error == EISDIR; }

static void WarnNoRegularFile(const char* path) {
    zk->ZK_PrintDebugf(ZK_MESSAGE_WARNING, "File System OpenFile: '%s' is not a regular file, it is not written.",
                       path);
}

static bool IsRegularFile(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// A writer is told why it was refused where the reason is the file's, not
// the writer's: no regular file there, or a lease on it that was not given
// up (only a regular file has leases; anything else that will not be
// opened without waiting is no regular file).
static void WarnRefusedWriter(const char* path, int error) {
    if (error == EWOULDBLOCK && IsRegularFile(path)) {
        zk->ZK_PrintDebugf(ZK_MESSAGE_WARNING,
                           "File System OpenFile: '%s' is leased by another program, which did not give it up; it is "
                           "not written.",
                           path);
    } else if (RefusedAsNoRegularFile(error) || error == EWOULDBLOCK) {
        WarnNoRegularFile(path);
    }
}

static int OpenWithLibrary(const char* path, int flags, mode_t mode) { return open(path, flags, mode); }

static int (*open_function)(const char* path, int flags, mode_t mode) = OpenWithLibrary;
static const char* const system_lease_break_time = "/proc/sys/fs/lease-break-time";
static const char* lease_break_time_file = system_lease_break_time;

void SetOpenForTesting(int (*function)(const char* path, int flags, mode_t mode)) {
    open_function = function ? function : OpenWithLibrary;
}

void SetLeaseBreakTimeFileForTesting(const char* path) { lease_break_time_file = path ? path : system_lease_break_time; }

// The seconds a lease holder is given to let its file go before the
// system takes the lease away itself; Linux's default where the setting
// cannot be read.
static int LeaseBreakSeconds() {
    const int system_default = 45;
    int seconds = -1;
    if (FILE* setting = fopen(lease_break_time_file, "re")) {
        if (fscanf(setting, "%d", &seconds) != 1) seconds = -1;
        fclose(setting);
    }
    return seconds >= 0 ? seconds : system_default;
}

static double SecondsSince(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

// A file another program holds a lease on (file servers and sync tools
// take them) refuses an open that will not wait (EWOULDBLOCK), which asks
// the holder to let it go; the system takes the lease away itself once its
// lease-break time has passed. So the open is tried again until it is let
// in, for that time and a second more. Only a regular file has leases:
// anything else that answers so (a device) is not waited for.
static int OpenThroughLease(const char* path, int flags) {
    int descriptor = open_function(path, flags, 0666);
    if (descriptor >= 0 || errno != EWOULDBLOCK) return descriptor;
    if (!IsRegularFile(path)) {
        errno = EWOULDBLOCK;
        return descriptor;
    }
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    double longest = LeaseBreakSeconds() + 1.0;
    const timespec pause = {0, 10 * 1000 * 1000};
    do {
        nanosleep(&pause, nullptr);
        descriptor = open_function(path, flags, 0666);
    } while (descriptor < 0 && errno == EWOULDBLOCK && SecondsSince(start) < longest);
    return descriptor;
}

// Only a regular file is a file to read or write. The open itself must not
// wait: a FIFO (or a device) at the path, or at the end of a link, would
// block it until something opens the other end. So it is opened without
// waiting, and what was opened is looked at through the descriptor (a look
// at the name first could see another file than the one then opened);
// only a regular file is then cut for writing, and its descriptor made to
// wait again as a stream expects. A refused writer is told why; a refused
// reader answers as a missing file does.
static FILE* OpenRegularFile(const char* path, OpenMode mode) {
    int flags = OpenFlagsOf(mode);
    if (flags < 0) return nullptr;
    int descriptor = OpenThroughLease(path, flags | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (mode != OPEN_MODE_READ) WarnRefusedWriter(path, errno);
        return nullptr;
    }
    struct stat status;
    bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular && mode != OPEN_MODE_READ) WarnNoRegularFile(path);
    bool ready = regular && (mode != OPEN_MODE_WRITE || ftruncate(descriptor, 0) == 0) &&
                 fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) == 0;
    FILE* stream = ready ? fdopen(descriptor, GetOpenModeString(mode)) : nullptr;
    if (!stream) close(descriptor);
    return stream;
}

File* POSIXSystem::OpenFile(PathPrefix prefix, const nString& path, OpenMode mode) {
    FILE* stream = OpenRegularFile(path.c_str(), mode);
    if (!stream) return nullptr;
    struct stat status;
    bool known = fstat(fileno(stream), &status) == 0;
    int64_t size = mode != OPEN_MODE_WRITE && known ? int64_t(status.st_size) : 0;
    return new POSIXFile(size, prefix, mode != OPEN_MODE_READ, stream);
}

// An archive entry closes its own handle on the archive; any other file
// closes its stream, and reports whether everything written reached it.
bool POSIXSystem::CloseFile(File* file) {
    if (!file) return false;
    if (file->flags & File::flag_archive_entry) return PAKSystem::CloseFile(file);
    POSIXFile* posix = dynamic_cast<POSIXFile*>(file);
    bool closed = !posix || posix->Close();
    delete file;
    return closed;
}

bool POSIXSystem::FileExists(PathPrefix, const nString& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The link itself is looked at, not what it leads to: a link that leads
// nowhere still takes its name (a file made there would be made wherever
// it points). Only "no such entry" proves a name free; a status that cannot
// be read for any other reason (no permission, a file where a folder should
// be) proves nothing, and the name counts as taken.
bool POSIXSystem::PathIsTaken(PathPrefix, const nString& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// O_EXCL makes the look at the name and the making of the file one step: an
// entry of any kind at the name fails it, a symbolic link too (its target
// is never opened nor made).
File* POSIXSystem::CreateNewFile(PathPrefix prefix, const nString& path) {
    int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    FILE* stream = fdopen(descriptor, "wb");
    if (!stream) {
        close(descriptor);
        RemoveName(path.c_str());
        return nullptr;
    }
    return new POSIXFile(0, prefix, true, stream);
}

static int (*remove_name)(const char* path) = unlink;

int RemoveName(const char* path) { return remove_name(path); }

void SetRemoveNameForTesting(int (*unlink_function)(const char* path)) {
    remove_name = unlink_function ? unlink_function : unlink;
}

// A second name made for the file fails when anything stands at it, a
// link too (neither name's link is followed: a link is moved as itself);
// only then is the first name removed. The file itself is never copied
// nor opened, so whatever is written to it meanwhile stays with it. When
// the first name cannot be removed the second goes again, and the file
// stays as it was; where the second cannot be removed either (the same
// rule forbids both), the caller is told that both names stand.
MoveResult POSIXSystem::MoveFileToNewName(PathPrefix, const nString& from, const nString& to) {
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return MoveResult::kRefused;
    if (RemoveName(from.c_str()) == 0) return MoveResult::kDone;
    return RemoveName(to.c_str()) == 0 ? MoveResult::kRefused : MoveResult::kLeftBothNames;
}

bool POSIXSystem::NamesOneFile(PathPrefix, const nString& a, const nString& b) {
    struct stat first, second;
    return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool POSIXSystem::GetFileInfo(PathPrefix, const nString& path, zk_file_info_t* info) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return false;
    info->status_change_time = uint32_t(status.st_ctime);
    info->modification_time = uint32_t(status.st_mtime);
    info->access_time = uint32_t(status.st_atime);
    return true;
}

static DIR* (*open_listing)(const char* path) = opendir;
static struct dirent* (*read_listing)(DIR* listing) = readdir;

void SetListingForTesting(DIR* (*open_function)(const char* path), struct dirent* (*read_function)(DIR* listing)) {
    open_listing = open_function ? open_function : opendir;
    read_listing = read_function ? read_function : readdir;
}

enum EntryKind { ENTRY_FILE, ENTRY_DIRECTORY, ENTRY_OTHER, ENTRY_UNREADABLE, ENTRY_UNFOLLOWABLE };

// What a symbolic link leads to, followed to its end. A target that is not
// there (a broken link, or one through a file as if it were a folder) holds
// nothing, as a missing folder does; any other reason its status cannot be
// read (no permission on the way, a link that leads to itself, a failing
// disk) hides what may be a matching file or a folder of them, the reason
// in error.
static EntryKind KindOfLinkTarget(const nString& full, int& error) {
    struct stat status;
    if (stat(full.c_str(), &status) != 0) {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? ENTRY_OTHER : ENTRY_UNFOLLOWABLE;
    }
    if (S_ISREG(status.st_mode)) return ENTRY_FILE;
    if (S_ISDIR(status.st_mode)) return ENTRY_DIRECTORY;
    return ENTRY_OTHER;
}

// What a directory entry is. An entry of unknown type is asked for its
// status; when that cannot be read for any reason but the entry being gone
// (a folder that can be read but not searched), it may be a folder or a
// file and is unreadable, the reason in error. A symbolic link counts as
// what it leads to; the walk itself keeps a link back to a folder it
// stands in from being searched again.
static EntryKind KindOfEntry(const struct dirent* entry, const nString& full, int& error) {
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        struct stat status;
        if (lstat(full.c_str(), &status) != 0) {
            error = errno;
            return error == ENOENT ? ENTRY_OTHER : ENTRY_UNREADABLE;
        }
        if (S_ISREG(status.st_mode)) return ENTRY_FILE;
        if (S_ISDIR(status.st_mode)) return ENTRY_DIRECTORY;
        if (!S_ISLNK(status.st_mode)) return ENTRY_OTHER;
        type = DT_LNK;
    }
    if (type == DT_REG) return ENTRY_FILE;
    if (type == DT_DIR) return ENTRY_DIRECTORY;
    if (type == DT_LNK) return KindOfLinkTarget(full, error);
    return ENTRY_OTHER;
}

// A folder by its device and inode, which stay the same by whatever path,
// through whatever links, it is reached.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

static bool IsOnWalk(const nArray<FolderIdentity>& walk, const FolderIdentity& folder) {
    for (int i = 0; i < walk.count; ++i)
        if (walk[i].device == folder.device && walk[i].inode == folder.inode) return true;
    return false;
}

static void ListFolder(const nString& result_base, const nString& directory, const nArray<nString>& wildcards,
                       bool recursive, nArray<nString>& results, nArray<FolderIdentity>& walk);

// Reads a folder's entries to the listing's end. A listing's end is told
// from its failure only by errno.
static void ListEntries(DIR* listing, const nString& result_base, const nString& directory,
                        const nArray<nString>& wildcards, bool recursive, nArray<nString>& results,
                        nArray<FolderIdentity>& walk) {
    for (;;) {
        errno = 0;
        struct dirent* entry = read_listing(listing);
        if (!entry) {
            if (errno != 0) NoteUnlistedFolder(directory, strerror(errno));
            return;
        }
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        nString full = nString::Format("%s/%s", directory.c_str(), entry->d_name);
        int error = 0;
        EntryKind kind = KindOfEntry(entry, full, error);
        bool matches = kind != ENTRY_DIRECTORY && FilePathMatchesWildcards(nString(entry->d_name), wildcards);
        if (kind == ENTRY_FILE && matches) {
            AddPathToFindPaths(results, result_base, entry->d_name);
        } else if (kind == ENTRY_DIRECTORY && recursive) {
            nString base = nString::Format("%s%s/", result_base.c_str(), entry->d_name);
            ListFolder(base, full, wildcards, recursive, results, walk);
        } else if (kind == ENTRY_UNREADABLE && (recursive || matches)) {
            // It may be a matching file, or a folder with matches below.
            NoteUnlistedFolder(full, strerror(error));
        } else if (kind == ENTRY_UNFOLLOWABLE && (recursive || matches)) {
            NoteUnfollowedLink(full, strerror(error));
        }
    }
}

// A folder that is not there, or is no folder, holds no files; any other
// reason a folder cannot be listed, or not to its end (no permission, a
// failing disk or network), keeps the files it holds from the results, and
// the folder is noted with the reason. A folder the walk already stands in,
// reached again through a link (a link to a folder above it, or a cycle of
// links), is passed over: searching it would list the same files under
// ever longer paths until the path is too long. Only the folders on the way
// down count, so a folder reached from two places that do not hold each
// other is searched from both.
static void ListFolder(const nString& result_base, const nString& directory, const nArray<nString>& wildcards,
                       bool recursive, nArray<nString>& results, nArray<FolderIdentity>& walk) {
    DIR* listing = open_listing(directory.c_str());
    if (!listing) {
        if (errno != ENOENT && errno != ENOTDIR) NoteUnlistedFolder(directory, strerror(errno));
        return;
    }
    struct stat status;
    if (fstat(dirfd(listing), &status) != 0) {
        // Without its identity no cycle through it could be told.
        NoteUnlistedFolder(directory, strerror(errno));
        closedir(listing);
        return;
    }
    FolderIdentity folder;
    folder.device = status.st_dev;
    folder.inode = status.st_ino;
    if (!IsOnWalk(walk, folder)) {
        walk.InsertLast(folder);
        ListEntries(listing, result_base, directory, wildcards, recursive, results, walk);
        --walk.count;
    }
    closedir(listing);
}

void POSIXSystem::FindFiles(PathPrefix, nString& result_base, nString& directory, const nArray<nString>& wildcards,
                            bool recursive, nArray<nString>& results) {
    nArray<FolderIdentity> walk;
    ListFolder(result_base, directory, wildcards, recursive, results, walk);
}

// ---------------------------------------------------------------- MacOSPOSIXSystem

bool MacOSPOSIXSystem::CreateDirectory(PathPrefix, const nString& path) {
    return CreateDirectoriesRecursively(path, Platform::CreateDirectory);
}

bool MacOSPOSIXSystem::CreatePathDirectory(PathPrefix prefix) {
    if (prefix >= path_prefix_count) return false;
    return Platform::CreateDirectory(prefix, paths[prefix]);
}

bool MacOSPOSIXSystem::DeleteDirectory(PathPrefix, const nString& path, bool) {
    return Platform::DeleteDirectory(path);
}

bool MacOSPOSIXSystem::DeleteFile(PathPrefix, const nString& path) { return Platform::DeleteFile(path); }

// ---------------------------------------------------------------- directory walks

// Creates the folder of the last of the levels (each level a leading part
// of the path, the next one a component longer). The deepest is tried
// first, as its parents usually exist already: only when it cannot be made
// are the levels above it tried, upwards until one can be, and then made
// downwards again. A folder and its parents cost one call when they all
// exist, instead of one for every level.
static bool CreateLevels(const nArray<nString>& levels, PathPrefix prefix, CreateDirectoryFunction create) {
    if (levels.count == 0) return true;
    int made = levels.count - 1;
    while (!create(prefix, levels[made])) {
        if (made == 0) return false;
        --made;
    }
    for (int i = made + 1; i < levels.count; ++i)
        if (!create(prefix, levels[i])) return false;
    return true;
}

// The leading parts of the components after start: the built path starts
// as start and grows by each component, joined by '/'.
static bool CreateEachComponent(nString built, const char* rest, bool separate_first, PathPrefix prefix,
                                CreateDirectoryFunction create) {
    nArray<nString> levels;
    bool separate = separate_first;
    const char* p = rest;
    while (*p) {
        const char* end = strchr(p, '/');
        int size = end ? int(end - p) : int(strlen(p));
        if (size > 0) {
            if (separate) built.Append("/");
            built.Append(nString(p).Substring(0, size).c_str());
            levels.InsertLast(built);
            separate = true;
        }
        p += size;
        if (*p == '/') ++p;
    }
    return CreateLevels(levels, prefix, create);
}

bool CreateDirectoriesRecursively(const nString& path, CreateDirectoryFunction create) {
    const char* text = path.c_str();
    const char* slash = strchr(text, '/');
    nString root;
    int root_size = 0;
    if (slash && (slash == text || slash[-1] == ':')) {
        root_size = int(slash - text) + 1;
        root = path.Substring(0, root_size);
    }
    return CreateEachComponent(root.c_str(), text + root_size, false, PATH_PREFIX_NATIVE, create);
}

bool CreateDirectoriesRecursively(PathPrefix prefix, const nString& path, CreateDirectoryFunction create) {
    if (prefix >= path_prefix_count) return false;
    const nString& current = paths[prefix];
    int size = current.Length();
    const char* text = path.c_str();
    if (strncmp(text, current.c_str(), size) != 0) return false;
    const char* rest = text + size;
    if (*rest == '/') ++rest;
    return CreateEachComponent(current, rest, true, prefix, create);
}

}  // namespace ZKFileSystem
