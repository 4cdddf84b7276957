#pragma once
// Cross-process locks: open-file-description locks on bytes far past the end of the .DB file. They conflict
// between separate opens even inside one process and vanish with the process. A wait for a lock sleeps in
// the kernel, which hands the lock over the moment its holder lets it go; a timer of the waiting thread
// ends the sleep when the wait has lasted long enough. The writer next in turn first asks again for a
// fraction of a millisecond (on a file system of this machine), as long as its waits have lately been that
// short: a write takes about that long where syncs cost next to nothing. Writers further back then wait for
// the turn by asking for it between short sleeps.

#include "base/FileIo.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

namespace fs = std::filesystem;

namespace lockspace {
inline constexpr std::int64_t Table = std::int64_t{1} << 40; // shared: an open; exclusive: an exclusive open
inline constexpr std::int64_t Write = Table + 1;             // held by LockTable and around each write
inline constexpr std::int64_t Apply = Table + 2;             // writers exclusive, readers of the files shared
inline constexpr std::int64_t Turn = Table + 3;              // the next turn to write, held by the open next
inline constexpr std::int64_t Waited = Table + 4;       // a writer that waited long: the next turn is its
inline constexpr std::int64_t Records = Table + 0x1000; // one byte per record (by a hash of its key)
inline constexpr std::int64_t RecordSpan = std::int64_t{1} << 31;
// Only ever locked shared, on any file of a table, and let go at once: the lock that makes a network client
// read the file anew.
inline constexpr std::int64_t Look = Table - 1;
} // namespace lockspace

enum class LockKind { Shared, Exclusive };

// One open description of the .DB file that holds locks.
class LockFile {
public:
    using Clock = std::chrono::steady_clock;

    explicit LockFile(const fs::path& db);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // False while another open holds a conflicting lock. A lock the file system refuses for any other reason
    // is thrown (IoError), naming the table and its file system: a table is never told busy for it.
    bool TryLock(std::int64_t start, std::int64_t len, LockKind kind);
    // Waits while another open holds a conflicting lock, at most about `millis` milliseconds.
    bool LockWithin(std::int64_t start, std::int64_t len, LockKind kind, int millis);
    // An exclusive lock taken in turn with the other writers: a waiter first takes the next turn (the Turn
    // byte), so the holder, coming back for its next write, waits behind it instead of taking the lock again
    // at once. Two writers so take alternate turns; more queue on the turn. Gives up only when the lock
    // stayed held for `stuckMillis` with no change at all (`changes`, a count that every finished write
    // raises, and the .DB file stood still: its holder is stuck, or keeps the table locked).
    bool LockInTurn(std::int64_t start, std::int64_t len, int stuckMillis,
                    const std::function<std::uint64_t()>& changes);
    // A lock that writers hold while they write, waited for at most about `millis` milliseconds. A wait that
    // the writers kept going for a while then takes the next turn, so a writer that has just finished cannot
    // start the next write before it (the turn is waited for a short while only: a writer that holds it may
    // be waiting for a table lock this open holds).
    bool LockBetweenWrites(std::int64_t start, std::int64_t len, LockKind kind, int millis);
    void Unlock(std::int64_t start, std::int64_t len);
    bool CanWrite() const { return writable_; }
    // Whether another open holds a lock that an exclusive one here would meet.
    bool HeldElsewhere(std::int64_t start, std::int64_t len) const;

private:
    // One wait in the kernel for the lock, ended at `until` at the latest; true when it was granted.
    // `spin`: asks again for a short while first (a lock that is next to come free).
    bool WaitFor(std::int64_t start, std::int64_t len, LockKind kind, Clock::time_point until, bool spin);
    // Asks for the lock again and again for a short while; true when it was granted.
    bool Spun(std::int64_t start, std::int64_t len, LockKind kind, Clock::time_point until);
    // Waits for an exclusive lock as long as the table moves; false once it stood still for `stuck`.
    bool WaitWhileMoving(std::int64_t start, std::int64_t len, std::chrono::milliseconds stuck,
                         const std::function<std::uint64_t()>& changes, bool spin);
    // Waits for the next turn as long as the table moves, asking again after short sleeps while the writes
    // are short: a wait in the kernel would have the writer that lets the turn go wake every waiter, while
    // it holds the write lock. A writer that has waited long holds the others off the turn until it has it.
    bool WaitForTurn(std::chrono::milliseconds stuck, const std::function<std::uint64_t()>& changes);
    // The next turn for a reader that the writers kept out long, waited for a while at most; false without
    // it.
    bool TakeTurnAfterWait(Clock::time_point until);
    // Changes whenever a writer changes the .DB file.
    std::int64_t FileStamp() const;
    [[noreturn]] void ThrowRefused(int error) const;
    // The longest one sleep of a wait may last before the lock is asked for again.
    Clock::duration LongestSleep();

    fs::path path_;
    base::FileHandle fd_;
    bool writable_ = true;
    std::optional<Clock::duration> longestSleep_;
    Clock::duration waitEstimate_{}; // how long the waits that may spin took lately
};

// Keeps other stations from starting a write for a while, so that a read their writes keep spoiling can be
// done again on a fresh look at the table: holds the next turn on a lock description of its own (the open's
// own locks stay as they are), waited for at most `millis` milliseconds; without it the read is simply
// tried again. This process's own writes meanwhile go straight for the write lock.
class WritersHeldOff {
public:
    WritersHeldOff(const fs::path& db, int millis);
    ~WritersHeldOff();
    WritersHeldOff(const WritersHeldOff&) = delete;
    WritersHeldOff& operator=(const WritersHeldOff&) = delete;

private:
    std::optional<LockFile> lock_;
    bool held_ = false;
};

// Makes this machine's next reads of an open file of a table fetch what the file holds now. A network
// client keeps what it read of a file and asks its server again only when a lock on that very file is
// granted (NFS, SMB): a lock on the .DB makes it read the .DB anew, not the other files of the table. A
// FUSE client asks again only for what it was told to forget. On a file system of one machine (`fileSystem`
// is the statfs type) every process reads the one page cache, and nothing is done.
void SeeCurrent(int fd, std::uint64_t fileSystem);

} // namespace engine
