#include "registers/PickedRow.h"

#include "kit/MyTable.h"

namespace registers {

PickedRow::PickedRow() {
    source_.OnDataChange = [this](fw::TDataSource&, fw::TField* field) {
        if (!field) Follow();
    };
    source_.OnStateChange = [this](fw::TDataSource&) {
        // A table closed and opened again (put aside while idle) stands where it was put back: nobody moved.
        const bool active = Table() && Table()->State() != fw::dsInactive;
        if (active && !active_) last_ = Current();
        active_ = active;
    };
}

void PickedRow::Watch(fw::TDataSet* table, bool callersRow) {
    source_.SetDataSet(nullptr);
    chosen_.clear();
    madeBefore_.clear();
    source_.SetDataSet(table);
    active_ = table && table->State() != fw::dsInactive;
    opened_ = last_ = Current();
    openedOnCallersRow_ = callersRow;
    taken_ = false;
    madeBefore_ = MadeHere();
}

void PickedRow::Choose() {
    fw::TDataSet* t = Table();
    if (!t || t->State() != fw::dsBrowse) return;
    chosen_ = last_ = Current();
    taken_ = true;
}

void PickedRow::Stop() {
    source_.SetDataSet(nullptr);
    opened_.clear();
    last_.clear();
    chosen_.clear();
}

fw::TBookmark PickedRow::Current() const {
    fw::TDataSet* t = Table();
    // A table put aside while the form closes still stands on its row.
    if (!t || t->State() == fw::dsInactive) return {};
    try {
        return t->IsEmpty() ? fw::TBookmark() : t->GetBookmark();
    } catch (const std::exception&) {
        return {};
    }
}

fw::TBookmark PickedRow::MadeHere() const {
    const auto* kitTable = dynamic_cast<const kit::TMyTable*>(Table());
    return kitTable ? kitTable->MadeByUser : fw::TBookmark();
}

void PickedRow::Follow() {
    fw::TDataSet* t = Table();
    // A record being made or changed is no row yet: the post that ends it is followed.
    if (!t || t->State() != fw::dsBrowse) return;
    const fw::TBookmark now = Current();
    if (now == last_) return;
    bool left = false;
    try {
        // The row left is still in the list: the user went from it to this one.
        left = !last_.empty() && t->BookmarkValid(last_);
    } catch (const std::exception&) {
        left = false;
    }
    const fw::TBookmark made = MadeHere();
    const bool typed = !now.empty() && made == now && made != madeBefore_;
    chosen_ = left || typed ? now : fw::TBookmark();
    taken_ = false;
    last_ = now;
}

bool PickedRow::Chosen() const {
    fw::TDataSet* t = Table();
    if (!t || t->State() != fw::dsBrowse) return false;
    const fw::TBookmark now = Current();
    if (now.empty() || now != chosen_) return false;
    return now != opened_ || (taken_ && !openedOnCallersRow_);
}

} // namespace registers
