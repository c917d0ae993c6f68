// Folders whose listing fails, for a test's span, whoever runs it.
//
// BoundByPermissions takes from the calling thread the power to pass over
// file permissions that a run as root has, so that a folder without them
// is closed to the test as it is to everybody else.
//
// ListingFaults takes over the POSIX system's listing: the listing of one
// folder (named as the search names it) fails with an error, at its
// opening or after a number of its entries (as on a disk or a network that
// fails partway), and every entry may come without its type (as some file
// systems give them).
//
//   BoundByPermissions bound;
//   ListingFaults faults;
//   faults.Fail(path, EIO, 1);  // after its first entry other than . and ..
//   faults.Fail(path, EACCES);  // at its opening
//   faults.Untyped();
#pragma once

#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/storage/posix_system.h"

class BoundByPermissions {
public:
    BoundByPermissions() {
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct bound[2];
        memcpy(bound, saved, sizeof bound);
        for (int power : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) bound[power / 32].effective &= ~(1u << (power % 32));
        held = syscall(SYS_capset, &header, bound) == 0;
    }
    ~BoundByPermissions() {
        if (held) syscall(SYS_capset, &header, saved);
    }
    BoundByPermissions(const BoundByPermissions&) = delete;
    BoundByPermissions& operator=(const BoundByPermissions&) = delete;

    // False when the powers could not be given up (the test then cannot
    // rely on a folder being closed to it).
    bool held = false;

private:
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
};

class ListingFaults {
public:
    ListingFaults() {
        State() = Fault();
        ZKFileSystem::SetListingForTesting(Open, Read);
    }
    ~ListingFaults() {
        ZKFileSystem::SetListingForTesting(nullptr, nullptr);
        State() = Fault();
    }
    ListingFaults(const ListingFaults&) = delete;
    ListingFaults& operator=(const ListingFaults&) = delete;

    // after < 0: the opening fails.
    void Fail(const std::string& path, int error, int after = -1) {
        State().path = path;
        State().error = error;
        State().after = after;
    }
    void Untyped() { State().untyped = true; }

private:
    struct Fault {
        std::string path;
        int error = 0;
        int after = -1;
        bool untyped = false;
        DIR* listing = nullptr;  // the failing folder's, while open
        int given = 0;           // its entries given so far, . and .. aside
    };
    static Fault& State() {
        static Fault fault;
        return fault;
    }
    static DIR* Open(const char* path) {
        Fault& fault = State();
        bool failing = !fault.path.empty() && fault.path == path;
        if (failing && fault.after < 0) {
            errno = fault.error;
            return nullptr;
        }
        DIR* listing = opendir(path);
        // A closed listing's address may come back for another folder.
        if (listing == fault.listing) fault.listing = nullptr;
        if (listing && failing) {
            fault.listing = listing;
            fault.given = 0;
        }
        return listing;
    }
    static struct dirent* Read(DIR* listing) {
        Fault& fault = State();
        if (listing == fault.listing && fault.given == fault.after) {
            errno = fault.error;
            return nullptr;
        }
        struct dirent* entry = readdir(listing);
        if (!entry) return entry;
        if (listing == fault.listing && strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            ++fault.given;
        if (fault.untyped) entry->d_type = DT_UNKNOWN;
        return entry;
    }
};
