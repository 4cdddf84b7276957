#pragma once
// The lookup a picker writes its chosen code into: the caller's active control when it is a lookup combo.
// Key edits and plain edits are no targets.

#include "fw/db/DataSet.h"
#include "fw/ui/Control.h"

#include <cstdint>
#include <string>

namespace fw {
class DBLookupCombo;
}

namespace registers {

class PickTarget {
public:
    PickTarget() = default;
    explicit operator bool() const { return combo_ != nullptr; }
    std::string Text() const;
    // The field's name as its dialogs give it.
    std::string Name() const;
    // The code as if typed and confirmed: a kit lookup settles it into its field at once.
    void SetText(const std::string& text);
    void SelectAll();
    // The dataset of the field the lookup edits.
    fw::TDataSet* DataSet() const;
    // The lookup lists only some rows of the picked table (the post offices of the company's country, the
    // groups of the article's supplier): the first of the record's fields that its list follows and the
    // picked row does not, or null when the row is one of the list.
    const fw::TField* OutsideList(const fw::TDataSet& picked) const;
    // What the record gives the field of the lookup's list (the supplier of an article's groups, the unit
    // of its packing): a picker of such a list opens on it. Zero when the lookup lists no such field or
    // names another table.
    std::int32_t ListLink(const std::string& table, const std::string& field) const;
    // The field's value (the key of the row it names), when the lookup names a row of the table.
    std::int32_t Value(const std::string& table) const;
    // The picked table's row is the one the field names.
    bool Names(const fw::TDataSet& picked) const;
    // The lookup lists rows of the picked table.
    bool Lists(const fw::TDataSet& picked) const;

private:
    friend PickTarget PickTargetOf(fw::Control* control);
    fw::DBLookupCombo* combo_ = nullptr;
};

PickTarget PickTargetOf(fw::Control* control);

} // namespace registers
