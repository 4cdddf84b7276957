/*
 * Implements a data-aware edit whose field holds a key of a lookup-table row while the edit shows
 * that row's display field, plus a drop-down table of lookup rows. Data-link changes run
 * DataChange and lookup-link changes run LookupChanged; both show text through SetValue and
 * ShowDisplay, which set the text without marking it typed. Changes the user makes through Change
 * set typed_, which keeps later updates from overwriting the text. DropDown attaches the model to
 * the lookup source only while the popup is open, and CloseUp or ListClosedByQt detach it again.
 * Keys in the popup pass through the Popup's event filter to OnKey.
 */
#include "fw/ui/DBLookupCombo.h"

#include "base/Text.h"
#include "fw/db/DataSet.h"
#include "fw/db/Field.h"
#include "fw/db/FieldDefs.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/Guard.h"

#include <functional>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace fw {

// Follows the lookup table: its moves may bring the row of the value the combo shows.
class DBLookupCombo::ListLink : public TDataLink {
public:
    explicit ListLink(DBLookupCombo& combo) : combo_(combo) {}

protected:
    // Both a change of activity and a record move may make the row holding value_ current, so each
    // one reruns LookupChanged.
    void ActiveChanged() override { combo_.LookupChanged(); }
    void RecordChanged(TField*) override { combo_.LookupChanged(); }

private:
    DBLookupCombo& combo_;
};

namespace {

// The list: a table view that follows the lookup table's current row and moves it as the user moves.
class LookupList : public QTableView {
public:
    LookupList(DataSetModel& model, QWidget* parent) : QTableView(parent), model_(model) {
        setModel(&model_);
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        setEditTriggers(NoEditTriggers);
        setTabKeyNavigation(false);
        verticalHeader()->setVisible(false);
        horizontalHeader()->setVisible(false);
        // The model reports each current-row change of the lookup table so the view follows it.
        // The destructor clears this callback because it captures this.
        model_.OnCurrentRowChanged = [this](int row) { Follow(row); };
    }
    ~LookupList() override {
        model_.OnCurrentRowChanged = nullptr;
        setModel(nullptr);
    }
    // following_ marks selection changes made here, so that currentChanged does not push them back
    // into the data set as a user move. A negative row clears the current index.
    void Follow(int row) {
        following_ = true;
        if (row < 0) {
            setCurrentIndex({});
        } else {
            setCurrentIndex(model_.index(row, FirstShownColumn()));
            scrollTo(currentIndex());
        }
        following_ = false;
    }
    // Letters belong to the edit, not to Qt's own search.
    void keyboardSearch(const QString&) override {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QTableView::currentChanged(current, previous);
        // Skips changes made by Follow, invalid indices and moves between columns of the same row.
        if (following_ || !current.isValid() || current.row() == previous.row()) return;
        const bool moved = Guarded([&] { model_.MoveToRow(current.row()); });
        // If the move failed (Guarded reported false) or the data set settled on another row, the
        // view snaps back to the data set's actual current row.
        if (!moved || model_.CurrentRow() != current.row()) Follow(model_.CurrentRow());
    }

private:
    // The first column that ShowColumns left visible, so the current index sits on a shown cell.
    // Returns 0 when every column is hidden or there are none.
    int FirstShownColumn() const {
        for (int c = 0; c < model_.columnCount(); ++c)
            if (!isColumnHidden(c)) return c;
        return 0;
    }
    DataSetModel& model_;
    bool following_ = false;
};

} // namespace

// The drop-down frame: a top-level popup (no control of ours, so its keys never reach the form's key
// handling); it tells the combo when Qt closed it (a click elsewhere).
class DBLookupCombo::Popup : public QFrame {
public:
    // The frame has no parent widget; the combo owns it through popup_.
    Popup() : QFrame(nullptr, Qt::Popup) {
        setFrameShape(QFrame::Box);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
    }
    std::function<void()> OnHidden;
    std::function<bool(QKeyEvent&)> OnKey;

protected:
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        // Qt hides a popup on a click outside it, so this is how the combo learns of a close it
        // did not make.
        if (OnHidden) Guarded(OnHidden);
    }
    // Installed on the list by the combo's constructor. A true result from OnKey consumes the key
    // before the list sees it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && OnKey) {
            bool used = false;
            Guarded([&] { used = OnKey(static_cast<QKeyEvent&>(*event)); });
            return used;
        }
        return QFrame::eventFilter(watched, event);
    }
};

DBLookupCombo::DBLookupCombo(Control* parent, Component* owner)
    : Edit(parent, owner), lookupLink_(std::make_unique<ListLink>(*this)),
      model_(std::make_unique<DataSetModel>()), popup_(std::make_unique<Popup>()) {
    link_.OnDataChange = [this] { DataChange(); };
    // The list is parented to the popup, so it is destroyed when popup_ is reset.
    list_ = new LookupList(*model_, popup_.get());
    popup_->layout()->addWidget(list_);
    list_->installEventFilter(popup_.get());
    popup_->OnHidden = [this] { ListClosedByQt(); };
    popup_->OnKey = [this](QKeyEvent& e) {
        switch (e.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Without Alt, navigation keys return false so the list moves its row, and through
            // currentChanged the lookup table's row. With Alt they close the list.
            if (!(e.modifiers() & Qt::AltModifier)) return false; // the list moves
            CloseUp();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            PickRow();
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            CloseUp();
            return true;
        default:
            break;
        }
        // Anything else closes the list and is the edit's.
        CloseUp();
        // After the popup is hidden, a fresh copy of the key is sent to the combo, so that a
        // letter, for example, goes into the edit's text.
        QKeyEvent copy(QEvent::KeyPress, e.key(), e.modifiers(), e.text());
        QApplication::sendEvent(this, &copy);
        return true;
    };
    QObject::connect(list_, &QTableView::doubleClicked, [this] { Guarded([this] { PickRow(); }); });
    // Hidden flags belong to column indices, so after a model reset the visibility is applied
    // again.
    QObject::connect(model_.get(), &QAbstractItemModel::modelReset,
                     [this] { GuardedEvent([this] { ShowColumns(); }); });
}

// Callbacks that capture this are cleared and both sources detached before popup_ is reset. This
// keeps hide or key events from the popup out of the combo while it is being destroyed.
DBLookupCombo::~DBLookupCombo() {
    DetachLink();
    popup_->OnHidden = nullptr;
    popup_->OnKey = nullptr;
    lookupLink_->SetDataSource(nullptr);
    model_->SetDataSource(nullptr);
    popup_.reset();
}

TDataSource* DBLookupCombo::LookupSource() const {
    return lookupLink_->DataSource();
}

void DBLookupCombo::SetLookupSource(TDataSource* source) {
    lookupLink_->SetDataSource(source);
}

TDataSet* DBLookupCombo::LookupDataSet() const {
    // Returns null while the lookup link is inactive, so callers treat an inactive table as no
    // table.
    return lookupLink_->Active() ? lookupLink_->DataSet() : nullptr;
}

void DBLookupCombo::SetLookupDisplay(const std::string& names) {
    lookupDisplay_ = names;
    ShowColumns();
}

void DBLookupCombo::SetReadOnly(bool readOnly) {
    link_.ReadOnly = readOnly;
    Edit::SetReadOnly(readOnly);
}

std::string DBLookupCombo::ShownField() const {
    const auto names = SplitFieldNames(lookupDisplay_);
    // For example "Name;Code" gives "Name", and an empty LookupDisplay gives lookupField_.
    return names.empty() ? lookupField_ : names.front();
}

// Looks only at the lookup table's current row and compares keys as strings. It returns false for
// no active table, an empty value, an empty table, a missing field, or a current row whose key
// differs.
bool DBLookupCombo::RowDisplay(const std::string& value, std::string& display) const {
    TDataSet* lookup = LookupDataSet();
    if (!lookup || value.empty() || lookup->IsEmpty()) return false;
    TField* key = lookup->FindField(lookupField_);
    TField* shown = lookup->FindField(ShownField());
    if (!key || !shown || key->AsString() != value) return false;
    display = shown->Text();
    return true;
}

void DBLookupCombo::ShowDisplay(const std::string& text) {
    // The Done guard resets showing_ even if SetText throws, so Change never misses a real user
    // edit afterwards.
    showing_ = true;
    struct Done {
        bool& b;
        ~Done() { b = false; }
    } done{showing_};
    if (text != Text()) SetText(text);
    typed_ = false;
}

// An empty value clears the text. When the shown field is the key field (compared
// case-insensitively), the value itself is shown. Otherwise the current row's text is shown if
// that row holds the value; if not, the old text stays and typed_ is cleared so that LookupChanged
// can fill the text in later.
void DBLookupCombo::SetValue(const std::string& value) {
    value_ = value;
    std::string display;
    if (value.empty())
        ShowDisplay("");
    else if (base::UpperCase(ShownField()) == base::UpperCase(lookupField_))
        ShowDisplay(value);
    else if (RowDisplay(value, display))
        ShowDisplay(display);
    else
        typed_ = false; // the lookup table brings the row's text when it gets there
}

void DBLookupCombo::Loaded() {
    Edit::Loaded();
    DataChange();
}

void DBLookupCombo::DataChange() {
    const TField* f = Field();
    const std::string value = f ? f->AsString() : std::string();
    // Typed text stays while the field keeps its value (a post or refresh of the record); the code on top
    // settles or takes it back.
    if (typed_ && value == value_) return;
    SetValue(value);
    std::string display;
    // SetValue left the old text in place, which may belong to another row, so it is cleared. When
    // the key itself is shown, the value is already the text.
    if (!value_.empty() && !RowDisplay(value_, display) &&
        base::UpperCase(ShownField()) != base::UpperCase(lookupField_))
        ShowDisplay("");
}

void DBLookupCombo::LookupChanged() {
    std::string display;
    // While the list is open, moving through it changes the lookup row but not the edit's text;
    // only PickRow takes a row's text.
    if (typed_ || ListVisible() || !RowDisplay(value_, display)) return;
    ShowDisplay(display);
}

void DBLookupCombo::Change() {
    // Only changes that did not come through ShowDisplay count as typed.
    if (!showing_) typed_ = true;
    Edit::Change();
}

bool DBLookupCombo::ListVisible() const {
    return popup_->isVisible();
}

QTableView& DBLookupCombo::List() const {
    return *list_;
}

void DBLookupCombo::ShowColumns() {
    // Compares case-insensitively. A column is shown when its field is named in LookupDisplay, or
    // LookupField when LookupDisplay is empty; every other column is hidden.
    const auto names = SplitFieldNames(lookupDisplay_.empty() ? lookupField_ : lookupDisplay_);
    const auto& columns = model_->Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        bool shown = false;
        for (const auto& n : names)
            shown = shown || base::UpperCase(n) == base::UpperCase(columns[c]->FieldName());
        list_->setColumnHidden(static_cast<int>(c), !shown);
    }
}

void DBLookupCombo::DropDown() {
    if (ListVisible() || !LookupSource()) return;
    model_->SetDataSource(LookupSource());
    ShowColumns();
    static_cast<LookupList*>(list_)->Follow(model_->CurrentRow());
    // The height fits 1 to 8 rows. With 20 rows and 30-pixel sections, for example, it is 8*30+4 =
    // 244 pixels; the width is at least 120.
    const int rows = std::clamp(model_->rowCount(), 1, 8);
    popup_->resize(std::max(Width(), 120), rows * list_->verticalHeader()->defaultSectionSize() + 4);
    popup_->move(ClientToScreen(QPoint(0, Height())));
    popup_->show();
    // The list gets the focus so that keys reach it and its event filter.
    list_->setFocus(Qt::PopupFocusReason);
}

void DBLookupCombo::CloseUp() {
    if (!ListVisible()) return;
    // closing_ makes the hideEvent raised by this hide return at once in ListClosedByQt. The Done
    // guard resets it afterwards.
    closing_ = true;
    struct Done {
        bool& b;
        ~Done() { b = false; }
    } done{closing_};
    popup_->hide();
    model_->SetDataSource(nullptr);
}

void DBLookupCombo::ListClosedByQt() {
    if (closing_) return;
    // Qt has already hidden the popup, so the base CloseUp returns at once. The call lets an
    // override of the virtual CloseUp run.
    model_->SetDataSource(nullptr);
    // The list is already gone: the code on top still closes its part.
    CloseUp();
}

// Takes the shown field of the lookup table's current row, setting and selecting the text only
// when it differs. typed_ is set even when the text is unchanged, so DataChange and LookupChanged
// keep it. With no table or an empty one, the text and typed_ stay as they were and the list still
// closes.
void DBLookupCombo::PickRow() {
    TDataSet* lookup = LookupDataSet();
    std::string text;
    if (lookup && !lookup->IsEmpty())
        if (TField* shown = lookup->FindField(ShownField())) text = shown->Text();
    if (lookup && !lookup->IsEmpty() && text != Text()) {
        SetText(text);
        SelectAll();
    }
    // The row taken is the user's choice, also the one the list opened on (whose text it shows already).
    if (lookup && !lookup->IsEmpty()) typed_ = true;
    CloseUp();
}

void DBLookupCombo::KeyDown(std::uint16_t& key, Shift shift) {
    Edit::KeyDown(key, shift);
    // F4 without modifiers toggles the list, and key = 0 consumes it.
    if (key == VK_F4 && shift == ssNone) {
        key = 0;
        if (ListVisible())
            CloseUp();
        else
            DropDown();
    } else if (ListVisible() && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT)) {
        // Keys that reach the edit while the list is open move the list.
        const Qt::Key qt = key == VK_UP      ? Qt::Key_Up
                           : key == VK_DOWN  ? Qt::Key_Down
                           : key == VK_PRIOR ? Qt::Key_PageUp
                                             : Qt::Key_PageDown;
        key = 0;
        QKeyEvent move(QEvent::KeyPress, qt, Qt::NoModifier);
        // Home and End are not translated here, so they stay the edit's keys.
        QApplication::sendEvent(list_, &move);
    }
}

bool DBLookupCombo::WantsKey(std::uint16_t key, Shift shift) const {
    // Return is always claimed; Escape is claimed only while the list is open.
    return Edit::WantsKey(key, shift) || key == VK_RETURN || (ListVisible() && key == VK_ESCAPE);
}

} // namespace fw
