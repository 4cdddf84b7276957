/*
 * Binds a group of radio buttons to a field. SetItems builds one button per item, stacked
 * vertically, and ShowIndex keeps exactly the chosen one checked. Choose puts the record into
 * editing before it changes the shown index, then marks the link modified. DataChange maps the
 * field's text to an index through ValueOf, and UpdateData writes Value() back.
 */
#include "fw/ui/DBRadioGroup.h"

#include "fw/db/Field.h"
#include "fw/ui/Guard.h"
#include "fw/ui/Keys.h"

#include <algorithm>

namespace fw {

namespace {
constexpr int ItemHeight = 22;
constexpr int TopMargin = 20;
} // namespace

DBRadioGroup::DBRadioGroup(Control* parent, Component* owner) : ControlOf<QGroupBox>(parent, owner) {
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

void DBRadioGroup::SetItems(const std::vector<std::string>& items) {
    for (QRadioButton* b : buttons_)
        delete b;
    buttons_.clear();
    items_ = items;
    // Our own exclusivity: a refused choice must leave the shown one as it was.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(QString::fromStdString(items_[i]), this);
        b->setAutoExclusive(false);
        b->setFocusPolicy(Qt::NoFocus);
        // Item i sits at y = 20 + 22*i, so the third item is at 64. Its width is the group's width
        // less 20, but at least 40.
        b->setGeometry(10, TopMargin + static_cast<int>(i) * ItemHeight, std::max(width() - 20, 40),
                       ItemHeight);
        b->show();
        const int index = static_cast<int>(i);
        QObject::connect(b, &QRadioButton::clicked, [this, index] {
            Guarded([&] {
                // Qt has already checked the clicked button, so a refused choice restores the
                // previous check.
                if (!Choose(index)) ShowIndex(itemIndex_);
            });
        });
        buttons_.push_back(b);
    }
    // The previous index is kept only while it is still in range; otherwise nothing is checked.
    ShowIndex(itemIndex_ < static_cast<int>(items_.size()) ? itemIndex_ : -1);
}

std::string DBRadioGroup::ValueOf(int index) const {
    const auto i = static_cast<std::size_t>(index);
    // Uses the item's non-empty entry in values_, or else the index as text. For example, index 2
    // with no value gives "2".
    return i < values_.size() && !values_[i].empty() ? values_[i] : std::to_string(index);
}

void DBRadioGroup::ShowIndex(int index) {
    itemIndex_ = index;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(static_cast<int>(i) == index);
}

bool DBRadioGroup::Choose(int index) {
    // -1 (no choice) is accepted and anything past the last item is refused. The shown index
    // changes only after Edit succeeds.
    if (index < -1 || index >= static_cast<int>(items_.size())) return false;
    if (index == itemIndex_) return true;
    if (!RecordReady(*this) || !link_.Edit()) return false;
    ShowIndex(index);
    link_.SetModified();
    return true;
}

void DBRadioGroup::DataChange() {
    const TField* f = Field();
    int index = -1;
    if (f) {
        // A number stored as nothing is a zero.
        const bool number =
            f->DataType() == ftSmallint || f->DataType() == ftInteger || f->DataType() == ftWord;
        const std::string text = number && f->IsNull() ? std::string("0") : f->Text();
        for (int i = 0; i < static_cast<int>(items_.size()); ++i)
            if (ValueOf(i) == text) index = i;
    }
    ShowIndex(index);
}

void DBRadioGroup::UpdateData() {
    if (TField* f = Field()) f->SetText(Value());
}

void DBRadioGroup::Loaded() {
    ControlOf<QGroupBox>::Loaded();
    DataChange();
}

bool DBRadioGroup::WantsKey(std::uint16_t key, Shift shift) const {
    if (shift == ssNone && (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT)) return true;
    return ControlOf<QGroupBox>::WantsKey(key, shift);
}

void DBRadioGroup::KeyDown(std::uint16_t& key, Shift shift) {
    ControlOf<QGroupBox>::KeyDown(key, shift);
    if (shift != ssNone || items_.empty()) return;
    const int last = static_cast<int>(items_.size()) - 1;
    if (key == VK_UP || key == VK_LEFT) {
        // Up on the first item stays at 0, because Choose accepts the same index. With no choice
        // made, both directions pick item 0.
        Choose(std::max(0, itemIndex_ - 1));
        key = 0;
    } else if (key == VK_DOWN || key == VK_RIGHT) {
        Choose(itemIndex_ < 0 ? 0 : std::min(last, itemIndex_ + 1));
        key = 0;
    }
}

void DBRadioGroup::ExitCheck() {
    link_.UpdateRecord();
}

} // namespace fw
