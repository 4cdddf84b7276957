/*
 * Keeps one row per table of the "Lokal" and "Global" databases in that database's OPEN.DB
 * register, and counts this process's registrations. RegisterTableOpen, UnregisterTableOpen and
 * MarkTableChanged pick the register by database name, take its lock, open or refresh the
 * register, and edit the table's row. While another station holds that row, they retry before
 * giving up. A register that cannot be used ends in OpenDbCorrupt with a code for the register and
 * the cause, after first checking whether the data folder has vanished. "LINK" tables skip the
 * register and get their files recreated instead. The station count is raised and lowered in
 * finally blocks, so it moves even when registration throws.
 */
#include "app/data/OpenDbRegister.h"

#include "base/Finally.h"
#include "base/ProgramState.h"

#include "app/data/DataSetServices.h"
#include "app/data/Settings.h"
#include "app/tables/TableFiles.h"
#include "base/Text.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace app {

OpenDbRegisterState OpenDbRegister;

namespace {

// Owned only when CreateOpenDbTables made them. OpenDbRegister may point at other tables, and
// those are never freed here.
std::unique_ptr<TMyTableX> ownGlobal, ownLokal;
int registrations = 0;

// OpenDbRegister is replaced before the owned tables are freed, so its pointers never refer to a
// freed table.
[[maybe_unused]] const bool stateResetRegistered = base::RegisterStateReset(base::StateLayer::App, [] {
    OpenDbRegister = OpenDbRegisterState();
    ownGlobal.reset();
    ownLokal.reset();
    registrations = 0;
});

// RowKey rejects longer keys before any lock is taken.
constexpr int MaxKeyChars = 12; // the size of the register's "File" field

using base::TryFinally;

// What a routine needs of one register: the table, its lock and the numbers and codes of the routines.
struct Register {
    // A function rather than a pointer, so the table is read at each use. Tables assigned to
    // OpenDbRegister after these constants were built are still seen.
    TMyTableX* (*Table)();
    TLock& Lock;
    std::int16_t RegisterNo, UnregisterNo, MarkNo, CountNo;
    int ClosedCode, RowMissingCode, MarkRowMissingCode, RowHeldCode;
    Folder Where;
};

const Register lokalRegister{[] { return OpenDbRegister.OpenDbLokal; },
                             DBMine.OpenDbLokalLock,
                             LockNo::RegisterLokal,
                             LockNo::UnregisterLokal,
                             LockNo::MarkChangedLokal,
                             LockNo::CheckOpenLokal,
                             OpenDbError::LokalClosed,
                             OpenDbError::LokalRowMissing,
                             OpenDbError::LokalMarkRowMissing,
                             OpenDbError::LokalRowHeld,
                             Folder::Lokal};
const Register globalRegister{[] { return OpenDbRegister.OpenDbGlobal; },
                              DBMine.OpenDbGlobalLock,
                              LockNo::RegisterGlobal,
                              LockNo::UnregisterGlobal,
                              LockNo::MarkChangedGlobal,
                              LockNo::CheckOpenGlobal,
                              OpenDbError::GlobalClosed,
                              OpenDbError::GlobalRowMissing,
                              OpenDbError::GlobalMarkRowMissing,
                              OpenDbError::GlobalRowHeld,
                              Folder::Global};

enum class Kind { None, Lokal, Global, Link };

// The comparison ignores case, and "LOKAL2"/"GLOBAL2" share the register of "LOKAL"/"GLOBAL". Any
// other database gives None and is not registered.
Kind KindOf(const TMyTableX& table) {
    const std::string db = base::UpperCase(table.DatabaseName());
    if (db == "LOKAL" || db == "LOKAL2") return Kind::Lokal;
    if (db == "GLOBAL" || db == "GLOBAL2") return Kind::Global;
    if (db == "LINK") return Kind::Link;
    return Kind::None;
}

// Any kind other than Lokal gives the global register, so callers must filter out None and Link
// first.
const Register& RegisterOf(Kind kind) {
    return kind == Kind::Lokal ? lokalRegister : globalRegister;
}

std::string RowKey(const TMyTableX& table) {
    std::string key = TableFileKey(table.TableName());
    if (key.empty() || base::CharCount(key) > MaxKeyChars)
        throw base::Exception("Ime tablice \"" + key + "\" ne stane u OPEN.DB.");
    return key;
}

// A register that cannot be used because its data folder went away (the program was removed while it
// ran) says so; anything else is the register's damage.
void TellFolderGone(const Register& reg) {
    // is_directory with an error_code gives false on error, so a folder that cannot be examined
    // also counts as gone. An empty path never aborts.
    const std::string folder = FolderPath(reg.Where);
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        AbortWithMessage("Mapa s podacima " + folder +
                         " više ne postoji: program je možda uklonjen dok je radio. Zatvorite program.");
}

[[noreturn]] void RegisterFailed(const Register& reg, int code) {
    // The folder check comes first, so a vanished folder is reported instead of a corrupt
    // register.
    TellFolderGone(reg);
    OpenDbCorrupt(code);
}

// The register read afresh; its files gone with their folder is told as the folder's absence.
void RefreshRegister(const Register& reg, TMyTableX& table) {
    try {
        table.Refresh();
    } catch (const std::exception& e) {
        // Silent exceptions pass on without the folder check. Either way the original exception is
        // rethrown.
        if (!base::IsSilent(e)) TellFolderGone(reg);
        throw;
    }
}

// The register, open and up to date. A closed register is opened, or (unregistration) reported.
TMyTableX& UseRegister(const Register& reg, bool openIfClosed) {
    TMyTableX* table = reg.Table();
    if (!table || !table->Active()) {
        // For a null table RegisterFailed never returns, so OpenQuietly never gets null. During
        // unregistration (openIfClosed false) an inactive register is reported instead of opened.
        // A freshly opened register is not refreshed again.
        if (!table || !openIfClosed) RegisterFailed(reg, reg.ClosedCode);
        OpenQuietly(*table);
    } else {
        RefreshRegister(reg, *table);
    }
    return *table;
}

bool FindRow(TMyTableX& reg, const std::string& key) {
    return reg.FindKey({engine::Value::Text(key)});
}

// The first try never pauses. With the defaults of 300 tries and 10 ms, there are at most 299
// pauses, about 3 s of sleep.
void Pause(int tries) {
    if (tries > 0 && OpenDbRegister.WhileRowHeld) OpenDbRegister.WhileRowHeld();
    if (tries > 0 && OpenDbRegister.OpenDbEditPauseMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(OpenDbRegister.OpenDbEditPauseMs));
}

// Puts the row into edit, refreshing and trying again while another station holds it. The row must exist
// (rowMissingCode otherwise); `wanted` may decline the edit of the row as it is now. True when in edit.
template <class Wanted>
bool EditRow(const Register& reg, TMyTableX& table, const std::string& key, int rowMissingCode,
             Wanted&& wanted) {
    // Each try refreshes and searches again, because another station may have changed the row. A
    // missing row fails at once without retrying. `wanted` sees the refreshed values. A non-silent
    // failure of Edit, or an edit that does not reach dsEdit, is cancelled and retried. With
    // OpenDbEditTries ≤ 0 the loop never runs and the row is reported as held.
    for (int tries = 0; tries < OpenDbRegister.OpenDbEditTries; ++tries) {
        Pause(tries);
        RefreshRegister(reg, table);
        if (!FindRow(table, key)) RegisterFailed(reg, rowMissingCode);
        if (!wanted(table)) return false;
        try {
            table.Edit();
            if (table.State() == fw::dsEdit) return true;
        } catch (const std::exception& e) {
            if (base::IsSilent(e)) throw;
        }
        CancelEditSafe(&table);
    }
    RegisterFailed(reg, reg.RowHeldCode);
}

bool Always(TMyTableX&) {
    return true;
}

int OpenOf(const TMyTableX& reg) {
    return static_cast<int>(reg.FieldByName("Open").AsInteger());
}

// Finds the row of the key or appends it; true when this station appended it.
bool FindOrAppendRow(const Register& reg, TMyTableX& table, const std::string& key) {
    // The caller's UseRegister has just opened or refreshed the register, so the first search
    // needs no refresh. The appended row is posted at once, before any count is raised.
    for (int tries = 0; tries < OpenDbRegister.OpenDbEditTries; ++tries) {
        Pause(tries);
        if (FindRow(table, key)) return false;
        try {
            table.Append();
            table.FieldByName("File").SetAsString(key);
            table.Post();
            return true;
        } catch (const std::exception& e) {
            if (base::IsSilent(e)) throw;
            // Another station may have added the row meanwhile.
            CancelEditSafe(&table);
            // The refresh lets the next try find a row that another station appended meanwhile.
            table.Refresh();
        }
    }
    RegisterFailed(reg, reg.RowHeldCode);
}

struct Registration {
    bool NewRow = false;
    bool FirstOpener = false;
};

// The key is checked before the lock, then the register is made ready before the row is touched.
// The count is raised in its own edit after the find-or-append.
Registration RegisterRow(const Register& reg, TMyTableX& table) {
    const std::string key = RowKey(table);
    Registration result;
    LockScope lock(reg.Lock, reg.RegisterNo, !table.RegistryHeld);
    TMyTableX& regTable = UseRegister(reg, true);
    try {
        result.NewRow = FindOrAppendRow(reg, regTable, key);
        EditRow(reg, regTable, key, reg.RowMissingCode, Always);
        regTable.FieldByName("Open").SetAsInteger(OpenOf(regTable) + 1);
        regTable.Post();
        // Read back after the post. For example, Open going from 0 to 1 makes this station the
        // first opener.
        result.FirstOpener = OpenOf(regTable) == 1;
        // Only for an existing row: a first opener clears the "Changed" left by earlier openers.
        // The second edit refreshes and declines if another station has meanwhile raised Open
        // above 1, and then "Changed" stays.
        if (result.FirstOpener && !result.NewRow &&
            EditRow(reg, regTable, key, reg.RowMissingCode, [](TMyTableX& t) { return OpenOf(t) == 1; })) {
            regTable.FieldByName("Changed").SetAsBoolean(false);
            regTable.Post();
        }
        PostEditFlush(&regTable);
    } catch (...) {
        // A row left in edit would hold its record lock against every other station.
        CancelEditSafe(&regTable);
        throw;
    }
    return result;
}

void RegisterLinkTable(TMyTableX& table) {
    FolderPath(Folder::Link); // refuses an unset link folder
    // IncOpenCount runs even when the delete or check throws, so UnregisterTableOpen's
    // DecOpenCount always has a matching increment.
    TryFinally(
        [&] {
            // Files under a table another dataset of the program has open are left alone.
            if (GetTablesOpen(table) > 0) return;
            DeleteTableFilesOf(TableFileKey(table.TableName()), table.DatabaseName());
            CheckTableFull(&table);
        },
        [] { IncOpenCount(); });
}

void UnregisterRow(const Register& reg, TMyTableX& table) {
    const std::string key = RowKey(table);
    LockScope lock(reg.Lock, reg.UnregisterNo, !table.RegistryHeld);
    // A closed register is not reopened here; it is reported with ClosedCode.
    TMyTableX& regTable = UseRegister(reg, false);
    try {
        EditRow(reg, regTable, key, reg.RowMissingCode, Always);
        const int open = OpenOf(regTable);
        // The files are stamped only by the last closer, before its count is lowered.
        if (open == 1) SetTableFilesDate(&table);
        // A count that is already 0 stays there: below it no opener would ever be the last one again.
        regTable.FieldByName("Open").SetAsInteger(open > 0 ? open - 1 : 0);
        regTable.Post();
        PostEditFlush(&regTable);
    } catch (...) {
        CancelEditSafe(&regTable);
        throw;
    }
}

void MarkRow(const Register& reg, TMyTableX& table) {
    const std::string key = RowKey(table);
    LockScope lock(reg.Lock, reg.MarkNo, !table.RegistryHeld);
    TMyTableX& regTable = UseRegister(reg, true);
    try {
        // A missing row gets its own code, apart from the one registration and unregistration use.
        EditRow(reg, regTable, key, reg.MarkRowMissingCode, Always);
        regTable.FieldByName("Changed").SetAsBoolean(true);
        regTable.Post();
        PostEditFlush(&regTable);
    } catch (...) {
        CancelEditSafe(&regTable);
        throw;
    }
}

void MarkRegisterChanged(fw::TDataSet& dataSet) {
    // Set after each post or delete of a register table, which PostEditFlush then flushes. The
    // cast holds for the tables MakeRegisterTable builds.
    static_cast<TMyTableX&>(dataSet).Changed = true;
}

std::unique_ptr<TMyTableX> MakeRegisterTable(const std::string& databaseName) {
    auto table = std::make_unique<TMyTableX>();
    table->SetDatabaseName(databaseName);
    table->SetTableName("OPEN.DB");
    // The register is quick-checked before each open.
    table->BeforeOpen = [](fw::TDataSet& dataSet) { CheckTableQuick(&static_cast<TMyTableX&>(dataSet)); };
    table->AfterPost = MarkRegisterChanged;
    table->AfterDelete = MarkRegisterChanged;
    return table;
}

} // namespace

// ------------------------------------------------------------------------------------------- tables

void CreateOpenDbTables() {
    ownGlobal = MakeRegisterTable("Global");
    ownLokal = MakeRegisterTable("Lokal");
    OpenDbRegister.OpenDbGlobal = ownGlobal.get();
    OpenDbRegister.OpenDbLokal = ownLokal.get();
}

void DestroyOpenDbTables() {
    // Pointers to tables assigned from elsewhere are left as they are. Only pointers to the tables
    // made here are cleared before those tables are freed.
    if (OpenDbRegister.OpenDbGlobal == ownGlobal.get()) OpenDbRegister.OpenDbGlobal = nullptr;
    if (OpenDbRegister.OpenDbLokal == ownLokal.get()) OpenDbRegister.OpenDbLokal = nullptr;
    ownGlobal.reset();
    ownLokal.reset();
}

// ------------------------------------------------------------------------------------------- routines

void RegisterTableOpen(TMyTableX& table) {
    const Kind kind = KindOf(table);
    if (kind == Kind::None) return;
    if (kind == Kind::Link) return RegisterLinkTable(table);
    Registration done;
    // The count is raised even when registration throws, matching the DecOpenCount in
    // UnregisterTableOpen.
    TryFinally([&] { done = RegisterRow(RegisterOf(kind), table); }, [] { IncOpenCount(); });
    // Only the first opener checks. CheckOnFirstRegistration forces a full check. Otherwise only a
    // new row is checked: fully with AutoCheck, quickly without it. A first opener of an existing
    // row does no check.
    if (!done.FirstOpener) return;
    if (table.CheckOnFirstRegistration)
        CheckTableFull(&table);
    else if (done.NewRow)
        Settings.CommonSettings.Safety.AutoCheck ? CheckTableFull(&table) : CheckTableQuick(&table);
}

void UnregisterTableOpen(TMyTableX& table) {
    const Kind kind = KindOf(table);
    if (kind == Kind::None) return;
    // A "LINK" table has no row; only the station count is lowered.
    if (kind == Kind::Link) return DecOpenCount();
    TryFinally([&] { UnregisterRow(RegisterOf(kind), table); }, [] { DecOpenCount(); });
}

void MarkTableChanged(TMyTableX& table) {
    const Kind kind = KindOf(table);
    if (kind != Kind::Lokal && kind != Kind::Global) return;
    // Posts to a register table itself would otherwise try to mark a row for OPEN.DB inside that
    // same register.
    if (TableFileKey(table.TableName()) == "OPEN.DB") return;
    MarkRow(RegisterOf(kind), table);
}

int TableOpenCount(TMyTableX& table) {
    const Kind kind = KindOf(table);
    if (kind != Kind::Lokal && kind != Kind::Global) {
        // Outside "Lokal"/"Global", including unknown databases, only this station's own open
        // state is reported.
        LockScope lock(DBMine.OpenDbLinkLock, LockNo::CheckOpenLink, !table.RegistryHeld);
        return table.Active() ? 1 : 0;
    }
    const Register& reg = RegisterOf(kind);
    const std::string key = RowKey(table);
    LockScope lock(reg.Lock, reg.CountNo, !table.RegistryHeld);
    TMyTableX& regTable = UseRegister(reg, true);
    return FindRow(regTable, key) ? OpenOf(regTable) : 0;
}

bool OpenDbAlone(const TMyTableX& reg) {
    // An exclusive open succeeds only when nothing else has the register open. Any failure, of
    // whatever kind, reads as not alone.
    fw::TTable probe;
    probe.SetSessionName(reg.SessionName());
    probe.SetDatabaseName(reg.DatabaseName());
    probe.SetTableName(reg.TableName());
    probe.SetExclusive(true);
    try {
        probe.Open();
        probe.Close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
// The index files of a table the row says was left open after changes.
void DropIndexFilesOfRow(TMyTableX& reg) {
    // A row that is still open and marked changed is taken as a table left open after writing. Its
    // name is used for deletes only when it is a plain table file name.
    if (!reg.FieldByName("Changed").AsBoolean() || OpenOf(reg) == 0) return;
    const std::string name = reg.FieldByName("File").AsString();
    if (!IsPlainTableName(name)) return;
    try {
        DeleteTableIndexFiles(name, reg.DatabaseName());
    } catch (const std::exception&) {
        // The row goes anyway: a table whose files cannot be deleted is no reason to keep the register full.
    }
}
} // namespace

bool SweepOpenDb(TMyTableX& reg) {
    try {
        // When the lock fails, nothing is deleted and false is returned.
        reg.LockTable();
    } catch (const std::exception&) {
        return false;
    }
    TryFinally(
        [&] {
            reg.First();
            // Each pass deletes a row; the bound only matters if a delete keeps failing silently.
            for (long long rows = reg.RecordCount(); rows >= 0 && !reg.IsEmpty(); --rows) {
                DropIndexFilesOfRow(reg);
                reg.Delete();
            }
        },
        [&] { reg.UnlockTable(); });
    // Reached only when the loop finished, after the table lock has been released.
    FlushTable(&reg);
    return true;
}

void OpenDbCorrupt(int code) {
    AbortWithMessage("User error " + std::to_string(code) + ":\r\n" + "Table \"OPEN.DB\" corrupt.");
}

void IncOpenCount() {
    LockScope lock(DBMine.OpenCountLock, LockNo::IncOpenCount);
    ++registrations;
}

void DecOpenCount() {
    // The code is decided under the lock, and the abort comes after the lock is released. A count
    // that is already 0 stays at 0 and is reported as CounterZero.
    int code = 0;
    {
        LockScope lock(DBMine.OpenCountLock, LockNo::DecOpenCount);
        if (registrations == 0)
            code = OpenDbError::CounterZero;
        else if (--registrations < 0)
            code = OpenDbError::CounterNegative;
    }
    if (code) OpenDbCorrupt(code);
}

int OpenCount() {
    // Read without OpenCountLock.
    return registrations;
}

} // namespace app
