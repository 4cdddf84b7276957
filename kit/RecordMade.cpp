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
#include "kit/LookupFields.h"
#include "kit/Mycombo2.h"
#include "kit/MyTable.h"

#include <vector>

namespace kit {

namespace {

// The masters of a data set, the outermost last; none when the data set or one of them is not in browse (a
// master read again would drop a new record or an edit under it).
std::vector<fw::TDataSet*> BrowsedMasters(const fw::TDataSet* dataSet) {
    std::vector<fw::TDataSet*> masters;
    if (dataSet && dataSet->Active() && dataSet->State() != fw::dsBrowse) return masters;
    const auto* table = dynamic_cast<const fw::TTable*>(dataSet);
    for (int depth = 0; table && depth < 8; ++depth) {
        const fw::TDataSource* source = table->MasterSource();
        fw::TDataSet* master = source ? source->DataSet() : nullptr;
        if (!master || !master->Active()) break;
        if (master->State() != fw::dsBrowse) return {};
        masters.push_back(master);
        table = dynamic_cast<const fw::TTable*>(master);
    }
    return masters;
}

// Whether a record the data set's record belongs to was deleted by another station since it was read: the
// masters are read again, the outermost first, so the form shows what is stored now.
bool OwnerGone(const fw::TDataSet* dataSet) {
    const std::vector<fw::TDataSet*> masters = BrowsedMasters(dataSet);
    for (auto it = masters.rbegin(); it != masters.rend(); ++it) {
        auto* table = dynamic_cast<TMyTable*>(*it);
        if (!table || table->IsEmpty() || !table->RefreshAllowed()) continue;
        bool gone = false;
        fw::Guarded([&] { gone = table->ShownRecordGone(); });
        if (gone) return true;
    }
    return false;
}

void StartOver(fw::Control& control) {
    if (auto* edit = dynamic_cast<TKitEdit*>(&control)) edit->StartOverOnRecordShown();
    if (auto* lookup = dynamic_cast<LookupControl*>(&control)) lookup->StartOverOnRecordShown();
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
        RecordState state = StateOfRecord(control, dataSet);
        if (state == RecordState::Made) return true;
        if (!told) return false;
        if (*told) {
            fw::MessageBeep(0);
            return false;
        }
        *told = true;
        // A record shown that is not there to take the value may have gone under another station.
        if (app::DBMine.MultiUser && OwnerGone(dataSet)) state = RecordState::Gone;
        app::ShowInfo(state == RecordState::Gone ? RecordDeletedText : NoRecordYetText);
        // The form shows what is stored now: the visit starts over on it, its value selected, so the next key
        // replaces it rather than adding to another record's value.
        if (state == RecordState::Gone) StartOver(const_cast<fw::Control&>(control));
        return false;
    };
}

namespace {
[[maybe_unused]] const bool ruleInstalled =
    (InstallRecordMadeRule(),
     base::RegisterStateReset(base::StateLayer::Kit, nullptr, InstallRecordMadeRule));
} // namespace

} // namespace kit
