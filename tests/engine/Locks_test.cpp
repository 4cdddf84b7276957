// Two real processes on one table: shared and exclusive opens, table and record locks, and change detection.
#include "base/FileSystem.h"
#include "engine/EditHooks.h"
#include "engine/Engine.h"
#include "engine/FileLock.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using namespace engine;

// The other process's commands: o/x open shared/exclusive, c close, l/u lock/unlock table,
// r lock record 5, n unlock it, i insert a row, m modify row 5, d delete row 7, e delete row 5, R write row 8
// anew in a write of many rows, E empty the table. It reads one
// command byte at a time from stdin and answers each with a status byte on stdout.
char RunCommand(const fs::path& folder, char cmd, std::unique_ptr<Table>& table,
                std::unique_ptr<Cursor>& cursor) {
    switch (cmd) {
    case 'o':
        table = Table::Open(folder, "PARTNER.DB", OpenMode::Shared);
        break;
    case 'x':
        table = Table::Open(folder, "PARTNER.DB", OpenMode::Exclusive);
        break;
    case 'c':
        cursor.reset(), table.reset();
        break;
    case 'l':
        table->LockTable();
        break;
    case 'u':
        table->UnlockTable();
        break;
    case 'r':
        cursor = table->OpenCursor();
        if (!cursor->FindKey({Value::Int(5)})) return 'N';
        cursor->LockRecord();
        break;
    case 'n':
        cursor->UnlockRecord();
        break;
    case 'e': {
        auto c = table->OpenCursor();
        if (!c->FindKey({Value::Int(5)})) return 'N';
        c->Delete();
        break;
    }
    case 'i':
        table->OpenCursor()->Insert({Value(), Value::Text("drugi")});
        break;
    case 'd': {
        auto c = table->OpenCursor();
        if (!c->FindKey({Value::Int(7)})) return 'N';
        c->Delete();
        break;
    }
    case 'R':
        table->ReplaceRows({Value::Int(8)}, {Value::Int(8)}, {{Value::Int(8), Value::Text("zamijenjen")}});
        break;
    case 'E':
        table->Empty();
        break;
    case 'm': {
        auto c = table->OpenCursor();
        if (!c->FindKey({Value::Int(5)})) return 'N';
        c->Modify({Value::Int(5), Value::Text("izmijenjen")});
        break;
    }
    default:
        return '?';
    }
    return 'K';
}

PLOM_CHILD_ROLE(LocksOther) {
    const fs::path folder = args.at(0);
    std::unique_ptr<Table> table;
    std::unique_ptr<Cursor> cursor;
    char cmd;
    while (::read(STDIN_FILENO, &cmd, 1) == 1) {
        char answer = 'E';
        try {
            answer = RunCommand(folder, cmd, table, cursor);
        } catch (const TableBusy&) {
            answer = 'B';
        } catch (const RecordLocked&) {
            answer = 'L';
        } catch (...) {
            answer = 'X';
        }
        if (::write(STDOUT_FILENO, &answer, 1) != 1) break;
    }
    return 0;
}

// Another process on the test's table that runs one command at a time.
class Other {
public:
    explicit Other(const fs::path& folder)
        : child_(testsupport::ChildProcess::Role("LocksOther", {folder.string()})) {}
    char Do(char cmd) {
        if (!child_->Write(std::string(1, cmd))) return '?';
        return child_->Read(1).value_or("?")[0];
    }
    void Kill() { child_->Kill(); }

private:
    std::unique_ptr<testsupport::ChildProcess> child_;
};

class LocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateTable(tmp.Path(), "PARTNER.DB",
                    {{"Code", FieldType::AutoInc, 0, false}, {"Naziv", FieldType::Alpha, 30, false}});
        auto t = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Exclusive);
        t->AddIndex({"", "Code", true, true, false, false});
        auto c = t->OpenCursor();
        for (int i = 0; i < 10; ++i)
            c->Insert({Value(), Value::Text("P" + std::to_string(i))});
    }

    testsupport::TempFolder tmp;
};

TEST_F(LocksTest, SharedAndExclusiveOpensAcrossProcesses) {
    Other other(tmp.Path());
    ASSERT_EQ(other.Do('o'), 'K');
    EXPECT_THROW(Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Exclusive), TableBusy);
    EXPECT_NO_THROW(Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared));
    EXPECT_THROW(DeleteTable(tmp.Path(), "PARTNER.DB"), TableBusy);
    ASSERT_EQ(other.Do('c'), 'K');
    ASSERT_EQ(other.Do('x'), 'K');
    try {
        Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
        FAIL() << "opened a table another process holds exclusively";
    } catch (const TableBusy& e) {
        EXPECT_STREQ(e.what(), "Tablica PARTNER.DB je zauzeta");
    }
    // The lock goes with the process.
    other.Kill();
    EXPECT_NO_THROW(Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Exclusive));
}

TEST_F(LocksTest, ExclusiveHoldsInsideTheProcessToo) {
    auto a = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Exclusive);
    EXPECT_THROW(Table::Open(tmp.Path(), "partner", OpenMode::Shared), TableBusy);
    a.reset();
    auto b = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
    EXPECT_THROW(Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Exclusive), TableBusy);
}

TEST_F(LocksTest, TableLockAndRecordLocksAcrossProcesses) {
    Other other(tmp.Path());
    ASSERT_EQ(other.Do('o'), 'K');
    auto t = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
    auto c = t->OpenCursor();

    ASSERT_EQ(other.Do('r'), 'K');
    ASSERT_TRUE(c->FindKey({Value::Int(5)}));
    try {
        c->LockRecord();
        FAIL() << "locked a record another process holds";
    } catch (const RecordLocked& e) {
        EXPECT_STREQ(e.what(), "Slog je zaključan (PARTNER.DB)");
    }
    ASSERT_TRUE(c->FindKey({Value::Int(6)}));
    EXPECT_NO_THROW(c->LockRecord());
    c->UnlockRecord();

    ASSERT_EQ(other.Do('l'), 'K');
    EXPECT_THROW(c->Insert({Value(), Value::Text("blokiran")}), TableBusy);
    EXPECT_EQ(t->RecordCount(), 10);
    ASSERT_EQ(other.Do('u'), 'K');
    EXPECT_NO_THROW(c->Insert({Value(), Value::Text("slobodan")}));

    // Our table lock stops the other process's writes.
    t->LockTable();
    EXPECT_EQ(other.Do('i'), 'B');
    t->UnlockTable();
    EXPECT_EQ(other.Do('i'), 'K');
}

// A record held for an edit by another open cannot be deleted under it: not from this process, not from
// another one, not by a write of many rows; once the holder lets go, the delete goes through.
TEST_F(LocksTest, ADeleteWaitsForTheRecordLockOfAnotherOpen) {
    auto t = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    {
        auto holder = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
        auto edit = holder->OpenCursor();
        ASSERT_TRUE(edit->FindKey({Value::Int(3)}));
        edit->LockRecord();
        ASSERT_TRUE(c->FindKey({Value::Int(3)}));
        try {
            c->Delete();
            FAIL() << "deleted a record another open holds";
        } catch (const RecordLocked& e) {
            EXPECT_STREQ(e.what(), "Slog je zaključan (PARTNER.DB)");
        }
        EXPECT_EQ(t->RecordCount(), 10);
        // The holder's post still finds its row.
        EXPECT_NO_THROW(edit->Modify({Value::Int(3), Value::Text("uređen")}));
        edit->UnlockRecord();
    }
    ASSERT_TRUE(c->FindKey({Value::Int(3)}));
    EXPECT_NO_THROW(c->Delete());
    EXPECT_FALSE(c->FindKey({Value::Int(3)}));
    // A cursor's own lock does not stand in its way, and goes with the row.
    ASSERT_TRUE(c->FindKey({Value::Int(4)}));
    c->LockRecord();
    EXPECT_NO_THROW(c->Delete());

    Other station(tmp.Path());
    ASSERT_EQ(station.Do('o'), 'K');
    ASSERT_EQ(station.Do('r'), 'K');
    ASSERT_TRUE(c->FindKey({Value::Int(5)}));
    EXPECT_THROW(c->Delete(), RecordLocked);
    ASSERT_EQ(station.Do('n'), 'K');
    EXPECT_NO_THROW(c->Delete());
    // Nor can the other process delete the row our cursor holds.
    ASSERT_TRUE(c->FindKey({Value::Int(7)}));
    c->LockRecord();
    EXPECT_EQ(station.Do('d'), 'L');
    c->UnlockRecord();
    EXPECT_EQ(station.Do('d'), 'K');
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 6);
    // Nor can it take out or write anew, in a write of many rows, a row our cursor holds: our post then
    // stands as we made it, over nothing the other wrote.
    ASSERT_TRUE(c->FindKey({Value::Int(8)}));
    c->LockRecord();
    EXPECT_EQ(station.Do('R'), 'L');
    EXPECT_EQ(station.Do('E'), 'L');
    c->Modify({Value::Int(8), Value::Text("uređen")});
    c->UnlockRecord();
    auto after = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
    auto look = after->OpenCursor();
    ASSERT_TRUE(look->FindKey({Value::Int(8)}));
    EXPECT_EQ(look->Read()[1].AsText(), "uređen");
    EXPECT_EQ(after->RecordCount(), 6);
    EXPECT_EQ(station.Do('R'), 'K');
    after->Refresh();
    ASSERT_TRUE(look->FindKey({Value::Int(8)}));
    EXPECT_EQ(look->Read()[1].AsText(), "zamijenjen");
    EXPECT_EQ(station.Do('E'), 'K');
}

// A cursor may outlive its table; the table's locks end when the table closes, here and in other processes.
TEST_F(LocksTest, ACursorThatOutlivesItsTableHoldsNoLock) {
    Other other(tmp.Path());
    auto t = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Exclusive);
    auto c = t->OpenCursor();
    ASSERT_TRUE(c->FindKey({Value::Int(5)}));
    c->LockRecord();
    t->LockTable();
    EXPECT_EQ(other.Do('o'), 'B');
    t.reset();
    EXPECT_THROW(c->Insert({Value(), Value::Text("bez tablice")}), Error);
    ASSERT_EQ(other.Do('x'), 'K');
    ASSERT_EQ(other.Do('r'), 'K');
    ASSERT_EQ(other.Do('l'), 'K');
    ASSERT_EQ(other.Do('c'), 'K');
    EXPECT_NO_THROW(Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Exclusive));
    c.reset();
}

TEST_F(LocksTest, RefreshShowsAnotherProcesssChanges) {
    auto t = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    ASSERT_TRUE(c->FindKey({Value::Int(7)}));
    const Bookmark mark = c->GetBookmark();
    EXPECT_FALSE(t->Refresh());

    Other other(tmp.Path());
    ASSERT_EQ(other.Do('o'), 'K');
    ASSERT_EQ(other.Do('i'), 'K');
    ASSERT_EQ(other.Do('m'), 'K');
    EXPECT_EQ(t->RecordCount(), 10); // not yet seen
    EXPECT_TRUE(t->Refresh());
    EXPECT_EQ(t->RecordCount(), 11);
    EXPECT_EQ(t->LastAutoIncValue(), 11);
    EXPECT_FALSE(t->Refresh());
    // The cursor stays on its row, and bookmarks still name their rows.
    EXPECT_EQ(c->Read()[0].AsInt(), 7);
    ASSERT_TRUE(c->FindKey({Value::Int(5)}));
    EXPECT_EQ(c->Read()[1].AsText(), "izmijenjen");
    ASSERT_TRUE(c->GotoBookmark(mark));
    EXPECT_EQ(c->Read()[0].AsInt(), 7);

    // The other deletes the row we stand on: after the refresh we stand on the row that took its place.
    ASSERT_EQ(other.Do('d'), 'K');
    EXPECT_TRUE(t->Refresh());
    ASSERT_TRUE(c->OnRow());
    EXPECT_EQ(c->Read()[0].AsInt(), 8);
    EXPECT_FALSE(c->GotoBookmark(mark));

    // A write of ours first takes in the other's change: the counter goes on from its value.
    ASSERT_EQ(other.Do('i'), 'K');
    c->Insert({Value(), Value::Text("naš")});
    EXPECT_EQ(c->Read()[0].AsInt(), 13);
    EXPECT_EQ(t->RecordCount(), 12);
}

// An edit starts from the row as the files hold it once its record lock is granted: another station's post
// between this station's last look and its lock is what the edit shows and writes back; a row the other
// deleted meanwhile is told, and the lock let go.
TEST_F(LocksTest, AnEditStartsFromWhatAnotherStationPostedBeforeItsLock) {
    Other other(tmp.Path());
    ASSERT_EQ(other.Do('o'), 'K');
    auto t = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    ASSERT_TRUE(c->FindKey({Value::Int(5)}));
    ASSERT_EQ(c->Read()[1].AsText(), "P4");
    char step = 'm';
    SetBeforeRecordLock([&] { EXPECT_EQ(other.Do(step), 'K'); });
    c->LockRecord();
    EXPECT_EQ(c->Read()[1].AsText(), "izmijenjen");
    EXPECT_EQ(c->Read()[0].AsInt(), 5);
    c->UnlockRecord();

    step = 'e';
    ASSERT_TRUE(c->FindKey({Value::Int(5)}));
    EXPECT_THROW(c->LockRecord(), Error);
    SetBeforeRecordLock(nullptr);
    // The failed edit holds no lock: the row put back under the key is locked by the other station.
    c->Insert({Value::Int(5), Value::Text("vraćen")});
    ASSERT_EQ(other.Do('c'), 'K');
    ASSERT_EQ(other.Do('o'), 'K');
    EXPECT_EQ(other.Do('r'), 'K');
}

// Locks the file system refuses for another reason than another station's hold are told as what they are,
// naming the table and the file system: never as a busy table or a locked record.
class RefusingLocks : public base::FileSystem {
public:
    int Error = ENOLCK;
    std::int64_t From = 0; // locks on bytes from here on are refused
    int Lock(int fd, int command, struct flock* lock) override {
        if (lock->l_type != F_UNLCK && lock->l_start >= From) {
            errno = Error;
            return -1;
        }
        return FileSystem::Lock(fd, command, lock);
    }
};

TEST_F(LocksTest, ALockTheFileSystemRefusesIsToldAsWhatItIs) {
    RefusingLocks refusing;
    for (const int error : {ENOLCK, EINVAL, EOPNOTSUPP, EIO}) {
        refusing.Error = error;
        refusing.From = 0;
        {
            const base::ScopedFileSystem use(refusing);
            try {
                Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
                ADD_FAILURE() << "opened without its lock";
            } catch (const TableBusy& e) {
                ADD_FAILURE() << "told busy: " << e.what();
            } catch (const IoError& e) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr("Tablica PARTNER.DB se ne može zaključati"));
                EXPECT_THAT(e.what(), ::testing::HasSubstr("datotečnom sustavu"));
            }
        }
        auto t = Table::Open(tmp.Path(), "PARTNER.DB", OpenMode::Shared);
        auto c = t->OpenCursor();
        ASSERT_TRUE(c->FindKey({Value::Int(2)}));
        refusing.From = lockspace::Records;
        const base::ScopedFileSystem use(refusing);
        EXPECT_THROW(c->LockRecord(), IoError) << error;
    }
}

// A wait for a lock sleeps in the kernel until the holder lets it go or its process ends, or the wait's time
// is up; it does not try again and again meanwhile.
class CountingLocks : public base::FileSystem {
public:
    std::atomic<int> Tries{0}, Sleeps{0}, TriesBeforeSleep{0};
    int Lock(int fd, int command, struct flock* lock) override {
        if (command == F_OFD_SETLKW && Sleeps == 0) TriesBeforeSleep = Tries.load();
        if (lock->l_type != F_UNLCK) ++(command == F_OFD_SETLKW ? Sleeps : Tries);
        return FileSystem::Lock(fd, command, lock);
    }
};

TEST_F(LocksTest, AWaitSleepsUntilTheHolderLetsGoOrDies) {
    const fs::path db = tmp.Path() / "PARTNER.DB";
    LockFile waiter(db);
    CountingLocks counting;
    const base::ScopedFileSystem use(counting);
    // Its time is up: not granted.
    Other other(tmp.Path());
    ASSERT_EQ(other.Do('o'), 'K');
    ASSERT_EQ(other.Do('l'), 'K');
    EXPECT_FALSE(waiter.LockWithin(lockspace::Write, 1, LockKind::Exclusive, 50));
    EXPECT_LE(counting.Tries, 2);

    // The holder's process dies while the waiter sleeps: the lock is the waiter's.
    counting.Tries = 0;
    std::thread kill([&] {
        while (counting.Sleeps == 0 && counting.Tries < 100)
            std::this_thread::yield();
        other.Kill();
    });
    EXPECT_TRUE(waiter.LockWithin(lockspace::Write, 1, LockKind::Exclusive, 60000));
    kill.join();
    EXPECT_LE(counting.Tries, 1) << "the wait tried again and again";

    // Another open of this process lets go.
    LockFile holder(db);
    waiter.Unlock(lockspace::Write, 1);
    ASSERT_TRUE(holder.TryLock(lockspace::Write, 1, LockKind::Exclusive));
    counting.Tries = 0;
    counting.Sleeps = 0;
    std::thread letGo([&] {
        while (counting.Sleeps == 0 && counting.Tries < 100)
            std::this_thread::yield();
        holder.Unlock(lockspace::Write, 1);
    });
    EXPECT_TRUE(waiter.LockWithin(lockspace::Write, 1, LockKind::Exclusive, 60000));
    letGo.join();
    EXPECT_LE(counting.Tries, 1) << "the wait tried again and again";
}

// Whether another open holds a lock on the byte, looked at without taking it.
bool Held(const fs::path& db, std::int64_t byte) {
    const int fd = ::open(db.c_str(), O_RDONLY);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    const bool held = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    if (fd >= 0) ::close(fd);
    return held;
}

// A reader that the writers keep from the table holds the next writer off with the turn, so it gets in
// between two writes at last; when a writer holds the turn at that moment, the reader says it has waited and
// takes the turn as that writer lets it go.
TEST_F(LocksTest, AReaderKeptWaitingTakesTheNextTurn) {
    const fs::path db = tmp.Path() / "PARTNER.DB";
    LockFile reader(db), writer(db), nextWriter(db);
    ASSERT_TRUE(writer.TryLock(lockspace::Apply, 1, LockKind::Exclusive));
    ASSERT_TRUE(nextWriter.TryLock(lockspace::Turn, 1, LockKind::Exclusive));
    std::thread read(
        [&] { EXPECT_TRUE(reader.LockBetweenWrites(lockspace::Apply, 1, LockKind::Shared, 60000)); });
    auto comesTrue = [](const std::function<bool()>& what) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!what() && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        return what();
    };
    // Kept out a while, it says it has waited.
    EXPECT_TRUE(comesTrue([&] { return Held(db, lockspace::Waited); }));
    // The writer next in turn has the lock now and lets the turn go: the reader's.
    nextWriter.Unlock(lockspace::Turn, 1);
    EXPECT_TRUE(comesTrue([&] { return Held(db, lockspace::Turn); }));
    writer.Unlock(lockspace::Apply, 1);
    read.join();
    // Its wait over, the turn and the word that it waited are free again.
    EXPECT_FALSE(Held(db, lockspace::Turn));
    EXPECT_FALSE(Held(db, lockspace::Waited));
}

// The writer next in turn asks again a while before it sleeps, but once its waits have lasted longer than
// that (a disk's syncs) it goes to sleep at once: no CPU burnt on a turn that is long in coming.
TEST_F(LocksTest, TheNextInTurnSpinsOnlyWhileItsWaitsAreShort) {
    const fs::path db = tmp.Path() / "PARTNER.DB";
    LockFile waiter(db);
    LockFile holder(db);
    CountingLocks counting;
    const base::ScopedFileSystem use(counting);
    // One wait: the tries before its first sleep; the holder lets go `held` after the waiter fell asleep.
    auto triesBeforeSleep = [&](std::chrono::milliseconds held) {
        EXPECT_TRUE(holder.TryLock(lockspace::Apply, 1, LockKind::Exclusive));
        counting.Tries = 0;
        counting.Sleeps = 0;
        std::thread letGo([&] {
            while (counting.Sleeps == 0)
                std::this_thread::yield();
            std::this_thread::sleep_for(held);
            holder.Unlock(lockspace::Apply, 1);
        });
        EXPECT_TRUE(waiter.LockBetweenWrites(lockspace::Apply, 1, LockKind::Exclusive, 60000));
        letGo.join();
        waiter.Unlock(lockspace::Apply, 1);
        return counting.TriesBeforeSleep.load();
    };
    EXPECT_GT(triesBeforeSleep(std::chrono::milliseconds(5)), 2) << "the first wait did not spin";
    for (int i = 0; i < 4; ++i)
        triesBeforeSleep(std::chrono::milliseconds(5));
    // The lock, then the turn beside it: asked once each, then asleep.
    EXPECT_LE(triesBeforeSleep(std::chrono::milliseconds(5)), 2) << "a wait after long ones still spun";
}

// A writer waits for the next turn by asking for it between short sleeps: asleep in the kernel, it would be
// woken by the writer that lets the turn go, who pays for every such wake while it holds the write lock. The
// wait still ends: with the turn once it is let go, or refused once the table stood still too long.
TEST_F(LocksTest, AWriterWaitsForTheTurnWithoutSleepingOnIt) {
    const fs::path db = tmp.Path() / "PARTNER.DB";
    LockFile waiter(db), nextWriter(db);
    CountingLocks counting;
    const base::ScopedFileSystem use(counting);
    const auto noChange = [] { return std::uint64_t{0}; };
    ASSERT_TRUE(nextWriter.TryLock(lockspace::Turn, 1, LockKind::Exclusive));
    EXPECT_FALSE(waiter.LockInTurn(lockspace::Write, 1, 100, noChange))
        << "a stuck turn is waited for on end";
    EXPECT_EQ(counting.Sleeps, 0);

    std::thread letGo([&] {
        while (counting.Tries < 20)
            std::this_thread::yield();
        nextWriter.Unlock(lockspace::Turn, 1);
    });
    EXPECT_TRUE(waiter.LockInTurn(lockspace::Write, 1, 60000, noChange));
    letGo.join();
    EXPECT_EQ(counting.Sleeps, 0) << "the wait for the turn slept in the kernel";
    // The turn went back with the write lock taken: the next writer queues behind.
    EXPECT_TRUE(nextWriter.TryLock(lockspace::Turn, 1, LockKind::Exclusive));
    EXPECT_FALSE(nextWriter.TryLock(lockspace::Write, 1, LockKind::Exclusive));
}

// A writer that has waited long for the turn holds the others off it, and so does a read that holds the
// writers off: a writer that comes back for the turn awake, the moment it is let go, leaves it to the one
// that waited, so none falls ever further behind.
TEST_F(LocksTest, AWriterThatWaitedLongHasTheNextTurn) {
    const fs::path db = tmp.Path() / "PARTNER.DB";
    LockFile holder(db), patient(db), eager(db), probe(db);
    const auto noChange = [] { return std::uint64_t{0}; };
    ASSERT_TRUE(holder.TryLock(lockspace::Turn, 1, LockKind::Exclusive));
    std::atomic<int> order{0};
    int patientCame = 0, eagerCame = 0;
    std::thread waiting([&] {
        EXPECT_TRUE(patient.LockInTurn(lockspace::Write, 1, 60000, noChange));
        patientCame = ++order;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        patient.Unlock(lockspace::Write, 1);
    });
    // Once the one waiting says it has waited long, the turn is let go and a writer comes for it awake.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto letGoToTheEager = [&] {
        while (probe.TryLock(lockspace::Waited, 1, LockKind::Exclusive) &&
               std::chrono::steady_clock::now() < bound) {
            probe.Unlock(lockspace::Waited, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        holder.Unlock(lockspace::Turn, 1);
        EXPECT_TRUE(eager.LockInTurn(lockspace::Write, 1, 60000, noChange));
        eagerCame = ++order;
    };
    letGoToTheEager();
    waiting.join();
    EXPECT_EQ(patientCame, 1);
    EXPECT_EQ(eagerCame, 2);
    // Its turn had, it holds no one off any more.
    EXPECT_TRUE(probe.TryLock(lockspace::Waited, 1, LockKind::Exclusive));
    probe.Unlock(lockspace::Waited, 1);

    // A read held off by the writers' writes waits for the turn the same way.
    order = 0;
    int readCame = 0;
    eagerCame = 0;
    ASSERT_TRUE(holder.TryLock(lockspace::Turn, 1, LockKind::Exclusive));
    eager.Unlock(lockspace::Write, 1);
    std::thread reading([&] {
        const WritersHeldOff calm(db, 60000);
        readCame = ++order;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    letGoToTheEager();
    reading.join();
    EXPECT_EQ(readCame, 1);
    EXPECT_EQ(eagerCame, 2);
}

} // namespace

namespace {

// One of the concurrent writers: inserts its rows (folder, writer number, row count) into "STAVKE.DB".
PLOM_CHILD_ROLE(InsertingWriter) {
    auto t = Table::Open(args.at(0), "STAVKE.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    const int w = std::stoi(args.at(1));
    for (int i = 0; i < std::stoi(args.at(2)); ++i)
        c->Insert({Value(), Value::Int(w), Value::Text("red " + std::to_string(i))});
    return 0;
}

// Two processes insert into one table at once while this one keeps refreshing and reading: every row arrives
// once, the counter hands out every value once, and no read ever sees a half-written table.
TEST(ConcurrentWriters, TwoProcessesInsertWhileAThirdReads) {
    testsupport::TempFolder tmp;
    CreateTable(tmp.Path(), "STAVKE.DB",
                {{"Code", FieldType::AutoInc, 0, false},
                 {"Pisac", FieldType::Short, 0, false},
                 {"Tekst", FieldType::Alpha, 40, false}});
    {
        auto t = Table::Open(tmp.Path(), "STAVKE.DB", OpenMode::Exclusive);
        t->AddIndex({"", "Code", true, true, false, false});
        t->AddIndex({"PisacTekst", "Pisac;Tekst", false, false, true, false});
    }
    constexpr int PerWriter = 150;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> writers;
    for (int w = 1; w <= 2; ++w)
        writers.push_back(testsupport::ChildProcess::Role(
            "InsertingWriter", {tmp.Path().string(), std::to_string(w), std::to_string(PerWriter)}));
    auto t = Table::Open(tmp.Path(), "STAVKE.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    bool done = false;
    while (!done) {
        done = true;
        for (const auto& writer : writers)
            if (!writer->Poll()) done = false;
        t->Refresh();
        std::int64_t n = 0;
        for (c->First(); c->OnRow(); c->Next())
            ++n;
        ASSERT_EQ(n, t->RecordCount());
    }
    for (const auto& writer : writers)
        EXPECT_TRUE(writer->Poll()->Success()) << writer->Errors();
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 2 * PerWriter);
    EXPECT_EQ(t->LastAutoIncValue(), 2 * PerWriter);
    std::int64_t expect = 1;
    for (c->First(); c->OnRow(); c->Next(), ++expect)
        EXPECT_EQ(c->Read()[0].AsInt(), expect);
    c->SetIndex(c->FindIndexByName("PisacTekst"));
    c->SetRange({Value::Int(2)}, {Value::Int(2)});
    EXPECT_EQ(c->RecordCount(), PerWriter);
}

} // namespace

namespace {

// One of the turn-taking writers (folder, writer number, row count): its exit code counts its refused
// inserts (at most 100), 101 when it failed.
PLOM_CHILD_ROLE(TurnTakingWriter) {
    int refused = 0;
    try {
        auto t = Table::Open(args.at(0), "NALOZI.DB", OpenMode::Shared);
        auto c = t->OpenCursor();
        const int w = std::stoi(args.at(1));
        for (int i = 0; i < std::stoi(args.at(2)); ++i) {
            try {
                c->Insert({Value(), Value::Int(w), Value::Text("stavka " + std::to_string(i))});
            } catch (const TableBusy&) {
                ++refused;
            }
        }
    } catch (...) {
        return 101;
    }
    return std::min(refused, 100);
}

// Two processes insert 5,000 rows each into one table: writers take turns, so none is ever refused and their
// rows interleave.
TEST(ConcurrentWriters, TwoProcessesTakeTurnsWithoutRefusals) {
    testsupport::TempFolder tmp;
    CreateTable(tmp.Path(), "NALOZI.DB",
                {{"Code", FieldType::AutoInc, 0, false},
                 {"Pisac", FieldType::Short, 0, false},
                 {"Tekst", FieldType::Alpha, 40, false}});
    Table::Open(tmp.Path(), "NALOZI.DB", OpenMode::Exclusive)
        ->AddIndex({"", "Code", true, true, false, false});
    constexpr int PerWriter = 5000;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> writers;
    for (int w = 1; w <= 2; ++w)
        writers.push_back(testsupport::ChildProcess::Role(
            "TurnTakingWriter", {tmp.Path().string(), std::to_string(w), std::to_string(PerWriter)}));
    for (const auto& writer : writers) {
        const auto status = writer->Wait(std::chrono::minutes(5));
        ASSERT_TRUE(status && status->Exited) << writer->Errors();
        EXPECT_EQ(status->Code, 0) << "refused inserts (101: the writer failed)";
    }
    auto t = Table::Open(tmp.Path(), "NALOZI.DB", OpenMode::Shared);
    EXPECT_EQ(t->RecordCount(), 2 * PerWriter);
    auto c = t->OpenCursor();
    std::int64_t expect = 1, turns = 0, previous = 0;
    for (c->First(); c->OnRow(); c->Next(), ++expect) {
        const Row& r = c->Read();
        ASSERT_EQ(r[0].AsInt(), expect);
        if (r[1].AsInt() != previous) ++turns;
        previous = r[1].AsInt();
    }
    EXPECT_EQ(expect, 2 * PerWriter + 1);
    EXPECT_GE(turns, 4) << "the writers did not take turns";
}

} // namespace
