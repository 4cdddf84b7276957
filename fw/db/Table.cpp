/*
 * Gives a dataset access to one engine table: it maps field types both ways, opens a cursor
 * ordered by an index chosen by name or by field list, and runs whole-table operations, key
 * searches, ranges and master-detail linking. Key searches and ranges share one scheme.
 * SetKeyBuffer puts the dataset into dsSetKey and points keyRow_ and keyAssigned_ at one entry of
 * keys_, so field writes land in that buffer. BuildKey then reads the buffer along the current
 * index's columns to make an engine key for FindKey, FindNearest or SetRange on the cursor.
 * Master-detail reuses the range buffers through masterLink_ callbacks. Whole-table operations use
 * the open table_ when there is one, and otherwise open the files exclusively for the one call.
 */
#include "fw/db/Table.h"

#include "fw/db/DatabaseError.h"
#include "fw/db/Session.h"

#include <algorithm>
#include <utility>

namespace fw {

// Maps each engine column type to a dataset field type. An engine type not listed falls out of the
// switch and yields ftUnknown.
TFieldType FieldTypeOf(engine::FieldType type) {
    using engine::FieldType;
    switch (type) {
    case FieldType::Alpha:
        return ftString;
    case FieldType::Short:
        return ftSmallint;
    case FieldType::Long:
        return ftInteger;
    case FieldType::Number:
        return ftFloat;
    case FieldType::Logical:
        return ftBoolean;
    case FieldType::Date:
        return ftDate;
    case FieldType::AutoInc:
        return ftAutoInc;
    case FieldType::Memo:
        return ftMemo;
    case FieldType::Currency:
        return ftCurrency;
    case FieldType::Time:
        return ftTime;
    case FieldType::Timestamp:
        return ftDateTime;
    case FieldType::BCD:
        return ftBCD;
    case FieldType::Bytes:
        return ftBytes;
    case FieldType::Blob:
        return ftBlob;
    }
    return ftUnknown;
}

// The reverse map covers only the types CreateTable can write. Any other dataset type, such as
// ftCurrency or ftBlob, reaches the default case, which reports a DatabaseError naming the field.
engine::FieldType EngineTypeOf(TFieldType type, const std::string& fieldName) {
    using engine::FieldType;
    switch (type) {
    case ftString:
        return FieldType::Alpha;
    case ftSmallint:
        return FieldType::Short;
    case ftInteger:
        return FieldType::Long;
    case ftFloat:
        return FieldType::Number;
    case ftBoolean:
        return FieldType::Logical;
    case ftDate:
        return FieldType::Date;
    case ftAutoInc:
        return FieldType::AutoInc;
    case ftMemo:
        return FieldType::Memo;
    default:
        DatabaseError("Polje '" + fieldName + "': tablica se ne može stvoriti s poljem te vrste");
    }
}

// The callbacks capture this. The link and the index defs are members, so they live exactly as
// long as the table does.
TTable::TTable() : masterLink_(*this) {
    masterLink_.OnMasterChange = [this] { MasterChanged(); };
    masterLink_.OnMasterDisable = [this] { MasterDisabled(); };
    indexDefs_.update_ = [this] { UpdateIndexDefs(); };
}

// The cursor is closed separately only when Close left handle_ set. Every exception is swallowed
// here.
TTable::~TTable() {
    BeginDestroy();
    try {
        Close();
        if (handle_) CloseCursor();
    } catch (...) {
        // nothing can be reported from a destructor
    }
}

// Either condition counts as open: a dataset that is inactive but still keeps a cursor handle also
// fails the check. The what text completes the message, for example "promijenilo ime" for a
// rename.
void TTable::CheckInactive(const char* what) const {
    if (State() != dsInactive || handle_)
        DatabaseError("Tablica '" + tableName_ + "' mora biti zatvorena da bi se " + what);
}

void TTable::SetTableName(const std::string& name) {
    CheckInactive("promijenilo ime");
    tableName_ = name;
}

void TTable::SetExclusive(bool value) {
    CheckInactive("promijenio način otvaranja");
    exclusive_ = value;
}

// ------------------------------------------------------------------------------------------- cursor

void TTable::OpenCursor(bool infoQuery) {
    // Name is the component's own name; it is used because tableName_ is the empty value being
    // reported.
    if (tableName_.empty()) DatabaseError("Tablica '" + Name + "' nema ime");
    TDBDataSet::OpenCursor(infoQuery);
    // Once the base class has a cursor, a failure while resetting keys, choosing the index or
    // positioning closes that cursor again before rethrowing, so the table is not left half open.
    try {
        ResetKeyBuffers();
        SwitchToIndexAfterOpen();
        ResetPosition();
    } catch (...) {
        CloseCursor();
        throw;
    }
}

// rangeOnCursor_ is cleared because no cursor carries a range any more; this keeps later
// CancelRange calls from touching the null handle.
void TTable::DestroyHandle() {
    RowChanged();
    handle_.reset();
    table_.reset();
    rangeOnCursor_ = false;
}

// The index name wins over the field list. For example, indexName_ "ByDate" with indexFieldNames_
// "Code" gives {"ByDate", ""}. When both are empty, ResolveIndex returns -1.
TTable::IndexParams TTable::GetIndexParams() const {
    if (!indexName_.empty()) return {indexName_, ""};
    return {"", indexFieldNames_};
}

std::unique_ptr<engine::Cursor> TTable::CreateHandle() {
    return OpenCursorOn(GetIndexParams());
}

// A cursor answer of -2 becomes an error naming the missing index or fields. Any other answer is
// passed to SetIndex unchanged.
int TTable::ResolveIndex(engine::Cursor& cursor, const IndexParams& params) const {
    if (!params.IndexName.empty()) {
        int index = cursor.FindIndexByName(params.IndexName);
        if (index == -2) DatabaseError("Tablica '" + tableName_ + "' nema indeks '" + params.IndexName + "'");
        return index;
    }
    if (!params.FieldsNames.empty()) {
        int index = cursor.FindIndexByFields(params.FieldsNames);
        if (index == -2)
            DatabaseError("Tablica '" + tableName_ + "' nema indeks za polja '" + params.FieldsNames + "'");
        return index;
    }
    return -1;
}

// The table, cursorParams_ and openedOnIndex_ are stored only after SetIndex succeeds. If the
// index is unknown, the local table is released and the members keep their previous values.
std::unique_ptr<engine::Cursor> TTable::OpenCursorOn(const IndexParams& params) {
    auto folder = DatabaseFolder();
    return EngineCall([&] {
        auto table = engine::Table::Open(folder, tableName_, Mode());
        auto cursor = table->OpenCursor();
        cursor->SetIndex(ResolveIndex(*cursor, params));
        table_ = std::move(table);
        cursorParams_ = params;
        openedOnIndex_ = true;
        return cursor;
    });
}

// The index is set here only when the handle did not come through OpenCursorOn. Master ranges are
// applied in every case.
void TTable::SwitchToIndexAfterOpen() {
    if (!openedOnIndex_) {
        IndexParams params = GetIndexParams();
        EngineCall([&] { handle_->SetIndex(ResolveIndex(*handle_, params)); });
        cursorParams_ = params;
    }
    CheckMasterRange();
}

// The index is resolved before the cursor is touched, so an unknown index throws while the old
// index and range are still in place. The old range is cancelled because it was built for the old
// index's key. The bookmark taken first brings the user back to the same row, or to the first row
// if that row cannot be found.
void TTable::SwitchToIndex(const IndexParams& params) {
    CheckBrowseMode();
    TBookmark here = GetBookmark();
    int index = ResolveIndex(*handle_, params);
    EngineCall([&] {
        if (rangeOnCursor_) handle_->CancelRange();
        handle_->SetIndex(index);
    });
    rangeOnCursor_ = false;
    cursorParams_ = params;
    ResetKeyBuffers();
    CheckMasterRange();
    if (here.empty() || !InternalGotoBookmark(here)) InternalFirst();
    Resync();
    DataEvent(deDataSetChange, nullptr);
}

void TTable::ChangeIndex(const std::string& name, const std::string& fieldNames) {
    // The new values are stored before switching because GetIndexParams reads them. While the
    // table is inactive they are only kept for the next open.
    std::string oldName = std::exchange(indexName_, name);
    std::string oldFields = std::exchange(indexFieldNames_, fieldNames);
    if (!handle_ || State() == dsInactive) return;
    try {
        SwitchToIndex(GetIndexParams());
    } catch (...) {
        // an unknown index leaves the table on the one it had
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        throw;
    }
}

void TTable::SetIndexName(const std::string& name) {
    // Naming an index clears the field list, while an empty name keeps it. For example,
    // SetIndexName("") with indexFieldNames_ "Code" keeps the Code ordering.
    ChangeIndex(name, name.empty() ? indexFieldNames_ : "");
}

void TTable::SetIndexFieldNames(const std::string& names) {
    ChangeIndex(names.empty() ? indexName_ : "", names);
}

int TTable::IndexFieldCount() const {
    return handle_ ? static_cast<int>(handle_->IndexFields().size()) : 0;
}

// Engine index columns count from zero and FieldNo counts from one: column 2 matches the field
// whose FieldNo is 3. Calculated fields are skipped even when their number matches.
TField* TTable::IndexFields(int index) const {
    if (!handle_) return nullptr;
    auto columns = handle_->IndexFields();
    if (index < 0 || index >= static_cast<int>(columns.size())) return nullptr;
    int fieldNo = columns[static_cast<std::size_t>(index)] + 1;
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i).FieldNo() == fieldNo && !Fields(i).Calculated()) return &Fields(i);
    return nullptr;
}

// Definitions come from the open table when there is one; otherwise they are read from the table
// files without opening a cursor.
void TTable::InitFieldDefs() {
    std::vector<engine::FieldDesc> fields =
        table_ ? table_->Fields()
               : EngineCall([&] { return engine::ReadTableInfo(DatabaseFolder(), tableName_).Fields; });
    FieldDefs().Clear();
    for (const auto& f : fields)
        FieldDefs().Add(f.Name, FieldTypeOf(f.Type), f.Size, f.Required);
}

void TTable::UpdateIndexDefs() {
    std::vector<engine::IndexDesc> indexes =
        table_ ? table_->Indexes()
               : EngineCall([&] { return engine::ReadTableInfo(DatabaseFolder(), tableName_).Indexes; });
    indexDefs_.Clear();
    for (const auto& ix : indexes) {
        TIndexOptions options = 0;
        if (ix.Primary) options |= ixPrimary;
        if (ix.Unique) options |= ixUnique;
        if (ix.CaseInsensitive) options |= ixCaseInsensitive;
        if (ix.Descending) options |= ixDescending;
        indexDefs_.Add(ix.Name, ix.FieldsText, options);
    }
}

// The engine table is refreshed first so that the base refresh re-reads current records.
void TTable::InternalRefresh() {
    EngineCall([&] { table_->Refresh(); });
    TDBDataSet::InternalRefresh();
}

// ------------------------------------------------------------------------------------------- whole table

bool TTable::FilesReplaced() const {
    // Without an open table the answer is false, and the engine is not asked.
    return table_ && EngineCall([&] { return table_->FilesReplaced(); });
}

bool TTable::Exists() {
    auto folder = DatabaseFolder();
    return EngineCall([&] { return engine::TableExists(folder, tableName_); });
}

// Opens the files exclusively for one operation on a table the dataset has not opened; the files
// close when the returned pointer is destroyed.
std::unique_ptr<engine::Table> TTable::OpenTemporary() {
    auto folder = DatabaseFolder();
    return EngineCall([&] { return engine::Table::Open(folder, tableName_, engine::OpenMode::Exclusive); });
}

// Sizes are passed only for string and memo fields; every other type is created with size 0.
// Indexes are added afterwards through a temporary exclusive open, and that open is skipped when
// there are no index defs.
void TTable::CreateTable() {
    CheckInactive("stvorila");
    if (tableName_.empty()) DatabaseError("Tablica '" + Name + "' nema ime");
    if (FieldDefs().Count() == 0) DatabaseError("Tablica '" + tableName_ + "' nema zadana polja");
    std::vector<engine::FieldDesc> fields;
    for (const auto& def : FieldDefs().List())
        fields.push_back({def.Name, EngineTypeOf(def.DataType, def.Name),
                          def.DataType == ftString || def.DataType == ftMemo ? def.Size : 0, def.Required});
    auto folder = DatabaseFolder();
    EngineCall([&] { engine::CreateTable(folder, tableName_, fields); });
    if (indexDefs_.Count() == 0) return;
    auto table = OpenTemporary();
    for (const auto& ix : indexDefs_.List())
        EngineCall([&] {
            table->AddIndex({ix.Name, ix.Fields, (ix.Options & ixPrimary) != 0, (ix.Options & ixUnique) != 0,
                             (ix.Options & ixCaseInsensitive) != 0, (ix.Options & ixDescending) != 0});
        });
}

// Primary implies unique here: ixPrimary alone gives Primary and Unique both true. CreateTable, by
// contrast, passes ixUnique exactly as given.
void TTable::AddIndex(const std::string& name, const std::string& fields, TIndexOptions options) {
    engine::IndexDesc desc{name,
                           fields,
                           (options & ixPrimary) != 0,
                           (options & ixUnique) != 0 || (options & ixPrimary) != 0,
                           (options & ixCaseInsensitive) != 0,
                           (options & ixDescending) != 0};
    if (table_)
        EngineCall([&] { table_->AddIndex(desc); });
    else {
        auto table = OpenTemporary();
        EngineCall([&] { table->AddIndex(desc); });
    }
}

void TTable::DeleteIndex(const std::string& name) {
    if (table_)
        EngineCall([&] { table_->DeleteIndex(name); });
    else {
        auto table = OpenTemporary();
        EngineCall([&] { table->DeleteIndex(name); });
    }
}

void TTable::DeleteTable() {
    CheckInactive("obrisala");
    auto folder = DatabaseFolder();
    EngineCall([&] { engine::DeleteTable(folder, tableName_); });
}

void TTable::RenameTable(const std::string& newName) {
    CheckInactive("preimenovala");
    auto folder = DatabaseFolder();
    EngineCall([&] { engine::RenameTable(folder, tableName_, newName); });
    tableName_ = newName;
}

void TTable::EmptyTable() {
    // On an active table, browse mode is required first, and First then repositions the cursor
    // over the emptied table. An inactive table is emptied through a temporary exclusive open.
    if (State() != dsInactive) {
        CheckBrowseMode();
        EngineCall([&] { table_->Empty(); });
        First();
    } else {
        auto table = OpenTemporary();
        EngineCall([&] { table->Empty(); });
    }
}

void TTable::LockTable() {
    CheckActive();
    EngineCall([&] { table_->LockTable(); });
}

void TTable::UnlockTable() {
    CheckActive();
    EngineCall([&] { table_->UnlockTable(); });
}

void TTable::SaveChanges() {
    if (table_) EngineCall([&] { table_->SaveChanges(); });
}

// ------------------------------------------------------------------------------------------- keys

void TTable::ResetKeyBuffers() {
    // Every buffer gets one slot per field definition, indexed by engine column number; BuildKey
    // relies on this.
    std::size_t columns = static_cast<std::size_t>(FieldDefs().Count());
    for (auto& kb : keys_) {
        kb.Values.assign(columns, engine::Value());
        kb.Assigned.assign(columns, false);
        kb.FieldCount = 0;
    }
    // A kept cursor may still carry the range of its last open; the open applies the range anew.
    if (handle_ && rangeOnCursor_) EngineCall([&] { handle_->CancelRange(); });
    rangeOnCursor_ = false;
}

// The buffer's contents are copied into kiSave first so that PostKeyBuffer(false) can restore them
// on cancel. The two pointers send field writes in dsSetKey state into this buffer.
void TTable::SetKeyBuffer(KeyIndex index, bool clear) {
    CheckBrowseMode();
    keys_[kiSave] = keys_[index];
    if (clear) {
        std::fill(keys_[index].Values.begin(), keys_[index].Values.end(), engine::Value());
        std::fill(keys_[index].Assigned.begin(), keys_[index].Assigned.end(), false);
        keys_[index].FieldCount = 0;
    }
    activeKey_ = index;
    keyRow_ = &keys_[index].Values;
    keyAssigned_ = &keys_[index].Assigned;
    SetState(dsSetKey);
    DataEvent(deDataSetChange, nullptr);
}

void TTable::PostKeyBuffer(bool commit) {
    if (!commit) keys_[activeKey_] = keys_[kiSave];
    TDBDataSet::PostKeyBuffer(commit);
    DataEvent(deDataSetChange, nullptr);
}

// The number of key parts is FieldCount when it is set, and otherwise the leading run of assigned
// index columns. For example, an index on columns {3, 1} with Assigned[3] true and Assigned[1]
// false gives a one-part key holding Values[3]. The count never exceeds the index width, and a
// column outside the buffer contributes an empty Value.
engine::Key TTable::BuildKey(KeyIndex index) const {
    const KeyBuffer& kb = keys_[index];
    engine::Key key;
    if (!handle_) return key;
    auto columns = handle_->IndexFields();
    std::size_t n = 0;
    if (kb.FieldCount > 0)
        n = static_cast<std::size_t>(kb.FieldCount);
    else
        while (n < columns.size() && columns[n] < static_cast<int>(kb.Assigned.size()) &&
               kb.Assigned[static_cast<std::size_t>(columns[n])])
            ++n;
    n = std::min(n, columns.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto column = static_cast<std::size_t>(columns[i]);
        key.push_back(column < kb.Values.size() ? kb.Values[column] : engine::Value());
    }
    return key;
}

void TTable::SetKey() {
    SetKeyBuffer(kiLookup, true);
}
void TTable::EditKey() {
    SetKeyBuffer(kiLookup, false);
}

int TTable::KeyFieldCount() const {
    // Outside dsSetKey this reports the lookup buffer's count.
    return keys_[State() == dsSetKey ? activeKey_ : kiLookup].FieldCount;
}

void TTable::SetKeyFieldCount(int count) {
    if (State() != dsSetKey) DatabaseError("Tablica '" + tableName_ + "' nije u načinu zadavanja ključa");
    // A negative count is stored as 0, which makes BuildKey fall back to counting the assigned
    // fields.
    keys_[activeKey_].FieldCount = std::max(0, count);
}

// A nearest search can leave the cursor past the last row. In that case it is moved onto the last
// row, and Resync is told the position is at the end.
void TTable::PositionAfterKeySearch(bool onRowWanted) {
    bool atEnd = false;
    if (onRowWanted && !handle_->OnRow()) {
        EngineCall([&] { handle_->Last(); });
        atEnd = true;
    }
    Resync(atEnd);
    DataEvent(deDataSetChange, nullptr);
    DoAfterScroll();
}

// When the key is not found, the dataset is not resynced and no after-scroll event fires, although
// the before-scroll event has already run.
bool TTable::GotoKey() {
    CheckBrowseMode();
    engine::Key key = BuildKey(kiLookup);
    DoBeforeScroll();
    bool found = EngineCall([&] { return handle_->FindKey(key); });
    if (found) PositionAfterKeySearch(false);
    return found;
}

void TTable::GotoNearest() {
    CheckBrowseMode();
    engine::Key key = BuildKey(kiLookup);
    DoBeforeScroll();
    EngineCall([&] { handle_->FindNearest(key); });
    PositionAfterKeySearch(true);
}

// Each value goes into the index field at the same position, and more values than index fields is
// an error. The key field count is set to the number of values, so two values on a three-field
// index search on a two-part key.
static void AssignKeyValues(TTable& table, const std::vector<engine::Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        TField* field = table.IndexFields(static_cast<int>(i));
        if (!field)
            DatabaseError("Ključ ima više vrijednosti nego indeks tablice '" + table.TableName() + "' polja");
        field->SetValue(values[i]);
    }
    table.SetKeyFieldCount(static_cast<int>(values.size()));
}

bool TTable::FindKey(const std::vector<engine::Value>& values) {
    SetKey();
    // A failed assignment cancels the key state, which restores the lookup buffer saved by SetKey.
    try {
        AssignKeyValues(*this, values);
    } catch (...) {
        Cancel();
        throw;
    }
    return GotoKey();
}

void TTable::FindNearest(const std::vector<engine::Value>& values) {
    SetKey();
    try {
        AssignKeyValues(*this, values);
    } catch (...) {
        Cancel();
        throw;
    }
    GotoNearest();
}

// ------------------------------------------------------------------------------------------- ranges

void TTable::SetRangeStart() {
    SetKeyBuffer(kiRangeStart, true);
}
void TTable::SetRangeEnd() {
    SetKeyBuffer(kiRangeEnd, true);
}
void TTable::EditRangeStart() {
    SetKeyBuffer(kiRangeStart, false);
}
void TTable::EditRangeEnd() {
    SetKeyBuffer(kiRangeEnd, false);
}

// Returns false without calling the engine when the same start and end are already on the cursor.
// ApplyRange moves to the first row only when this returns true.
bool TTable::SetCursorRange() {
    engine::Key start = BuildKey(kiRangeStart);
    engine::Key end = BuildKey(kiRangeEnd);
    if (rangeOnCursor_ && start == keys_[kiCurRangeStart].Values && end == keys_[kiCurRangeEnd].Values)
        return false;
    EngineCall([&] { handle_->SetRange(start, end); });
    keys_[kiCurRangeStart].Values = std::move(start);
    keys_[kiCurRangeEnd].Values = std::move(end);
    rangeOnCursor_ = true;
    return true;
}

void TTable::ApplyRange() {
    CheckBrowseMode();
    if (SetCursorRange()) First();
}

void TTable::CancelRange() {
    CheckBrowseMode();
    // The range buffers are cleared in every case. The engine is called, and the cursor
    // repositioned, only when a range is actually on the cursor.
    for (KeyIndex ki : {kiRangeStart, kiRangeEnd}) {
        std::fill(keys_[ki].Values.begin(), keys_[ki].Values.end(), engine::Value());
        std::fill(keys_[ki].Assigned.begin(), keys_[ki].Assigned.end(), false);
        keys_[ki].FieldCount = 0;
    }
    if (!rangeOnCursor_) return;
    EngineCall([&] { handle_->CancelRange(); });
    rangeOnCursor_ = false;
    First();
}

void TTable::SetRange(const std::vector<engine::Value>& start, const std::vector<engine::Value>& end) {
    // Each end goes through its own key state and Post. A failure on the end buffer cancels only
    // that buffer; the start posted before it stays in place.
    for (auto [ki, values] : {std::pair{kiRangeStart, &start}, std::pair{kiRangeEnd, &end}}) {
        SetKeyBuffer(ki, true);
        try {
            AssignKeyValues(*this, *values);
        } catch (...) {
            Cancel();
            throw;
        }
        Post();
    }
    ApplyRange();
}

// ------------------------------------------------------------------------------------------- master-detail

void TTable::SetMasterSource(TDataSource* source) {
    // A source whose dataset is this same table is refused.
    if (source && source->DataSet() == this) DatabaseError("Tablica ne može biti sama sebi glavna tablica");
    masterLink_.SetDataSource(source);
}

// Master values are copied into the range start through a temporary dsSetKey state. Copying stops
// at the first missing index field or null master field, so two master fields on a one-field index
// give a count of 1. The end buffer copies the start, so the range covers exactly the master's
// key. The buffer pointers are cleared on both the normal and the failing path.
void TTable::SetLinkRanges(const std::vector<TField*>& masterFields) {
    KeyBuffer& kb = keys_[kiRangeStart];
    std::fill(kb.Values.begin(), kb.Values.end(), engine::Value());
    std::fill(kb.Assigned.begin(), kb.Assigned.end(), false);
    TDataSetState saved = SetTempState(dsSetKey);
    keyRow_ = &kb.Values;
    keyAssigned_ = &kb.Assigned;
    int count = 0;
    try {
        for (TField* master : masterFields) {
            TField* field = IndexFields(count);
            if (!field || !master) break;
            field->Assign(master);
            ++count;
        }
    } catch (...) {
        keyRow_ = nullptr;
        keyAssigned_ = nullptr;
        RestoreState(saved);
        throw;
    }
    keyRow_ = nullptr;
    keyAssigned_ = nullptr;
    RestoreState(saved);
    kb.FieldCount = count;
    keys_[kiRangeEnd] = kb;
}

// Runs after an open or an index switch and only sets the range; repositioning is left to the
// caller.
void TTable::CheckMasterRange() {
    if (masterLink_.Active() && !masterLink_.Fields().empty()) {
        SetLinkRanges(masterLink_.Fields());
        SetCursorRange();
    }
}

// Runs when the master moves. An inactive detail ignores it, and browse mode is checked before the
// range buffers are overwritten.
void TTable::MasterChanged() {
    if (State() == dsInactive) return;
    CheckBrowseMode();
    SetLinkRanges(masterLink_.Fields());
    ApplyRange();
}

void TTable::MasterDisabled() {
    if (State() == dsInactive) return;
    CancelRange();
}

// A new detail record takes the master's values in its index fields, in order, before the base
// new-record handling runs. Copying stops at the first position the index has no field for.
void TTable::DoOnNewRecord() {
    if (masterLink_.Active()) {
        const auto& masterFields = masterLink_.Fields();
        for (std::size_t i = 0; i < masterFields.size(); ++i) {
            TField* field = IndexFields(static_cast<int>(i));
            if (!field) break;
            field->Assign(masterFields[i]);
        }
    }
    TDBDataSet::DoOnNewRecord();
}

} // namespace fw
