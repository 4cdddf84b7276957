/*
 * TDataSet drives a record cursor through its states (inactive, browse, edit, insert, set-key,
 * calc-fields) and leaves the actual row access to the Internal* methods a subclass supplies.
 * Every public operation checks the state, runs the before hooks, calls the Internal* step, then
 * refreshes bof/eof and the calculated fields, and tells the attached data sources through
 * DataEvent before running the after hooks. Field reads and writes go to whichever row buffer the
 * state selects: the calculated row, a borrowed filter row, the key row, the edit row or the
 * cursor's current row. DisableControls and EnableControls nest, and hold back notifications until
 * the outermost level is enabled again.
 */
#include "fw/db/DataSet.h"

#include "base/Finally.h"
#include "base/Text.h"
#include "fw/db/DatabaseError.h"
#include "fw/db/DataSource.h"
#include "fw/db/FieldClasses.h"

#include <algorithm>
#include <utility>

namespace fw {

namespace {
// Returned by reference when a field has no column or there is no row; being static, the reference
// outlives the call.
const engine::Value nullValue;

// Set-key is deliberately not an edit mode: it has its own key buffer and its own post and cancel
// paths.
bool EditModes(TDataSetState s) {
    return s == dsEdit || s == dsInsert;
}
} // namespace

// Gives the field-def list a way back into this data set's UpdateFieldDefs.
TDataSet::TDataSet() {
    fieldDefs_.update_ = [this] { UpdateFieldDefs(); };
}

TDataSet::~TDataSet() {
    // Iterates over a copy so the loop is not disturbed if SetDataSet changes dataSources_.
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_))
        source->SetDataSet(nullptr);
    for (auto& f : fields_)
        f->dataSet_ = nullptr;
}

// Empty for an unnamed data set; otherwise " 'Name'", appended to error messages.
static std::string DataSetLabel(const TDataSet& ds) {
    return ds.Name.empty() ? std::string() : " '" + ds.Name + "'";
}

void TDataSet::CheckActive() const {
    if (state_ == dsInactive) DatabaseError("Skup podataka" + DataSetLabel(*this) + " nije otvoren");
}

// ------------------------------------------------------------------------------------------- open/close

void TDataSet::SetActive(bool value) {
    // Asking for the state the data set is already in does nothing: no hooks run and no events are
    // sent.
    if (value == (state_ != dsInactive)) return;
    if (value) {
        // On success the order is: before-open hook, open cursor, calculate fields, browse,
        // after-open, after-scroll. Any failure after the hook abandons the open and rethrows, so
        // the after hooks run only for a completed open.
        DoBeforeOpen();
        try {
            OpenCursor(false);
            CalculateFields();
            SetState(dsBrowse);
        } catch (...) {
            AbandonOpen();
            throw;
        }
        DoAfterOpen();
        DoAfterScroll();
    } else {
        // destroying_ keeps the close hooks from running while the object is being torn down.
        if (!destroying_) DoBeforeClose();
        // A pending edit is dropped; its record lock goes with it.
        if (EditModes(state_)) {
            try {
                InternalCancel(state_ == dsEdit);
            } catch (const base::Exception&) {
                // the cursor is closed below anyway
            }
        }
        // The state goes to inactive, which notifies the listeners, before the cursor itself is
        // closed.
        SetState(dsInactive);
        CloseCursor();
        if (!destroying_) DoAfterClose();
    }
}

// SetState notifies the data sources and so can throw; the state is then forced to inactive
// without notification so that the cursor is still closed.
void TDataSet::AbandonOpen() {
    if (state_ != dsInactive) {
        try {
            SetState(dsInactive);
        } catch (...) {
            state_ = dsInactive;
        }
    }
    CloseCursor();
}

void TDataSet::UpdateFieldDefs() {
    InitFieldDefs();
}

// With no fields, or with fields made automatically, the list follows the field defs. If the
// existing fields match the defs position by position in name and type, they are kept as they are;
// otherwise all of them are rebuilt.
void TDataSet::PrepareFields() {
    UpdateFieldDefs();
    if (fields_.empty()) defaultFields_ = true;
    if (defaultFields_) {
        // Fields made earlier from the same list are kept, so pointers to them stay good across a reopen.
        bool same = static_cast<int>(fields_.size()) == fieldDefs_.Count();
        for (int i = 0; same && i < fieldDefs_.Count(); ++i)
            same = fields_[static_cast<std::size_t>(i)]->FieldName() == fieldDefs_[i].Name &&
                   fields_[static_cast<std::size_t>(i)]->DataType() == fieldDefs_[i].DataType;
        if (!same) {
            fields_.clear();
            for (const auto& def : fieldDefs_.List()) {
                auto field = CreateField(def.DataType, def.Size);
                field->SetFieldName(def.Name);
                field->Required = def.Required;
                field->dataSet_ = this;
                fields_.push_back(std::move(field));
            }
        }
    }
    BindFields(true);
}

namespace {
// Field classes that can hold a column of the given type.
bool Compatible(TFieldType field, TFieldType column) {
    // Date/time field classes need the exact column type (a date field does not bind to a time
    // column); every other class needs only the same value kind.
    if (ValueKindOf(field) == ValueKind::DateTime) return field == column;
    return ValueKindOf(field) == ValueKindOf(column);
}
} // namespace

// Every field's binding is cleared first, so BindFields(false) only unbinds. When binding,
// calculated fields get consecutive slots 0, 1, ... in calcRow_, and data fields take their
// 1-based column number from the def of the same name. A missing def or an incompatible type is an
// error.
void TDataSet::BindFields(bool binding) {
    calcCount_ = 0;
    for (auto& f : fields_) {
        f->fieldNo_ = 0;
        f->calcIndex_ = -1;
        f->columnType_ = ftUnknown;
        f->columnSize_ = 0;
        if (!binding) continue;
        if (f->Calculated()) {
            f->calcIndex_ = calcCount_++;
            continue;
        }
        const TFieldDef* def = fieldDefs_.Find(f->FieldName());
        if (!def) DatabaseError("Polje '" + f->FieldName() + "' nije pronađeno" + DataSetLabel(*this));
        if (!Compatible(f->DataType(), def->DataType))
            DatabaseError("Polje '" + f->FieldName() + "' nije odgovarajuće vrste");
        f->fieldNo_ = def->FieldNo;
        f->columnType_ = def->DataType;
        f->columnSize_ = def->Size;
    }
    // One null slot for each calculated field, matching the calcIndex_ values given above.
    calcRow_.assign(static_cast<std::size_t>(calcCount_), engine::Value());
}

// Fields can be added only while the data set is closed. The first explicit field discards all
// automatic ones, so the two kinds are never mixed.
void TDataSet::AdoptField(std::unique_ptr<TField> field, const std::string& name, TFieldKind kind) {
    if (state_ != dsInactive) DatabaseError("Polja se mogu dodavati samo zatvorenom skupu podataka");
    if (name.empty()) DatabaseError("Polje mora imati ime");
    if (FindField(name)) DatabaseError("Polje '" + name + "' već postoji" + DataSetLabel(*this));
    if (defaultFields_) {
        fields_.clear();
        defaultFields_ = false;
    }
    field->SetFieldName(name);
    field->SetFieldKind(kind);
    field->dataSet_ = this;
    fields_.push_back(std::move(field));
}

void TDataSet::RemoveField(TField& field) {
    // First asks the field hooks to close the data set; removal is refused only if the data set is
    // still open afterwards.
    if (state_ != dsInactive) FieldHooks().CloseDataSetOfField(*this);
    if (state_ != dsInactive) DatabaseError("Polje otvorenog skupa podataka ne može se ukloniti");
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](auto& f) { return f.get() == &field; });
    if (it != fields_.end()) fields_.erase(it);
}

TField* TDataSet::FindField(const std::string& name) const {
    // Names are compared case-insensitively, and the first match wins.
    for (auto& f : fields_)
        if (base::SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    if (TField* f = FindField(name)) return *f;
    DatabaseError("Polje '" + name + "' nije pronađeno" + DataSetLabel(*this));
}

int TDataSet::DataColumnCount() const {
    return fieldDefs_.Count();
}

// ------------------------------------------------------------------------------------------- state

void TDataSet::SetState(TDataSetState value) {
    // Every real state change clears modified_ and sends deUpdateState; setting the same state
    // again does neither.
    if (state_ == value) return;
    state_ = value;
    modified_ = false;
    DataEvent(deUpdateState, nullptr);
}

void TDataSet::DataEvent(TDataEvent event, const void* info) {
    // Only data fields edited in edit or insert mode mark the record modified. Calculated fields
    // are recomputed on each change, except while OnCalcFields itself is running, which would
    // otherwise recurse.
    if (event == deFieldChange) {
        auto* field = static_cast<const TField*>(info);
        if (field->FieldKind() == fkData && EditModes(state_)) modified_ = true;
        if (EditModes(state_) && calcCount_ > 0 && !calculating_) CalculateFields();
    }
    if (dataSources_.empty()) return;
    // While the controls are disabled they only hear the request for their pending text (nothing typed is
    // lost); everything else is told once when they are enabled again.
    if (disableCount_ > 0 && event != deUpdateRecord) {
        // Remembered so that EnableControls sends a single deDataSetChange.
        pendingChange_ = true;
        return;
    }
    // Notifies a copy of the list, so a source that detaches during the call does not break the
    // loop.
    auto notify = [&] {
        for (TDataSource* source : std::vector<TDataSource*>(dataSources_))
            source->DataEvent(event, info);
    };
    // When the AroundNotify hook is set, the whole notification runs inside it.
    if (auto& around = DataLinkHooks().AroundNotify)
        around(*this, notify);
    else
        notify();
}

void TDataSet::DisableControls() {
    // Only the outermost disable records the state and clears the pending flag; nested calls just
    // count.
    if (disableCount_ == 0) {
        stateWhenDisabled_ = state_;
        pendingChange_ = false;
    }
    ++disableCount_;
}

void TDataSet::EnableControls() {
    // Surplus enables are ignored. Only the call that brings the count back to 0 sends anything:
    // deUpdateState if the state changed meanwhile, then deDataSetChange if a change was held back
    // or the state changed, but only while the data set is open.
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    if (stateWhenDisabled_ != state_) DataEvent(deUpdateState, nullptr);
    if (pendingChange_ || stateWhenDisabled_ != state_) {
        pendingChange_ = false;
        if (state_ != dsInactive) DataEvent(deDataSetChange, nullptr);
    }
}

void TDataSet::ShowChangeNow() {
    // Pushes one held-back change out now, without leaving disabled mode. The count is set to 0 so
    // that DataEvent lets the event through, and TryFinally puts the count back even if a listener
    // throws.
    if (disableCount_ == 0 || !pendingChange_ || state_ == dsInactive) return;
    const int count = disableCount_;
    disableCount_ = 0;
    pendingChange_ = false;
    base::TryFinally([&] { DataEvent(deDataSetChange, nullptr); }, [&] { disableCount_ = count; });
}

// ------------------------------------------------------------------------------------------- values

const engine::Value& TDataSet::FieldValue(const TField& field) const {
    // Calculated fields always read calcRow_. fieldNo_ is 1-based, and an unbound field (0)
    // returns null before the column is used. A filter row set by ReadRecordAt takes priority over
    // every state.
    if (field.calcIndex_ >= 0) return calcRow_[static_cast<std::size_t>(field.calcIndex_)];
    std::size_t column = static_cast<std::size_t>(field.fieldNo_ - 1);
    if (field.fieldNo_ <= 0) return nullValue;
    if (filterRow_) return column < filterRow_->size() ? (*filterRow_)[column] : nullValue;
    switch (state_) {
    case dsSetKey:
        return keyRow_ && column < keyRow_->size() ? (*keyRow_)[column] : nullValue;
    case dsEdit:
    case dsInsert:
        return column < editRow_.size() ? editRow_[column] : nullValue;
    case dsCalcFields:
        // In calc-fields state, OnCalcFields sees the edit row while an edit is under way, and the
        // cursor's current row otherwise.
        if (!editRow_.empty()) return column < editRow_.size() ? editRow_[column] : nullValue;
        [[fallthrough]];
    default: {
        if (state_ == dsInactive) return nullValue;
        const engine::Row* row = InternalCurrentRow();
        return row && column < row->size() ? (*row)[column] : nullValue;
    }
    }
}

engine::Value TDataSet::OldFieldValue(const TField& field) const {
    // The value as the cursor row holds it, before any edit. An inserted record has no old values,
    // so null is returned.
    if (field.Calculated() || field.fieldNo_ <= 0 || state_ == dsInactive || state_ == dsInsert)
        return engine::Value();
    const engine::Row* row = InternalCurrentRow();
    std::size_t column = static_cast<std::size_t>(field.fieldNo_ - 1);
    return row && column < row->size() ? (*row)[column] : engine::Value();
}

bool TDataSet::FieldWritable(const TField& field) const {
    // Calculated fields are writable only from inside OnCalcFields. In set-key state any bound
    // field is writable, read-only ones included, once a key buffer exists.
    if (field.Calculated()) return state_ == dsCalcFields;
    if (field.fieldNo_ <= 0) return false;
    if (state_ == dsSetKey) return keyRow_ != nullptr;
    return EditModes(state_) && !field.ReadOnly;
}

void TDataSet::SetFieldValue(TField& field, engine::Value value) {
    // Reports the most specific reason: data set closed, field read-only, field unbound, or data
    // set not in an edit mode.
    if (!FieldWritable(field)) {
        if (state_ == dsInactive) CheckActive();
        if (field.ReadOnly && EditModes(state_))
            DatabaseError("Polje '" + field.FieldName() + "' ne može se mijenjati");
        if (!field.Calculated() && field.fieldNo_ <= 0)
            DatabaseError("Polje '" + field.FieldName() + "' nije povezano s tablicom");
        DatabaseError("Skup podataka" + DataSetLabel(*this) + " nije u načinu uređivanja");
    }
    engine::Value* slot;
    if (field.Calculated())
        slot = &calcRow_[static_cast<std::size_t>(field.calcIndex_)];
    else if (state_ == dsSetKey) {
        slot = &(*keyRow_)[static_cast<std::size_t>(field.fieldNo_ - 1)];
        if (keyAssigned_) (*keyAssigned_)[static_cast<std::size_t>(field.fieldNo_ - 1)] = true;
    } else
        slot = &editRow_[static_cast<std::size_t>(field.fieldNo_ - 1)];

    // The new value goes into the slot before OnValidate runs, so the validator reads it through
    // the field. If the validator throws, the old value is put back and the exception passes on.
    if (field.OnValidate && state_ != dsSetKey && state_ != dsCalcFields) {
        engine::Value old = std::exchange(*slot, std::move(value));
        try {
            field.OnValidate(field);
        } catch (...) {
            *slot = std::move(old);
            throw;
        }
    } else {
        *slot = std::move(value);
    }
    // Writes made in calc-fields state or under SetTempState send no field-change event and do not
    // run OnChange.
    if (state_ == dsCalcFields || tempStates_ > 0) return;
    DataEvent(deFieldChange, &field);
    if (field.OnChange) field.OnChange(field);
}

void TDataSet::CalculateFields() {
    // The calculated row is always cleared first, so with no handler, or with events muted, every
    // calculated field reads as null.
    if (calcCount_ == 0) return;
    std::fill(calcRow_.begin(), calcRow_.end(), engine::Value());
    if (!OnCalcFields || EventsMuted()) return;
    TDataSetState saved = state_;
    bool wasCalculating = std::exchange(calculating_, true);
    // state_ is assigned directly rather than through SetState, so that entering and leaving
    // calc-fields state sends no events and leaves modified_ as it is. The saved state and the
    // calculating_ flag are restored on both the normal and the exception path.
    state_ = dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = saved;
        calculating_ = wasCalculating;
        throw;
    }
    state_ = saved;
    calculating_ = wasCalculating;
}

// ------------------------------------------------------------------------------------------- moving

void TDataSet::SetBofEof() {
    // Only ever sets bof and eof (both true, when there is no current row); it never clears them.
    bool onRow = InternalCurrentRow() != nullptr;
    if (!onRow) bof_ = eof_ = true;
}

void TDataSet::ResetPosition() {
    RowChanged();
    InternalFirst();
    bof_ = true;
    eof_ = InternalCurrentRow() == nullptr;
    editRow_.clear();
}

TDataSetState TDataSet::SetTempState(TDataSetState value) {
    // Must be paired with RestoreState. While the counter is above 0, field writes send no events.
    ++tempStates_;
    return std::exchange(state_, value);
}

void TDataSet::RestoreState(TDataSetState saved) {
    state_ = saved;
    --tempStates_;
}

// After a post, cancel or delete, bof is cleared and eof follows atEnd, unless no row remains, in
// which case both become true. In browse state the edit buffer is dropped.
void TDataSet::Resync(bool atEnd) {
    RowChanged();
    bof_ = false;
    eof_ = atEnd;
    SetBofEof();
    if (state_ == dsBrowse) editRow_.clear();
    CalculateFields();
}

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    InternalFirst();
    // After First, bof is always true; eof is true only when the data set is empty.
    bof_ = true;
    eof_ = InternalCurrentRow() == nullptr;
    CalculateFields();
    DataEvent(deDataSetChange, nullptr);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    InternalLast();
    eof_ = true;
    bof_ = InternalCurrentRow() == nullptr;
    CalculateFields();
    DataEvent(deDataSetChange, nullptr);
    DoAfterScroll();
}

long long TDataSet::MoveBy(long long distance) {
    CheckBrowseMode();
    // Moving toward an edge the cursor is already at returns 0 without running the scroll hooks.
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    DoBeforeScroll();
    long long moved = 0;
    bof_ = eof_ = false;
    if (InternalCurrentRow() == nullptr) {
        bof_ = eof_ = true;
    } else if (distance > 0) {
        // Stops at the edge and counts only real steps. For example, MoveBy(3) with two rows left
        // moves 2, sets eof and returns 2.
        while (moved < distance) {
            if (!InternalNext()) {
                eof_ = true;
                break;
            }
            ++moved;
        }
    } else {
        while (moved > distance) {
            if (!InternalPrior()) {
                bof_ = true;
                break;
            }
            --moved;
        }
    }
    CalculateFields();
    // A move of at least one row is sent as a scroll; a move of no rows (for instance, an empty
    // cursor) is sent as a whole change.
    DataEvent(moved != 0 ? deDataSetScroll : deDataSetChange, nullptr);
    DoAfterScroll();
    return moved;
}

bool TDataSet::IsEmpty() const {
    // A record being inserted counts as content even when the cursor itself holds no rows.
    if (state_ == dsInsert) return false;
    return state_ == dsInactive || InternalCurrentRow() == nullptr;
}

long long TDataSet::RecordCount() const {
    CheckActive();
    return InternalRecordCount();
}

long long TDataSet::RecNo() const {
    // No record number exists while inactive or for a row not yet posted.
    if (state_ == dsInactive || state_ == dsInsert) return 0;
    return InternalRecNo();
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    InternalRefresh();
    Resync();
    DataEvent(deDataSetChange, nullptr);
}

bool TDataSet::ReadRecordAt(long long recNo, const std::function<void()>& read) {
    // Reads row recNo into a local buffer and points filterRow_ at it, so that FieldValue, and the
    // recalculated fields, serve that row while read runs. The Restore destructor puts back the
    // previous filter row and the calculated values, even if read throws.
    if (state_ == dsInactive || recNo < 1) return false;
    engine::Row row;
    if (!InternalReadRecordAt(recNo, row)) return false;
    const engine::Row* saved = std::exchange(filterRow_, &row);
    std::vector<engine::Value> savedCalc;
    struct Restore {
        TDataSet& ds;
        const engine::Row* filter;
        std::vector<engine::Value>& calc;
        ~Restore() {
            ds.filterRow_ = filter;
            if (!calc.empty()) ds.calcRow_ = std::move(calc);
        }
    } restore{*this, saved, savedCalc};
    if (calcCount_ > 0) {
        savedCalc = calcRow_;
        CalculateFields();
    }
    read();
    return true;
}

// ------------------------------------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // Data sources first hear deCheckBrowseMode. A pending edit is then flushed from the controls,
    // and posted if anything changed or cancelled if nothing did; a set-key buffer is posted.
    DataEvent(deCheckBrowseMode, nullptr);
    switch (state_) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        if (modified_)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord() {
    if (!EditModes(state_) && state_ != dsSetKey)
        DatabaseError("Skup podataka" + DataSetLabel(*this) + " nije u načinu uređivanja");
    // This is the one event that gets through while the controls are disabled, so typed text is
    // never lost.
    DataEvent(deUpdateRecord, nullptr);
}

void TDataSet::Edit() {
    // Editing while already editing is a no-op. With no current row, Edit turns into Insert.
    if (EditModes(state_)) return;
    CheckBrowseMode();
    if (InternalCurrentRow() == nullptr) return Insert();
    if (!CanModify()) DatabaseError("Skup podataka" + DataSetLabel(*this) + " se ne može mijenjati");
    Run(BeforeEdit);
    editRow_ = InternalEdit();
    try {
        CalculateFields();
        SetState(dsEdit);
    } catch (...) {
        // If calculating or the state change fails, the edit is cancelled (with its lock flag) and
        // the buffer dropped, leaving browse mode as it was.
        InternalCancel(true);
        editRow_.clear();
        throw;
    }
    DataEvent(deRecordChange, nullptr);
    Run(AfterEdit);
}

void TDataSet::BeginInsertAppend(bool append) {
    CheckBrowseMode();
    if (!CanModify()) DatabaseError("Skup podataka" + DataSetLabel(*this) + " se ne može mijenjati");
    Run(BeforeInsert);
    DoBeforeScroll();
    // Append goes to the last row first and sets eof, so the new record is treated as following
    // it.
    if (append) {
        InternalLast();
        eof_ = true;
    }
    // The new record starts with one null value for each data column.
    editRow_.assign(static_cast<std::size_t>(DataColumnCount()), engine::Value());
    SetState(dsInsert);
    try {
        CalculateFields();
        DoOnNewRecord();
    } catch (...) {
        SetState(dsBrowse);
        Resync();
        throw;
    }
    // Cleared after OnNewRecord, so default values set there do not count as a change for
    // CheckBrowseMode.
    modified_ = false;
    DataEvent(deDataSetChange, nullptr);
    Run(AfterInsert);
    DoAfterScroll();
}

void TDataSet::CheckRequiredFields() const {
    // Read-only fields, calculated or lookup fields, and autoinc columns are not checked.
    for (auto& f : fields_)
        if (f->Required && !f->ReadOnly && f->FieldKind() == fkData && f->DataType() != ftAutoInc &&
            f->IsNull())
            DatabaseError("Polje '" + f->DisplayLabel() + "' mora imati vrijednost");
}

void TDataSet::Post() {
    if (EditModes(state_)) UpdateRecord();
    switch (state_) {
    case dsEdit:
    case dsInsert: {
        DataEvent(deCheckBrowseMode, nullptr);
        Run(BeforePost);
        CheckRequiredFields();
        const bool inserting = state_ == dsInsert;
        // DoBeforeWrite precedes the write; if InternalPost throws, DoWriteRefused runs and the
        // data set stays in its edit state with the buffer intact.
        DoBeforeWrite(inserting ? TWriteKind::Insert : TWriteKind::Edit);
        try {
            InternalPost(inserting, editRow_);
        } catch (...) {
            DoWriteRefused();
            throw;
        }
        SetState(dsBrowse);
        DoAfterWrite();
        Resync();
        DataEvent(deDataSetChange, nullptr);
        Run(AfterPost);
        break;
    }
    case dsSetKey:
        PostKeyBuffer(true);
        break;
    default:
        DatabaseError("Skup podataka" + DataSetLabel(*this) + " nije u načinu uređivanja");
    }
}

void TDataSet::Cancel() {
    switch (state_) {
    case dsEdit:
    case dsInsert: {
        DataEvent(deCheckBrowseMode, nullptr);
        Run(BeforeCancel);
        bool wasEditing = state_ == dsEdit;
        // The flag passed on says whether an existing record (as opposed to a new one) is being
        // given up.
        InternalCancel(wasEditing);
        SetState(dsBrowse);
        Resync();
        DataEvent(deDataSetChange, nullptr);
        Run(AfterCancel);
        break;
    }
    case dsSetKey:
        PostKeyBuffer(false);
        break;
    default:
        break;
    }
}

// In this class both posting and cancelling a key just drop the key buffers and return to browse;
// the flag is not used.
void TDataSet::PostKeyBuffer(bool) {
    keyRow_ = nullptr;
    keyAssigned_ = nullptr;
    SetState(dsBrowse);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a record that is being inserted, or a key being entered, is the same as cancelling
    // it.
    if (state_ == dsInsert || state_ == dsSetKey) return Cancel();
    if (InternalCurrentRow() == nullptr) DatabaseError("Nema sloga za brisanje");
    DataEvent(deCheckBrowseMode, nullptr);
    Run(BeforeDelete);
    DoBeforeScroll();
    DoBeforeWrite(TWriteKind::Delete);
    bool atEnd = false;
    try {
        // InternalDelete reports whether the cursor ended up past the last row, and Resync turns
        // that into eof.
        atEnd = InternalDelete(state_ == dsEdit);
    } catch (...) {
        DoWriteRefused();
        throw;
    }
    SetState(dsBrowse);
    DoAfterWrite();
    Resync(atEnd);
    DataEvent(deDataSetChange, nullptr);
    Run(AfterDelete);
    DoAfterScroll();
}

// ------------------------------------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const {
    // Returns an empty bookmark when closed or not on a row; BookmarkValid and GotoBookmark both
    // treat an empty bookmark as invalid.
    if (state_ == dsInactive || InternalCurrentRow() == nullptr) return {};
    return InternalGetBookmark();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
    if (bookmark.empty() || state_ == dsInactive) return false;
    // Validity is tested by really moving the cursor there and back, without events or resync, so
    // the method is logically const only. If there was no bookmark for the starting position, the
    // cursor is left where the test put it.
    auto* self = const_cast<TDataSet*>(this);
    TBookmark here = InternalGetBookmark();
    bool valid = self->InternalGotoBookmark(bookmark);
    if (!here.empty()) self->InternalGotoBookmark(here);
    return valid;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    if (bookmark.empty()) DatabaseError("Slog nije pronađen");
    DoBeforeScroll();
    // The scroll hooks have already run by the time an unknown bookmark is reported.
    if (!InternalGotoBookmark(bookmark)) DatabaseError("Slog nije pronađen");
    Resync();
    DataEvent(deDataSetChange, nullptr);
    DoAfterScroll();
}

} // namespace fw
