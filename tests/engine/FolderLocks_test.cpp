// A data folder on a file system whose locks stay on one machine is refused, with a message that names the
// file system and the mount option to change; one whose locks reach the other stations is taken.
#include "engine/FolderLocks.h"

#include "base/FileSystem.h"
#include "tests/support/PretendedMount.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace engine;
using ::testing::HasSubstr;

TEST(FolderLocks, AFolderWhoseLocksStayOnOneMachineIsRefusedWithTheOptionToChange) {
    testsupport::TempFolder tmp;
    const fs::path folder = tmp.Path() / "global";
    fs::create_directories(folder);
    testsupport::PretendedMount mount(folder, tmp.Path());
    const base::ScopedFileSystem use(mount);
    struct Case {
        std::uint64_t Magic;
        std::string Line;
        bool LocksListed;
        std::vector<std::string> Told; // empty: taken
        bool OpensApart = true;
        bool OneMachine = false;
    };
    const std::vector<Case> cases = {
        {filesystems::Nfs, "nfs4 srv:/plom rw,vers=4.2,hard,local_lock=none", true, {}},
        {filesystems::Nfs, "nfs4 srv:/plom rw,vers=4.2,local_lock=flock", true, {}},
        {filesystems::Nfs, "nfs srv:/plom rw,vers=3,nolock,local_lock=all", true, {"NFS", "\"nolock\""}},
        {filesystems::Nfs,
         "nfs4 srv:/plom rw,local_lock=posix",
         true,
         {"(nfs4)", "\"local_lock=posix\"", "\"local_lock=none\""}},
        {filesystems::Smb2, "cifs //nas/plom rw,vers=3.1.1,cache=strict", true, {}},
        {filesystems::Smb2, "cifs //nas/plom rw,vers=3.1.1,nobrl,cache=strict", true, {"SMB", "\"nobrl\""}},
        {filesystems::Cifs,
         "cifs //nas/plom rw,cache=loose",
         true,
         {"SMB", "\"cache=loose\"", "\"cache=strict\""}},
        {filesystems::Fuse,
         "fuse.sshfs ja@nas:/plom rw,user_id=0",
         true,
         {"FUSE (fuse.sshfs)", "NFS 4 ili SMB 3"}},
        {filesystems::Fuse, "fuse /srv/plom rw,user_id=0,allow_other", false, {}},
        {0xEF53, "ext4 /dev/vdb rw,relatime", true, {}},
        // Locks one process holds for all (bindfs forwarding them): not even one machine's opens are apart.
        {filesystems::Fuse, "fuse /srv/plom rw", false, {"ne razdvajaju dva otvaranja"}, false},
        {filesystems::Fuse, "fuse /srv/plom rw", false, {"ne razdvajaju dva otvaranja"}, false, true},
        // A folder used from this machine only takes locks that stay on it.
        {filesystems::Fuse, "fuse.sshfs ja@nas:/plom rw,user_id=0", true, {}, true, true},
        {filesystems::Nfs, "nfs srv:/plom rw,vers=3,nolock", true, {}, true, true},
        {filesystems::Smb2, "cifs //nas/plom rw,nobrl", true, {}, true, true},
    };
    for (const Case& c : cases) {
        mount.Magic = c.Magic;
        mount.Line = c.Line;
        mount.LocksListed = c.LocksListed;
        mount.OpensApart = c.OpensApart;
        const std::string told = FolderLocksRefusal(folder, c.OneMachine);
        if (c.Told.empty()) {
            EXPECT_EQ(told, "") << c.Line;
            continue;
        }
        EXPECT_THAT(told, HasSubstr(folder.string())) << c.Line;
        for (const std::string& part : c.Told)
            EXPECT_THAT(told, HasSubstr(part)) << c.Line;
        // The look at the folder leaves nothing behind in it.
        EXPECT_TRUE(fs::is_empty(folder)) << c.Line;
    }
}

} // namespace
