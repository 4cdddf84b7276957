/*
 * Installs, packs and copies one file of the install tree, and keeps the registry records the
 * uninstaller reads. Process runs Install for a selected file, which picks the real target (any
 * case), decides by IsFileNewer whether to replace it, and diverts a locked target to a free
 * numbered name that the resumed run renames into place. Before the copy it tells the root what is
 * new, so a failed run can take it away again. Extract then unpacks the member through a
 * compressor, and AfterInstall adds the help, shared-DLL and unfinished entries. A file that was
 * installed is listed under the uninstall key as a path with a size, time and CRC stamp, in
 * numbered "Files" keys holding Entries, File<n> and Stamp<n>. Pack and CopyFile are the
 * build-time steps, and all three operations report progress through StatusStep.
 */
#include "base/Exceptions.h"
#include "base/FileIo.h"
#include "base/Files.h"
#include "base/Finally.h"
#include "base/Text.h"
#include "setup/install/Install.h"
#include "setup/install/InstallTree.h"
#include "setup/install/InstallUi.h"
#include "setup/install/NetDistribution.h"
#include "setup/kit/KitExceptions.h"
#include "setup/kit/KitRoutines.h"
#include "setup/kit/Registry.h"
#include "setup/kit/SelfExtractTrailer.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace setup {

namespace fs = std::filesystem;

TCustomInstallFile::TCustomInstallFile(std::string name) : TFileRelated(std::move(name)) {}

// The folder is normalized and stripped of its trailing separator, then joined back with
// AddBackslash. An empty IncludeFromDir leaves the bare FileName, so the result matches the name
// Pack stored in the archive.
std::string TCustomInstallFile::SourcePath() const {
    const std::string dir = RemoveBackslash(NormalizeSeparators(IncludeFromDir));
    return dir.empty() ? FileName : AddBackslash(dir) + FileName;
}

std::string TCustomInstallFile::TargetPath() const {
    // The program finds its files in any case: a file there under another case ("PLOM.INI" copied from
    // another system) is the one this file keeps or replaces, never one to put a second file beside.
    const std::string folder = DestPath();
    // The error_code keeps is_directory from throwing. A directory found under the name is
    // skipped, and the plain composed path is used instead.
    std::error_code ec;
    if (const auto found = base::FindFile(folder, DestName); found && !fs::is_directory(*found, ec))
        return found->string();
    return AddBackslash(folder) + DestName;
}

// The size, date and version come from the source file itself, unlike ReadArchiveInfo. An
// unreadable source becomes the component's own error, naming the path it tried.
void TCustomInstallFile::ReadSourceInfo() {
    TFileHeader h;
    try {
        h.FillFromFile(SourcePath());
    } catch (const EDrvnCompress&) {
        throw IECustomInstallFile(
            "Could not open or find the following file when trying to read the Size, Date, and Version :%s",
            {SourcePath()});
    }
    FileSize = h.FileSize;
    FileDate = h.FileDate;
    FileVersion = h.FileVersion;
}

// The member is looked up by SourcePath, the same key Pack used. If the file is absent from the
// archive, every field stays as it was.
void TCustomInstallFile::ReadArchiveInfo(TDrvnCompress& archive) {
    const int index = archive.IndexOfFile(SourcePath());
    if (index < 0) return;
    const TFileHeader& h = archive.Headers().GetFileHeaders(index);
    FileSize = h.FileSize;
    CompressedSize = h.CompressedSize;
    FileDate = h.FileDate;
    FileVersion = h.FileVersion;
}

// The flags are reset so that a second Process starts clean. processed_ is set only when Install
// returns without throwing. The uninstall record is written only for a file that was really
// written (installed_), never for one kept by the rule or skipped by a handler, and only when
// there is a root to name the product.
void TCustomInstallFile::Process() {
    if (!Selected()) return;
    installed_ = replacedLater_ = false;
    Install();
    processed_ = true;
    if (installed_)
        if (TCustomInstall* root = Root())
            WriteUninstallData(UninstallKeyBase + root->Information.ProductName);
}

namespace {

// What the copy window shows of a file: where it goes (its component's name is nothing to the user).
std::string ShownName(const TCustomInstallFile& file) {
    try {
        return file.TargetPath();
    } catch (const std::exception&) {
        return file.DestName;
    }
}

// The status of a file that was not copied, reported as fully done so that byte totals and the
// progress bar still advance past it.
TFileStatusParameter FinishedStatus(TCustomInstallFile& file) {
    TFileStatusParameter p;
    p.File = &file;
    p.FileName = ShownName(file);
    p.Stats.FileSize = file.FileSize;
    p.Stats.FileDone = file.FileSize;
    p.Stats.Finished = true;
    p.Bytes = file.FileSize;
    p.Percent = 100;
    return p;
}

// lstat counts a dangling symbolic link as existing, so such a target is treated as a file already
// there.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The folder a file goes into, made when missing; a refusal says which folder and why (a file of that
// name in the way of a folder included).
void MakeDestinationFolder(const std::string& folder) {
    // MakeFolders can succeed on a path that is not a directory, so that case is turned into
    // ENOTDIR. For ENOTDIR the loop walks up from the folder toward the root and names the first
    // entry that exists but is not a directory. Example: making /a/b/c while /a/b is a file gives
    // a message naming /a/b.
    int error = base::MakeFolders(folder);
    std::error_code ec;
    if (error == 0 && !fs::is_directory(folder, ec)) error = ENOTDIR;
    if (error == 0) return;
    for (fs::path p = folder; error == ENOTDIR && !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(fs::symlink_status(p, ec)) && !fs::is_directory(p, ec))
            throw EAI(
                FormatText("Ne mogu napraviti mapu %s: na tom mjestu je datoteka %s", {folder, p.string()}));
    throw EAI(FormatText("Ne mogu napraviti mapu %s: %s", {folder, base::ErrnoText(error)}));
}

} // namespace

void TCustomInstallFile::Install() {
    // A cancel confirmed between two files (the archive's flag is cleared when the next one starts) stops
    // the copy here.
    if (SharedCompressor().Abort) throw EAIUserAbort();
    // The before-install notice goes out before the handler, so listeners see the file even when
    // the handler then skips it.
    Notify(this, ncBeforeInstall, nullptr);
    try {
        // A base::Abort thrown by the handler skips only this file, which is reported as finished;
        // any other exception ends the install.
        if (OnBeforeInstall) OnBeforeInstall(*this);
    } catch (const base::Abort&) {
        TFileStatusParameter p = FinishedStatus(*this);
        Notify(this, ncSkippedByHandler, &p);
        return;
    }
    // A blank destination is refused before TargetPath would compose a path from it.
    if (base::Trim(DestPath()).empty())
        throw IECustomInstallFile(
            "Cannot compress,copy, or install the following file because it's destination "
            "directory is blank. File is :%s",
            {Name()});
    const std::string target = TargetPath();
    // existed_ decides two later things: whether IsFileNewer is consulted, and whether the new
    // file is noted for removal on rollback.
    existed_ = Exists(target);
    // A target that cannot be compared (not a regular file) is replaced, like a newer one.
    const int decision = existed_ ? IsFileNewer(FileVersion, target, OverwriteMode, FileDate) : 2;
    // In both of these cases the existing target is kept. The after-install handler and the
    // installed notice still fire, but installed_ stays false, so no uninstall record is written
    // for it.
    if (decision == 1 || decision == 3) {
        TFileStatusParameter p = FinishedStatus(*this);
        Notify(this, ncSkippedByRule, &p);
        if (OnAfterInstall) OnAfterInstall(*this);
        Notify(this, ncFileInstalled, nullptr);
        return;
    }
    // The name part of the resolved target keeps the case of a file found under another case, so
    // that file is overwritten and no second copy is made beside it.
    std::string extractName = NamePart(target);
    try {
        // PrepareReplacement may change extractName to a numbered free name. An abort from
        // OnReplacing skips the file as above.
        PrepareReplacement(extractName);
    } catch (const base::Abort&) {
        TFileStatusParameter p = FinishedStatus(*this);
        Notify(this, ncSkippedByHandler, &p);
        return;
    }
    state_ = ifsInstall;
    // Noted before the copy starts: a cancel or a failure while the file is being written takes away
    // whatever of it reached its place.
    if (!existed_)
        if (TCustomInstall* root = Root()) root->NoteNewFile(target);
    // The finally part resets state_ and broadcasts even when Extract or a handler throws, so the
    // tree never stays marked as installing.
    base::TryFinally(
        [&] {
            Extract(extractName);
            installed_ = true;
            AfterInstall();
            if (OnAfterInstall) OnAfterInstall(*this);
            Notify(this, ncFileInstalled, nullptr);
            // The children are installed only after this file is in place and announced.
            InstallChildren();
        },
        [&] {
            state_ = ifsNone;
            Broadcast(this, -996, nullptr);
        });
}

void TCustomInstallFile::PrepareReplacement(std::string& extractName) {
    if (OnReplacing) OnReplacing(*this);
    Broadcast(this, -997, nullptr);
    Notify(this, ncReplacing, nullptr);
    const std::string target = TargetPath();
    // Only a target that exists and is locked is diverted; otherwise the file is extracted over
    // its real name.
    if (!existed_ || !TargetLocked(target)) return;
    // The target is in use: install beside it under a free numbered name and put it in place on the
    // resumed run. DestName stays the real name for the records and links.
    const std::string folder = AddBackslash(DestPath());
    // The first free name from DestName.1 up to the MaxNumberedKeys suffix is taken. Example: when
    // a.dll is in use and a.dll.1 exists, the file goes to a.dll.2.
    for (int i = 1; i <= MaxNumberedKeys; ++i) {
        const std::string candidate = DestName + "." + std::to_string(i);
        if (Exists(folder + candidate)) continue;
        TCustomInstall* root = Root();
        if (!root)
            throw IECustomInstallFile(
                "%s cannot register a routine in the register to move the files after the "
                "computer is reboot",
                {Name()});
        // The root records the rename for the resumed run, and pendingPath_ is kept so that the
        // uninstall stamp is taken from the file that was actually written.
        root->AddPendingRename(folder + candidate, target);
        pendingPath_ = folder + candidate;
        replacedLater_ = true;
        SetRebootNeeded(true);
        extractName = candidate;
        return;
    }
    // Every numbered name is taken, so the file cannot be set aside.
    throw IECustomInstallFile(
        "%s cannot register a routine in the register to move the files after the computer "
        "is reboot",
        {Name()});
}

void TCustomInstallFile::Extract(const std::string& extractName) {
    const std::string archive = ArchivePath();
    if (base::Trim(archive).empty())
        throw IECustomInstallFile(
            "Cannot either compress or decompress the following file because it's archive "
            "file property is blank. File is :%s",
            {Name()});
    // The root is told about the folders before they are made, so it can list the ones that were
    // missing for rollback.
    if (TCustomInstall* root = Root()) root->NoteNewFolders(RemoveBackslash(DestPath()));
    MakeDestinationFolder(RemoveBackslash(DestPath()));
    std::unique_ptr<TDrvnCompress> own;
    // A net file reads a downloaded archive: its own, when NetLocation is set, or else its
    // container's. A file that has neither is refused.
    TFileContainer* container = IsNetFile(*this) ? ArchiveContainer(*this) : nullptr;
    if (IsNetFile(*this) && !NetLocation && !container)
        throw IEFileRelated(
            "%s cannot perform ReadInfoFromArchive because either no container is assigned or "
            "the container is not TFileContainer",
            {Name()});
    const std::string source = !IsNetFile(*this) ? archive
                               : NetLocation     ? DownloadedArchive(*this)
                                                 : DownloadedArchive(*container);
    // ArchiveFor either returns the shared compressor or fills `own` with a new one, which then
    // lives until this method returns.
    TDrvnCompress& zip = ArchiveFor(*this, source, own);
    zip.ExtractDirectory = DestPath();
    zip.ExtractName = extractName;
    zip.Overwrite = owAlways; // decided above, by the file's own rule
    // FinishOperation calls OnAborted after an EdcAborted, so this handler turns a compressor
    // abort into the install's own user-abort exception.
    zip.OnAborted = [](TDrvnCompress&) { throw EAIUserAbort(); };
    zip.OnStatus = [this](TDrvnCompress& z, const TlzhFileStats& s) { StatusStep(z, s, ncInstallProgress); };
    // The component handler may change the folder and marks the request handled. Otherwise the
    // user is asked to insert the disk, and a refusal sets Abort. The final path is written back
    // so that the compressor looks there.
    zip.OnNewDisk = [this](TDrvnCompress& z, int disk, std::string& path) {
        TDiskParameter p;
        p.Disk = disk;
        p.Path = path;
        if (OnNewDisk) {
            OnNewDisk(*this, disk, p.Path);
            p.Handled = true;
        }
        Broadcast(this, -993, &p);
        Notify(this, ncNewDisk, &p);
        if (!p.Handled && !ConfirmKit(FormatText(TranslateText("Please insert disk #%d"), {disk})))
            z.Abort = true;
        path = p.Path;
    };
    base::TryFinally(
        [&] {
            zip.SetFilesToProcess({SourcePath()});
            zip.Extract();
        },
        [&] {
            zip.OnAborted = nullptr;
            zip.OnStatus = nullptr;
            zip.OnNewDisk = nullptr;
            // An abort in a private compressor is copied to the shared one, so the check at the
            // top of the next file's Install stops the run.
            if (&zip != &SharedCompressor() && zip.Abort) SharedCompressor().Abort = true;
        });
    if (zip.Abort) throw EAIUserAbort();
}

// Each compressor status step goes to the file's OnStatus as a percentage, then to the tree's
// listeners under the caller's progress code (install, pack or copy).
void TCustomInstallFile::StatusStep(TDrvnCompress&, const TlzhFileStats& stats, int code) {
    TFileStatusParameter p;
    p.File = this;
    p.FileName = ShownName(*this);
    p.Stats = stats;
    p.Bytes = stats.FileDone;
    p.Percent = stats.FilePercent;
    if (OnStatus) OnStatus(*this, p.Percent, 0);
    Notify(this, code, &p);
}

void TCustomInstallFile::AfterInstall() {
    const std::string folder = DestPath();
    const std::string target = TargetPath();
    // The help entry is keyed by the upper-cased file name and holds the folder the file went to.
    if (RegisterAsHelp) WriteRegString(HKEY_LOCAL_MACHINE, HelpKey, base::UpperCase(DestName), folder);
    if (UpdateDLLCounter) {
        try {
            // A missing counter reads as 0, so the first install writes 1. Any failure to read or
            // write it becomes this component's error.
            const long long count = ReadRegInteger(HKEY_LOCAL_MACHINE, SharedDllsKey, target, 0);
            WriteRegInteger(HKEY_LOCAL_MACHINE, SharedDllsKey, target, count + 1);
        } catch (const std::exception&) {
            throw IECustomInstallFile("Cannot update the DLL count for the following file :%s:", {target});
        }
    }
    // A file left beside its target is listed as unfinished under kind 0, so the resumed run knows
    // there is work left.
    if (replacedLater_)
        if (TCustomInstall* root = Root()) root->AddUnfinished(Name(), 0);
}

void TCustomInstallFile::CompleteDeferred() {
    // Nothing of this system registers itself once in place: the pending rename was the deferred work.
}

// The stamp is "size;mtime in nanoseconds;CRC-32". Example: a 10-byte file modified at 1.5 s gives
// "10;1500000000;" followed by its CRC. The result is empty when the file cannot be opened, is not
// a regular file, or cannot be read through.
std::string FileStamp(const std::string& path) {
    const base::FileHandle file = base::FileHandle::Open(path, O_RDONLY);
    struct stat st {};
    if (!file || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    std::uint32_t crc = 0;
    if (!Crc32Of(file.Get(), 0, static_cast<std::uint64_t>(st.st_size), crc)) return {};
    return std::to_string(st.st_size) + ";" +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) +
           ";" + std::to_string(crc);
}

// A three-part stamp holds when size and CRC match, so a file only touched in time still counts.
// An older two-part stamp compares size and time. A file that cannot be stamped now never holds.
bool StampStillHolds(const std::string& stamp, const std::string& path) {
    const std::string now = FileStamp(path);
    if (now.empty()) return false;
    const auto parts = [](const std::string& s) {
        std::vector<std::string> out;
        std::size_t from = 0;
        for (std::size_t semi; (semi = s.find(';', from)) != std::string::npos; from = semi + 1)
            out.push_back(s.substr(from, semi - from));
        out.push_back(s.substr(from));
        return out;
    };
    const std::vector<std::string> was = parts(stamp), is = parts(now);
    if (was.size() == 3) return was[0] == is[0] && was[2] == is[2];
    return was.size() == 2 && was[0] == is[0] && was[1] == is[1];
}

namespace {

// Each "Files" key of the uninstall key in turn, until one of them answers true.
bool ForEachFilesKey(const std::string& key, const std::function<bool(const std::string& files)>& fn) {
    // The keys are tried in order: "Files", then "Files1" up to the MaxNumberedKeys suffix.
    for (int i = 0; i <= MaxNumberedKeys; ++i)
        if (fn(key + "\\Files" + (i == 0 ? std::string() : std::to_string(i)))) return true;
    return false;
}

// The number of the entry that lists the file, or 0.
long long EntryOf(const RegistryHive& hive, const std::string& files, const std::string& target) {
    // A missing or non-numeric Entries value reads as 0, so such a key lists nothing. The search
    // is a linear scan over File1..File<Entries>.
    const long long entries = std::atoll(hive.Value(files, "Entries").value_or(RegValue{}).text.c_str());
    for (long long n = 1; n <= entries; ++n) {
        const auto v = hive.Value(files, "File" + std::to_string(n));
        if (v && v->text == target) return n;
    }
    return 0;
}

// Lists the file under key\files: its existing entry (else that of `listedAs`) gets the new name and stamp,
// else a new "File<n>".
// Takes entry n out of the list: the last entry moves into its place.
void DropEntry(RegistryHive& hive, const std::string& key, long long n) {
    // Example: with five entries, dropping entry 2 moves File5 and Stamp5 into slot 2 and sets
    // Entries to 4. An n outside 1..Entries changes nothing.
    const long long last = std::atoll(hive.Value(key, "Entries").value_or(RegValue{}).text.c_str());
    if (n < 1 || n > last) return;
    for (const char* part : {"File", "Stamp"}) {
        const auto moved = hive.Value(key, part + std::to_string(last));
        if (n != last && moved) hive.SetValue(key, part + std::to_string(n), *moved);
        hive.DeleteValue(key, part + std::to_string(last));
    }
    hive.SetValue(key, "Entries", RegValue{RegValue::String, std::to_string(last - 1), 0, 0});
}

bool RecordFile(RegistryHive& hive, const std::string& key, const std::string& target,
                const std::string& stamp, const std::string& listedAs) {
    // n is the entry that already lists the target, and `was` the entry under the old name (0 when
    // the two names are the same). If the target is not listed, the old name's entry is reused,
    // which renames it in place.
    long long n = EntryOf(hive, key, target);
    const long long was = listedAs == target ? 0 : EntryOf(hive, key, listedAs);
    if (n == 0) {
        n = was;
    } else if (was != 0) {
        // Listed under both names (an earlier run renamed it already): the old name goes.
        const long long last = std::atoll(hive.Value(key, "Entries").value_or(RegValue{}).text.c_str());
        DropEntry(hive, key, was);
        // If the target was the last entry, DropEntry just moved it into the dropped slot.
        // Example: with four entries, target at 4 and old name at 2, the target ends up at 2.
        if (n == last) n = was;
    }
    // Listed under neither name, the file gets a new entry appended after the last one.
    if (n == 0) {
        n = std::atoll(hive.Value(key, "Entries").value_or(RegValue{}).text.c_str()) + 1;
        hive.SetValue(key, "Entries", RegValue{RegValue::String, std::to_string(n), 0, 0});
    }
    hive.SetValue(key, "File" + std::to_string(n), RegValue{RegValue::String, target, 0, 0});
    hive.SetValue(key, "Stamp" + std::to_string(n), RegValue{RegValue::String, stamp, 0, 0});
    // RecordFile always reports success, so only an exception makes Record move on to the next
    // key.
    return true;
}

void Record(const std::string& key, const std::string& target, const std::string& stamp,
            const std::string& listedAs) {
    std::string lastError;
    // The first Files key whose update completes takes the entry. A key that throws is passed
    // over, and its message is kept for the error raised if none succeeds.
    const bool done = ForEachFilesKey(key, [&](const std::string& files) {
        try {
            return RegistryStore().Update(HKEY_LOCAL_MACHINE, [&](RegistryHive& h) {
                return RecordFile(h, files, target, stamp, listedAs);
            });
        } catch (const std::exception& e) {
            lastError = e.what();
            return false;
        }
    });
    if (!done)
        throw IECustomInstallFile("Cannot write the uninstall information of %s: %s", {target, lastError});
}

} // namespace

void RecordUninstallFile(const std::string& key, const std::string& target, const std::string& stampedFile) {
    // The stamp comes from the file actually written when one is given (the numbered file beside a
    // locked target), but the entry lists the target path.
    Record(key, target, FileStamp(stampedFile.empty() ? target : stampedFile), target);
}

void RenameUninstallRecord(const std::string& key, const std::string& from, const std::string& to) {
    // The entry under `from` is renamed to `to`, and the stamp is taken from the file now at `to`.
    Record(key, to, FileStamp(to), from);
}

bool UninstallRecordHolds(const std::string& key, const std::string& target) {
    // The hive is loaded once and searched in every Files key.
    const RegistryHive hive = RegistryStore().Load(HKEY_LOCAL_MACHINE);
    return ForEachFilesKey(key, [&](const std::string& files) { return EntryOf(hive, files, target) != 0; });
}

void TCustomInstallFile::WriteUninstallData(const std::string& key) {
    // The file the run put in place: under its real name, stamped as it will stand after the rename.
    if (ProgramBookkeeping)
        Record(key, TargetPath(), AnyContentStamp, TargetPath());
    else
        RecordUninstallFile(key, TargetPath(), replacedLater_ ? pendingPath_ : std::string());
}

void TCustomInstallFile::Pack() {
    // The finally part puts state_ back however packing ends.
    state_ = ifsCompress;
    base::TryFinally(
        [&] {
            if (OnBeforeCompress) OnBeforeCompress(*this);
            Notify(this, ncBeforePack, nullptr);
            const std::string archive = ArchivePath();
            if (base::Trim(archive).empty())
                throw IECustomInstallFile(
                    "Cannot either compress or decompress the following file because it's "
                    "archive file property is blank. File is :%s",
                    {Name()});
            const fs::path folder = fs::path(archive).parent_path();
            // The archive's folder is made first, because the compressor writes a new archive in a
            // temporary file beside it.
            if (!folder.empty()) base::MakeFolders(folder);
            TDrvnCompress& zip = SharedCompressor();
            zip.SetCompressedFile(archive);
            zip.OnStatus = [this](TDrvnCompress& z, const TlzhFileStats& s) {
                StatusStep(z, s, ncPackProgress);
            };
            base::TryFinally(
                [&] {
                    zip.SetFilesToProcess({SourcePath()});
                    // The member is stored under SourcePath, which ReadArchiveInfo and Extract
                    // later look up.
                    zip.Compress(AddToArchive);
                },
                [&] { zip.OnStatus = nullptr; });
            // A cancel during packing leaves the compressor with Abort set; here it becomes the
            // install's user-abort exception.
            if (zip.Abort) throw EAIUserAbort();
            if (OnAfterCompress) OnAfterCompress(*this);
            Notify(this, ncAfterPack, nullptr);
        },
        [&] { state_ = ifsNone; });
}

void TCustomInstallFile::CopyFile() {
    state_ = ifsCopying;
    base::TryFinally(
        [&] {
            if (OnBeforeCopy) OnBeforeCopy(*this);
            Notify(this, ncBeforeCopy, nullptr);
            // A private compressor is used, so copying never disturbs the shared one's archive or
            // handlers. The file's own OverwriteMode lets the compressor decide whether to replace
            // the target.
            TDrvnCompress zip;
            zip.Overwrite = OverwriteMode;
            zip.OnStatus = [this](TDrvnCompress& z, const TlzhFileStats& s) {
                StatusStep(z, s, ncCopyProgress);
            };
            zip.CopySingleFile(SourcePath(), TargetPath());
            // Unlike Pack, a cancelled copy raises base::Abort and not the user-abort exception.
            if (zip.Abort) throw base::Abort();
            if (OnAfterCopy) OnAfterCopy(*this);
            Notify(this, ncAfterCopy, nullptr);
        },
        [&] { state_ = ifsNone; });
}

} // namespace setup
