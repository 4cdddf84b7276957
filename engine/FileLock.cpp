#include "engine/FileLock.h"

#include "base/FileSystem.h"
#include "engine/Errors.h"
#include "engine/FolderLocks.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace engine {
namespace {

using Clock = LockFile::Clock;

// How long a wait for a lock that comes free next asks again before it sleeps: a write's turn where its syncs
// cost next to nothing. With four stations such waits last up to some 300 µs; asleep, each would cost a wake
// of 40 µs and more on a virtual machine, and the one who lets the lock go wakes the sleepers while it holds
// the kernel's lock of the file's locks, which every other ask waits for.
constexpr auto SpinTime = std::chrono::microseconds(800);
// How often a writer waiting for the next turn asks for it: the turn comes free once the writer before it has
// the lock, about a write before the lock does.
constexpr auto TurnPoll = std::chrono::microseconds(20);
// How long a writer waits for the turn before the others leave it the next one.
constexpr auto PatienceForTurn = std::chrono::milliseconds(2);
// How long a reader waits between the writes before it holds the next writer off with the turn: some fifty
// writes, where writes hold the lock a fraction of a millisecond (as long as a writer waits before the others
// leave the turn to it) or last longer (a disk's syncs). Kept out much longer, the reader would find the
// others' writes gone past what the journal tells, and read the table whole.
constexpr auto PatienceBeforeTurn = PatienceForTurn;
constexpr auto PatienceBeforeTurnOnSlowWrites = std::chrono::milliseconds(50);
// How long such a reader waits for the turn: a writer that holds it may be waiting for a lock this process
// holds; it then waits between the writes without it, as before.
constexpr auto LongestWaitForTurn = std::chrono::milliseconds(100);

// A moment between two asks that leaves the core to its other thread.
void CpuPause() {
    for (int i = 0; i < 64; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }
}

// While it lives, the calling thread's sleeps end when asked, not up to 50 µs later (the kernel's slack).
class PreciseSleeps {
public:
    PreciseSleeps() : old_(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
        if (old_ > 0) ::prctl(PR_SET_TIMERSLACK, 1000, 0, 0, 0);
    }
    ~PreciseSleeps() {
        if (old_ > 0) ::prctl(PR_SET_TIMERSLACK, old_, 0, 0, 0);
    }
    PreciseSleeps(const PreciseSleeps&) = delete;
    PreciseSleeps& operator=(const PreciseSleeps&) = delete;

private:
    int old_;
};

struct flock Request(std::int64_t start, std::int64_t len, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    return fl;
}

short TypeOf(LockKind kind) {
    return kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
}

// The signal that ends a wait at its time, sent by a timer to the waiting thread alone.
int WakeSignal() {
    static const int signal = SIGRTMIN + 5;
    return signal;
}

void Woken(int) {}

// Whether a wait may sleep in the kernel: the waking signal is ours (installed without SA_RESTART, so it
// ends the sleep) and this thread takes it. Otherwise a wait tries again after short pauses.
bool SleepingWaits() {
    static const bool installed = [] {
        struct sigaction old {};
        if (::sigaction(WakeSignal(), nullptr, &old) != 0) return false;
        if (old.sa_handler != SIG_DFL && old.sa_handler != Woken) return false; // someone else's
        struct sigaction sa {};
        sa.sa_handler = Woken;
        sigemptyset(&sa.sa_mask);
        return ::sigaction(WakeSignal(), &sa, nullptr) == 0;
    }();
    sigset_t blocked;
    return installed && ::pthread_sigmask(SIG_BLOCK, nullptr, &blocked) == 0 &&
           sigismember(&blocked, WakeSignal()) == 0;
}

// A timer of the calling thread, made at its first wait and kept for the thread's life (made anew in a
// forked child, which inherits no timers).
class WakeTimer {
public:
    ~WakeTimer() {
        if (made_ && owner_ == ::getpid()) ::timer_delete(id_);
    }
    // True when the timer will end the sleep after `d`.
    bool Arm(Clock::duration d) {
        if (owner_ != ::getpid()) Make();
        if (!made_) return false;
        const auto ns =
            std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(), 1000);
        struct itimerspec t {};
        t.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
        t.it_value.tv_nsec = static_cast<long>(ns % 1000000000);
        return ::timer_settime(id_, 0, &t, nullptr) == 0;
    }
    void Disarm() {
        // A signal the timer sent meanwhile is taken on the way out of this call, by the empty handler.
        const struct itimerspec off {};
        ::timer_settime(id_, 0, &off, nullptr);
    }

private:
    void Make() {
        owner_ = ::getpid();
        struct sigevent ev {};
        ev.sigev_notify = SIGEV_THREAD_ID;
        ev.sigev_signo = WakeSignal();
        ev._sigev_un._tid = static_cast<pid_t>(::gettid());
        made_ = ::timer_create(CLOCK_MONOTONIC, &ev, &id_) == 0;
    }

    timer_t id_{};
    bool made_ = false;
    pid_t owner_ = 0;
};

WakeTimer& ThreadTimer() {
    thread_local WakeTimer timer;
    return timer;
}

// How many WritersHeldOff of this process hold the next turn now.
std::atomic<int> turnsHeldHere{0};

// Whether the holder of the lock we wait for still gets on: true while the writes' count or the file changed
// within the last `stuck`. The count is first read when a wait begins, not for a lock taken at once.
class Progress {
public:
    Progress(std::chrono::milliseconds stuck, std::function<std::uint64_t()> stamp)
        : stuck_(stuck), stamp_(std::move(stamp)) {}
    Clock::time_point Deadline() {
        if (!started_) {
            started_ = true;
            seen_ = stamp_();
            lastChange_ = Clock::now();
        }
        return lastChange_ + stuck_;
    }
    bool Moving() {
        const auto now = Clock::now();
        if (const std::uint64_t s = stamp_(); s != seen_) {
            seen_ = s;
            lastChange_ = now;
        }
        return now - lastChange_ < stuck_;
    }

private:
    std::chrono::milliseconds stuck_;
    std::function<std::uint64_t()> stamp_;
    bool started_ = false;
    std::uint64_t seen_ = 0;
    Clock::time_point lastChange_;
};

std::string RefusalText(int error) {
    switch (error) {
    case ENOLCK:
        return "poslužitelj ili datotečni sustav ne daje zaključavanja";
    case EINVAL:
    case EOPNOTSUPP:
    case ENOSYS:
        return "datotečni sustav ne podržava zaključavanja ove vrste";
    default:
        return base::ErrnoText(error);
    }
}

} // namespace

LockFile::LockFile(const fs::path& db) : path_(db) {
    fd_ = base::FileHandle::Open(db, O_RDWR);
    if (!fd_ && (errno == EACCES || errno == EROFS)) {
        fd_ = base::FileHandle::Open(db, O_RDONLY);
        writable_ = false;
    }
    if (!fd_) {
        if (errno == ENOENT) ThrowMissing(db.filename().string());
        ThrowIo(db.filename().string(), errno);
    }
}

LockFile::~LockFile() = default;

void LockFile::ThrowRefused(int error) const {
    throw IoError("Tablica " + path_.filename().string() + " se ne može zaključati na datotečnom sustavu " +
                  FileSystemOf(path_.parent_path()).Label() + ": " + RefusalText(error));
}

bool LockFile::TryLock(std::int64_t start, std::int64_t len, LockKind kind) {
    // A read-only open can only take shared locks; its exclusive requests are refused.
    if (kind == LockKind::Exclusive && !writable_) return false;
    struct flock fl = Request(start, len, TypeOf(kind));
    while (base::Fs().Lock(fd_.Get(), F_OFD_SETLK, &fl) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EACCES) return false; // another open holds it
        ThrowRefused(error);
    }
    return true;
}

// A network client may not hear that a lock it waits for was let go: the NFS client of a server without lock
// notices asks again only after a tenth of a second, doubling up to half a minute. There a wait sleeps a
// short while at a time and asks again itself; a local kernel hands the lock over the moment it is free.
Clock::duration LockFile::LongestSleep() {
    if (!longestSleep_) {
        struct statfs sf {};
        const bool local = base::Fs().StatFileSystem(path_.parent_path().c_str(), &sf) == 0 &&
                           OneCacheForAll(static_cast<std::uint32_t>(sf.f_type));
        longestSleep_ = local ? Clock::duration::max() : Clock::duration(std::chrono::milliseconds(20));
    }
    return *longestSleep_;
}

bool LockFile::WaitFor(std::int64_t start, std::int64_t len, LockKind kind, Clock::time_point until,
                       bool spin) {
    if (kind == LockKind::Exclusive && !writable_) return false;
    struct flock fl = Request(start, len, TypeOf(kind));
    WakeTimer* timer = SleepingWaits() ? &ThreadTimer() : nullptr;
    const auto began = Clock::now();
    // Waits that took longer than a spin lasts (a disk's syncs) no longer spin: the next sleeps at once.
    auto granted = [&] {
        if (spin) waitEstimate_ = (3 * waitEstimate_ + (Clock::now() - began)) / 4;
        return true;
    };
    if (spin && waitEstimate_ <= SpinTime && Spun(start, len, kind, until)) return granted();
    for (;;) {
        const auto now = Clock::now();
        if (now >= until) return false;
        if (timer != nullptr && timer->Arm(std::min<Clock::duration>(until - now, LongestSleep()))) {
            const int rc = base::Fs().Lock(fd_.Get(), F_OFD_SETLKW, &fl);
            const int error = errno;
            timer->Disarm();
            if (rc == 0) return granted();
            if (error != EINTR) ThrowRefused(error);
            continue; // the sleep's time is up, or another signal: the loop tells which
        }
        // No timer to end a sleep: tries after short pauses.
        if (TryLock(start, len, kind)) return granted();
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::microseconds(200)));
    }
}

// A writer holds the lock for a fraction of a millisecond where the files sync fast; going to sleep and being
// woken costs about as much again, and the holder pays for waking us too. So on a file system of this machine
// a wait first asks again for a short while, then sleeps.
bool LockFile::Spun(std::int64_t start, std::int64_t len, LockKind kind, Clock::time_point until) {
    if (LongestSleep() != Clock::duration::max()) return false; // each ask would go to the server
    const auto end = std::min(until, Clock::now() + SpinTime);
    do {
        CpuPause();
        if (TryLock(start, len, kind)) return true;
    } while (Clock::now() < end);
    return false;
}

bool LockFile::LockWithin(std::int64_t start, std::int64_t len, LockKind kind, int millis) {
    if (TryLock(start, len, kind)) return true;
    return WaitFor(start, len, kind, Clock::now() + std::chrono::milliseconds(millis), false);
}

std::int64_t LockFile::FileStamp() const {
    struct stat st {};
    if (base::Fs().Stat(fd_.Get(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec + st.st_size;
}

bool LockFile::WaitWhileMoving(std::int64_t start, std::int64_t len, std::chrono::milliseconds stuck,
                               const std::function<std::uint64_t()>& changes, bool spin) {
    if (TryLock(start, len, LockKind::Exclusive)) return true;
    Progress progress(
        stuck, [&] { return changes() * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(FileStamp()); });
    while (!WaitFor(start, len, LockKind::Exclusive, progress.Deadline(), spin))
        if (!progress.Moving()) return false;
    return true;
}

bool LockFile::HeldElsewhere(std::int64_t start, std::int64_t len) const {
    struct flock fl = Request(start, len, F_WRLCK);
    return base::Fs().Lock(fd_.Get(), F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

bool LockFile::WaitForTurn(std::chrono::milliseconds stuck, const std::function<std::uint64_t()>& changes) {
    // A writer that has waited long goes first: the others leave the turn to it (on a file system of this
    // machine, where waits ask between sleeps; on a network share the look would go to the server).
    const bool local = LongestSleep() == Clock::duration::max();
    auto mayTake = [&](bool waited) { return waited || !local || !HeldElsewhere(lockspace::Waited, 1); };
    if (mayTake(false) && TryLock(lockspace::Turn, 1, LockKind::Exclusive)) return true;
    // A network share's waits ask the server every 20 ms anyway; where writes take long (a disk's syncs) a
    // wake costs little beside them.
    if (!local || waitEstimate_ > SpinTime) {
        // There too the one that has waited long goes first: once it has the turn it says so no more.
        if (local && !mayTake(false) &&
            LockWithin(lockspace::Waited, 1, LockKind::Shared, static_cast<int>(stuck.count())))
            Unlock(lockspace::Waited, 1);
        return WaitWhileMoving(lockspace::Turn, 1, stuck, changes, false);
    }
    Progress progress(
        stuck, [&] { return changes() * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(FileStamp()); });
    const PreciseSleeps precise;
    // Asking between sleeps, a waiter can lose the turn again and again to writers that come back for it
    // awake; so long that the others' writes outrun what the journal tells, and it reads the table whole.
    struct Waiting {
        LockFile& Lock;
        bool Held = false;
        ~Waiting() {
            if (Held) Lock.Unlock(lockspace::Waited, 1);
        }
    } waiting{*this};
    const auto patientUntil = Clock::now() + PatienceForTurn;
    for (;;) {
        const auto deadline = progress.Deadline();
        while (Clock::now() < deadline) {
            std::this_thread::sleep_for(TurnPoll);
            if (!waiting.Held && Clock::now() >= patientUntil)
                waiting.Held = TryLock(lockspace::Waited, 1, LockKind::Exclusive);
            if (mayTake(waiting.Held) && TryLock(lockspace::Turn, 1, LockKind::Exclusive)) return true;
        }
        if (!progress.Moving()) return false;
    }
}

bool LockFile::LockInTurn(std::int64_t start, std::int64_t len, int stuckMillis,
                          const std::function<std::uint64_t()>& changes) {
    if (!writable_) return false;
    const std::chrono::milliseconds stuck(stuckMillis);
    // First the next turn: only one open waits with it, and the holder's next write waits behind that one.
    // (This process holds it already while it holds the other stations off.)
    const bool turnHere = turnsHeldHere > 0;
    // The turn comes after a whole write at least: that wait sleeps. The lock comes next, as soon as its
    // holder is done.
    if (!turnHere && !WaitForTurn(stuck, changes)) return false;
    bool locked = false;
    try {
        locked = WaitWhileMoving(start, len, stuck, changes, true);
    } catch (...) {
        if (!turnHere) Unlock(lockspace::Turn, 1);
        throw;
    }
    if (!turnHere) Unlock(lockspace::Turn, 1);
    return locked;
}

bool LockFile::LockBetweenWrites(std::int64_t start, std::int64_t len, LockKind kind, int millis) {
    if (TryLock(start, len, kind)) return true;
    const auto until = Clock::now() + std::chrono::milliseconds(millis);
    // Mostly the lock comes between two writes: the turn, which would hold the next writer back for a whole
    // turn of its own, is taken only by a wait that the writers kept going that long.
    const auto patience = waitEstimate_ <= SpinTime ? PatienceBeforeTurn : PatienceBeforeTurnOnSlowWrites;
    if (WaitFor(start, len, kind, std::min(until, Clock::now() + patience), true)) return true;
    const bool turn = TakeTurnAfterWait(until);
    bool locked = false;
    try {
        locked = WaitFor(start, len, kind, until, true);
    } catch (...) {
        if (turn) Unlock(lockspace::Turn, 1);
        throw;
    }
    if (turn) Unlock(lockspace::Turn, 1);
    return locked;
}

bool LockFile::TakeTurnAfterWait(Clock::time_point until) {
    // This process holds the writers off already; a read-only open cannot take the turn.
    if (turnsHeldHere > 0 || !writable_) return false;
    // Saying it has waited, it is left the turn by the writers that ask for it between sleeps; a writer that
    // holds the turn now lets it go once it has the lock, one write from now.
    const bool first = TryLock(lockspace::Waited, 1, LockKind::Exclusive);
    bool turn = false;
    try {
        turn = TryLock(lockspace::Turn, 1, LockKind::Exclusive) ||
               WaitFor(lockspace::Turn, 1, LockKind::Exclusive,
                       std::min(until, Clock::now() + LongestWaitForTurn), false);
    } catch (...) {
        if (first) Unlock(lockspace::Waited, 1);
        throw;
    }
    if (first) Unlock(lockspace::Waited, 1);
    return turn;
}

void LockFile::Unlock(std::int64_t start, std::int64_t len) {
    struct flock fl = Request(start, len, F_UNLCK);
    while (base::Fs().Lock(fd_.Get(), F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

WritersHeldOff::WritersHeldOff(const fs::path& db, int millis) {
    try {
        lock_.emplace(db);
        // A read-only open cannot take the turn: its read is only tried again. Waiting, it says it has waited
        // (the writers asking for the turn leave it the next one): a wait lost to them again and again would
        // have the others' writes outrun the journal's notes, and the read done again would read all.
        if (lock_->CanWrite()) {
            const bool first = lock_->TryLock(lockspace::Waited, 1, LockKind::Exclusive);
            held_ = lock_->LockWithin(lockspace::Turn, 1, LockKind::Exclusive, millis);
            if (first) lock_->Unlock(lockspace::Waited, 1);
        }
    } catch (const std::exception&) {
        return; // the read, tried again, tells what is wrong
    }
    if (held_) ++turnsHeldHere;
}

WritersHeldOff::~WritersHeldOff() {
    if (held_) --turnsHeldHere;
}

void SeeCurrent(int fd, std::uint64_t fileSystem) {
    if (fd < 0 || OneCacheForAll(fileSystem)) return;
    struct flock fl = Request(lockspace::Look, 1, F_RDLCK);
    if (base::Fs().Lock(fd, F_OFD_SETLK, &fl) == 0) {
        fl.l_type = F_UNLCK;
        base::Fs().Lock(fd, F_OFD_SETLK, &fl);
    }
    if (fileSystem == filesystems::Fuse) base::Fs().ForgetCached(fd);
}

} // namespace engine
