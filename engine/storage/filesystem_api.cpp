// The public file-system functions of the table: argument checks, the
// refusal of prefixed paths, open-file accounting, then the static layer.
#include "engine/storage/filesystem_api.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/state.h"
#include "engine/storage/filesystem.h"

using namespace ZKFileSystem;

// The open-file count at which Counted starts warning; every later open while the count stays at
// or above it warns again.
static const int open_files_warning_count = 16;
// Longest wildcard token SplitWildcards accepts, in bytes, not counting the terminator.
static const int max_wildcard_length = 511;
// Every character a wildcard token may hold besides '*', which SplitWildcards admits separately;
// any other character, '?' included, refuses the whole wildcard text.
static const char* const wildcard_characters =
    " ()-./0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// A path counts as prefixed when it holds "://" anywhere, not only at its start.
static bool HasPrefixMark(const char* path) { return strstr(path, "://") != nullptr; }

static void WarnInvalidPath(const char* operation, const char* path) {
    zk->ZK_Popupf(ZK_MESSAGE_WARNING, "File System %s: path '%s' is invalid, see IsPathValid() for more info.",
                  operation, path);
}

// Null for a null path; refused with the warning for a prefixed one.
static bool IsUsablePath(const char* operation, const char* path) {
    // A null path is refused without a warning.
    if (!path) return false;
    if (HasPrefixMark(path)) {
        WarnInvalidPath(operation, path);
        return false;
    }
    return true;
}

// Handles that are not counted as open files: everything before the engine
// is initialised, the engine's temporary files and log files.
static bool IsExempt(const char* path) {
    // The checks are substring matches anywhere in the path, so "notes.log.bak" is exempt too.
    // When zk is null this answers true, which keeps ZK_FileSystem_OpenFile from calling through
    // zk for its mode warning.
    return !zk || !zk_state.initialized || (path && (strstr(path, "zekar-") || strstr(path, ".log")));
}

void ZK_FileSystem_AddSearchPath(const char*, bool) {}

bool ZK_FileSystem_CloseFile(zk_file_t* handle) {
    if (!handle || !handle->file) return false;
    // Exemption is judged again from the handle's stored name and the current engine state, the
    // same test Counted's callers apply when opening.
    if (!IsExempt(handle->name)) {
        ZKI_LockCoreMutex(ZK_CORE_MUTEX_CORE_VARIABLE);
        zk_state.open_files.RemoveItem(handle);
        ZKI_UnlockCoreMutex(ZK_CORE_MUTEX_CORE_VARIABLE);
    }
    return ZKFileSystem::CloseFile(handle);
}

bool ZK_FileSystem_CreateDirectory(const char* path) {
    return IsUsablePath("CreateDirectory", path) && ZKFileSystem::CreateDirectory(path);
}

bool ZK_FileSystem_DeleteDirectory(const char* path, bool with_files) {
    if (with_files) {
        // Any request to delete with files is refused and warned about before the path is checked;
        // a null path is shown as empty text.
        zk->ZK_Popupf(ZK_MESSAGE_WARNING,
                      "File System DeleteDirectory: deleting directory '%s' with existing files is not allowed.",
                      path ? path : "");
        return false;
    }
    return IsUsablePath("DeleteDirectory", path) && ZKFileSystem::DeleteDirectory(path, false);
}

bool ZK_FileSystem_DeleteFile(const char* path) {
    return IsUsablePath("DeleteFile", path) && ZKFileSystem::DeleteFile(path);
}

// Splits the wildcard text at ';' (an empty token after the last ';' is
// not one); false when a token is too long or holds a refused character.
static bool SplitWildcards(const char* text, nArray<nString>& tokens) {
    // Example: "*.png;*.jpg;" yields "*.png" and "*.jpg"; "a;;b" yields "a", an empty token, then
    // "b".
    const char* p = text;
    while (*p) {
        const char* end = strchr(p, ';');
        size_t size = end ? size_t(end - p) : strlen(p);
        if (size > size_t(max_wildcard_length)) return false;
        for (size_t i = 0; i < size; ++i) {
            // The scan stops at size, so it never reaches the terminator.
            if (p[i] != '*' && !strchr(wildcard_characters, p[i])) return false;
        }
        tokens.InsertLast(nString(p).Substring(0, int(size)));
        p += size;
        // Skipping the ';' after the last token ends the loop at the terminator without adding an
        // empty token.
        if (*p == ';') ++p;
    }
    return true;
}

zk_list_t* ZK_FileSystem_FindFiles(const char* path, const char* wildcards, bool recursive) {
    // Only this search's folders are noted, also when it is refused.
    ZKFileSystem::ForgetUnlistedFolders();
    zk_list_t* list = static_cast<zk_list_t*>(calloc(1, sizeof(zk_list_t)));
    // The caller always gets a list, empty on refusal; null only when the list itself cannot be
    // allocated.
    if (!list || !path || !*path || !wildcards) return list;
    if (!IsUsablePath("FindFiles", path)) return list;
    nArray<nString> tokens;
    if (!SplitWildcards(wildcards, tokens)) {
        zk->ZK_Popupf(ZK_MESSAGE_WARNING,
                      "File System FindFiles: wildcards (%s) are invalid, see FindFiles() for more info.", wildcards);
        return list;
    }
    nArray<nString> results = ZKFileSystem::FindFiles(path, tokens, recursive);
    // With no results, items stays null and count zero.
    if (results.count == 0) return list;
    list->items = static_cast<char**>(calloc(size_t(results.count), sizeof(char*)));
    if (!list->items) return list;
    for (int i = 0; i < results.count; ++i) {
        char* item = strdup(results.items[i].c_str());
        // count grows only for strings that were copied, so it can end below the size items was
        // allocated with.
        if (item) list->items[list->count++] = item;
    }
    return list;
}

bool ZK_FileSystem_FileExists(const char* path) {
    // Unlike the other checks, a prefixed path is answered false without a warning.
    return path && !HasPrefixMark(path) && ZKFileSystem::FileExists(path);
}

void ZK_FileSystem_FlushFile(zk_file_t* handle) {
    if (handle && handle->file) handle->file->Flush();
}

bool ZK_FileSystem_GetFileInfo(const char* path, zk_file_info_t* info) {
    if (!IsUsablePath("GetFileInfo", path) || !info) return false;
    return ZKFileSystem::GetFileInfo(path, info);
}

int64_t ZK_FileSystem_GetFilePosition(zk_file_t* handle) {
    // A missing handle or file reads as position 0, while SetFilePosition answers -1 for the same
    // case.
    return handle && handle->file ? handle->file->GetPosition() : 0;
}

int ZK_FileSystem_GetNumberOfSearchPaths() { return zk_state.search_paths.count; }

const char* ZK_FileSystem_GetSearchPathByIndex(int index) {
    // An index outside the list gives null rather than reading past it.
    if (index < 0 || index >= zk_state.search_paths.count) return nullptr;
    return zk_state.search_paths.items[index].c_str();
}

bool ZK_FileSystem_IsPathValid(const char* path) { return path && !HasPrefixMark(path); }

bool ZK_FileSystem_Mount(const char*, int) { return false; }

// The open mode of a C mode text: only its first character counts.
static bool ModeOf(const char* mode, OpenMode& result) {
    // Examples: "rb+" opens for reading, "wb" for writing; "x" or a null mode is refused.
    switch (mode ? mode[0] : '\0') {
        case 'w': result = OPEN_MODE_WRITE; return true;
        case 'r': result = OPEN_MODE_READ; return true;
        case 'a': result = OPEN_MODE_APPEND; return true;
        default: return false;
    }
}

// Enters an opened handle into the open-file list, with the warning when
// too many are open.
static zk_file_t* Counted(zk_file_t* handle, const char* path) {
    if (!handle) return nullptr;
    ZKI_LockCoreMutex(ZK_CORE_MUTEX_CORE_VARIABLE);
    zk_state.open_files.InsertLast(handle);
    // The count is read under the lock so the warning reports the size this insertion produced,
    // even while other threads open files.
    int open = zk_state.open_files.count;
    ZKI_UnlockCoreMutex(ZK_CORE_MUTEX_CORE_VARIABLE);
    if (open >= open_files_warning_count) {
        zk->ZK_Popupf(ZK_MESSAGE_WARNING, "File System OpenFile: %i files are open at the same time, last file opened is '%s'.",
                      open, path);
    }
    return handle;
}

zk_file_t* ZK_FileSystem_OpenFile(const char* path, const char* mode) {
    if (!IsUsablePath("OpenFile", path)) return nullptr;
    // Decided before the mode check, so exempt paths never get the mode warning.
    bool exempt = IsExempt(path);
    OpenMode open_mode = OPEN_MODE_READ;
    if (!ModeOf(mode, open_mode)) {
        if (!exempt) zk->ZK_Popupf(ZK_MESSAGE_WARNING, "File System OpenFile: mode is invalid, see OpenFile() for more info.");
        return nullptr;
    }
    zk_file_t* handle = ZKFileSystem::OpenFile(path, open_mode);
    // Exempt handles stay out of zk_state.open_files, matching CloseFile, which removes only
    // non-exempt ones.
    return exempt ? handle : Counted(handle, path);
}

size_t ZK_FileSystem_ReadFile(void* buffer, size_t size, zk_file_t* handle) {
    if (!handle || !handle->file || !buffer) return 0;
    return handle->file->Read(buffer, size);
}

void ZK_FileSystem_RemoveSearchPath(const char*) {}

bool ZK_FileSystem_SearchPathExists(const char*) { return false; }

int ZK_FileSystem_SetFilePosition(zk_file_t* handle, int offset, zk_seek_t origin) {
    if (!handle || !handle->file) return -1;
    return handle->file->SetPosition(offset, origin);
}

void ZK_FileSystem_Unmount(const char*) {}

size_t ZK_FileSystem_WriteFile(const void* data, size_t size, zk_file_t* handle) {
    if (!handle || !handle->file || !data) return 0;
    return handle->file->Write(data, size);
}

void ZKI_FillFileSystemInterface(zk_file_system_api_t* api) {
// For each slot the included definitions list, this assigns the function of the same name to the
// api member of that name.
#define ZK_FILE_SYSTEM_SLOT(ret, name, params, attributes) api->name = name;
#include "engine/runtime/interface.def"
}

void ZKI_FillStorageInterface(zekar_t* t) {
    ZKI_FillFileSystemInterface(&zk_file_system_api);
    // The table is filled before its address is handed out.
    t->file_system = &zk_file_system_api;
    t->ZK_GetProductValue = ZK_GetProductValue;
    t->ZK_SendHttpRequest = ZK_SendHttpRequest;
    t->ZK_SendHttpRequestWithHeader = ZK_SendHttpRequestWithHeader;
    t->ZK_AllocBuffer = ZK_AllocBuffer;
    t->ZK_FreeBuffer = ZK_FreeBuffer;
}

// ---------------------------------------------------------------- beside the table

// Makes a new file at the path to learn whether a file can be made there,
// then deletes what it made. A file that exists already is never truncated
// or deleted: it is probed for appending instead. Anything else standing
// at the name (a folder, a FIFO, a link that leads nowhere) is no place
// for a file and is left alone: the probe file is made only where nothing
// stands, never through a link.
static bool ProbeWritable(const char* path) {
    // Goes through the table's functions, so opens here are counted and closed like any other.
    if (zk->file_system->ZK_FileSystem_FileExists(path)) {
        zk_file_t* file = zk->file_system->ZK_FileSystem_OpenFile(path, "ab");
        if (!file) return false;
        zk->file_system->ZK_FileSystem_CloseFile(file);
        return true;
    }
    // Made only where nothing stands; the handle is closed through the table, which also removes
    // it from the open-file list.
    zk_file_t* file = ZKI_CreateNewFile(path);
    if (!file) return false;
    zk->file_system->ZK_FileSystem_CloseFile(file);
    // Deletes only the file this call made, never one that was there before.
    zk->file_system->ZK_FileSystem_DeleteFile(path);
    return true;
}

static bool OpensForReading(const char* path, const char* mode) {
    zk_file_t* file = zk->file_system->ZK_FileSystem_OpenFile(path, mode);
    if (!file) return false;
    zk->file_system->ZK_FileSystem_CloseFile(file);
    return true;
}

// Each call to ZKI_GetFileFullPath takes the next of these 32 buffers, so a result stays intact
// until 32 further calls have been made.
static const int full_path_buffers = 32;
static const int full_path_size = 260;

static const char* GetFullPathLocked(const char* path, bool must_exist, char* buffer) {
    if (!path) return nullptr;
    if (HasPrefixMark(path)) {
        // Search paths are tried in order; for each, reading is tried first, then, unless
        // must_exist, making a file, before the next path is tried.
        for (int i = 0; i < zk_state.search_paths.count; ++i) {
            int size = snprintf(buffer, full_path_size, "%s%s", zk_state.search_paths.items[i].c_str(), path);
            if (size < 0 || size >= full_path_size) continue;
            if (OpensForReading(buffer, "rb")) return buffer;
            if (!must_exist && ProbeWritable(buffer)) return buffer;
        }
        return nullptr;
    }
    // A path of up to 259 characters fits the buffer with its terminator.
    if (strlen(path) >= size_t(full_path_size)) return nullptr;
    strcpy(buffer, path);
    // ModeOf looks only at the first character, so "r" here and "rb" above both open for reading.
    if (OpensForReading(buffer, "r")) return buffer;
    if (must_exist) return nullptr;
    return ProbeWritable(buffer) ? buffer : nullptr;
}

const char* ZKI_GetFileFullPath(const char* path, bool must_exist) {
    static char buffers[full_path_buffers][full_path_size];
    static int index = 0;
    // The lock guards both the buffer index and the buffer being written.
    ZKI_LockCoreMutex(ZK_CORE_MUTEX_GET_PATH);
    // The first call uses buffers[1]; the 32nd uses buffers[0], and the 33rd reuses buffers[1].
    index = (index + 1) % full_path_buffers;
    const char* result = GetFullPathLocked(path, must_exist, buffers[index]);
    ZKI_UnlockCoreMutex(ZK_CORE_MUTEX_GET_PATH);
    return result;
}

nString ZK_ConvertStaticPathToNativeOSPath(const char* path) {
    // A prefixed path has no native form and gives empty text; any other path is returned
    // unchanged, and null gives empty text.
    if (path && HasPrefixMark(path)) return nString("");
    return nString(path ? path : "");
}

bool ZK_CanWriteToFile(const char* path) { return path && ProbeWritable(path); }

// A null or prefixed name counts as taken, so a caller looking for a free name never chooses it.
bool ZKI_IsPathTaken(const char* path) { return !path || HasPrefixMark(path) || ZKFileSystem::PathIsTaken(path); }

ZKFileSystem::MoveResult ZKI_MoveFileToNewName(const char* from, const char* to) {
    // Refused before the file system is reached, so nothing is changed.
    if (!from || !to || HasPrefixMark(from) || HasPrefixMark(to)) return ZKFileSystem::MoveResult::kRefused;
    return ZKFileSystem::MoveFileToNewName(from, to);
}

const nArray<ZKFileSystem::UnlistedFolder>& ZKI_GetUnlistedFolders() { return ZKFileSystem::GetUnlistedFolders(); }

bool ZKI_NamesOneFile(const char* a, const char* b) {
    return a && b && !HasPrefixMark(a) && !HasPrefixMark(b) && ZKFileSystem::NamesOneFile(a, b);
}

zk_file_t* ZKI_CreateNewFile(const char* path) {
    if (!path || HasPrefixMark(path)) return nullptr;
    zk_file_t* handle = ZKFileSystem::CreateNewFile(path);
    // Counted like ZK_FileSystem_OpenFile, so closing through the table removes it from the
    // open-file list.
    return IsExempt(path) ? handle : Counted(handle, path);
}
