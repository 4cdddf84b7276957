#pragma once
// A model of a Linux NFS client for the tests of stations on a network share, put in place in each station's
// process: it keeps what the process read of each file of the share (by pages, one cache for all the
// process's descriptors of a file) and the file's attributes, and trusts them until
//  - a lock on that very file is granted through it (the client's moment to drop what it keeps),
//  - the file is opened again (close-to-open: the server's answer is taken then),
//  - the attributes are older than the attribute-cache time: they are asked again, and the pages dropped
//    when the file's size or time changed.
// A read never reaches past the size the kept attributes give. Writes go to the file at once, into the kept
// pages too, and bring the file's attributes back (as a write's reply does). Locks are the kernel's, through
// the file (the share's server shares them); the folder's file system reads as NFS.

#include "base/FileSystem.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace testsupport {

class NfsClientFileSystem : public base::FileSystem {
public:
    using Clock = std::chrono::steady_clock;

    // Files under `share` are kept; others pass through.
    explicit NfsClientFileSystem(std::filesystem::path share,
                                 std::chrono::milliseconds attributeTime = std::chrono::seconds(60));

    int Open(const char* path, int flags, mode_t mode) override;
    int Close(int fd) override;
    ssize_t Read(int fd, void* data, size_t len) override;
    ssize_t PRead(int fd, void* data, size_t len, off_t offset) override;
    ssize_t Write(int fd, const void* data, size_t len) override;
    ssize_t PWrite(int fd, const void* data, size_t len, off_t offset) override;
    int Truncate(int fd, off_t size) override;
    int Stat(int fd, struct stat* out) override;
    int StatFileSystem(const char* path, struct statfs* out) override;
    int Lock(int fd, int command, struct flock* lock) override;

    // How many reads were served from kept pages (a test sees that the model keeps anything at all).
    long CachedReads() const { return cachedReads_; }

private:
    static constexpr std::size_t Page = 4096;
    struct Kept {
        struct stat Attributes {};
        Clock::time_point AskedAt;
        bool Known = false;
        std::map<std::uint64_t, std::string> Pages;
    };
    using FileId = std::pair<dev_t, ino_t>;

    Kept* KeptOf(int fd);
    // The attributes as the client has them, asked again when unknown or older than the cache time.
    const struct stat& Attributes(int fd, Kept& k);
    void Forget(Kept& k);

    std::filesystem::path share_;
    std::chrono::milliseconds attributeTime_;
    std::map<FileId, Kept> files_;
    std::map<int, FileId> open_;
    long cachedReads_ = 0;
};

} // namespace testsupport
