// The key field over a new code that waits, unposted, for the values its record must hold
// (TMyTable::NewRecordWaits): the record is never left for another one until it is whole, and the search
// for another code runs beside it, on a cursor of its own.

#include "app/shell/CodeDialogs.h"
#include "base/Text.h"
#include "fw/db/Field.h"
#include "kit/KeyFields.h"
#include "kit/MyTable.h"
#include "kit/RequiredFields.h"

namespace kit {

namespace {

// Whether a stored record has the code: looked up on the key's index with the waiting record's other key
// values (its master's), never by leaving the record.
bool CodeStored(const fw::TTable& table, const TDBKeyField& key, const std::string& code) {
    TMyTable probe;
    probe.SetDatabaseName(table.DatabaseName());
    probe.SetTableName(table.TableName());
    if (key.KeyIndexIsName)
        probe.SetIndexName(key.KeyIndex);
    else
        probe.SetIndexFieldNames(key.KeyIndex);
    probe.Open();
    probe.SetKey();
    for (int i = 0; i < probe.IndexFieldCount(); ++i) {
        fw::TField* f = probe.IndexFields(i);
        if (base::UpperCase(f->FieldName()) == base::UpperCase(key.DataField()))
            f->SetText(code);
        else
            f->SetValue(table.FieldByName(f->FieldName()).Value());
    }
    return probe.GotoKey();
}

} // namespace

TDBKeyField::Outcome TDBKeyField::SettleOverWaiting(TMyTable& table, const std::string& code,
                                                    const std::function<void()>& enableControls) {
    enableControls();
    if (base::UpperCase(code) == base::UpperCase(OldCode)) {
        ShowCode(OldCode);
        return Outcome::Accepted;
    }
    // Another code, stored or to be made, waits until this record is whole.
    if (CodeStored(table, *this, code) || app::AskNovo(DisplayName, code)) return Outcome::Incomplete;
    if (!app::AskStaro(DisplayName, OldCode, code)) {
        ShowCode(OldCode);
        return Outcome::Restored;
    }
    // The waiting record takes the code; it is still written nowhere.
    if (OnRename) OnRename(table);
    WriteKey(table, code);
    OldCode = table.FieldByName(DataField()).AsString();
    ShowCode(OldCode);
    return Outcome::Accepted;
}

bool TDBKeyField::RefusedWhileWaiting(fw::TTable& table) {
    auto* mine = dynamic_cast<TMyTable*>(&table);
    if (!mine || !mine->Waiting()) return false;
    RefuseWaitingRecord(*mine);
    return true;
}

} // namespace kit
