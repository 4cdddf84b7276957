/*
 * Drives a single setup component from start to finish. The constructor registers it as the only
 * instance. Execute parses dash switches, and Loaded resolves the source folder and setup record.
 * Execute then builds, copies to volumes, or runs or resumes under a run lock. Run and Resume
 * share a registry setup record, matched by the program file's size and modification time, which
 * holds unfinished items, pending renames, the RunOnce value name and the language. Files, folders
 * and undo actions noted while installRunning_ is set are rolled back in reverse when an exception
 * reaches HandleException.
 */
#include "setup/install/Install.h"

#include "base/Exceptions.h"
#include "base/FileSystem.h"
#include "base/Finally.h"
#include "base/ReplaceFile.h"
#include "base/Text.h"
#include "setup/install/InstallUi.h"
#include "setup/install/NetDistribution.h"
#include "setup/kit/KitExceptions.h"
#include "setup/kit/KitRoutines.h"
#include "setup/kit/Registry.h"
#include "setup/kit/RunLock.h"
#include "setup/kit/StaleTemporaries.h"
#include "setup/kit/Translator.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {

namespace fs = std::filesystem;

namespace {

// The one live instance: the constructor refuses a second, and the destructor clears this only
// when it points at itself.
TCustomInstall* theInstall = nullptr;

// Reads the /proc/self/exe link; on any error the result is empty, and FindSetupRecord then finds
// no record.
std::string OwnProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Wall-clock seconds plus nanoseconds as a fraction, passed through DateTimeFromUnix; Run stores
// it as the run's start stamp in the setup record.
double Now() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return DateTimeFromUnix(static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9);
}

// Registry value builders; each fills only the field that matches its kind and leaves the others
// zero or empty.
RegValue Text(const std::string& s) {
    return RegValue{RegValue::String, s, 0, 0};
}
RegValue Integer(long long v) {
    return RegValue{RegValue::Integer, {}, v, 0};
}
RegValue Float(double v) {
    return RegValue{RegValue::Float, {}, 0, v};
}

} // namespace

TCustomInstall::TCustomInstall(std::string name) : TFileContainer(std::move(name)) {
    // Throws before any global is touched, so a rejected second instance leaves the first one
    // registered.
    if (theInstall)
        throw IEInstall(
            "The TInstall component does not currently support the use of 2 TInstall components in the "
            "same project");
    EnsureStandardKinds(kinds_, true);
    theInstall = this;
    SetCurrentInstall(this);
    SetDestDir("\\MyApplication");
    SetDestDirType(&FindKind<psProgramFiles>());
    SetArchiveFileType(&FindKind<psMainArchiveFile>());
    // When no -s switch is given, Loaded takes the source folder from this path.
    ProgramFile = OwnProgram();
}

TCustomInstall::~TCustomInstall() {
    // The children forget their root before the path kinds they point at go.
    const std::vector<TInstallContainer*> children = children_;
    for (TInstallContainer* c : children)
        Remove(c);
    if (theInstall == this) theInstall = nullptr;
    if (CurrentInstall() == this) SetCurrentInstall(nullptr);
}

void TCustomInstall::SetDistributeType(TDistributeType type) {
    // loaded_ is set at the end of Loaded, so the type can only be changed before that.
    if (loaded_) throw IEInstall("DistributeType can only be set at design-time");
    distributeType_ = type;
}

// --- command line ---

void TCustomInstall::ParseCommandLine(const std::vector<std::string>& args) {
    // Each argument is a dash, a letter and an optional value glued on: "-sC:\Build" stores 's' ->
    // "C:\Build", and "-d" stores 'd' -> "". The letter is lowercased, and a repeated letter keeps
    // the last value.
    switches_.clear();
    for (const std::string& a : args) {
        const char letter =
            a.size() >= 2 ? static_cast<char>(std::tolower(static_cast<unsigned char>(a[1]))) : 0;
        if (a.size() < 2 || a[0] != '-' || std::string("bdfersc").find(letter) == std::string::npos ||
            letter == 0)
            throw IEInstall(
                "Pogrešan parametar <%s>. Pravi parametar komandne linije je: -b (Build), -d (Debug), -f "
                "(Transfer to floppies), -e (Called by self-extractor), -r (After reboot)",
                {a});
        switches_[letter] = a.substr(2);
    }
}

bool TCustomInstall::Switch(char letter) const {
    // A switch counts as present even when its value is empty.
    return switches_.count(letter) != 0;
}

std::string TCustomInstall::SwitchArg(char letter) const {
    const auto it = switches_.find(letter);
    return it == switches_.end() ? std::string() : it->second;
}

void TCustomInstall::Loaded() {
    // A debug run must name the build folder with -s; a value of only whitespace counts as
    // missing.
    if (Switch('d') && base::Trim(SwitchArg('s')).empty())
        throw IEInstall(
            "You forgot to pass in the build directory. In Run | Parameters, follow this format: -d "
            "\"-sC:\\My Build\"");
    sourceFolder_ = !base::Trim(SwitchArg('s')).empty() ? RemoveBackslash(SwitchArg('s'))
                                                        : RemoveBackslash(FolderPart(ProgramFile));
    // Looks up an existing record without creating one, so a plain start writes nothing to the
    // registry.
    recordKey_ = FindSetupRecord(false);
    // Starts at itAlways, then takes the first of Default, Compact, Full and Custom found in
    // InstallTypes; if none is found it stays itAlways.
    SetCurrentInstallType(itAlways);
    const TInstallTypeSet types = InstallTypes();
    for (TInstallType t : {itDefault, itCompact, itFull, itCustom}) {
        if (types & InstallTypeBit(t)) {
            SetCurrentInstallType(t);
            break;
        }
    }
    loaded_ = true;
}

int TCustomInstall::Execute(const std::vector<std::string>& args) {
    // Exit codes set below: 0 success, 1 error, 2 user abort, 3 when the reboot path is taken.
    exitCode_ = 0;
    terminated_ = false;
    try {
        ParseCommandLine(args);
        Loaded();
    } catch (const std::exception& e) {
        ShowKitMessage(e.what());
        return 1;
    }
    // The modes are checked in the order b, f, then r or RunAutomatic; with none of them Execute
    // returns 0 and does nothing.
    if (Switch('b')) {
        BuildFromBuildInf();
    } else if (Switch('f')) {
        // "-f<folder>", optionally ",<bytes per volume>"
        std::string folder = SwitchArg('f');
        std::uint64_t capacity = 0;
        // Example: "-fout,1440000" gives folder "out" and capacity 1440000. "-fout,abc" keeps the
        // whole text as the folder, with capacity 0.
        const std::size_t comma = folder.rfind(',');
        if (comma != std::string::npos && comma + 1 < folder.size() &&
            folder.find_first_not_of("0123456789", comma + 1) == std::string::npos) {
            capacity = std::stoull(folder.substr(comma + 1));
            folder.resize(comma);
        }
        try {
            TransferToFloppies(folder.empty() ? std::string(".") : folder, capacity);
        } catch (const std::exception& e) {
            ShowKitMessage(e.what());
            exitCode_ = 1;
        }
    } else if (Switch('r') || RunAutomatic) {
        SetupRunLock lock;
        // A refused lock still runs Cleanup, so the loader's files go even when this setup does no
        // work.
        if (!lock.TryTake()) {
            // Another setup is at work on the same records and files: this one leaves it alone.
            ShowKitMessage(SetupAlreadyRunningText);
            Guarded([&] { Cleanup(); });
            return 1;
        }
        // -r resumes the deferred work; otherwise this is a fresh run. Both go through Guarded, so
        // failures end in HandleException.
        Guarded([&] { Switch('r') ? Resume() : Run(); });
        lock.Release();
        // A run that leaves no installation leaves no registry behind either.
        try {
            // Errors here are swallowed, so the exit code reflects only the run.
            ForgetUnusedRegistry();
        } catch (const std::exception&) {
        }
    }
    return exitCode_;
}

// HandleException decides the outcome. Only when it throws itself is that message shown here, with
// exit code 1 and, when automatic, termination.
void TCustomInstall::Guarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        try {
            HandleException(e);
        } catch (const std::exception& again) {
            ShowKitMessage(again.what());
            exitCode_ = 1;
            if (RunAutomatic) terminated_ = true;
        }
    }
}

// --- the run ---

void TCustomInstall::Run() {
    // Resets per-run state, so a second Execute in the same process starts fresh.
    archiveInfoRead_ = false;
    unfinished_ = 0;
    startTime_ = Now();
    installRunning_ = true;
    SetRebootNeeded(false);
    SharedCompressor().Abort = false;
    SharedNetLocation().SetLoginInformation(LoginInformation);
    // The self-extracting file is checked whole before anything is written, the setup record included.
    if (Switch('e')) {
        // With -e the archive is read from inside the self-extracting file; otherwise it is read
        // from ArchivePath at offset zero.
        UseSelfExtractingOffset();
    } else {
        SharedCompressor().SetCompressedFile(ArchivePath());
        SharedCompressor().SetOffset(0);
    }
    // Creates a numbered record when none matches. If none can be made, ClearUnfinished throws
    // through NoRecord, and because installRunning_ is already true, HandleException rolls back.
    recordKey_ = FindSetupRecord(true);
    ClearUnfinished();
    newFiles_.clear();
    newFolders_.clear();
    undos_.clear();
    // Remembered so RollBack removes the uninstall key only when this run created it.
    uninstallKeyExisted_ = RegKeyExists(HKEY_LOCAL_MACHINE, UninstallKeyBase + Information.ProductName);
    RemoveTemporariesOfKilledRuns();
    ReadArchiveInfo();
    if (OnStartInstall) OnStartInstall(*this);
    // Sends a fixed series of codes to the tree, one by one in the listed order, before the files
    // are processed.
    for (int code : {-986, -976, -975, -982, -981, -977, -980})
        Broadcast(this, code, nullptr);
    // Does the copying over the whole tree; what it creates or defers arrives through NoteNewFile,
    // NoteNewFolders, NoteUndo and AddUnfinished.
    TFileContainer::Process();
    // Must follow Process, since the uninstall key may only exist once processing has written it.
    RecordMadeFolders();
    // unfinished_ counts AddUnfinished calls; any deferred item or a needed reboot registers the
    // resume command.
    if (unfinished_ > 0 || RebootNeeded()) RegisterRunOnce();
    // The installation is in place: from here on nothing takes it away again, whatever the pages after
    // it answer.
    installRunning_ = false;
    // On the reboot path FinishInstalled is skipped, so the setup record survives for Resume. Exit
    // code 3 and terminated_ are set even if OnRebootWindows vetoes the message.
    if (RebootNeeded()) {
        PastTheInstallation([&] { Broadcast(this, -987, nullptr); });
        bool go = true;
        if (OnRebootWindows) OnRebootWindows(*this, go);
        if (go) {
            // Saved before the message, so RestoreLanguage in the resumed run uses the same
            // language.
            SaveLanguage();
            RebootWindows();
        }
        terminated_ = true;
        exitCode_ = 3;
        return;
    }
    FinishInstalled();
}

// Swallows only the two abort kinds. Other exceptions reach Guarded, where installRunning_ is
// already false, so HandleException reports them without rolling back.
void TCustomInstall::PastTheInstallation(const std::function<void()>& step) {
    try {
        step();
    } catch (const EAIUserAbort&) {
        // a page closed some other way than with its button: the installation stays as it is
    } catch (const base::Abort&) {
    }
}

void TCustomInstall::FinishInstalled() {
    // Order matters: the good page, then the loader files, then the record. TerminateApp runs only
    // when automatic.
    PastTheInstallation([&] { ShowGoodInstall(); });
    Cleanup();
    DeleteSetupRecord();
    if (RunAutomatic) TerminateApp();
}

void TCustomInstall::ForEachFileContainer(const std::function<void(TFileContainer&)>& fn) {
    // Depth-first walk that includes the root, calling fn on every TFileContainer it reaches.
    std::function<void(TInstallContainer&)> walk = [&](TInstallContainer& c) {
        if (auto* fc = dynamic_cast<TFileContainer*>(&c)) fn(*fc);
        for (int i = 0; i < c.Count(); ++i)
            walk(*c.Items(i));
    };
    walk(*this);
}

void TCustomInstall::RemoveTemporariesOfKilledRuns() {
    // Every folder a file goes to, also those whose files this run leaves as they are.
    std::set<std::string> folders;
    std::function<void(TInstallContainer&)> walk = [&](TInstallContainer& c) {
        if (auto* f = dynamic_cast<TCustomInstallFile*>(&c)) {
            try {
                folders.insert(RemoveBackslash(f->DestPath()));
            } catch (const std::exception&) {
                // a file whose folder cannot be told yet has left nothing there either
            }
        }
        for (int i = 0; i < c.Count(); ++i)
            walk(*c.Items(i));
    };
    walk(*this);
    for (const std::string& folder : folders)
        if (!folder.empty()) RemoveStaleTemporaries(folder, true);
}

void TCustomInstall::ReadArchiveInfo() {
    // Runs once per run; Run clears the flag. If reading throws, the status is still hidden, the
    // flag stays false and the after-events are not sent.
    if (archiveInfoRead_) return;
    if (OnBeforeReadArchiveInfo) OnBeforeReadArchiveInfo(*this);
    Broadcast(this, -984, nullptr);
    {
        BusyCursor busy;
        ShowStatus("Čitam informaciju datoteke...");
        base::TryFinally(
            [&] {
                // The qualified call skips virtual dispatch, so the root, itself a TFileContainer,
                // does not re-enter this override.
                ForEachFileContainer([](TFileContainer& fc) { fc.TFileContainer::ReadArchiveInfo(); });
                // The remote file list is read only for non-traditional distribution.
                if (distributeType_ != dtTraditional) ReadRemoteFileList(*this);
            },
            [&] { HideStatus(); });
    }
    archiveInfoRead_ = true;
    if (OnAfterReadArchiveInfo) OnAfterReadArchiveInfo(*this);
    Broadcast(this, -983, nullptr);
}

void TCustomInstall::Resume() {
    installRunning_ = true;
    newFiles_.clear();
    newFolders_.clear();
    undos_.clear();
    // Set to true so a failing resume never deletes the uninstall key written by the first run.
    uninstallKeyExisted_ = true;
    SharedNetLocation().SetLoginInformation(LoginInformation);
    recordKey_ = FindSetupRecord(false);
    RestoreLanguage();
    // Renames left by the first run are put in place before the unfinished list is worked through.
    DoPendingRenames();
    const std::vector<std::string> items = GetUnfinished();
    ClearUnfinished();
    // Each entry is "name;kind"; rfind keeps a ';' inside the name intact. "a;b;1" gives item
    // "a;b" and kind "1". Kind "1" deletes the item, kind "0" completes a deferred file whose name
    // matches case-insensitively, and other numeric kinds do nothing.
    for (const std::string& entry : items) {
        const std::size_t semi = entry.rfind(';');
        const std::string item = entry.substr(0, semi);
        const std::string kind = semi == std::string::npos ? std::string() : entry.substr(semi + 1);
        if (kind.empty() || kind.find_first_not_of("0123456789") != std::string::npos)
            throw IEInstall("There is an invalid entry for the unfinished install list %s", {entry});
        if (kind == "1") {
            base::Fs().Unlink(item.c_str());
        } else if (kind == "0") {
            std::function<void(TInstallContainer&)> walk = [&](TInstallContainer& c) {
                if (auto* f = dynamic_cast<TCustomInstallFile*>(&c); f && base::SameText(f->Name(), item))
                    f->CompleteDeferred();
                for (int i = 0; i < c.Count(); ++i)
                    walk(*c.Items(i));
            };
            walk(*this);
        }
    }
    if (!recordKey_.empty()) {
        // Removes exactly the RunOnce value that RegisterRunOnce recorded under "RunOnce".
        const std::string name = ReadRegString(HKEY_LOCAL_MACHINE, recordKey_, "RunOnce", "");
        if (!name.empty()) DeleteRegValue(HKEY_LOCAL_MACHINE, RunOnceKey, name);
    }
    installRunning_ = false;
    FinishInstalled();
}

void TCustomInstall::DoPendingRenames() {
    if (recordKey_.empty()) return;
    // Each value name is a temporary path and its data the target. ENOENT is tolerated, and each
    // value is deleted once handled, so a repeated resume skips renames already done.
    const std::string key = recordKey_ + "\\PendingRenames";
    for (const std::string& temporary : RegValueNames(HKEY_LOCAL_MACHINE, key)) {
        const std::string target = ReadRegString(HKEY_LOCAL_MACHINE, key, temporary, "");
        if (!target.empty() && base::Fs().Rename(temporary.c_str(), target.c_str()) != 0 && errno != ENOENT)
            throw IEInstall("Cannot put %s in place of %s", {temporary, target});
        DeleteRegValue(HKEY_LOCAL_MACHINE, key, temporary);
    }
    DeleteRegKeyTree(HKEY_LOCAL_MACHINE, key);
}

// --- records ---

std::string TCustomInstall::FindSetupRecord(bool create) {
    struct stat st {};
    // With no program path, or one that stat cannot read, there is no record, and later
    // AddUnfinished and related calls throw through NoRecord.
    if (ProgramFile.empty() || ::stat(ProgramFile.c_str(), &st) != 0) return {};
    const long long size = static_cast<long long>(st.st_size);
    const double date = DateTimeFromUnix(static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec / 1e9);
    std::string found;
    try {
        RegistryStore().Update(HKEY_LOCAL_MACHINE, [&](RegistryHive& h) {
            const std::vector<std::string> subKeys = h.SubKeys(SetupRecordsKey);
            for (const std::string& sub : subKeys) {
                const std::string key = std::string(SetupRecordsKey) + "\\" + sub;
                const auto path = h.Value(key, "Path"), created = h.Value(key, "CreationDate"),
                           bytes = h.Value(key, "Size");
                if (!path || !created || !bytes || created->kind != RegValue::Float ||
                    bytes->kind != RegValue::Integer)
                    continue;
                // A record matches on size and a modification time within 1e-7, not on path, so a
                // moved setup file is still recognised and its Path is rewritten.
                if (std::fabs(date - created->real) < 1e-7 && bytes->integer == size) {
                    h.SetValue(key, "LastRunDate", Float(startTime_));
                    h.SetValue(key, "Path", Text(ProgramFile));
                    found = key;
                    // The callback returns true only on the branches that have set values in the
                    // hive.
                    return true;
                }
            }
            if (!create) return false;
            // Takes the first free name among Install0 and upward, up to MaxNumberedKeys * 10; if
            // all are taken, found stays empty.
            for (int n = 0; n <= MaxNumberedKeys * 10; ++n) {
                const std::string name = "Install" + std::to_string(n);
                if (h.KeyExists(std::string(SetupRecordsKey) + "\\" + name)) continue;
                found = std::string(SetupRecordsKey) + "\\" + name;
                h.SetValue(found, "Path", Text(ProgramFile));
                h.SetValue(found, "LastRunDate", Float(startTime_));
                h.SetValue(found, "CreationDate", Float(date));
                h.SetValue(found, "Size", Integer(size));
                if (Switch('e'))
                    h.SetValue(found, "SelfExtract", Text(AddBackslash(sourceFolder_) + SwitchArg('e')));
                return true;
            }
            return false;
        });
    } catch (const std::exception&) {
        // the record is a help for resuming; without a registry the run goes on without one
    }
    return found;
}

// Removes each sub-record's LocalFile and key, then the record. It then removes the records key
// and its parent key, each only once no sub-keys are left.
void TCustomInstall::DeleteSetupRecord() {
    if (recordKey_.empty()) return;
    for (const std::string& sub : RegSubKeys(HKEY_LOCAL_MACHINE, recordKey_)) {
        const std::string key = recordKey_ + "\\" + sub;
        const std::string local = ReadRegString(HKEY_LOCAL_MACHINE, key, "LocalFile", "");
        if (!local.empty()) base::Fs().Unlink(local.c_str());
        DeleteRegKeyTree(HKEY_LOCAL_MACHINE, key);
    }
    DeleteRegKeyTree(HKEY_LOCAL_MACHINE, recordKey_);
    recordKey_.clear();
    if (RegSubKeys(HKEY_LOCAL_MACHINE, SetupRecordsKey).empty()) {
        DeleteRegKeyTree(HKEY_LOCAL_MACHINE, SetupRecordsKey);
        if (RegSubKeys(HKEY_LOCAL_MACHINE, "\\Software\\Dorvane").empty())
            DeleteRegKeyTree(HKEY_LOCAL_MACHINE, "\\Software\\Dorvane");
    }
}

namespace {

[[noreturn]] void NoRecord() {
    throw IEInstall("The TInstall could not either write or read unfinished business from the registry");
}

} // namespace

void TCustomInstall::AddUnfinished(const std::string& item, int kind) {
    // The value name is the item and the data its kind. A repeated item overwrites its value but
    // still raises unfinished_.
    if (recordKey_.empty()) NoRecord();
    ++unfinished_;
    WriteRegString(HKEY_LOCAL_MACHINE, recordKey_ + "\\Unfinished", item, std::to_string(kind));
}

std::vector<std::string> TCustomInstall::GetUnfinished() const {
    if (recordKey_.empty()) NoRecord();
    std::vector<std::string> list;
    const std::string key = recordKey_ + "\\Unfinished";
    for (const std::string& name : RegValueNames(HKEY_LOCAL_MACHINE, key))
        list.push_back(name + ";" + ReadRegString(HKEY_LOCAL_MACHINE, key, name, ""));
    return list;
}

void TCustomInstall::ClearUnfinished() {
    if (recordKey_.empty()) NoRecord();
    DeleteRegKeyTree(HKEY_LOCAL_MACHINE, recordKey_ + "\\Unfinished");
}

void TCustomInstall::AddPendingRename(const std::string& temporary, const std::string& target) {
    if (recordKey_.empty()) NoRecord();
    WriteRegString(HKEY_LOCAL_MACHINE, recordKey_ + "\\PendingRenames", temporary, target);
}

std::string TCustomInstall::StartedSetupFile() const {
    // Precedence: the -e file in the source folder, then the recorded Path, then ProgramFile.
    if (Switch('e')) return AddBackslash(sourceFolder_) + SwitchArg('e');
    if (!recordKey_.empty()) {
        const std::string recorded = ReadRegString(HKEY_LOCAL_MACHINE, recordKey_, "Path", "");
        if (!recorded.empty()) return recorded;
    }
    return ProgramFile;
}

std::string TCustomInstall::ResumeCommand() const {
    // Example: ProgramFile /tmp/x/setup with -epkg and source /dl gives "/tmp/x/setup" -r "-epkg"
    // "-s/dl", each part quoted. -c is passed on so the resumed run still cleans up.
    std::string cmd = Quoted(ProgramFile) + " -r";
    if (Switch('e'))
        cmd += " " + Quoted("-e" + SwitchArg('e')) + " " + Quoted("-s" + RemoveBackslash(sourceFolder_));
    else
        cmd += " " + Quoted("-s" + RemoveBackslash(FolderPart(StartedSetupFile())));
    if (Switch('c')) cmd += " -c";
    return cmd;
}

void TCustomInstall::RegisterRunOnce() {
    const std::string cmd = ResumeCommand();
    // The value name taken is kept with the record, so the resumed run removes exactly its own command.
    std::string taken;
    // Tries the bare base name first, then the name with 1, 2 and so on appended, up to
    // MaxNumberedNames.
    for (int i = 0; i <= MaxNumberedNames && taken.empty(); ++i) {
        const std::string name = "DorvaneUnfinished" + (i == 0 ? std::string() : std::to_string(i));
        if (!RegValueExists(HKEY_LOCAL_MACHINE, RunOnceKey, name)) taken = name;
    }
    if (taken.empty() || !AddRunOnce(taken, cmd, false))
        throw IEInstall("Cannot register the install to be run on reboot in the RunOnce key in the registry");
    if (!recordKey_.empty()) WriteRegString(HKEY_LOCAL_MACHINE, recordKey_, "RunOnce", taken);
}

// --- endings ---

void TCustomInstall::ShowGoodInstall() {
    if (OnShowGoodInstall) OnShowGoodInstall(*this);
    Broadcast(this, -995, nullptr);
    Broadcast(this, -979, nullptr);
}

void TCustomInstall::ShowBadInstall() {
    if (OnShowBadInstall) OnShowBadInstall(*this);
    Broadcast(this, -994, nullptr);
    Broadcast(this, -978, nullptr);
}

void TCustomInstall::TerminateApp() {
    bool quit = true;
    if (OnBeforeTerminateApp) OnBeforeTerminateApp(*this, quit);
    if (quit) terminated_ = true;
}

bool TCustomInstall::UserAbort() {
    bool quit = true;
    if (OnUserAbort) OnUserAbort(*this, quit);
    return quit;
}

void TCustomInstall::HandleException(const std::exception& e) {
    // Outside the installing phase an error is only reported. Inside it, rollback comes first,
    // then the bad page, cleanup and record removal.
    if (!installRunning_) {
        ShowKitMessage(e.what());
        exitCode_ = 1;
        return;
    }
    installRunning_ = false;
    // Nothing is left half done for a later run to find: what this run added goes, and the loader's
    // temporary folder with the setup record.
    const bool removed = RollBack();
    // A user abort exits with 2 and terminates only when automatic; any other error exits with 1
    // and always calls TerminateApp.
    if (dynamic_cast<const EAIUserAbort*>(&e) || dynamic_cast<const base::Abort*>(&e)) {
        exitCode_ = 2;
        ShowBadInstall();
        Cleanup();
        DeleteSetupRecord();
        if (RunAutomatic) TerminateApp();
        return;
    }
    exitCode_ = 1;
    // What went wrong is said first, then the page that the installation is not finished.
    ShowKitMessage(removed ? std::string(e.what()) + "\n\n" + RolledBackText : std::string(e.what()));
    ShowBadInstall();
    Cleanup();
    DeleteSetupRecord();
    TerminateApp();
}

void TCustomInstall::NoteNewFolders(const std::string& folder) {
    std::vector<std::string> missing;
    // Climbs from the folder to the first ancestor that exists, so it must run before the folder
    // is made. symlink_status counts a dangling link as existing. Example: with /opt present,
    // /opt/a/b gives /opt/a/b, /opt/a.
    for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(p, ec))) break;
        missing.push_back(p.string());
    }
    // outermost first, so removing them in reverse goes deepest first
    newFolders_.insert(newFolders_.end(), missing.rbegin(), missing.rend());
}

void TCustomInstall::NoteNewFile(const std::string& path) {
    newFiles_.push_back(path);
}

void TCustomInstall::NoteUndo(std::function<void()> undo) {
    undos_.push_back(std::move(undo));
}

void TCustomInstall::RecordMadeFolders() {
    const std::string key = UninstallKeyBase + Information.ProductName;
    if (newFolders_.empty() || !RegKeyExists(HKEY_LOCAL_MACHINE, key)) return;
    for (const std::string& folder : newFolders_)
        WriteRegString(HKEY_LOCAL_MACHINE, key + "\\" + MadeFoldersKey, folder, "");
}

// Undoes in reverse: rename temporaries, new files newest first, then folders deepest first after
// sweeping their temporaries, a newly made uninstall key, values naming removed paths, and finally
// undo actions last-in-first-out. Returns true if anything went or any undo ran.
bool TCustomInstall::RollBack() {
    bool removed = false;
    std::set<std::string> folders;
    if (!recordKey_.empty()) {
        const std::string key = recordKey_ + "\\PendingRenames";
        for (const std::string& temporary : RegValueNames(HKEY_LOCAL_MACHINE, key))
            if (base::Fs().Unlink(temporary.c_str()) == 0) removed = true;
    }
    for (auto f = newFiles_.rbegin(); f != newFiles_.rend(); ++f) {
        if (base::Fs().Unlink(f->c_str()) == 0) removed = true;
        folders.insert(FolderPart(*f));
    }
    for (auto d = newFolders_.rbegin(); d != newFolders_.rend(); ++d) {
        RemoveStaleTemporaries(*d, true);
        if (base::Fs().RemoveFolder(d->c_str()) == 0) removed = true;
        folders.insert(*d);
    }
    const std::string uninstallKey = UninstallKeyBase + Information.ProductName;
    if (!uninstallKeyExisted_ && RegKeyExists(HKEY_LOCAL_MACHINE, uninstallKey)) {
        DeleteRegKeyTree(HKEY_LOCAL_MACHINE, uninstallKey);
        removed = true;
    }
    if (removed && !folders.empty()) DropValuesNamingGonePaths(folders, recordKey_);
    for (auto undo = undos_.rbegin(); undo != undos_.rend(); ++undo) {
        (*undo)();
        removed = true;
    }
    // The lists are emptied, so a second call removes nothing more.
    newFiles_.clear();
    newFolders_.clear();
    undos_.clear();
    return removed;
}

std::string TCustomInstall::FinishCommand() const {
    // Started by the self-extracting file, the setup runs from the loader's temporary folder, which the
    // next setup takes away: the user finishes with the downloaded file, which passes -r on.
    if (Switch('e')) return Quoted(StartedSetupFile()) + " -r";
    return ResumeCommand();
}

void TCustomInstall::RebootWindows() {
    // Nothing here needs a restart: files in use wait for the resumed run, which the user starts.
    ShowKitMessage(
        FormatText(TranslateText("Neke datoteke su bile u upotrebi i nisu zamijenjene. Instalacija "
                                 "će biti dovršena kada zatvorite programe koji ih koriste i "
                                 "pokrenete: %s"),
                   {FinishCommand()}));
}

void TCustomInstall::Cleanup() {
    // Works only with a loading program, the -c switch and no debug run; OnCleanup can veto it.
    if (!UseLoadingProgram || !Switch('c') || Switch('d')) return;
    bool go = true;
    if (OnCleanup) OnCleanup(*this, go);
    if (!go) return;
    const std::string folder = FolderPart(ProgramFile);
    for (const std::string& pre : PresetupFiles)
        if (!base::Trim(pre).empty()) base::Fs().Unlink((AddBackslash(folder) + NamePart(pre)).c_str());
    base::Fs().Unlink(ProgramFile.c_str());
    // Only the loader's own temporary folder goes, and only when nothing else is left in it.
    const std::string marker = AddBackslash(folder) + LoaderMarker;
    struct stat st {};
    if (!folder.empty() && ::lstat(marker.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        base::Fs().Unlink(marker.c_str());
        if (base::Fs().RemoveFolder(folder.c_str()) != 0) {
            // Not empty: it stays the loader's folder.
            try {
                // An empty marker is written again so later runs still treat the folder as the
                // loader's.
                base::ReplaceFile(marker, std::string_view{});
            } catch (const base::Exception&) {
            }
        }
    }
}

void TCustomInstall::SaveLanguage() {
    if (recordKey_.empty() || !MainTranslator()) return;
    // Stored as an integer. RestoreLanguage falls back to the current language when the value is
    // absent.
    WriteRegInteger(HKEY_LOCAL_MACHINE, recordKey_, "Language", MainTranslator()->TranslateIntoLanguage());
}

void TCustomInstall::RestoreLanguage() {
    if (recordKey_.empty() || !MainTranslator()) return;
    const long long lang =
        ReadRegInteger(HKEY_LOCAL_MACHINE, recordKey_, "Language", MainTranslator()->TranslateIntoLanguage());
    MainTranslator()->SetTranslateIntoLanguage(static_cast<TDrvnLanguage>(lang));
}

} // namespace setup
