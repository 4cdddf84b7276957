#pragma once
// A folder as if it were mounted from elsewhere, for the checks of a data folder's file system: the
// kernel's type for it, its line of the mount table, and a lock table that lists the locks taken on its
// files (a file system that keeps them on this machine) or not (one that hands them to its server).

#include "base/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace testsupport {

class PretendedMount : public base::FileSystem {
public:
    // `scratch`: a folder of the test's for the tables it serves.
    PretendedMount(std::filesystem::path folder, std::filesystem::path scratch)
        : folder_(std::move(folder)), scratch_(std::move(scratch)) {}
    std::uint64_t Magic = 0;
    std::string Line; // "type source options", as the mount table ends a mount's line
    bool LocksListed = false;
    // False: every lock on a file of the folder is granted, whoever holds it (one process holds them all).
    bool OpensApart = true;

    int StatFileSystem(const char* path, struct statfs* out) override;
    int Open(const char* path, int flags, mode_t mode) override;
    int Close(int fd) override;
    int Lock(int fd, int command, struct flock* lock) override;

private:
    int Serve(const std::string& text);
    std::string LocksOfFolder() const;

    std::filesystem::path folder_, scratch_;
    std::set<int> inFolder_;
};

} // namespace testsupport
