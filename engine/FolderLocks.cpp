#include "engine/FolderLocks.h"

#include "base/FileIo.h"
#include "base/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace engine {
namespace {

// The mount table escapes blanks, tabs, new lines and backslashes in paths as octal.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto digit = [&](std::size_t k) { return s[k] >= '0' && s[k] <= '7'; };
        if (s[i] == '\\' && i + 3 < s.size() && digit(i + 1) && digit(i + 2) && digit(i + 3)) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8)));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

void AddOptions(const std::string& list, std::vector<std::string>& to) {
    std::stringstream in(list);
    for (std::string o; std::getline(in, o, ',');)
        if (!o.empty()) to.push_back(o);
}

bool Within(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The mount whose point holds the folder most closely: "id parent major:minor root point options
// [optional fields] - type source super-options".
void ReadMountTable(const std::string& folder, FolderFileSystem& out) {
    std::string table;
    try {
        table = base::ReadWholeFile("/proc/self/mountinfo", 4u << 20);
    } catch (const base::FileError&) {
        return; // no mount table to read: the type from the kernel alone tells
    }
    std::size_t best = 0;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> f;
        for (std::string w; in >> w;)
            f.push_back(w);
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (f.size() < 6 || dash == f.end() || f.end() - dash < 4) continue;
        const std::string point = Unescape(f[4]);
        if (!Within(folder, point) || point.size() < best) continue;
        best = point.size();
        out.Type = dash[1];
        out.Source = Unescape(dash[2]);
        out.Options.clear();
        AddOptions(f[5], out.Options);
        AddOptions(dash[3], out.Options);
    }
}

std::string Shown(const fs::path& folder) {
    return folder.lexically_normal().string();
}

// How a FUSE file system keeps the locks taken on a file of the folder (all false when no file can be made
// in the folder to try it on).
struct FuseLocks {
    int Error = 0;          // a lock was refused outright
    bool OpensApart = true; // a lock of one open keeps another open of the file out, and stays when it closes
    bool StayHere = false;  // the kernel of this machine holds them (listed in /proc/locks under the mount)
};

bool Exclusive(base::FileSystem& fs, int fd, int& error) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = std::int64_t{1} << 40;
    fl.l_len = 1;
    if (fs.Lock(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) error = errno;
    return false;
}

// Takes a lock on a file made in the folder and looks where it went. A FUSE file system that hands its locks
// to its server (bindfs forwarding them to the folder it mirrors, a cluster's client) leaves no entry under
// the mount's own device in /proc/locks; one that takes them all in one process of its own (bindfs again)
// does not keep two opens apart, and drops every open's locks when any of them closes.
FuseLocks TryFuseLocks(const fs::path& folder) {
    base::FileSystem& fs = base::Fs();
    FuseLocks out;
    const fs::path probe = folder / (".plom-brava-" + std::to_string(::getpid()));
    base::FileHandle first(fs.Open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
    if (!first) return out;
    struct stat st {};
    if (fs.Stat(first.Get(), &st) != 0 || !Exclusive(fs, first.Get(), out.Error)) {
        out.Error = out.Error != 0 ? out.Error : EAGAIN;
    } else {
        base::FileHandle second(fs.Open(probe.c_str(), O_RDWR, 0));
        out.OpensApart = second && !Exclusive(fs, second.Get(), out.Error);
        second.Close();
        base::FileHandle third(fs.Open(probe.c_str(), O_RDWR, 0));
        out.OpensApart = out.OpensApart && third && !Exclusive(fs, third.Get(), out.Error);
        third.Close();
        char id[64];
        std::snprintf(id, sizeof id, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        try {
            out.StayHere = base::ReadWholeFile("/proc/locks", 16u << 20).find(id) != std::string::npos;
        } catch (const base::FileError&) {
            out.StayHere = true; // nothing shows where the lock went: not taken as reaching other machines
        }
    }
    first.Close();
    fs.Unlink(probe.c_str());
    return out;
}

std::string Refusal(const fs::path& folder, const std::string& where, const std::string& why,
                    const std::string& mend) {
    return "Mapa podataka:\r\n" + Shown(folder) + "\r\n\r\nje na " + where + ": " + why + "\r\n\r\n" + mend;
}

const char* const LocksHereOnly = "zaključavanja tablica vrijede samo na ovom računalu, pa bi stanice s "
                                  "drugih računala mogle istodobno mijenjati iste zapise i gubiti podatke.";

} // namespace

bool FolderFileSystem::Has(std::string_view option) const {
    return std::find(Options.begin(), Options.end(), option) != Options.end();
}

std::string FolderFileSystem::Label() const {
    const std::string type = Type.empty() ? "" : " (" + Type + ")";
    switch (Magic) {
    case filesystems::Nfs:
        return "NFS" + type;
    case filesystems::Smb2:
    case filesystems::Cifs:
        return "SMB" + type;
    case filesystems::Fuse:
        return "FUSE" + type;
    default:
        if (!Type.empty()) return Type;
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(Magic));
        return hex;
    }
}

FolderFileSystem FileSystemOf(const fs::path& folder) {
    FolderFileSystem out;
    struct statfs sf {};
    if (base::Fs().StatFileSystem(folder.c_str(), &sf) == 0)
        out.Magic = static_cast<std::uint64_t>(static_cast<std::uint32_t>(sf.f_type));
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    ReadMountTable((ec ? folder : real).string(), out);
    return out;
}

bool OneCacheForAll(std::uint64_t magic) {
    switch (magic) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0xF2F52010: // f2fs
    case 0x2FC12FC1: // zfs
    case 0xCA451A4E: // bcachefs
    case 0x794C7630: // overlayfs
    case 0x3153464A: // jfs
    case 0x52654973: // reiserfs
    case 0x4D44:     // vfat
    case 0x2011BAB0: // exfat
    case 0x5346544E: // ntfs
    case 0x7366746E: // ntfs3
        return true;
    default:
        return false;
    }
}

std::string FolderLocksRefusal(const fs::path& folder, bool oneMachine) {
    const FolderFileSystem f = FileSystemOf(folder);
    const std::string nfs = "NFS dijeljenju" + (f.Type.empty() ? "" : " (" + f.Type + ")");
    switch (f.Magic) {
    case filesystems::Nfs:
        if (oneMachine) return {};
        if (f.Has("nolock"))
            return Refusal(folder, nfs + " montiranom s opcijom \"nolock\"", LocksHereOnly,
                           "Montirajte dijeljenje bez opcije \"nolock\" (s \"local_lock=none\").");
        for (const char* local : {"local_lock=posix", "local_lock=all"})
            if (f.Has(local))
                return Refusal(folder, nfs + " montiranom s opcijom \"" + local + "\"", LocksHereOnly,
                               "Montirajte dijeljenje s opcijom \"local_lock=none\".");
        return {};
    case filesystems::Smb2:
    case filesystems::Cifs:
        if (oneMachine) return {};
        if (f.Has("nobrl"))
            return Refusal(folder, "SMB dijeljenju (cifs) montiranom s opcijom \"nobrl\"", LocksHereOnly,
                           "Montirajte dijeljenje bez opcije \"nobrl\".");
        if (f.Has("cache=loose"))
            return Refusal(folder, "SMB dijeljenju (cifs) montiranom s opcijom \"cache=loose\"",
                           "stanica bi čitala tablice kakve su bile prije promjena drugih stanica i pisala "
                           "preko njih.",
                           "Montirajte dijeljenje s opcijom \"cache=strict\".");
        return {};
    case filesystems::Fuse: {
        const FuseLocks locks = TryFuseLocks(folder);
        const std::string where = "datotečnom sustavu " + f.Label();
        const char* const elsewhere = "Podatke stavite na NFS 4 ili SMB 3 dijeljenje ili na lokalni disk.";
        if (locks.Error != 0)
            return Refusal(folder, where,
                           "tablice se na njemu ne mogu zaključati (" + base::ErrnoText(locks.Error) + ").",
                           elsewhere);
        if (!locks.OpensApart)
            return Refusal(
                folder, where,
                "zaključavanja na njemu ne razdvajaju dva otvaranja iste datoteke (drži ih jedan proces, "
                "kao bindfs s \"--enable-lock-forwarding\"), pa bi dva programa ili dva obrasca mogli "
                "istodobno mijenjati iste zapise i gubiti podatke.",
                elsewhere);
        if (locks.StayHere && !oneMachine)
            return Refusal(folder, where, LocksHereOnly,
                           "Za rad više stanica podatke stavite na NFS 4 ili SMB 3 dijeljenje.");
        return {};
    }
    default:
        return {};
    }
}

} // namespace engine
