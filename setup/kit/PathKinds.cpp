/*
 * Turns a component's path kind and its configured folder into a concrete path. Each kind adds
 * itself to a process-wide list when constructed and removes itself when destroyed; built-in kinds
 * also join a second list. FindKind and EnsureStandardKinds work from these lists. DestPath and
 * ArchivePath go through Expanded, which checks the kind against the component, asks it for a base
 * folder and appends the configured rest. The container kinds recurse into the container's own
 * path, and a thread-local guard stops a component whose path depends on itself. Kinds that need
 * the install root raise IEPathSpecifier while no root has been set through SetCurrentInstall.
 */
#include "setup/kit/PathKinds.h"

#include "base/Files.h"
#include "base/Text.h"
#include "setup/kit/KitExceptions.h"
#include "setup/kit/KitRoutines.h"
#include "setup/kit/Registry.h"
#include "setup/kit/ShellFolders.h"

#include <algorithm>
#include <filesystem>

namespace setup {

namespace fs = std::filesystem;

namespace {

// Null until SetCurrentInstall is called; RequireInstall turns a null here into IEPathSpecifier.
InstallRoot* currentInstall = nullptr;

// The lists outlive every kind: kinds held by other statics unregister themselves at exit, after this
// file's statics may already be gone, so the lists are never destroyed.
std::vector<TCustomPathSpecifier*>& Kinds() {
    static auto* list = new std::vector<TCustomPathSpecifier*>;
    return *list;
}

// Same never-destroyed pattern as Kinds, holding only TStandardPathSpecifier objects.
std::vector<TCustomPathSpecifier*>& Standard() {
    static auto* list = new std::vector<TCustomPathSpecifier*>;
    return *list;
}

// Erase-remove drops every occurrence of the pointer; a pointer that is not in the list leaves it
// unchanged.
void Remove(std::vector<TCustomPathSpecifier*>& list, TCustomPathSpecifier* kind) {
    list.erase(std::remove(list.begin(), list.end(), kind), list.end());
}

// Stands in for the component name in error texts when the component pointer is null.
const std::string NoName = "(unnamed)";

std::string NameOf(const PathComponent* c) {
    return c ? c->Name() : NoName;
}

// Hands back a reference, so callers never test for null themselves; the error names the component
// whose expansion needed the root.
InstallRoot& RequireInstall(const PathComponent* component) {
    InstallRoot* install = CurrentInstall();
    if (!install)
        throw IEPathSpecifier(
            "There is no TInstall component so the path specifier could not be expanded for %s",
            {NameOf(component)});
    return *install;
}

// A null component fails here as well, before any kind-specific check dereferences it.
void RequireInstallObject(const PathComponent* component, const std::string& kind) {
    if (!component || !component->IsInstallObject())
        throw IEPathSpecifier("%s must be a %s to use the %s path specifier",
                              {NameOf(component), "TInstallObject", kind});
}

// Joins a base folder and a configured relative folder ("\Lumeno" or "Lumeno").
std::string Join(const std::string& base, const std::string& rest) {
    // Worked cases: base "/opt" with rest "\Lumeno" gives "/opt/Lumeno"; base "/opt/" with
    // "/Lumeno" drops one slash; base "/opt" with "Lumeno" inserts one. An empty side yields the
    // other unchanged.
    std::string tail = NormalizeSeparators(rest);
    if (base.empty()) return tail;
    if (tail.empty()) return base;
    if (base.back() == '/' && tail.front() == '/') return base + tail.substr(1);
    if (base.back() != '/' && tail.front() != '/') return base + "/" + tail;
    return base + tail;
}

// The components whose paths are being expanded on this thread, to catch containers that contain
// themselves (directly or through others) before the recursion runs out of stack.
class ExpansionGuard {
public:
    // The scan runs before the push, so re-entering a component already being expanded is caught.
    // Example: container A uses psContainerDestDir and names itself as its container.
    explicit ExpansionGuard(const PathComponent& component) {
        for (const PathComponent* c : Stack())
            if (c == &component)
                throw IEPathSpecifier("Circular reference: the path of %s depends on itself",
                                      {component.Name()});
        Stack().push_back(&component);
    }
    // Popping in the destructor keeps the stack balanced when Check or Expand throws during an
    // expansion.
    ~ExpansionGuard() { Stack().pop_back(); }
    ExpansionGuard(const ExpansionGuard&) = delete;
    ExpansionGuard& operator=(const ExpansionGuard&) = delete;

private:
    static std::vector<const PathComponent*>& Stack() {
        // thread_local, so expansions running on different threads never see each other's
        // components and report no false cycle.
        static thread_local std::vector<const PathComponent*> stack;
        return stack;
    }
};

// The configured folders below the base as the disk holds them: the program finds its folders in any
// case ("global" as "Global" or "GLOBAL", as data copied from another system has them), so a folder
// that is there in another case is that folder, never a second one beside it. The exact name comes first.
std::string AsOnDisk(const std::string& base, const std::string& rest) {
    // Walks the rest one part at a time, each looked up inside the path built so far. With base
    // "/home/u" and rest "\Global\data", an existing directory "/home/u/GLOBAL" becomes the path,
    // and "data" is then looked up inside it.
    std::string path = RemoveBackslash(base);
    const std::string tail = NormalizeSeparators(rest);
    // The "<=" lets the part after the last slash be handled. An empty tail makes one pass over an
    // empty part and leaves the base alone.
    for (std::size_t from = 0; from <= tail.size();) {
        std::size_t slash = tail.find('/', from);
        if (slash == std::string::npos) slash = tail.size();
        const std::string part = tail.substr(from, slash - from);
        from = slash + 1;
        // Empty parts from leading, trailing or doubled separators are skipped, so no "//" is
        // built.
        if (part.empty()) continue;
        std::error_code ec;
        // "." and ".." are never looked up and are appended as written. A match that is not a
        // directory is also ignored, and the part is appended in its configured case.
        const auto found = part == "." || part == ".." ? std::nullopt : base::FindFile(path, part);
        path = found && fs::is_directory(*found, ec)
                   ? found->string()
                   : (!path.empty() && path.back() == '/' ? path : path + "/") + part;
    }
    return path;
}

// Holding the guard before Check means cycles that arise inside Check or Expand, such as container
// lookups, are caught too.
std::string Expanded(const TCustomPathSpecifier* kind, const PathComponent& component,
                     const std::string& rest, bool asOnDisk = false) {
    ExpansionGuard guard(component);
    std::string base;
    if (kind) {
        // Check runs before Expand, so a kind that cannot serve this component raises before any
        // base is produced.
        kind->Check(&component);
        kind->Expand(&component, base);
    }
    // Disk-case matching applies only when there is a base. With no kind or an empty base, the
    // rest is joined verbatim.
    if (asOnDisk && !base.empty()) return RemoveBackslash(AsOnDisk(base, rest));
    // The base is a folder of this system as it stands (a "\" in it is part of a name); only the configured
    // rest may use "\" for its separators.
    return RemoveBackslash(Join(base, rest));
}

} // namespace

InstallRoot* CurrentInstall() {
    return currentInstall;
}

void SetCurrentInstall(InstallRoot* install) {
    currentInstall = install;
}

// AddKind ignores a pointer already listed, so registering twice adds no duplicate.
TCustomPathSpecifier::TCustomPathSpecifier(std::string name) : name_(std::move(name)) {
    AddKind(this);
}

TCustomPathSpecifier::~TCustomPathSpecifier() {
    RemoveKind(this);
}

void TCustomPathSpecifier::Check(const PathComponent*) const {}

// An empty base makes Expanded return the configured rest alone.
void TCustomPathSpecifier::Expand(const PathComponent*, std::string& path) const {
    path.clear();
}

// The base-class constructor has already added this object to Kinds; here it is also added to the
// standard list.
TStandardPathSpecifier::TStandardPathSpecifier(std::string name) : TCustomPathSpecifier(std::move(name)) {
    Standard().push_back(this);
}

TStandardPathSpecifier::~TStandardPathSpecifier() {
    Remove(Standard(), this);
}

const std::vector<TCustomPathSpecifier*>& PathKinds() {
    return Kinds();
}

const std::vector<TCustomPathSpecifier*>& StandardPathKinds() {
    return Standard();
}

void AddKind(TCustomPathSpecifier* kind) {
    if (!kind) throw IEPathSpecifierList("Tried to add a nil object to the path specifier list");
    if (std::find(Kinds().begin(), Kinds().end(), kind) == Kinds().end()) Kinds().push_back(kind);
}

void RemoveKind(TCustomPathSpecifier* kind) {
    Remove(Kinds(), kind);
}

// Kept out of line, so the FindKind template raises through one shared function.
void RaiseKindNotFound() {
    throw IEPathSpecifierList("Could not find the path specifier");
}

namespace {

// With onlyMissing, any registered kind that dynamic_casts to Kind counts, including a derived
// class. Otherwise a new kind is always made, and since it registers itself, FindKind still
// returns the earlier one.
template <class Kind>
void Ensure(std::vector<std::unique_ptr<TCustomPathSpecifier>>& owner, bool onlyMissing) {
    if (onlyMissing)
        for (TCustomPathSpecifier* k : PathKinds())
            if (dynamic_cast<Kind*>(k)) return;
    owner.push_back(std::make_unique<Kind>());
}

} // namespace

void EnsureStandardKinds(std::vector<std::unique_ptr<TCustomPathSpecifier>>& owner, bool onlyMissing) {
    Ensure<psBDEDLL>(owner, onlyMissing);
    Ensure<psCommonFiles>(owner, onlyMissing);
    Ensure<psContainerArchiveFile>(owner, onlyMissing);
    Ensure<psContainerDestDir>(owner, onlyMissing);
    Ensure<psDesktopMenu>(owner, onlyMissing);
    Ensure<psInstallSource>(owner, onlyMissing);
    Ensure<psMainInstall>(owner, onlyMissing);
    Ensure<psMainArchiveFile>(owner, onlyMissing);
    Ensure<psProgramFiles>(owner, onlyMissing);
    Ensure<psProgramMenu>(owner, onlyMissing);
    Ensure<psStartMenu>(owner, onlyMissing);
    Ensure<psStartupMenu>(owner, onlyMissing);
    Ensure<psSystem>(owner, onlyMissing);
    Ensure<psWindow>(owner, onlyMissing);
}

std::string DestPath(const PathComponent& component) {
    // Only destination folders are matched against the disk's case; ArchivePath below passes false
    // and joins verbatim.
    return Expanded(component.DestDirType(), component, component.DestDir(), true);
}

std::string ArchivePath(const PathComponent& component) {
    return Expanded(component.ArchiveFileType(), component, component.ArchiveFile());
}

// --- the built-in kinds ---

void psBDEDLL::Check(const PathComponent*) const {}
void psBDEDLL::Expand(const PathComponent*, std::string& path) const {
    // Reads the registry value, takes field 1 of its ';'-separated entries and trims it. When that
    // field is blank, the Borland BDE folder under Program Files is used.
    const std::string value =
        ReadRegString(HKEY_LOCAL_MACHINE, "\\Software\\Borland\\Database Engine", "DLLPath", "");
    const std::string first = Field(value, 1, ';');
    path = base::Trim(first).empty() ? ProgramFilesFolder() + "/Borland/Common Files/BDE"
                                     : RemoveBackslash(base::Trim(first));
}
std::string psBDEDLL::Description() const {
    return "Borland Database Engine DLL Path";
}

void psCommonFiles::Check(const PathComponent*) const {}
void psCommonFiles::Expand(const PathComponent*, std::string& path) const {
    path = CommonFilesFolder();
}
std::string psCommonFiles::Description() const {
    return "Path of the common files directory under the program files directory";
}

void psContainerArchiveFile::Check(const PathComponent* component) const {
    RequireInstallObject(component, Name());
    if (!component->Container())
        throw IEPathSpecifier("Cannot use ddContainerArchiveFile for %s unless you assign a Container",
                              {component->Name()});
    if (!component->Container()->IsFileRelated())
        throw IEPathSpecifier("Cannot use the ddContainerArchiveFile path specifier for %s because the "
                              "Container is not a TFileRelated descendant",
                              {component->Name()});
}
// Repeats Check, so Expand called directly still refuses a component without a file-related
// container before Container() is dereferenced.
void psContainerArchiveFile::Expand(const PathComponent* component, std::string& path) const {
    Check(component);
    path = ArchivePath(*component->Container());
}
std::string psContainerArchiveFile::Description() const {
    return "Path to the archive file of the container";
}

void psContainerDestDir::Check(const PathComponent* component) const {
    RequireInstallObject(component, Name());
    if (!component->Container())
        throw IEPathSpecifier("Cannot use ddContainerDestDir for %s unless you assign a Container",
                              {component->Name()});
}
void psContainerDestDir::Expand(const PathComponent* component, std::string& path) const {
    Check(component);
    path = DestPath(*component->Container());
}
std::string psContainerDestDir::Description() const {
    return "Path of the destination directory of the container";
}

void psDesktopMenu::Check(const PathComponent*) const {}
void psDesktopMenu::Expand(const PathComponent*, std::string& path) const {
    path = DesktopFolder();
}
std::string psDesktopMenu::Description() const {
    return "Path of the Desktop";
}

void psInstallSource::Check(const PathComponent* component) const {
    RequireInstall(component);
}
void psInstallSource::Expand(const PathComponent* component, std::string& path) const {
    path = RemoveBackslash(RequireInstall(component).SourceFolder());
}
std::string psInstallSource::Description() const {
    return "Path from which the user ran the install";
}

void psMainInstall::Check(const PathComponent* component) const {
    const InstallRoot& install = RequireInstall(component);
    // Refused because the root's destination would expand through this kind to its own DestPath, a
    // loop.
    if (component == &install)
        throw IEPathSpecifier("Cannot use the ddMainInstallDir path specifier for a TInstall component");
}
void psMainInstall::Expand(const PathComponent* component, std::string& path) const {
    Check(component);
    // Check has already thrown if there is no root, so CurrentInstall() is non-null here.
    path = DestPath(*CurrentInstall());
}
std::string psMainInstall::Description() const {
    return "Path of the destination directory of the TInstall";
}

void psMainArchiveFile::Check(const PathComponent* component) const {
    const InstallRoot& install = RequireInstall(component);
    // A self-extracting start must carry the executable's name; otherwise the archive path would
    // end in a blank name.
    if (install.SelfExtracting() && base::Trim(install.SelfExtractName()).empty())
        throw IEPathSpecifier("You forgot to pass in the name of the self-extracting executable. Usage "
                              "example: \"-eSetup.exe\"");
}
void psMainArchiveFile::Expand(const PathComponent* component, std::string& path) const {
    Check(component);
    const InstallRoot& install = *CurrentInstall();
    const std::string source = RemoveBackslash(install.SourceFolder());
    // Example: source "/media/cd" without self-extraction gives AddBackslash("/media/cd") followed
    // by "files.1". A self-extracting install names the executable instead.
    path = AddBackslash(source) + (install.SelfExtracting() ? install.SelfExtractName() : "files.1");
}
std::string psMainArchiveFile::Description() const {
    return "Archive containing most or all non-internet installation files";
}

void psProgramFiles::Check(const PathComponent*) const {}
void psProgramFiles::Expand(const PathComponent*, std::string& path) const {
    path = ProgramFilesFolder();
}
std::string psProgramFiles::Description() const {
    return "Path of the program files directory";
}

void psProgramMenu::Check(const PathComponent*) const {}
void psProgramMenu::Expand(const PathComponent*, std::string& path) const {
    path = ProgramsFolder();
}
std::string psProgramMenu::Description() const {
    return "Path of the Programs folder under the Start Menu";
}

void psStartMenu::Check(const PathComponent*) const {}
void psStartMenu::Expand(const PathComponent*, std::string& path) const {
    path = StartMenuFolder();
}
std::string psStartMenu::Description() const {
    return "Path of Start Menu";
}

void psStartupMenu::Check(const PathComponent*) const {}
void psStartupMenu::Expand(const PathComponent*, std::string& path) const {
    path = StartupFolder();
}
std::string psStartupMenu::Description() const {
    return "Path of the Startup folder in the Programs folder under the Start Menu";
}

void psSystem::Check(const PathComponent*) const {}
void psSystem::Expand(const PathComponent*, std::string& path) const {
    path = SystemDirectory();
}
std::string psSystem::Description() const {
    return "Path of system directory";
}

void psWindow::Check(const PathComponent*) const {}
void psWindow::Expand(const PathComponent*, std::string& path) const {
    path = WindowsDirectory();
}
std::string psWindow::Description() const {
    return "Path of the Windows directory";
}

} // namespace setup
