#include "kit/RecordMade.h"

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/Dialogs.h"
#include "base/ProgramState.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "fw/ui/DBCtrls.h"
#include "fw/ui/Form.h"
#include "fw/ui/Guard.h"
#include "kit/KeyFields.h"
#include "kit/MyTable.h"

namespace kit {

namespace {

// The outermost record of the chain (the data set and its masters) that is shown but no longer stored:
// another station deleted it. Its table is read again, so the form shows what is there now.
fw::TDataSet* GoneOwner(const fw::TDataSet* dataSet) {
    fw::TDataSet* gone = nullptr;
    const auto* table = dynamic_cast<const fw::TTable*>(dataSet);
    for (int depth = 0; table && depth < 8; ++depth) {
        const fw::TDataSource* source = table->MasterSource();
        fw::TDataSet* master = source ? source->DataSet() : nullptr;
        if (!master || !master->Active() || master->State() != fw::dsBrowse) break;
        if (!master->IsEmpty() && !app::HasRecords(master)) gone = master;
        table = dynamic_cast<const fw::TTable*>(master);
    }
    return gone;
}

RecordState OwnersState(const fw::TDataSet* dataSet) {
    const auto* table = dynamic_cast<const fw::TTable*>(dataSet);
    for (int depth = 0; table && depth < 8; ++depth) {
        const fw::TDataSource* source = table->MasterSource();
        fw::TDataSet* master = source ? source->DataSet() : nullptr;
        if (!master || !master->Active()) return RecordState::Made;
        if (master->State() == fw::dsInsert) return RecordState::NotMade;
        // A master that shows a record the table no longer has lost it to another station.
        if (!app::HasRecords(master))
            return app::DBMine.MultiUser && !master->IsEmpty() ? RecordState::Gone : RecordState::NotMade;
        table = dynamic_cast<const fw::TTable*>(master);
    }
    return RecordState::Made;
}

void TellGone(const fw::TDataSet* dataSet) {
    app::ShowInfo(RecordDeletedText);
    fw::TDataSet* gone = GoneOwner(dataSet);
    auto* table = dynamic_cast<TMyTable*>(gone);
    if (table && table->RefreshAllowed()) fw::Guarded([&] { table->Refresh(); });
}

} // namespace

bool OwnersStored(const fw::TDataSet* dataSet) {
    return OwnersState(dataSet) == RecordState::Made;
}

RecordState StateOfRecord(const fw::Control& edit, const fw::TDataSet* dataSet) {
    if (const RecordState owners = OwnersState(dataSet); owners != RecordState::Made) return owners;
    // A record shown is made, unless it is a new one; an empty set shows none.
    if (!dataSet || !dataSet->Active()) return RecordState::Made;
    if (dataSet->State() != fw::dsInsert && !dataSet->IsEmpty()) return RecordState::Made;
    const fw::Form* form = edit.ParentForm();
    if (!form) return RecordState::Made;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        const auto* key = dynamic_cast<const TDBKeyField*>(form->Components(i));
        if (!key || key == &edit || key->DataSet() != dataSet || !key->Field()) continue;
        if (dataSet->State() != fw::dsInsert || key->Field()->IsNull()) return RecordState::NotMade;
    }
    return RecordState::Made;
}

bool RecordMade(const fw::Control& edit, const fw::TDataSet* dataSet) {
    return StateOfRecord(edit, dataSet) == RecordState::Made;
}

void InstallRecordMadeRule() {
    fw::RecordReadyHook() = [](const fw::Control& control, const fw::TDataSet* dataSet, bool* told) {
        // A key field makes the record (or tells why it cannot, its owner missing, say).
        if (dynamic_cast<const TDBKeyField*>(&control)) return true;
        const RecordState state = StateOfRecord(control, dataSet);
        if (state == RecordState::Made) return true;
        if (!told) return false;
        if (*told) {
            fw::MessageBeep(0);
        } else {
            *told = true;
            if (state == RecordState::Gone)
                TellGone(dataSet);
            else
                app::ShowInfo(NoRecordYetText);
        }
        return false;
    };
}

namespace {
[[maybe_unused]] const bool ruleInstalled =
    (InstallRecordMadeRule(),
     base::RegisterStateReset(base::StateLayer::Kit, nullptr, InstallRecordMadeRule));
} // namespace

} // namespace kit
