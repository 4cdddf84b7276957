/*
 * Models a Linux NFS client's caching over the base file system for regular files opened under the
 * share. Open registers such a file by its device and inode, so all descriptors of one file share
 * one set of kept pages and attributes. Reads go through Attributes, which asks the file again
 * only after the attribute time and drops the pages when size or modification time moved. Reads
 * fill whole 4096-byte pages. Writes patch only pages already kept and re-ask the attributes. A
 * granted lock or a new Open drops what is kept, while Close only forgets the descriptor.
 */
#include "tests/support/NfsClientFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace testsupport {

NfsClientFileSystem::NfsClientFileSystem(std::filesystem::path share, std::chrono::milliseconds attributeTime)
    : share_(std::move(share)), attributeTime_(attributeTime) {}

// Clearing Known makes the next Attributes call ask the file again; the old attributes stay, so
// that call can still compare against them.
void NfsClientFileSystem::Forget(Kept& k) {
    k.Known = false;
    k.Pages.clear();
}

// Null for a descriptor Open did not register (outside the share, not a regular file, or failed),
// which makes every method pass it straight through.
NfsClientFileSystem::Kept* NfsClientFileSystem::KeptOf(int fd) {
    const auto it = open_.find(fd);
    return it == open_.end() ? nullptr : &files_[it->second];
}

const struct stat& NfsClientFileSystem::Attributes(int fd, Kept& k) {
    const auto now = Clock::now();
    // Within the attribute time the kept answer stands even if the file changed; with the default
    // 60 s, a stat 59 s after AskedAt returns the old size.
    if (k.Known && now - k.AskedAt < attributeTime_) return k.Attributes;
    struct stat st {};
    // If the stat fails, the kept attributes are returned and still count as fresh until the
    // attribute time runs out again.
    if (FileSystem::Stat(fd, &st) == 0) {
        // Only size and modification time (seconds and nanoseconds) count; a change that keeps
        // both keeps the pages.
        const bool changed = st.st_size != k.Attributes.st_size ||
                             st.st_mtim.tv_sec != k.Attributes.st_mtim.tv_sec ||
                             st.st_mtim.tv_nsec != k.Attributes.st_mtim.tv_nsec;
        if (changed) k.Pages.clear();
        k.Attributes = st;
    }
    k.Known = true;
    k.AskedAt = now;
    return k.Attributes;
}

int NfsClientFileSystem::Open(const char* path, int flags, mode_t mode) {
    const int fd = FileSystem::Open(path, flags, mode);
    const std::string p(path), root = share_.string();
    if (fd < 0 || p.compare(0, root.size(), root) != 0) return fd;
    struct stat st {};
    if (FileSystem::Stat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fd;
    const FileId id{st.st_dev, st.st_ino};
    // Several descriptors of one file map to the same FileId and so to one Kept.
    open_[fd] = id;
    // Close-to-open: what was kept of the file is checked against the server, which (with a change
    // attribute) tells every change.
    Kept& k = files_[id];
    // Each open drops the pages kept by earlier opens and takes this open's stat as the
    // attributes.
    Forget(k);
    k.Attributes = st;
    k.Known = true;
    k.AskedAt = Clock::now();
    return fd;
}

int NfsClientFileSystem::Close(int fd) {
    open_.erase(fd);
    return FileSystem::Close(fd);
}

ssize_t NfsClientFileSystem::PRead(int fd, void* data, size_t len, off_t offset) {
    Kept* k = KeptOf(fd);
    if (k == nullptr) return FileSystem::PRead(fd, data, len, offset);
    // The limit is the size the client believes; a file grown on the server reads short until the
    // attributes are asked again.
    const off_t size = Attributes(fd, *k).st_size;
    if (offset >= size) return 0;
    // For example, size 10000, offset 9000 and len 4096 give len 1000.
    len = std::min<std::size_t>(len, static_cast<std::size_t>(size - offset));
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < len) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        // For example, offset 5000 falls in page 1 at from 904, so at most 3192 bytes come from
        // that page.
        const std::uint64_t page = at / Page;
        auto it = k->Pages.find(page);
        if (it == k->Pages.end()) {
            // A short read leaves the page's tail as zeros, and those zeros stay kept until the
            // pages are dropped.
            std::string bytes(Page, '\0');
            const ssize_t n = FileSystem::PRead(fd, bytes.data(), Page, static_cast<off_t>(page * Page));
            // If an earlier page was already copied, its count is returned; otherwise -1, with the
            // base call's errno.
            if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
            it = k->Pages.emplace(page, std::move(bytes)).first; // past the server's end: zeros
        } else {
            // Counts one per page served from the cache, not one per call.
            ++cachedReads_;
        }
        const std::size_t from = at % Page;
        const std::size_t n = std::min(len - done, Page - from);
        std::memcpy(out + done, it->second.data() + from, n);
        done += n;
    }
    return static_cast<ssize_t>(done);
}

ssize_t NfsClientFileSystem::Read(int fd, void* data, size_t len) {
    if (KeptOf(fd) == nullptr) return FileSystem::Read(fd, data, len);
    // Takes the descriptor's own offset, reads at it through PRead, then moves the offset by what
    // was read.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const ssize_t n = PRead(fd, data, len, at);
    if (n > 0) ::lseek(fd, at + n, SEEK_SET);
    return n;
}

ssize_t NfsClientFileSystem::PWrite(int fd, const void* data, size_t len, off_t offset) {
    // The file is written first; the cache is touched only if bytes were written, and pages not
    // yet kept are fetched on a later read.
    const ssize_t n = FileSystem::PWrite(fd, data, len, offset);
    Kept* k = KeptOf(fd);
    if (k == nullptr || n <= 0) return n;
    const auto* in = static_cast<const char*>(data);
    for (std::size_t done = 0; done < static_cast<std::size_t>(n);) {
        const std::uint64_t at = static_cast<std::uint64_t>(offset) + done;
        const std::size_t from = at % Page;
        const std::size_t part = std::min(static_cast<std::size_t>(n) - done, Page - from);
        if (auto it = k->Pages.find(at / Page); it != k->Pages.end())
            std::memcpy(it->second.data() + from, in + done, part);
        done += part;
    }
    // The write's reply brings the file's attributes.
    if (FileSystem::Stat(fd, &k->Attributes) == 0) {
        k->Known = true;
        k->AskedAt = Clock::now();
    }
    return n;
}

ssize_t NfsClientFileSystem::Write(int fd, const void* data, size_t len) {
    if (KeptOf(fd) == nullptr) return FileSystem::Write(fd, data, len);
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const ssize_t n = PWrite(fd, data, len, at);
    if (n > 0) ::lseek(fd, at + n, SEEK_SET);
    return n;
}

int NfsClientFileSystem::Truncate(int fd, off_t size) {
    const int rc = FileSystem::Truncate(fd, size);
    if (Kept* k = KeptOf(fd); k != nullptr && rc == 0) {
        // Drops every page whose end lies past the new size. With size 5000, page 0 (ending at
        // 4096) stays and page 1 (ending at 8192) goes.
        std::erase_if(k->Pages, [&](const auto& p) {
            return p.first * Page + Page > static_cast<std::uint64_t>(size);
        });
        FileSystem::Stat(fd, &k->Attributes);
    }
    return rc;
}

int NfsClientFileSystem::Stat(int fd, struct stat* out) {
    Kept* k = KeptOf(fd);
    if (k == nullptr) return FileSystem::Stat(fd, out);
    *out = Attributes(fd, *k);
    return 0;
}

int NfsClientFileSystem::StatFileSystem(const char* path, struct statfs* out) {
    const int rc = FileSystem::StatFileSystem(path, out);
    if (rc == 0) out->f_type = 0x6969; // NFS
    return rc;
}

int NfsClientFileSystem::Lock(int fd, int command, struct flock* lock) {
    const int rc = FileSystem::Lock(fd, command, lock);
    // Only set-lock commands count. Queries, and unlocks, leave the cache alone.
    const bool taking =
        command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_SETLK || command == F_SETLKW;
    if (rc == 0 && taking && lock->l_type != F_UNLCK)
        if (Kept* k = KeptOf(fd)) Forget(*k);
    return rc;
}

} // namespace testsupport
