/*
 * Wraps the lookup combo that a picker writes into. Every method reads through the combo, or, for
 * a kit::LookupControl that has been Analysed, through its lookup table and that table's master
 * record. Table names are compared case-insensitively. ListMasterFields and ListIndexFields are
 * paired by position, up to the shorter list, to relate the record's fields to the list's index
 * fields. The methods dereference combo_, so callers test the target first; PickTargetOf leaves it
 * null for any control that is not a combo.
 */
#include "registers/PickTarget.h"

#include "base/Text.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "fw/ui/DBLookupCombo.h"
#include "fw/ui/Form.h"
#include "kit/LookupFields.h"

#include <algorithm>

namespace registers {

std::string PickTarget::Text() const {
    return combo_->Text();
}

std::string PickTarget::Name() const {
    // The name is taken in this order: the lookup's DisplayName, then the label of the field it
    // edits, then the control's own name.
    if (auto* lookup = dynamic_cast<kit::LookupControl*>(combo_); lookup && !lookup->DisplayName.empty())
        return lookup->DisplayName;
    return combo_->Field() ? combo_->Field()->DisplayLabel() : combo_->Name();
}

void PickTarget::SetText(const std::string& text) {
    combo_->SetText(text);
    // The picked code is the field's value at once, settled as Enter settles a typed one.
    if (fw::Form* form = combo_->ParentForm()) form->Leave(fw::Road::PickerWriteBack, combo_);
}

void PickTarget::SelectAll() {
    combo_->SelectAll();
}

fw::TDataSet* PickTarget::DataSet() const {
    return combo_->DataSet();
}

// Given master fields "Zemlja;Posta" and index fields "Zemlja;Code", the record's Zemlja is
// compared with the picked row's Zemlja, and Posta with Code. If the record holds 1 and the picked
// row 2, the record's Zemlja field is returned.
const fw::TField* PickTarget::OutsideList(const fw::TDataSet& picked) const {
    auto* lookup = dynamic_cast<kit::LookupControl*>(combo_);
    fw::TTable* table = lookup ? lookup->LookupTable() : nullptr;
    const auto* pickedTable = dynamic_cast<const fw::TTable*>(&picked);
    // Returns null when the lookup is not analysed, has no table, or lists a different table than
    // the picked one.
    if (!table || !pickedTable || !lookup->Analysed ||
        base::UpperCase(table->TableName()) != base::UpperCase(pickedTable->TableName()))
        return nullptr;
    const fw::TDataSource* master = table->MasterSource();
    if (!master || !master->DataSet()) return nullptr;
    // In its list the lookup table follows the record's fields on the first fields of its index.
    const std::vector<std::string> from = fw::SplitFieldNames(lookup->ListMasterFields);
    const std::vector<std::string> to = fw::SplitFieldNames(lookup->ListIndexFields);
    for (std::size_t i = 0; i < std::min(from.size(), to.size()); ++i) {
        const fw::TField* own = master->DataSet()->FindField(from[i]);
        const fw::TField* row = picked.FindField(to[i]);
        // A field missing on either side is skipped. Values are compared as strings.
        if (own && row && own->AsString() != row->AsString()) return own;
    }
    return nullptr;
}

namespace {
// True only for an analysed lookup whose table has the given name, ignoring case. A null lookup
// gives false.
bool NamesTable(const kit::LookupControl* lookup, const std::string& table) {
    const fw::TTable* t = lookup ? lookup->LookupTable() : nullptr;
    return t && lookup->Analysed && base::UpperCase(t->TableName()) == base::UpperCase(table);
}
} // namespace

// Finds the position of field among the index fields, ignoring case, and returns the record's
// value at the same position among the master fields. The result is 0 when nothing matches, the
// master record is empty, or the master field does not exist.
std::int32_t PickTarget::ListLink(const std::string& table, const std::string& field) const {
    auto* lookup = dynamic_cast<kit::LookupControl*>(combo_);
    if (!NamesTable(lookup, table)) return 0;
    const fw::TDataSource* master = lookup->LookupTable()->MasterSource();
    if (!master || !master->DataSet() || master->DataSet()->IsEmpty()) return 0;
    const std::vector<std::string> from = fw::SplitFieldNames(lookup->ListMasterFields);
    const std::vector<std::string> to = fw::SplitFieldNames(lookup->ListIndexFields);
    for (std::size_t i = 0; i < std::min(from.size(), to.size()); ++i)
        if (base::UpperCase(to[i]) == base::UpperCase(field))
            if (const fw::TField* own = master->DataSet()->FindField(from[i]))
                return static_cast<std::int32_t>(own->AsInteger());
    return 0;
}

std::int32_t PickTarget::Value(const std::string& table) const {
    auto* lookup = dynamic_cast<kit::LookupControl*>(combo_);
    // The result is 0 for another table, for a lookup with no field, and for an empty dataset.
    if (!NamesTable(lookup, table) || !lookup->Field() || !lookup->DataSet() || lookup->DataSet()->IsEmpty())
        return 0;
    return static_cast<std::int32_t>(lookup->Field()->AsInteger());
}

// Only a TTable can be listed: any other dataset gives false.
bool PickTarget::Lists(const fw::TDataSet& picked) const {
    const auto* table = dynamic_cast<const fw::TTable*>(&picked);
    return table && NamesTable(dynamic_cast<kit::LookupControl*>(combo_), table->TableName());
}

bool PickTarget::Names(const fw::TDataSet& picked) const {
    // An empty picked dataset gives no key, and so gives false. The key is read from the picked
    // row on the combo's LookupField and compared with the edited field as text.
    const fw::TField* key = picked.IsEmpty() ? nullptr : picked.FindField(combo_->LookupField());
    return Lists(picked) && key && combo_->Field() && key->AsString() == combo_->Field()->AsString();
}

// A control that is not a DBLookupCombo gives a target that tests false.
PickTarget PickTargetOf(fw::Control* control) {
    PickTarget target;
    target.combo_ = dynamic_cast<fw::DBLookupCombo*>(control);
    return target;
}

} // namespace registers
