/*
 * Keeps the data layer's shared state: one registry lock, a record per table name and database
 * kind that counts its open and enabled tables, and a list of open tables. Table open, close,
 * enable and disable calls go through the NewTable_* functions, which keep those counts. They also
 * queue a slot as idle while it has open tables but none enabled. The quiet open and close helpers
 * set flags on a table only for one call and restore them afterwards. The data link hooks keep
 * detail datasets from following their masters while another dataset is posting.
 */
#include "app/data/DBMine.h"

#include "app/data/ChangedFields.h"
#include "app/data/Dialogs.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "fw/db/DataSource.h"

#include <exception>
#include <vector>

namespace app {

// Shared by every function here and reset as a whole by the state reset hook below.
DBMineState DBMine;

// ------------------------------------------------------------------------------------------- services

void AbortWithMessage(const std::string& message) {
    // With the cancel text itself as the message, nothing is shown and only the silent cancel is
    // raised.
    if (message != base::CancelText) ShowInfo(message);
    base::RaiseCancel();
}

void MemoryError(int number) {
    throw base::Exception("Memory error No. " + std::to_string(number) + " !");
}

// Datasets that are not TMyTableX are left unchanged, as in DisableInsertPost.
void EnableInsertPost(fw::TDataSet& dataSet) {
    if (auto* table = dynamic_cast<TMyTableX*>(&dataSet)) table->InsertPost = true;
}

void DisableInsertPost(fw::TDataSet& dataSet) {
    if (auto* table = dynamic_cast<TMyTableX*>(&dataSet)) table->InsertPost = false;
}

// Accepts 1 to 50 ASCII letters, digits, '@' or '_': "Lokal_2" passes, while "my db" (a blank) and
// an empty name fail.
bool IsValidName(const std::string& name) {
    if (name.empty() || name.size() > 50) return false;
    for (char c : name) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

void EngineIdle() {
    // Nothing to do: our engine writes every change through to the files at once, and a table changed by
    // another process is read again on Refresh.
}

// If the stored raiser returns without throwing, or none is set, the stored message is thrown as a
// plain exception.
void RaiseStoredError() {
    if (DBMine.RaiseLastError) DBMine.RaiseLastError();
    throw base::Exception(DBMine.LastErrorMessage);
}

// False when no limit procedure is installed.
bool CallOpenTableLimit(fw::TDataSet& dataSet) {
    return DBMine.OpenTableLimitProc && DBMine.OpenTableLimitProc(dataSet);
}

// ------------------------------------------------------------------------------------------- locks

void WaitForLock(TLock& lock) {
    // Reports the lock word, the asking id (A.c) and the holding id (A.b), then throws; a taken
    // lock is never waited for.
    ShowInfo("DeathLock_" + std::to_string(lock.A.a.load()) + " at " + std::to_string(lock.A.c) + ",\r\n" +
             "waiting for " + std::to_string(lock.A.b) + ".");
    throw base::Exception("Deathlock !?");
}

// The asker is written before the exchange so a clash report can name it; the holder is written
// only once the word is taken.
void AcquireLock(TLock& lock, std::int16_t id) {
    lock.A.c = id;
    if (lock.A.a.exchange(1) != 0) WaitForLock(lock);
    lock.A.b = id;
}

// Releases only when the lock is taken and this id holds it; any other release is reported and
// cancels.
void ReleaseLock(TLock& lock, std::int16_t id) {
    if (lock.A.a.load() == 1 && lock.A.b == id) {
        lock.A.b = 0;
        lock.A.a.store(0);
        return;
    }
    AbortWithMessage("Thread error: A.a=" + std::to_string(lock.A.a.load()) +
                     ", A.b=" + std::to_string(lock.A.b) + ", A.c=" + std::to_string(lock.A.c) +
                     ", b=" + std::to_string(id));
}

// With take false, nothing is acquired and the destructor releases nothing; the registry functions
// pass false when the table's RegistryHeld flag is set.
LockScope::LockScope(TLock& lock, std::int16_t id, bool take) : lock_(lock), id_(id), held_(false) {
    if (!take) return;
    AcquireLock(lock, id);
    held_ = true;
}

LockScope::~LockScope() {
    if (!held_) return;
    // A release by the wrong holder has told its "Thread error" already; its cancel cannot leave here.
    try {
        ReleaseLock(lock_, id_);
    } catch (...) {
    }
}

// ------------------------------------------------------------------------------------------- registry

namespace {

struct IdleNode {
    std::uint8_t Kind;
    int Slot;
};
using IdleQueue = std::list<IdleNode>;

// Kind comes from KindOf (1, 2 or 3) and Name is the upper-cased table name without its extension.
// Idle points at this slot's node in idleQueue while it is queued.
struct SlotRecord {
    std::uint8_t Kind = 0;
    std::string Name;
    int TablesOpen = 0;
    int EnabledCount = 0;
    std::optional<IdleQueue::iterator> Idle;
};

// Element 0 stands for the tables of databases that are not counted: always one open, one in use.
std::vector<SlotRecord> slots;
IdleQueue idleQueue;
// The number of slots with at least one open table.
int distinctOpen = 0;
OpenTableList openTables;

// Slot 0's counts start at one so its tables never bring a count to zero or queue it as idle.
void ClearSlots() {
    slots.assign(1, SlotRecord{});
    slots[0].TablesOpen = 1;
    slots[0].EnabledCount = 1;
    idleQueue.clear();
    distinctOpen = 0;
}

// Defined after slots so that, within this file, the vector is built before ClearSlots runs at
// static initialisation.
struct RegistryInit {
    RegistryInit() { ClearSlots(); }
} registryInit;

// Idempotent: a slot already queued keeps its place, so the head is the slot that has been idle
// longest.
void QueueIdle(int slot) {
    SlotRecord& s = slots[static_cast<std::size_t>(slot)];
    if (s.Idle) return;
    s.Idle = idleQueue.insert(idleQueue.end(), IdleNode{s.Kind, slot});
}

void DequeueIdle(int slot) {
    SlotRecord& s = slots[static_cast<std::size_t>(slot)];
    if (!s.Idle) return;
    idleQueue.erase(*s.Idle);
    s.Idle.reset();
}

// Any other database name is kind 0, whose tables all share slot 0.
std::uint8_t KindOf(const std::string& databaseName) {
    std::string db = base::UpperCase(databaseName);
    if (db == "LOKAL" || db == "LOKAL2") return 1;
    if (db == "GLOBAL" || db == "GLOBAL2") return 2;
    if (db == "LINK") return 3;
    return 0;
}

// Valid slots run from 0 to SlotCount(), which is size minus one.
SlotRecord& SlotOf(const TMyTableX& table, const char* routine) {
    if (table.Slot < 0 || table.Slot > SlotCount())
        AbortWithMessage(std::string(routine) + ": slot out of bounds");
    return slots[static_cast<std::size_t>(table.Slot)];
}

} // namespace

int SlotCount() {
    return static_cast<int>(slots.size()) - 1;
}
std::uint8_t SlotKind(int slot) {
    return slots.at(static_cast<std::size_t>(slot)).Kind;
}
const std::string& SlotName(int slot) {
    return slots.at(static_cast<std::size_t>(slot)).Name;
}
int TablesOpen(int slot) {
    return slots.at(static_cast<std::size_t>(slot)).TablesOpen;
}
int EnabledCount(int slot) {
    return slots.at(static_cast<std::size_t>(slot)).EnabledCount;
}
int DistinctOpen() {
    return distinctOpen;
}
int IdleCount() {
    return static_cast<int>(idleQueue.size());
}
const OpenTableList& OpenTables() {
    return openTables;
}
int OpenListCount() {
    return static_cast<int>(openTables.size());
}

int IdleHeadSlot() {
    return idleQueue.empty() ? -1 : idleQueue.front().Slot;
}

std::uint8_t IdleHeadKind() {
    return idleQueue.empty() ? 0 : idleQueue.front().Kind;
}

// For example, "sif_robe.db" in "Lokal" gives kind 1 and name "SIF_ROBE". It is matched against
// slot 1 onwards and appended as a new slot when no slot matches.
void LookupSlot(TMyTableX& table) {
    std::uint8_t kind = KindOf(table.DatabaseName());
    if (kind == 0) {
        table.Slot = 0;
        return;
    }
    // The full name: names longer than 8 characters keep their own slot.
    std::string name = base::UpperCase(table.TableName());
    if (auto dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    for (int i = 1; i <= SlotCount(); ++i)
        if (slots[static_cast<std::size_t>(i)].Kind == kind &&
            slots[static_cast<std::size_t>(i)].Name == name) {
            table.Slot = i;
            return;
        }
    SlotRecord record;
    record.Kind = kind;
    record.Name = name;
    slots.push_back(std::move(record));
    table.Slot = SlotCount();
}

int Table_Open(TMyTableX& table) {
    if (table.Slot == -1) LookupSlot(table);
    if (table.Slot < 0 || table.Slot > SlotCount()) AbortWithMessage("Table_Open index out of bounds");
    return slots[static_cast<std::size_t>(table.Slot)].TablesOpen;
}

int GetTablesOpen(TMyTableX& table) {
    // The lock is taken unless the caller already holds the registry (RegistryHeld).
    LockScope lock(DBMine.RegistryLock, LockNo::GetTablesOpen, !table.RegistryHeld);
    if (table.Slot == -1) {
        LookupSlot(table);
        return 0;
    }
    if (table.Slot < 0 || table.Slot > SlotCount()) AbortWithMessage("TablesOpen index out of bounds");
    return slots[static_cast<std::size_t>(table.Slot)].TablesOpen;
}

// Both an open table and an enabled one are refused here, so each table is counted once.
void NewTable_Opened(TMyTableX& table) {
    LockScope lock(DBMine.RegistryLock, LockNo::NewTableOpened, !table.RegistryHeld);
    if (table.Slot == -1) LookupSlot(table);
    if (table.IsOpen) AbortWithMessage("NewTable_Opened - 2");
    if (table.Slot == 0) {
        table.IsOpen = true;
        table.IsEnabled = true;
        return;
    }
    SlotRecord& s = SlotOf(table, "NewTable_Opened");
    // The first open table of a slot counts it as distinct. It is queued as idle only when nothing
    // is enabled, and the enable below then dequeues it again.
    if (s.TablesOpen == 0) {
        ++distinctOpen;
        if (s.EnabledCount == 0) QueueIdle(table.Slot);
    }
    ++s.TablesOpen;
    table.IsOpen = true;
    if (table.IsEnabled) AbortWithMessage("NewTable_Opened - 1");
    table.IsEnabled = true;
    if (s.EnabledCount == 0) DequeueIdle(table.Slot);
    ++s.EnabledCount;
}

// A table never looked up (slot -1) was never counted, so closing it changes nothing.
void NewTable_Closed(TMyTableX& table) {
    LockScope lock(DBMine.RegistryLock, LockNo::NewTableClosed, !table.RegistryHeld);
    if (table.Slot == -1) return;
    if (!table.IsOpen) AbortWithMessage("NewTable_Closed");
    if (table.Slot == 0) {
        table.IsOpen = false;
        table.IsEnabled = false;
        return;
    }
    SlotRecord& s = SlotOf(table, "NewTable_Closed");
    table.IsOpen = false;
    if (table.IsEnabled) {
        table.IsEnabled = false;
        // When the last enabled table goes, the slot becomes idle. If it was also the last open
        // table, the step below dequeues it again, since a slot with no open tables is never idle.
        if (--s.EnabledCount == 0) QueueIdle(table.Slot);
    }
    if (--s.TablesOpen == 0) {
        --distinctOpen;
        if (s.EnabledCount == 0) DequeueIdle(table.Slot);
    }
}

// Enabling an already enabled table is a no-op; enabling one not open or never looked up cancels.
void NewTable_Enabled(TMyTableX& table) {
    LockScope lock(DBMine.RegistryLock, LockNo::NewTableEnabled, !table.RegistryHeld);
    if (table.Slot == -1) AbortWithMessage("NewTable_Enabled: Table not defined!");
    if (!table.IsOpen) AbortWithMessage("NewTable_Enabled - Error 2");
    if (table.IsEnabled) return;
    table.IsEnabled = true;
    if (table.Slot == 0) return;
    SlotRecord& s = SlotOf(table, "NewTable_Enabled");
    if (s.EnabledCount == 0) DequeueIdle(table.Slot);
    ++s.EnabledCount;
}

// The mirror of NewTable_Enabled: a slot whose last enabled table is disabled while tables stay
// open joins the idle queue.
void NewTable_Disabled(TMyTableX& table) {
    LockScope lock(DBMine.RegistryLock, LockNo::NewTableDisabled, !table.RegistryHeld);
    if (table.Slot == -1) AbortWithMessage("NewTable_Disabled: Table not defined!");
    if (!table.IsOpen) AbortWithMessage("NewTable_Disabled - Error 2");
    if (!table.IsEnabled) return;
    table.IsEnabled = false;
    if (table.Slot == 0) return;
    SlotRecord& s = SlotOf(table, "NewTable_Disabled");
    if (--s.EnabledCount == 0) QueueIdle(table.Slot);
}

// ListNode keeps the list position so that unregistering is constant time and a second register
// does nothing.
void RegisterOpenTable(TMyTableX& table) {
    if (table.ListNode) return;
    table.ListNode = openTables.insert(openTables.end(), &table);
}

void UnregisterOpenTable(TMyTableX& table) {
    if (!table.ListNode) return;
    openTables.erase(*table.ListNode);
    table.ListNode.reset();
}

void ResetRegistry() {
    LockScope lock(DBMine.RegistryLock, LockNo::ResetRegistry);
    ClearSlots();
}

namespace {
// The lock words start free again (a lock word keeps its last asker's number, which the reports show), the
// registry starts empty. Every table has gone by now: the layers above reset first. The data layers go
// back into the framework's reset hooks.
[[maybe_unused]] const bool stateResetRegistered = base::RegisterStateReset(
    base::StateLayer::App,
    [] {
        // Each table's ListNode is reset before the list is cleared.
        base::Reinitialise(DBMine);
        ClearSlots();
        // A table that outlives the reset (a form kept by its owner) must not keep its place in the list
        // that goes: its close would unhook a node that no longer exists.
        for (TMyTableX* table : openTables)
            table->ListNode.reset();
        openTables.clear();
    },
    [] { InstallDataLayers(); });
} // namespace

// ------------------------------------------------------------------------------------------- quiet
// open/close

namespace {
// Restores the three flags when the quiet call ends, including when Open or Close throws.
struct SavedFlags {
    TMyTableX& table;
    bool registryHeld, keepHandle, softClose;
    explicit SavedFlags(TMyTableX& t)
        : table(t), registryHeld(t.RegistryHeld), keepHandle(t.KeepHandle), softClose(t.SoftClose) {}
    ~SavedFlags() {
        table.RegistryHeld = registryHeld;
        table.KeepHandle = keepHandle;
        table.SoftClose = softClose;
    }
};
} // namespace

// RegistryHeld makes the registry functions called during this close skip taking the lock. A full
// close is forced whatever KeepHandle and SoftClose were.
void CloseQuietly(fw::TDataSet& dataSet) {
    auto* table = dynamic_cast<TMyTableX*>(&dataSet);
    if (!table) return dataSet.Close();
    SavedFlags saved(*table);
    table->RegistryHeld = true;
    table->KeepHandle = false;
    table->SoftClose = false;
    table->Close();
}

// Like CloseQuietly, but KeepHandle is set true for the close.
void CloseKeepingHandle(fw::TDataSet& dataSet) {
    auto* table = dynamic_cast<TMyTableX*>(&dataSet);
    if (!table) return dataSet.Close();
    SavedFlags saved(*table);
    table->RegistryHeld = true;
    table->KeepHandle = true;
    table->SoftClose = false;
    table->Close();
}

void OpenQuietly(fw::TDataSet& dataSet) {
    auto* table = dynamic_cast<TMyTableX*>(&dataSet);
    if (!table) return dataSet.Open();
    SavedFlags saved(*table);
    table->RegistryHeld = true;
    table->Open();
}

// Always takes the list's front, so the loop ends only because each closed table is unregistered.
// TagFinalClose is set only while the close runs, and it is cleared again if the close throws.
void CloseAllListed() {
    while (!openTables.empty()) {
        TMyTableX& table = *openTables.front();
        table.Tag |= TagFinalClose;
        try {
            CloseQuietly(table);
        } catch (...) {
            table.Tag &= ~TagFinalClose;
            throw;
        }
        table.Tag &= ~TagFinalClose;
        // A table that stayed listed would be taken again for ever.
        UnregisterOpenTable(table);
    }
}

// ------------------------------------------------------------------------------------------- data links

void InstallDataLayers() {
    InstallChangedFieldLayer();
    auto& hooks = fw::DataLinkHooks();
    // During a post, the first dataset whose notification runs becomes PostingDataSet until the
    // notification ends. Nested notifications pass straight through, and the mark is cleared even
    // when the notification throws.
    hooks.AroundNotify = [](fw::TDataSet& dataSet, const std::function<void()>& notify) {
        if (!DBMine.PostInProgress || DBMine.PostingDataSet) return notify();
        DBMine.PostingDataSet = &dataSet;
        try {
            notify();
        } catch (...) {
            DBMine.PostingDataSet = nullptr;
            throw;
        }
        DBMine.PostingDataSet = nullptr;
    };
    // While a post is in progress, a detail may follow its master only when it is the posting
    // dataset itself. A detail still browsing the master that shows the stored record may always
    // follow.
    hooks.MasterMayFollow = [](fw::TMasterDataLink& link) {
        if (DBMine.ShowingStoredRecord && link.DataSet() == DBMine.ShowingStoredRecord &&
            link.DetailDataSet().State() == fw::dsBrowse)
            return true;
        return !(DBMine.PostInProgress && DBMine.PostingDataSet &&
                 DBMine.PostingDataSet != &link.DetailDataSet());
    };
}

namespace {
// Installs the hooks at static initialisation; the reset hook installs them again after each
// reset.
struct UnitInit {
    UnitInit() { InstallDataLayers(); }
} unitInit;
} // namespace

} // namespace app
