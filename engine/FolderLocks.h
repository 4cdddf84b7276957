#pragma once
// Whether a data folder's locks reach every station that may use it. Stations on other machines keep out of
// each other's way only through locks their file server shares: a folder on a file system whose locks stay
// on the machine that takes them (sshfs and most other FUSE file systems, NFS mounted "nolock" or with local
// locks, SMB mounted "nobrl") lets two stations write one table at once, and an SMB mount that caches
// loosely shows a station files as they were before another station changed them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace filesystems {
inline constexpr std::uint64_t Nfs = 0x6969;
inline constexpr std::uint64_t Smb2 = 0xFE534D42;
inline constexpr std::uint64_t Cifs = 0xFF534D42;
inline constexpr std::uint64_t Fuse = 0x65735546;
} // namespace filesystems

// The file system a folder is on: its type from the kernel, and its line of the mount table.
struct FolderFileSystem {
    std::uint64_t Magic = 0;
    std::string Type;   // as the mount table names it ("nfs4", "cifs", "fuse.sshfs"); "" when not found
    std::string Source; // what is mounted ("server:/izvoz", "//nas/podaci")
    std::vector<std::string> Options; // the mount's options and the file system's own
    // Whether an option is set: "nobrl" for a flag, "cache=loose" for a value.
    bool Has(std::string_view option) const;
    // "NFS (nfs4)", "SMB (cifs)", "FUSE (fuse.sshfs)", "ext4": how messages name it.
    std::string Label() const;
};

FolderFileSystem FileSystemOf(const fs::path& folder);

// Whether the file system is one of the local disks' and memory's kinds, whose page cache every process of
// the machine shares: what one station wrote, another reads, with no lock needed to see it.
bool OneCacheForAll(std::uint64_t magic);

// "" when other stations' locks on the folder's files are seen here; otherwise the message that refuses the
// folder, naming its file system and the mount option to change. `oneMachine`: the folder is used from this
// machine only, so locks that stay on it are enough (a file system whose locks do not keep two opens of a
// file apart is refused all the same: the program's own forms, and two programs, would not be kept apart).
std::string FolderLocksRefusal(const fs::path& folder, bool oneMachine = false);

} // namespace engine
