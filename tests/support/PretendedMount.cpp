/*
 * Makes folder_ look like a separate mount. StatFileSystem gives the folder itself the type Magic.
 * Open serves the mount table and the lock table from a file written in scratch. Descriptors
 * opened directly in the folder are tracked, so Lock can grant them all when OpensApart is false.
 */
#include "tests/support/PretendedMount.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace testsupport {

namespace fs = std::filesystem;

int PretendedMount::StatFileSystem(const char* path, struct statfs* out) {
    const int rc = FileSystem::StatFileSystem(path, out);
    std::error_code ec;
    // Only the folder itself gets Magic; a path that does not exist or is not the folder keeps the
    // real type.
    if (rc == 0 && fs::equivalent(path, folder_, ec)) out->f_type = static_cast<decltype(out->f_type)>(Magic);
    return rc;
}

int PretendedMount::Open(const char* path, int flags, mode_t mode) {
    const std::string p(path);
    // The folder's line uses its canonical path, so it can match a canonical path the code under
    // test derives.
    if (p == "/proc/self/mountinfo")
        return Serve("1 0 254:0 / / rw,relatime - ext4 /dev/vda rw\n36 1 0:41 / " +
                     fs::weakly_canonical(folder_).string() + " rw,relatime - " + Line + "\n");
    if (p == "/proc/locks")
        return Serve(LocksListed ? LocksOfFolder() : "1: POSIX  ADVISORY  READ 9 fe:00:12 1 1\n");
    const int fd = FileSystem::Open(path, flags, mode);
    std::error_code ec;
    // Only files directly in the folder are tracked, not those in subfolders.
    if (fd >= 0 && fs::equivalent(fs::path(path).parent_path(), folder_, ec)) inFolder_.insert(fd);
    return fd;
}

int PretendedMount::Close(int fd) {
    inFolder_.erase(fd);
    return FileSystem::Close(fd);
}

int PretendedMount::Lock(int fd, int command, struct flock* lock) {
    // Grants the lock without asking the kernel; unlocks and other descriptors go to the real
    // call.
    if (!OpensApart && inFolder_.count(fd) > 0 && lock->l_type != F_UNLCK) return 0;
    return FileSystem::Lock(fd, command, lock);
}

int PretendedMount::Serve(const std::string& text) {
    const fs::path file = scratch_ / ".served";
    // Every served table overwrites the same file, and the descriptor returned reads the text just
    // written.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return FileSystem::Open(file.c_str(), O_RDONLY, 0);
}

std::string PretendedMount::LocksOfFolder() const {
    std::string out;
    for (const auto& e : fs::directory_iterator(folder_)) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) != 0) continue;
        char line[128];
        // One line per entry of the folder, locked or not, giving its device as major:minor and
        // its inode.
        std::snprintf(line, sizeof line, "1: OFDLCK ADVISORY  READ -1 %02x:%02x:%llu 1 1\n", major(st.st_dev),
                      minor(st.st_dev), static_cast<unsigned long long>(st.st_ino));
        out += line;
    }
    return out;
}

} // namespace testsupport
