/*
 * Packs files into archives, unpacks their members, copies plain files, and splits an archive over
 * numbered volumes. An archive starts with a head, followed by fixed-size records, each pointing
 * to its member's zlib stream through DataStart, LastDataByte and NextHeader. Compress appends to
 * an existing archive or writes a new one beside its name and renames it into place. Extract reads
 * the directory only when loaded_ is false (a new name or offset clears it) and inflates each
 * listed member, possibly across volumes, into a temporary file that is renamed over the target.
 * CopyToVolumes rewrites a single-file archive as a volume set, asking OnNewDisk for each new
 * disk. Each operation runs inside FinishOperation, shares progress through stats_ and Status, and
 * checks Abort between blocks.
 */
#include "setup/kit/DrvnCompress.h"

#include "base/Exceptions.h"
#include "base/FileIo.h"
#include "base/FileSystem.h"
#include "base/ProgramState.h"
#include "base/ReplaceFile.h"
#include "base/Text.h"
#include "setup/kit/KitExceptions.h"
#include "setup/kit/KitRoutines.h"
#include "setup/kit/StaleTemporaries.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <zlib.h>

namespace setup {

namespace fs = std::filesystem;

namespace {

std::function<void()>& ProcessHook() {
    // One hook for the whole process, settable from anywhere through SetProcessMessagesHook.
    static std::function<void()> hook;
    return hook;
}
// The application-layer state reset clears the hook, so it never outlives the state it was set
// for.
[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::App, [] { ProcessHook() = nullptr; });

// Read and write buffer sizes; the inflate buffers are kept in the compressor and reused for every
// member.
constexpr std::size_t PackBlock = 65536;
constexpr std::size_t InflateInput = 65536;
constexpr std::size_t InflateOutput = 65536;
constexpr std::size_t CopyBlock = 8192;
// A write is retried after at most this many DiskFull calls; the volume limit caps how often
// OnNewDisk is asked for one disk.
constexpr int MaxDiskFullRetries = 100;
constexpr int MaxVolumeTries = 4;

} // namespace

// An owned descriptor.
class detail::Fd : public base::FileHandle {
public:
    using base::FileHandle::FileHandle;
    // Lets the result of base::FileHandle::Open be stored or assigned into an Fd directly.
    Fd(base::FileHandle handle) : base::FileHandle(std::move(handle)) {}
};

namespace {

using detail::Fd;

// A file that could not be made, with the reason the system gave.
EDrvnCompress CannotCreate(const std::string& file, int error) {
    return EDrvnCompress(FormatText("Ne mogu kreirati datoteku %s: %s", {file, base::ErrnoText(error)}));
}

// A new file beside a target, renamed over it on Commit and removed otherwise. Its name carries this
// process's id, so a later run (or the uninstaller) knows it for one of a killed setup and removes it.
class TempBeside {
public:
    // Without sync the rename alone keeps a killed process from leaving a half file; the caller then
    // syncs the file system once at the end.
    explicit TempBeside(const std::string& target, bool sync = true) : target_(target), sync_(sync) {
        // Leftovers of killed runs are removed from the folder first; OpenPartFile then makes the
        // new file with mode 0644 and sets temp_ to its name.
        const std::string folder = fs::path(target).parent_path().string();
        RemoveStaleTemporaries(folder);
        fd_ = OpenPartFile(folder, 0644, temp_);
        if (fd_ < 0) throw CannotCreate(target_, errno);
    }
    // Any exception before Commit therefore removes the partial file and leaves the target
    // untouched.
    ~TempBeside() {
        if (fd_ >= 0) base::Fs().Close(fd_);
        if (!committed_) base::Fs().Unlink(temp_.c_str());
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;
    int Get() const { return fd_; }
    void Commit() {
        // The descriptor is closed, and fd_ set to -1, before any error is thrown, so the
        // destructor neither closes it twice nor skips the unlink of the uncommitted file. An
        // EINTR from close is not taken as a failure.
        const int syncError = sync_ ? base::SyncFile(fd_) : 0;
        const int closed = base::Fs().Close(fd_);
        const int closeError = closed != 0 && errno != EINTR ? errno : 0;
        fd_ = -1;
        if (syncError != 0) throw CannotCreate(target_, syncError);
        if (closeError != 0) throw CannotCreate(target_, closeError);
        // The rename puts the new file in place in one step; until it succeeds, the old target is
        // still whole.
        if (base::Fs().Rename(temp_.c_str(), target_.c_str()) != 0) throw CannotCreate(target_, errno);
        committed_ = true;
        // The folder sync makes the rename itself durable. If it fails, committed_ is already set,
        // so the file stays in place.
        if (sync_)
            if (const int error = base::SyncFolder(fs::path(target_).parent_path()))
                throw CannotCreate(target_, error);
    }

private:
    std::string target_, temp_;
    bool sync_;
    int fd_ = -1;
    bool committed_ = false;
};

// umask can only be read by setting it, so it is set briefly and then restored; the returned value
// is the mask that was in force.
unsigned CurrentUmask() {
    const mode_t old = ::umask(022);
    ::umask(old);
    return old;
}

// The last path part, refused when it could name anything but a file inside the target folder.
std::string SafeMemberName(const std::string& name, const std::string& archive) {
    // Only the name part is used, so folders named inside the member name are dropped. Empty
    // names, dot names and names with control characters are refused.
    const std::string part = NamePart(name);
    const bool control = std::any_of(part.begin(), part.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F;
    });
    if (part.empty() || part == "." || part == ".." || control)
        throw EDrvnCompress(FormatText("Nedopušteno ime datoteke <%s> u arhivi <%s>", {name, archive}));
    return part;
}

// The bytes free for us in the folder's file system: a member must fit beside the old file before the
// old one goes, so a full disk is found before writing. Unknown: no limit (the write reports it).
std::uint64_t FreeRoom(const std::string& folder) {
    struct statvfs vfs {};
    // f_bavail counts the blocks free to unprivileged processes. When statvfs fails, the space is
    // taken as unlimited.
    if (::statvfs(folder.c_str(), &vfs) != 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::string VolumeFileName(const std::string& name, int volume) {
    // The extension is replaced by the volume number. Example: files.1 with volume 3 gives
    // files.3, and setup.exe with volume 2 gives setup.2.
    return fs::path(name).replace_extension("." + std::to_string(volume)).string();
}

bool Exists(const std::string& file) {
    struct stat st {};
    // stat follows symbolic links, so a link to an existing file counts as existing here.
    return ::stat(file.c_str(), &st) == 0;
}

} // namespace

int ZlibLevel(TCompressionLevel level) {
    switch (level) {
    case colNone:
        return 0;
    case colFastest:
        return 1;
    case colDefault:
        return Z_DEFAULT_COMPRESSION;
    case colMax:
        return 9;
    }
    // A level outside the enumeration packs at the highest level.
    return 9;
}

// The percentage is rounded to the nearest integer: 1 of 3 gives 33, 2 of 3 gives 67. A zero whole
// gives 0, and a part larger than the whole is capped at 255.
std::uint8_t Percent(std::uint64_t part, std::uint64_t whole) {
    if (whole == 0) return 0;
    const double p = std::nearbyint(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
    return static_cast<std::uint8_t>(std::min(p, 255.0));
}

void SetProcessMessagesHook(std::function<void()> hook) {
    ProcessHook() = std::move(hook);
}

void ProcessMessages() {
    // A handler that pumps events may start another long step; that one must not pump again inside.
    static thread_local bool inside = false;
    // Without a hook, nothing is pumped.
    if (inside || !ProcessHook()) return;
    inside = true;
    // The flag is also cleared when the hook throws, so later calls can still pump.
    try {
        ProcessHook()();
    } catch (...) {
        inside = false;
        throw;
    }
    inside = false;
}

namespace {

unsigned ProgramBits(const unsigned char* first, std::size_t count) {
    // The ELF magic or a "#!" start makes a file a program; both tests check the byte count before
    // reading.
    const bool program = (count >= 4 && std::memcmp(first,
                                                    "\x7F"
                                                    "ELF",
                                                    4) == 0) ||
                         (count >= 2 && first[0] == '#' && first[1] == '!');
    return program ? 0755u : 0644u;
}

} // namespace

unsigned ExtractedFileMode(const unsigned char* first, std::size_t count) {
    // Example: with a umask of 022, a program gets 0755 and any other file 0644.
    return ProgramBits(first, count) & ~CurrentUmask();
}

// --- properties ---

void TDrvnCompress::SetCompressedFile(const std::string& name) {
    // A different archive name marks the directory stale, so the next Headers call reads it again.
    // SetOffset does the same for a different offset.
    if (name != compressedFile_) loaded_ = false;
    compressedFile_ = name;
}

void TDrvnCompress::SetOffset(std::uint64_t offset) {
    if (offset != offset_) loaded_ = false;
    offset_ = offset;
}

// The list is replaced, and blank names are dropped, so an empty list processes nothing.
void TDrvnCompress::SetFilesToProcess(const std::vector<std::string>& files) {
    files_.clear();
    for (const auto& f : files)
        if (!base::Trim(f).empty()) files_.push_back(f);
}

// --- directory ---

namespace {

// The file that holds the directory: the archive itself, or volume 1 when another volume is named.
std::string DirectoryFile(const std::string& name) {
    // Example: for files.3, when files.1 exists, the directory is read from files.1. For files.1
    // itself, or for setup.exe, the name is kept.
    const std::string ext = fs::path(name).extension().string();
    const bool numbered = ext.size() > 1 && ext.find_first_not_of("0123456789", 1) == std::string::npos;
    if (numbered && ext != ".1" && Exists(VolumeFileName(name, 1))) return VolumeFileName(name, 1);
    return name;
}

} // namespace

void TDrvnCompress::ReadHeaders() {
    // loaded_ is cleared first, so a failed read leaves the directory marked unread. The directory
    // is read from offset_, where a self-extracting archive's data begins.
    loaded_ = false;
    Fd fd(base::FileHandle::Open(DirectoryFile(compressedFile_), O_RDONLY));
    if (!fd.Valid())
        throw EDrvnCompress(FormatText("Ne mogu otvoriti kompresiranu datoteku %s", {compressedFile_}));
    headers_.ReadFromStream(fd.Get(), offset_);
    loaded_ = true;
}

void TDrvnCompress::EnsureHeaders() {
    if (!loaded_) ReadHeaders();
}

const TFileHeaders& TDrvnCompress::Headers() {
    // While packing, the directory being built is returned as it stands, without reading the
    // half-written file.
    if (!packing_) EnsureHeaders();
    return headers_;
}

int TDrvnCompress::FileCount() {
    return Headers().Count();
}

// The index is range-checked; the ratio is the compressed size as a percentage of the original.
TlzhFileStats TDrvnCompress::GetFileStats(int index) {
    const TFileHeaders& h = Headers();
    if (index < 0 || index >= h.Count())
        throw EDrvnCompress(FormatText("Pokušavam uzeti %d datoteku. Ta datoteka nije definirana", {index}));
    const TFileHeader& r = h.GetFileHeaders(index);
    TlzhFileStats s;
    s.FileName = r.SourceName;
    s.FileSize = r.FileSize;
    s.FileCompressed = r.CompressedSize;
    s.FileRatio = Percent(r.CompressedSize, r.FileSize);
    s.Header = r;
    s.TotalSize = h.TotalSize();
    s.TotalCompressed = h.TotalCompressed();
    s.TotalRatio = Percent(s.TotalCompressed, s.TotalSize);
    return s;
}

// A negative result means the archive has no member of that name.
int TDrvnCompress::IndexOfFile(const std::string& name) {
    return Headers().IndexOfEntry(name);
}

// --- shared steps ---

EdcDiskFull TDrvnCompress::FullDisk() const {
    // The folder being written to, and what is left of the file being written there.
    const std::string folder = !packing_ && !extractFolder_.empty()
                                   ? extractFolder_
                                   : fs::path(compressedFile_).parent_path().string();
    // What is left of the current file, but at least 1, so a full-disk error never reports a
    // shortfall of zero bytes. An empty folder is shown as ".".
    const std::uint64_t left = stats_.FileSize > stats_.FileDone ? stats_.FileSize - stats_.FileDone : 0;
    return EdcDiskFull(folder.empty() ? std::string(".") : folder, std::max<std::uint64_t>(left, 1));
}

void TDrvnCompress::DiskFull() {
    // Without a handler a full disk is an error. With one, the handler runs and returns, and the
    // caller retries the write unless Abort was set.
    if (!OnFullDisk) throw FullDisk();
    OnFullDisk(*this);
}

void TDrvnCompress::WriteFailed(int error) const {
    // Only a full disk or quota is worth waiting for: any other refusal (a file-size limit, a read-only
    // or failing disk) stays what it is.
    if (error == 0 || error == ENOSPC || error == EDQUOT) return;
    const std::string folder = !packing_ && !extractFolder_.empty()
                                   ? extractFolder_
                                   : fs::path(compressedFile_).parent_path().string();
    throw EDrvnCompress(FormatText("Ne mogu zapisati u mapu %s: %s",
                                   {folder.empty() ? std::string(".") : folder, base::ErrnoText(error)}));
}

void TDrvnCompress::WriteFully(int fd, const unsigned char* data, std::size_t len) {
    // Written bytes are consumed before the error is checked. Attempts 0 to 99 each call DiskFull;
    // a failure on attempt 100 gives up with the full-disk error.
    for (int attempt = 0;; ++attempt) {
        const base::IoResult written = base::WriteAll(fd, data, len);
        data += written.Done;
        len -= written.Done;
        if (len == 0) return;
        WriteFailed(written.Error);
        if (attempt >= MaxDiskFullRetries) throw FullDisk();
        DiskFull();
        if (Abort) throw EdcAborted();
    }
}

void TDrvnCompress::Status() {
    if (OnStatus) OnStatus(*this, stats_);
}

void TDrvnCompress::CompressStatus() {
    // Abort is checked before events are pumped, then both percentages are recomputed for the
    // status handler.
    if (Abort) throw EdcAborted();
    ProcessMessages();
    stats_.FilePercent = Percent(stats_.FileDone, stats_.FileSize);
    stats_.TotalPercent = Percent(stats_.TotalDone, stats_.TotalSize);
    Status();
}

void TDrvnCompress::FinishOperation(const std::function<void()>& body, bool reraiseAbort) {
    // An EdcAborted ends the operation quietly, with Abort set and OnAborted called, which may
    // throw. A base::Abort is swallowed without setting Abort unless reraiseAbort is true. Any
    // other exception sets Abort and passes on.
    try {
        body();
    } catch (const EdcAborted&) {
        Abort = true;
        if (OnAborted) OnAborted(*this);
    } catch (const base::Abort&) {
        if (reraiseAbort) throw;
    } catch (...) {
        Abort = true;
        throw;
    }
}

namespace {

void StartFileStats(TlzhFileStats& s, const TFileHeader& h) {
    // Only the per-file fields are reset; the totals run on across members.
    s.FilePercent = 0;
    s.FileDone = 0;
    s.FileName = h.SourceName;
    s.FileCompressed = 0;
    s.FileRatio = 0;
    s.FileSize = h.FileSize;
    s.Header = h;
    s.Finished = false;
}

} // namespace

// --- packing ---

class ArchiveOperation {
public:
    // Packs one member at pos (record, then its zlib stream); returns the position after it.
    static std::uint64_t PackMember(TDrvnCompress& c, int fd, std::uint64_t pos, TFileHeader& h) {
        // A source that cannot be opened fails before any byte of its record is written.
        Fd src(base::FileHandle::Open(h.SourceName, O_RDONLY | O_NONBLOCK));
        if (!src.Valid()) throw EDrvnCompress(FormatText("Ne mogu otvoriti datoteku %s", {h.SourceName}));
        StartFileStats(c.stats_, h);
        if (c.OnBeforeAdding) c.OnBeforeAdding(c, c.stats_);
        // A first record marks the member's place. It is written again once the sizes and
        // positions are known.
        WriteRecord(c, fd, pos, h);

        z_stream z{};
        if (deflateInit(&z, ZlibLevel(c.CompressionLevel)) != Z_OK) throw EDrvnCompress("zlib: deflateInit");
        // deflateEnd runs on every way out, including the exceptions thrown inside the loop.
        std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
        std::vector<unsigned char> in(PackBlock), out(PackBlock);
        std::uint64_t outPos = pos + FileHeaderSize, read = 0, compressed = 0;
        int flush = Z_NO_FLUSH;
        while (flush != Z_FINISH) {
            const ssize_t n = base::Fs().Read(src.Get(), in.data(), in.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw EDrvnCompress(FormatText("Ne mogu otvoriti datoteku %s", {h.SourceName}));
            read += static_cast<std::uint64_t>(n);
            // A read of zero bytes is the end of the source, so the last deflate call finishes the
            // stream.
            flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
            // Deflate is called until it leaves room in the output buffer, so all output for this
            // input is written before the next read.
            do {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                deflate(&z, flush);
                const std::size_t have = out.size() - z.avail_out;
                c.WriteAt(fd, out.data(), have, outPos);
                outPos += have;
                compressed += have;
            } while (z.avail_out == 0);
            // Both the bytes read and the end position are kept under MaxArchiveBytes before they
            // are narrowed to the record's 32-bit fields.
            if (read > MaxArchiveBytes || outPos > MaxArchiveBytes)
                throw EDrvnCompress(
                    FormatText("Datoteka %s je prevelika za arhivu (najviše 2 GB)", {h.SourceName}));
            // The total advances only by the bytes read since the last round.
            c.stats_.TotalDone += read - c.stats_.FileDone;
            c.stats_.FileDone = static_cast<std::uint32_t>(read);
            c.stats_.FileCompressed = static_cast<std::uint32_t>(compressed);
            // Blocks before the last report progress here; the final report below carries
            // Finished.
            if (flush != Z_FINISH) c.CompressStatus();
        }
        h.FileSize = static_cast<std::uint32_t>(read); // what was packed, even if the file changed meanwhile
        c.stats_.FileSize = h.FileSize;
        c.stats_.FileRatio = Percent(compressed, h.FileSize);
        c.stats_.Finished = true;
        c.CompressStatus();
        c.stats_.Finished = false;

        // Example: with the record at 100, a record size H and 50 compressed bytes, DataStart is
        // 100+H, LastDataByte 149+H and NextHeader 150+H. Volume 0 marks a member of a single-file
        // archive.
        h.DataStart = static_cast<std::uint32_t>(pos + FileHeaderSize);
        h.CompressedSize = static_cast<std::uint32_t>(compressed);
        h.LastDataByte = static_cast<std::uint32_t>(outPos - 1);
        h.NextHeader = static_cast<std::uint32_t>(outPos);
        h.StartVolume = h.EndVolume = 0;
        WriteRecord(c, fd, pos, h);
        c.stats_.TotalCompressed += compressed;
        c.stats_.Header = h;
        if (c.OnAfterAdding) c.OnAfterAdding(c, c.stats_);
        return outPos;
    }

    static void WriteRecord(TDrvnCompress& c, int fd, std::uint64_t pos, const TFileHeader& h) {
        const auto bytes = h.Encode();
        c.WriteAt(fd, bytes.data(), bytes.size(), pos);
    }
};

void TDrvnCompress::WriteAt(int fd, const unsigned char* data, std::size_t len, std::uint64_t pos) {
    // The same retry rule as WriteFully, advancing the file position along with the data.
    for (int attempt = 0;; ++attempt) {
        const base::IoResult written = base::WriteAt(fd, data, len, pos);
        data += written.Done;
        len -= written.Done;
        pos += written.Done;
        if (len == 0) return;
        WriteFailed(written.Error);
        if (attempt >= MaxDiskFullRetries) throw FullDisk();
        DiskFull();
        if (Abort) throw EdcAborted();
    }
}

void TDrvnCompress::Compress(TlzhCommand command) {
    // Packing always starts at offset 0. packing_ keeps Headers from rereading the file while it
    // is written.
    Abort = false;
    packing_ = true;
    SetOffset(0);
    try {
        FinishOperation([&] { CompressArchive(command); }, false);
    } catch (...) {
        packing_ = false;
        loaded_ = false;
        files_.clear();
        throw;
    }
    // Afterwards loaded_ is cleared, so the next read sees the new directory, and the file list is
    // emptied; both are also done when packing throws.
    packing_ = false;
    loaded_ = false;
    files_.clear();
}

namespace {

// A key may be in an archive once: lookups by name would only ever find the first.
void RefuseDuplicates(const TFileHeaders& old, const TFileHeaders& fresh, const std::string& archive) {
    // A name is refused when the archive already holds it, or when it appears earlier in the same
    // list.
    for (int i = 0; i < fresh.Count(); ++i) {
        const std::string& name = fresh.GetFileHeaders(i).SourceName;
        if (old.IndexOfEntry(name) >= 0 || fresh.IndexOfEntry(name) < i)
            throw EDrvnCompress(FormatText("Datoteka <%s> je već u arhivi <%s>", {name, archive}));
    }
}

} // namespace

void TDrvnCompress::CompressArchive(TlzhCommand command) {
    const std::string path = compressedFile_;
    // A blank archive name is refused before any folder or file is made.
    if (base::Trim(path).empty()) throw EDrvnCompress(FormatText("Ne mogu kreirati datoteku %s", {path}));
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) base::MakeFolders(folder);

    TFileHeaders fresh;
    fresh.AddFromList(files_, false);
    // Only an add command on an existing archive appends. Every other case writes a whole new
    // archive in a temporary file beside the name.
    const bool append = command == lzcOnlyAdd && Exists(path);
    TFileHeaders all;
    Fd fd;
    std::unique_ptr<TempBeside> temp;
    std::uint64_t end = ArchiveHeadSize;
    if (append) {
        fd = Fd(base::FileHandle::Open(path, O_RDWR));
        if (!fd.Valid()) throw EDrvnCompress(FormatText("Ne mogu otvoriti kompresiranu datoteku %s", {path}));
        all.ReadFromStream(fd.Get(), 0);
        // A multi-volume archive cannot be appended to.
        if (all.MultiVolume != 0)
            throw EDrvnCompress(
                FormatText("Ne mogu dodati datoteke u arhivu %s podijeljenu na više diskova", {path}));
        // New members start where the last one ended, or just after the head when the archive is
        // empty.
        if (all.Count() > 0) end = std::as_const(all).GetFileHeaders(all.Count() - 1).NextHeader;
    } else {
        temp = std::make_unique<TempBeside>(path);
    }
    const int out = append ? fd.Get() : temp->Get();
    RefuseDuplicates(all, fresh, path);
    // The old head and end are kept, so a failed append can be put back to exactly the old
    // archive.
    const std::uint64_t oldEnd = end;
    const auto oldHead = EncodeHead(static_cast<std::uint32_t>(all.Count()), 0);
    const char* const headError = "Ne mogu zapisati glavu datoteke za kompresiranu datoteku";
    try {
        // A new archive first gets a head with count 0, since `all` is empty here.
        if (!append) WriteAt(out, oldHead.data(), oldHead.size(), 0);
        stats_ = TlzhFileStats();
        stats_.TotalSize = all.TotalSize() + fresh.TotalSize();
        for (int i = 0; i < fresh.Count(); ++i) {
            TFileHeader h = std::as_const(fresh).GetFileHeaders(i);
            end = ArchiveOperation::PackMember(*this, out, end, h);
            all.Add(h);
        }
        // The count goes in last, after the members are on disk: until then the archive holds exactly
        // its old members.
        if (append && (base::Fs().Truncate(out, static_cast<off_t>(end)) != 0 || base::SyncFile(out) != 0))
            throw EDrvnCompress(headError);
        const auto head = EncodeHead(static_cast<std::uint32_t>(all.Count()), 0);
        if (base::WriteAt(out, head.data(), head.size(), 0).Done != head.size())
            throw EDrvnCompress(headError);
        if (append) {
            if (base::SyncFile(out) != 0) throw EDrvnCompress(headError);
        } else {
            // The temporary file was made with 0644; the finished archive gets 0666 less the
            // umask.
            base::Fs().ChangeMode(out, 0666 & ~CurrentUmask());
            temp->Commit();
        }
    } catch (...) {
        // A failed append gets its old head and length back. A new archive's temporary file is
        // removed by its destructor.
        if (append) {
            base::WriteAt(out, oldHead.data(), oldHead.size(), 0);
            if (base::Fs().Truncate(out, static_cast<off_t>(oldEnd)) == 0) base::SyncFile(out);
        }
        throw;
    }
}

// --- extraction ---

int TDrvnCompress::OpenVolume(int volume, std::string& fileName) {
    for (int attempt = 0; attempt < MaxVolumeTries; ++attempt) {
        // Only a set written by CopyToVolumes (MultiVolume 1) uses numbered names; any other
        // archive reads every volume from the same file.
        const std::string name = headers_.MultiVolume == 1 ? VolumeFileName(fileName, volume) : fileName;
        if (Exists(name)) {
            const int fd = base::FileHandle::Open(name, O_RDONLY).Release();
            if (fd < 0) throw EDrvnCompress(FormatText("Ne mogu otvoriti kompresiranu datoteku %s", {name}));
            // fileName takes the name that was found, so later volumes are looked for in the
            // folder the user gave.
            fileName = name;
            return fd;
        }
        if (!OnNewDisk)
            throw EDrvnCompress(FormatText("Ne mogu na disku otvoriti pravilnu datoteku %d", {volume}));
        std::string folder = RemoveBackslash(fs::path(name).parent_path().string());
        // The handler may name another folder; the volume's file name is looked for there on the
        // next try.
        OnNewDisk(*this, volume, folder);
        fileName = AddBackslash(folder) + fs::path(name).filename().string();
    }
    throw EDrvnCompress(FormatText("Ne mogu otvoriti kompresiranu datoteku %s", {fileName}));
}

void TDrvnCompress::Extract() {
    Abort = false;
    packing_ = false;
    extractedSome_ = false;
    extractFolder_.clear();
    // The umask is read once for every member of the extraction.
    umask_ = CurrentUmask();
    // Whatever the outcome, what was extracted is put on disk before the operation returns.
    struct SyncAtEnd {
        TDrvnCompress& zip;
        // The file system is synced when Extract ends, even by an exception, but only if a member
        // was put in place.
        ~SyncAtEnd() {
            if (!zip.extractedSome_) return;
            base::SyncFileSystemOf(zip.ExtractDirectory);
        }
    } syncAtEnd{*this};
    try {
        FinishOperation(
            [&] {
                EnsureHeaders();
                // currentVolume_ and the progress totals start over for each extraction.
                currentVolume_ = 0;
                stats_ = TlzhFileStats();
                stats_.TotalSize = headers_.TotalSize();
                stats_.TotalCompressed = headers_.TotalCompressed();
                stats_.TotalRatio = Percent(stats_.TotalCompressed, stats_.TotalSize);
                for (const std::string& entry : files_)
                    ExtractOne(entry);
            },
            false);
    } catch (...) {
        // The file list and any caller-set ExtractName are cleared however the extraction ends.
        files_.clear();
        ExtractName.clear();
        throw;
    }
    files_.clear();
    ExtractName.clear();
}

void TDrvnCompress::ExtractOne(const std::string& entry) {
    const int index = headers_.IndexOfEntry(entry);
    if (index < 0)
        throw EDrvnCompress(
            FormatText("Datoteka <%s> nije pronađena u arhivi <%s>", {entry, compressedFile_}));
    const TFileHeader h = std::as_const(headers_).GetFileHeaders(index);
    StartFileStats(stats_, h);
    stats_.FileRatio = Percent(h.CompressedSize, h.FileSize);
    // ExtractName is cleared after each member, so a name set by the caller applies only to the
    // first member; later ones use their own name part.
    if (base::Trim(ExtractName).empty()) ExtractName = NamePart(h.SourceName);
    if (OnBeforeExtracting) OnBeforeExtracting(*this, stats_);
    auto targetPath = [&] {
        const std::string dir = ExtractDirectory;
        return (dir.empty() ? std::string() : AddBackslash(dir)) +
               SafeMemberName(ExtractName, compressedFile_);
    };
    std::string target = targetPath();
    if (Exists(target)) {
        // A result of 0 is an error and 2 means replace; any other value keeps the target, and the
        // member counts as finished.
        const int decision = IsFileNewer(h.FileVersion, target, Overwrite, h.FileDate);
        if (decision == 0) throw EDrvnCompress("Greška komparacije verzije datoteke TDrvnCompress");
        if (decision != 2) {
            stats_.Finished = true;
            Status();
            ExtractName.clear();
            return;
        }
        if (OnReplace) OnReplace(*this, stats_);
        // The path is composed again because OnReplace may change ExtractDirectory or ExtractName.
        target = targetPath();
    }
    std::string volumeName = compressedFile_;
    // A StartVolume of 0, a single-file member, is read from volume 1.
    Fd volume(OpenVolume(std::max<int>(h.StartVolume, 1), volumeName));
    currentVolume_ = h.StartVolume;
    const fs::path folder = fs::path(target).parent_path();
    const std::string dir = folder.empty() ? std::string(".") : folder.string();
    if (dir != extractFolder_) { // members of one extraction mostly share their folder
        // A new folder is made if missing, and the counted room is dropped so that free space is
        // asked again.
        if (!folder.empty()) base::MakeFolders(folder);
        extractFolder_ = dir;
        room_ = 0;
    }
    // The free space is asked again only when the room counted since is used up.
    if (h.FileSize > room_) room_ = FreeRoom(dir);
    // Example: with room_ at 0, a 10 MB member makes the code ask for free space. If 1 GB is free,
    // room_ becomes 1 GB less 10 MB, and a following 5 MB member is taken from that count without
    // asking. If only 4 MB is free, the error reports 6 MB missing.
    if (h.FileSize > room_) throw EdcDiskFull(dir, h.FileSize - room_);
    room_ -= h.FileSize;
    TempBeside temp(target, false); // one syncfs at the end of Extract instead of one fsync per member
    InflateMember(h, volume, volumeName, temp.Get());
    // The inflated size must equal the record's size; a stream that ends early is refused here.
    if (stats_.FileDone != h.FileSize)
        throw EDrvnCompress(FormatText(
            "Veličina dekomresiranih datoteka ne odgovara stvarnoj veličini.  Datoteka %s", {h.SourceName}));
    unsigned char first[4] = {};
    // The first bytes are read back from the written file to choose the mode. An empty file, or a
    // failed read, gives the non-program mode.
    const bool haveFirst = base::ReadExactlyAt(temp.Get(), first, std::min<std::size_t>(4, h.FileSize), 0);
    base::Fs().ChangeMode(temp.Get(),
                          ProgramBits(first, haveFirst ? std::min<std::size_t>(4, h.FileSize) : 0) & ~umask_);
    // The member's date is checked before it is converted and set on the file.
    if (!IsValidFileDate(h.FileDate))
        throw EDrvnCompress("Ne mogu postaviti datum datoteke koja je upravo raširena.");
    const double when = UnixFromDateTime(h.FileDate);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(std::floor(when));
    // Both the access and the modification time get the member's date. Example: a time of 100.25 s
    // gives tv_sec 100 and tv_nsec 250000000.
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((when - std::floor(when)) * 1e9);
    if (::futimens(temp.Get(), times) != 0)
        throw EDrvnCompress("Ne mogu postaviti datum datoteke koja je upravo raširena.");
    // A cancel confirmed while the last block was written puts nothing in place.
    if (Abort) throw EdcAborted();
    // The commit renames without a sync; extractedSome_ makes the sync at the end of Extract cover
    // this file.
    temp.Commit();
    extractedSome_ = true;
    stats_.Finished = true;
    Status();
    ExtractName.clear();
}

void TDrvnCompress::InflateMember(const TFileHeader& h, detail::Fd& volume, std::string& volumeName,
                                  int out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw EDrvnCompress("zlib: inflateInit");
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, inflateEnd);
    // The buffers live as long as the compressor: a member of a few bytes costs no 128 KB to clear.
    inflateIn_.resize(InflateInput);
    inflateOut_.resize(InflateOutput);
    std::vector<unsigned char>&in = inflateIn_, &buf = inflateOut_;
    int vol = std::max<int>(h.StartVolume, 1);
    const int endVol = std::max<int>(h.EndVolume, 1);
    // On volume 1 the data lies after offset_ (the self-extracting part); on later volumes
    // positions start at 0.
    std::uint64_t pos = (vol == 1 ? offset_ : 0) + h.DataStart;
    std::uint64_t remaining = h.CompressedSize;
    auto broken = [&](const char* why) {
        return EDrvnCompress(FormatText("Greška dekompresije datoteke %s: %s", {h.SourceName, why}));
    };
    int ret = Z_OK;
    while (ret != Z_STREAM_END) {
        if (z.avail_in == 0) {
            std::uint64_t want = std::min<std::uint64_t>(in.size(), remaining);
            // On the member's last volume, reading stops after LastDataByte. Example: with offset
            // 0, LastDataByte 999 and pos 900, at most 100 bytes are read.
            if (vol == endVol) {
                const std::uint64_t limit = (vol == 1 ? offset_ : 0) + std::uint64_t(h.LastDataByte) + 1;
                want = pos < limit ? std::min(want, limit - pos) : 0;
            }
            ssize_t n = 0;
            if (want > 0) {
                do
                    n = base::Fs().PRead(volume.Get(), in.data(), want, static_cast<off_t>(pos));
                while (n < 0 && errno == EINTR);
            }
            if (n < 0) throw broken("čitanje nije uspjelo");
            // Running out of data on a volume moves to the next one. When the last volume is
            // reached, or the compressed size is used up, before the stream ends, the member is
            // incomplete.
            if (n == 0) {
                if (vol >= endVol || remaining == 0) throw broken("podaci su nepotpuni");
                ++vol;
                currentVolume_ = vol;
                volume = Fd(OpenVolume(vol, volumeName));
                pos = 0;
                continue;
            }
            pos += static_cast<std::uint64_t>(n);
            remaining -= static_cast<std::uint64_t>(n);
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
        }
        z.next_out = buf.data();
        z.avail_out = static_cast<uInt>(buf.size());
        ret = inflate(&z, Z_NO_FLUSH);
        // Only these results are failures; Z_BUF_ERROR just means more input is needed.
        if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR)
            throw broken(z.msg ? z.msg : "oštećeni podaci");
        const std::size_t have = buf.size() - z.avail_out;
        // No output yet: more input is read on the next round.
        if (have == 0) continue;
        // The check comes before the write, so a stream longer than the record's size is refused
        // before it writes beyond that size.
        if (std::uint64_t(stats_.FileDone) + have > h.FileSize)
            throw EDrvnCompress(
                FormatText("Veličina dekomresiranih datoteka ne odgovara stvarnoj veličini.  Datoteka %s",
                           {h.SourceName}));
        // Abort is checked once per output block, before anything more is written.
        if (Abort) throw EdcAborted();
        ProcessMessages();
        WriteFully(out, buf.data(), have);
        stats_.FileDone += static_cast<std::uint32_t>(have);
        stats_.TotalDone += have;
        stats_.FilePercent = Percent(stats_.FileDone, stats_.FileSize);
        stats_.TotalPercent = Percent(stats_.TotalDone, stats_.TotalSize);
        Status();
    }
}

// --- volumes ---

namespace {

// One output volume that takes at most `capacity` bytes (0: no limit) and reports a short write when full.
class VolumeWriter {
public:
    // Written beside the volume's file and put in its place when the volume is full or done: a failed copy
    // keeps a file of that name as it was.
    VolumeWriter(const std::string& path, std::uint64_t capacity, std::vector<std::string>& created)
        : capacity_(capacity), path_(path), created_(created) {
        const fs::path folder = fs::path(path).parent_path();
        if (!folder.empty()) base::MakeFolders(folder);
        base::ReplaceOptions options;
        // Mode 0666 is given for the new file; the volume replaces any file of that name only on
        // Commit.
        options.Mode = 0666;
        try {
            file_ = std::make_unique<base::FileReplacement>(path, options);
        } catch (const base::FileError&) {
            throw EDrvnCompress(FormatText("Ne mogu kreirati datoteku %s", {path}));
        }
    }
    std::size_t Write(const unsigned char* data, std::size_t len) {
        // With a capacity, a write stops at the volume's end. Example: with capacity 1000,
        // position 900 and 300 bytes offered, 100 are written and 100 is returned.
        std::size_t allowed = len;
        if (capacity_ > 0)
            allowed =
                static_cast<std::size_t>(std::min<std::uint64_t>(len, capacity_ - std::min(capacity_, pos_)));
        const std::size_t n = base::WriteAt(file_->Fd(), data, allowed, pos_).Done;
        pos_ += n;
        return n;
    }
    std::uint64_t Position() const { return pos_; }
    // A volume is listed in created_ only once it is in place, so the cleanup removes only
    // committed volumes. A failed commit is reported as a lack of space.
    void Close() {
        if (!file_) return;
        try {
            file_->Commit();
        } catch (const base::FileError&) {
            throw EDrvnCompress(NoRoomText);
        }
        file_.reset();
        created_.push_back(path_);
    }

    static constexpr const char* NoRoomText = "Premalo je prostora na disku za operaciju";

private:
    std::unique_ptr<base::FileReplacement> file_;
    std::uint64_t capacity_;
    std::uint64_t pos_ = 0;
    std::string path_;
    std::vector<std::string>& created_;
};

} // namespace

// The files of a volume set being written: volume 1 in the destination folder, then one file per new
// disk, in the folder the new-disk handler names.
class VolumeSet {
public:
    VolumeSet(TDrvnCompress& zip, const std::string& folder, const std::string& baseName,
              std::vector<std::string>& created)
        : zip_(zip), folder_(folder), baseName_(baseName), created_(created),
          firstPath_(AddBackslash(RemoveBackslash(folder)) + baseName) {
        // Volume 1 is the destination file itself, named without a number.
        zip_.currentVolume_ = 1;
        volume_ = std::make_unique<VolumeWriter>(firstPath_, zip_.VolumeCapacity, created_);
    }

    // Bytes that must stay on the current volume (the directory).
    void WriteWhole(const unsigned char* data, std::size_t len) {
        // The directory must fit whole on volume 1; it is never split.
        if (volume_->Write(data, len) != len) throw EDrvnCompress(VolumeWriter::NoRoomText);
    }

    // Writes every byte, going on to the next volume whenever one is full. Where the first byte landed
    // goes to startVolume and start (unless it already has a place).
    void Write(const unsigned char* data, std::size_t len, bool& started, std::uint8_t& startVolume,
               std::uint32_t& start) {
        std::size_t written = 0;
        for (;;) {
            const std::uint64_t at = volume_->Position();
            const std::size_t n = volume_->Write(data + written, len - written);
            // The first byte actually written fixes the member's start volume and its position on
            // that volume.
            if (n > 0 && !started) {
                started = true;
                startVolume = static_cast<std::uint8_t>(zip_.currentVolume_);
                start = static_cast<std::uint32_t>(at);
            }
            written += n;
            if (written == len) return;
            // An empty volume that takes no byte could never hold more; without this, the loop
            // would ask for new disks forever.
            if (n == 0 && volume_->Position() == 0) throw EDrvnCompress(VolumeWriter::NoRoomText);
            NextVolume();
        }
    }

    std::uint64_t Position() const { return volume_->Position(); }
    void Finish() {
        volume_->Close();
        volume_.reset();
    }

    // Volume 1 again, to receive the final records (its disk is asked for when it is not there).
    std::string FirstVolume() {
        std::string first = firstPath_;
        // Up to MaxVolumeTries requests are made for disk 1; without a handler, a missing first
        // volume is an error.
        for (int attempt = 0; !Exists(first); ++attempt) {
            if (!zip_.OnNewDisk || attempt >= MaxVolumeTries)
                throw EDrvnCompress(FormatText("Ne mogu na disku otvoriti pravilnu datoteku %d", {1}));
            std::string dir = RemoveBackslash(fs::path(first).parent_path().string());
            zip_.OnNewDisk(zip_, 1, dir);
            first = AddBackslash(dir) + baseName_;
        }
        return first;
    }

private:
    void NextVolume() {
        volume_->Close();
        // Volume numbers are stored in one byte, so at most 255 volumes are made.
        if (zip_.currentVolume_ >= 255) throw EDrvnCompress(VolumeWriter::NoRoomText);
        ++zip_.currentVolume_;
        if (!zip_.OnNewDisk)
            throw EDrvnCompress("There was no event handler for the OnNewDisk event, therefore no new disk "
                                "could be inserted");
        // The handler may change folder_, and every later volume goes to the folder it names.
        // Example: with the base name files.1, the volumes are files.1, files.2, files.3 and so
        // on.
        zip_.OnNewDisk(zip_, zip_.currentVolume_, folder_);
        volume_ = std::make_unique<VolumeWriter>(AddBackslash(RemoveBackslash(folder_)) +
                                                     VolumeFileName(baseName_, zip_.currentVolume_),
                                                 zip_.VolumeCapacity, created_);
    }

    TDrvnCompress& zip_;
    std::string folder_, baseName_;
    std::vector<std::string>& created_;
    std::string firstPath_;
    std::unique_ptr<VolumeWriter> volume_;
};

void TDrvnCompress::CopyToVolumes(const std::string& destDir, const std::string& destName) {
    Abort = false;
    std::vector<std::string> created;
    bool done = false;
    try {
        // A base::Abort is passed on here and caught below. An EdcAborted ends the copy quietly
        // with done still false. In both cases, as for any failure, the volumes already made are
        // removed.
        FinishOperation(
            [&] {
                CopyVolumes(destDir, destName, created);
                done = true;
            },
            true);
    } catch (...) {
        for (const auto& f : created)
            base::Fs().Unlink(f.c_str());
        // The directory is marked stale, whatever the outcome.
        loaded_ = false;
        throw;
    }
    if (!done)
        for (const auto& f : created)
            base::Fs().Unlink(f.c_str());
    loaded_ = false;
}

void TDrvnCompress::CopyVolumes(const std::string& destDir, const std::string& destName,
                                std::vector<std::string>& created) {
    EnsureHeaders();
    // Only a single-file archive can be split.
    if (headers_.MultiVolume != 0)
        throw EDrvnCompress(FormatText("Arhiva %s je već podijeljena na više diskova", {compressedFile_}));
    // A copy of the directory is changed, so this compressor's own view of the source stays as it
    // was.
    TFileHeaders out = headers_;
    out.MultiVolume = 1;
    stats_ = TlzhFileStats();
    stats_.TotalSize = out.TotalSize();
    stats_.TotalCompressed = out.TotalCompressed();
    Fd src(base::FileHandle::Open(compressedFile_, O_RDONLY));
    if (!src.Valid())
        throw EDrvnCompress(FormatText("Ne mogu otvoriti kompresiranu datoteku %s", {compressedFile_}));
    const std::string baseName = fs::path(NormalizeSeparators(destName)).filename().string();
    VolumeSet set(*this, destDir, baseName, created);

    // The directory first, with its final size; the positions are filled in as the data goes out.
    for (int i = 0; i < out.Count(); ++i)
        out.GetFileHeaders(i).NextHeader =
            static_cast<std::uint32_t>(ArchiveHeadSize + FileHeaderSize * (i + 1));
    // Zeros reserve the directory's space on volume 1; the real records, whose positions are known
    // only once the data is out, are written into it at the end.
    std::vector<unsigned char> dir(ArchiveHeadSize + FileHeaderSize * static_cast<std::size_t>(out.Count()),
                                   0);
    set.WriteWhole(dir.data(), dir.size());
    for (int i = 0; i < out.Count(); ++i)
        CopyMemberToVolumes(src.Get(), out.GetFileHeaders(i), set);
    set.Finish();

    // Volume 1 may have to be asked for again before the final directory is written into it.
    Fd fd(base::FileHandle::Open(set.FirstVolume(), O_RDWR));
    if (!fd.Valid() || !out.WriteToStream(fd.Get(), 0) || base::SyncFile(fd.Get()) != 0)
        throw EDrvnCompress("Ne mogu zapisati glavu datoteke za kompresiranu datoteku");
}

void TDrvnCompress::CopyMemberToVolumes(int src, TFileHeader& h, VolumeSet& set) {
    // Compressed bytes are copied unchanged from the source, starting after its offset; DataStart
    // and StartVolume are overwritten with the new positions as the first byte lands.
    std::uint64_t srcPos = offset_ + h.DataStart;
    std::uint64_t remaining = h.CompressedSize;
    bool started = false;
    StartFileStats(stats_, h);
    stats_.FileCompressed = h.CompressedSize;
    std::vector<unsigned char> block(CopyBlock);
    while (remaining > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), remaining));
        if (!base::ReadExactlyAt(src, block.data(), n, srcPos)) throw EDrvnCompress(CorruptArchiveText);
        set.Write(block.data(), n, started, h.StartVolume, h.DataStart);
        srcPos += n;
        remaining -= n;
        stats_.FileDone += static_cast<std::uint32_t>(n);
        // Progress here is measured against compressed sizes, since nothing is inflated.
        stats_.FilePercent = Percent(stats_.FileDone, stats_.FileCompressed);
        stats_.TotalDone += n;
        stats_.TotalPercent = Percent(stats_.TotalDone, stats_.TotalCompressed);
        Status();
        ProcessMessages();
        if (Abort) throw EdcAborted();
    }
    // The member ends at the last byte written on the current volume.
    h.LastDataByte = static_cast<std::uint32_t>(set.Position() - 1);
    h.EndVolume = static_cast<std::uint8_t>(currentVolume_);
}

// --- plain copy ---

void TDrvnCompress::CopySingleFile(const std::string& source, const std::string& dest) {
    Abort = false;
    SetOffset(0);
    // The destination is split into folder and name so that CopyFile can compose the target as
    // Extract does. ExtractName is cleared afterwards, while ExtractDirectory keeps the folder.
    ExtractDirectory = FolderPart(dest);
    ExtractName = fs::path(NormalizeSeparators(dest)).filename().string();
    try {
        FinishOperation([&] { CopyFile(source); }, false);
    } catch (...) {
        ExtractName.clear();
        throw;
    }
    ExtractName.clear();
}

void TDrvnCompress::CopyFile(const std::string& source) {
    Fd src(base::FileHandle::Open(source, O_RDONLY | O_NONBLOCK));
    struct stat st {};
    // Only a regular file is copied.
    if (!src.Valid() || ::fstat(src.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EDrvnCompress(FormatText("Ne mogu otvoriti datoteku %s", {source}));
    auto targetPath = [&] {
        const std::string dir = ExtractDirectory;
        return (dir.empty() ? std::string() : AddBackslash(dir)) + ExtractName;
    };
    stats_ = TlzhFileStats();
    stats_.FileName = source;
    // The 32-bit file size is capped, while the full size in TotalSize drives the percentages.
    stats_.FileSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(st.st_size, 0xFFFFFFFFu));
    stats_.TotalSize = static_cast<std::uint64_t>(st.st_size);
    std::string target = targetPath();
    if (Exists(target)) {
        // A result of 0 is an error and 2 means replace; any other value keeps the target.
        const int decision = IsFileNewerByName(source, target, Overwrite);
        if (decision == 0) throw EDrvnCompress("Greška komparacije verzije datoteke TDrvnCompress");
        if (decision != 2) {
            stats_.Finished = true;
            Status();
            return;
        }
        if (OnReplace) OnReplace(*this, stats_);
        target = targetPath();
    }
    const fs::path folder = fs::path(target).parent_path();
    if (!folder.empty()) base::MakeFolders(folder);
    // The copy goes to a temporary file beside the target, synced on Commit.
    TempBeside temp(target);
    std::vector<unsigned char> block(CopyBlock);
    for (;;) {
        ssize_t n;
        do
            n = base::Fs().Read(src.Get(), block.data(), block.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) throw EDrvnCompress(FormatText("Ne mogu otvoriti datoteku %s", {source}));
        WriteFully(temp.Get(), block.data(), static_cast<std::size_t>(n));
        stats_.FileDone += static_cast<std::uint32_t>(n);
        stats_.TotalDone += static_cast<std::uint64_t>(n);
        stats_.FilePercent = Percent(stats_.FileDone, stats_.TotalSize);
        stats_.TotalPercent = stats_.FilePercent;
        Status();
        ProcessMessages();
        if (Abort) return; // the partial copy goes with the temporary file
        // A read shorter than the block ends the copy.
        if (static_cast<std::size_t>(n) < block.size()) break;
    }
    // The source's permission bits, including the special bits, and its access and modification
    // times are carried over to the copy.
    base::Fs().ChangeMode(temp.Get(), st.st_mode & 07777);
    if (::futimens(temp.Get(), std::array<struct timespec, 2>{st.st_atim, st.st_mtim}.data()) != 0)
        throw EDrvnCompress("Ne mogu postaviti datum datoteke koja je upravo raširena.");
    temp.Commit();
    stats_.Finished = true;
    Status();
}

} // namespace setup
