/*
 * Holds the process-wide FileSystem in use and the real instance, whose members each make the
 * matching system call directly. Fs() reads an atomic pointer that starts at the static real
 * instance. SetFileSystem swaps that pointer and returns the instance it replaced, with nullptr
 * standing for the real one, so a ScopedFileSystem that restores what it got back always lands on
 * a valid instance.
 */
#include "base/FileSystem.h"

#include "base/ProgramState.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace base {
namespace {

FileSystem& Real() {
    static FileSystem real;
    return real;
}

std::atomic<bool> diskSync{true};

std::atomic<FileSystem*>& Current() {
    static std::atomic<FileSystem*> current{&Real()};
    return current;
}

// The real file system again (the disk-sync switch is the test folders' own business).
[[maybe_unused]] const bool stateResetRegistered =
    RegisterStateReset(StateLayer::Base, [] { Current() = &Real(); });

} // namespace

int FileSystem::Open(const char* path, int flags, mode_t mode) {
    return ::open(path, flags | O_CLOEXEC, mode);
}

int FileSystem::Close(int fd) {
    return ::close(fd);
}

ssize_t FileSystem::Read(int fd, void* data, size_t len) {
    return ::read(fd, data, len);
}

ssize_t FileSystem::PRead(int fd, void* data, size_t len, off_t offset) {
    return ::pread(fd, data, len, offset);
}

ssize_t FileSystem::Write(int fd, const void* data, size_t len) {
    return ::write(fd, data, len);
}

ssize_t FileSystem::PWrite(int fd, const void* data, size_t len, off_t offset) {
    return ::pwrite(fd, data, len, offset);
}

// With disk sync switched off, all three sync calls report success without calling the kernel. The
// data then reaches the disk whenever the kernel writes it back.
int FileSystem::Sync(int fd) {
    return diskSync ? ::fsync(fd) : 0;
}

int FileSystem::SyncData(int fd) {
    return diskSync ? ::fdatasync(fd) : 0;
}

int FileSystem::SyncFileSystem(int fd) {
    return diskSync ? ::syncfs(fd) : 0;
}

void SetDiskSync(bool on) {
    diskSync = on;
}

int FileSystem::Truncate(int fd, off_t size) {
    return ::ftruncate(fd, size);
}

int FileSystem::Rename(const char* from, const char* to) {
    return std::rename(from, to);
}

int FileSystem::Unlink(const char* path) {
    return ::unlink(path);
}

int FileSystem::MakeFolder(const char* path, mode_t mode) {
    return ::mkdir(path, mode);
}

int FileSystem::RemoveFolder(const char* path) {
    return ::rmdir(path);
}

int FileSystem::ChangeMode(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

int FileSystem::ChangeModeOf(const char* path, mode_t mode) {
    return ::chmod(path, mode);
}

int FileSystem::Stat(int fd, struct stat* out) {
    return ::fstat(fd, out);
}

int FileSystem::StatFileSystem(const char* path, struct statfs* out) {
    return ::statfs(path, out);
}

int FileSystem::Lock(int fd, int command, struct flock* lock) {
    return ::fcntl(fd, command, lock);
}

// AT_STATX_FORCE_SYNC makes a network file system fetch the attributes anew; only then are the
// cached pages dropped. posix_fadvise returns its error instead of setting errno, so the result is
// copied into errno to keep the -1-with-errno convention; on success errno becomes 0.
int FileSystem::ForgetCached(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE | STATX_MTIME, &sx) != 0) return -1;
    const int error = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    errno = error;
    return error == 0 ? 0 : -1;
}

char* FileSystem::MakeTemporaryFolder(char* pattern) {
    return ::mkdtemp(pattern);
}

FileSystem& Fs() {
    return *Current().load();
}

// Example: installing T over the real instance returns nullptr, and installing U over T returns T.
// Passing nullptr puts the real one back.
FileSystem* SetFileSystem(FileSystem* replacement) {
    FileSystem* previous = Current().exchange(replacement != nullptr ? replacement : &Real());
    return previous == &Real() ? nullptr : previous;
}

} // namespace base
