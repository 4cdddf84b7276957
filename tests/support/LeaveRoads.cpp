/*
 * Gives tests one shared table of the ways a user leaves a control or form (keys, a click, the
 * close paths, the program's end, a picker's write-back), each tagged with its fw::Road. It also
 * offers filters over that table, a way to change a control's value as a user would, and loops
 * that run a check per way or per control and way. A test picks ways with WaysOf or WaysAway and
 * changes a value with ChangeValue. It then drives ForEachWay or ForEachControlAndWay, which trace
 * each case and record how many ran.
 */
#include "tests/support/LeaveRoads.h"

#include "fw/ui/Application.h"
#include "fw/ui/DBLookupCombo.h"
#include "fw/ui/DBRadioGroup.h"
#include "fw/ui/Form.h"
#include "fw/ui/Grid.h"
#include "fw/ui/StdCtrls.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace testsupport {

namespace {

// Keys go to the focused widget only when it sits in this form's window. With no focus, or focus
// in another window, they go to the form itself.
QWidget* Focused(fw::Form& form) {
    QWidget* w = QApplication::focusWidget();
    return w && w->window() == &form ? w : &form;
}

void Key(fw::Form& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(form), key, modifiers);
}

// Returns the first visible Button captioned "Izlaz" among all of the form's descendants. It
// returns nullptr when there is none, and the "Izlaz" way then falls back to a plain close.
fw::Button* IzlazButton(fw::Form& form) {
    for (QWidget* w : form.findChildren<QWidget*>())
        if (auto* b = dynamic_cast<fw::Button*>(w); b && b->isVisible() && b->Caption() == "Izlaz") return b;
    return nullptr;
}

// Types per character: Croatian letters are not Latin-1, which QTest's own helpers send.
void Type(QWidget* w, const std::string& text) {
    // Each character is sent as its own key event with Key_unknown and the character as its text,
    // so the widget receives the text itself.
    for (QChar ch : QString::fromStdString(text))
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

const std::vector<LeaveWay>& LeaveWays() {
    using fw::Road;
    // Built once, on the first call. One road can carry several names: Tab has two and Close has
    // four, so filtering by a road yields all of them.
    static const std::vector<LeaveWay> ways = {
        {Road::Enter, "Enter", [](fw::Form& f, fw::Control*) { Key(f, Qt::Key_Return); }},
        {Road::Tab, "Tab", [](fw::Form& f, fw::Control*) { Key(f, Qt::Key_Tab); }},
        {Road::Tab, "Shift+Tab",
         [](fw::Form& f, fw::Control*) { Key(f, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {Road::Click, "a click",
         [](fw::Form&, fw::Control* other) {
             // The click lands 4 pixels from the other control's left edge, halfway down. With no
             // other control, this way does nothing.
             if (other)
                 QTest::mouseClick(&other->Widget(), Qt::LeftButton, {}, QPoint(4, other->Height() / 2));
         }},
        {Road::Arrow, "Down", [](fw::Form& f, fw::Control*) { Key(f, Qt::Key_Down); }},
        {Road::Page, "PgDn", [](fw::Form& f, fw::Control*) { Key(f, Qt::Key_PageDown); }},
        {Road::Close, "Esc", [](fw::Form& f, fw::Control*) { Key(f, Qt::Key_Escape); }},
        {Road::Close, "the close button", [](fw::Form& f, fw::Control*) { f.close(); }},
        {Road::Close, "\"Izlaz\"",
         [](fw::Form& f, fw::Control*) {
             if (fw::Button* izlaz = IzlazButton(f))
                 QTest::mouseClick(&izlaz->Widget(), Qt::LeftButton);
             else
                 f.close();
         }},
        {Road::Close, "Alt+F4", [](fw::Form& f, fw::Control*) { Key(f, Qt::Key_F4, Qt::AltModifier); }},
        // The program is asked to end: every form shown stores what is typed first (one that refuses keeps
        // the program going); a running program then ends.
        {Road::ProgramEnd, "the program's end",
         [](fw::Form&, fw::Control*) {
             fw::Application::Instance().Terminate();
             // Delivers the posted meta-call events at once, so any queued calls run before the
             // check continues.
             QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
         }},
        // A picker has put its chosen code into the control, as it was typed.
        {Road::PickerWriteBack, "a picker's write-back",
         [](fw::Form& f, fw::Control*) { f.Leave(fw::Road::PickerWriteBack, f.ActiveControl()); }},
    };
    return ways;
}

// Results keep the order of LeaveWays, not of roads. A road listed twice adds nothing more, and an
// empty list gives no ways.
std::vector<LeaveWay> WaysOf(std::initializer_list<fw::Road> roads) {
    std::vector<LeaveWay> ways;
    for (const LeaveWay& way : LeaveWays())
        if (std::find(roads.begin(), roads.end(), way.Road) != roads.end()) ways.push_back(way);
    return ways;
}

std::vector<LeaveWay> WaysAway() {
    using fw::Road;
    // PgDn and the picker's write-back are left out.
    return WaysOf({Road::Enter, Road::Tab, Road::Click, Road::Arrow, Road::Close, Road::ProgramEnd});
}

const char* NameOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit:
        return "edit";
    case ControlKind::Lookup:
        return "lookup";
    case ControlKind::Memo:
        return "memo";
    case ControlKind::CheckBox:
        return "check box";
    case ControlKind::RadioGroup:
        return "radio group";
    case ControlKind::Grid:
        return "grid";
    case ControlKind::Other:
        // Other, like any value outside the enum, falls through to the final "other".
        break;
    }
    return "other";
}

ControlKind KindOf(const fw::Control& control) {
    // ChangeValue casts a lookup to fw::Edit&, so a lookup is also an Edit. It must be tested
    // first, or every lookup would come back as an edit.
    if (dynamic_cast<const fw::DBLookupCombo*>(&control)) return ControlKind::Lookup;
    if (dynamic_cast<const fw::Edit*>(&control)) return ControlKind::Edit;
    if (dynamic_cast<const fw::Memo*>(&control)) return ControlKind::Memo;
    if (dynamic_cast<const fw::CheckBox*>(&control)) return ControlKind::CheckBox;
    if (dynamic_cast<const fw::DBRadioGroup*>(&control)) return ControlKind::RadioGroup;
    if (dynamic_cast<const fw::Grid*>(&control)) return ControlKind::Grid;
    return ControlKind::Other;
}

void ChangeValue(fw::Control& control, const std::string& text) {
    control.SetFocus();
    switch (KindOf(control)) {
    case ControlKind::Edit:
    case ControlKind::Lookup:
        // Selecting everything first makes the typed text replace the old value instead of being
        // inserted into it.
        dynamic_cast<fw::Edit&>(control).SelectAll();
        Type(&control.Widget(), text);
        break;
    case ControlKind::Memo:
        dynamic_cast<fw::Memo&>(control).selectAll();
        Type(&control.Widget(), text);
        break;
    case ControlKind::CheckBox:
        QTest::keyClick(&control.Widget(), Qt::Key_Space);
        break;
    case ControlKind::RadioGroup: {
        // A click of the user's: the button checks itself first.
        auto& group = dynamic_cast<fw::DBRadioGroup&>(control);
        const QList<QRadioButton*> buttons = group.findChildren<QRadioButton*>();
        // Clicks the button after the current one, wrapping round. With 3 buttons and ItemIndex 2
        // that is (2+1)%3 = 0, the first; with ItemIndex -1 it is also the first. An empty group
        // is left as it is.
        if (!buttons.empty())
            buttons[static_cast<qsizetype>((group.ItemIndex() + 1) % static_cast<int>(buttons.size()))]
                ->click();
        break;
    }
    case ControlKind::Grid: {
        // The cell editor opens as a double click opens it; the keys go into it.
        auto& view = dynamic_cast<QAbstractItemView&>(control.Widget());
        view.edit(view.currentIndex());
        // If no editor opened, focus stays on the view and nothing is typed.
        if (QApplication::focusWidget() != &view) Type(QApplication::focusWidget(), text);
        break;
    }
    case ControlKind::Other:
        break;
    }
}

int ForEachWay(const std::vector<LeaveWay>& ways, const std::function<void(const LeaveWay&)>& check) {
    int cases = 0;
    for (const LeaveWay& way : ways) {
        SCOPED_TRACE(std::string("left by ") + way.Name);
        check(way);
        ++cases;
    }
    ::testing::Test::RecordProperty("leave_cases", cases);
    return cases;
}

// Runs controls times ways checks; 3 controls with the 6 roads of WaysAway (9 ways) give 27. The
// traces nest the control's name outside the way's name.
int ForEachControlAndWay(const std::vector<std::string>& controls, const std::vector<LeaveWay>& ways,
                         const std::function<void(const std::string& control, const LeaveWay&)>& check) {
    int cases = 0;
    for (const std::string& control : controls) {
        SCOPED_TRACE(control);
        for (const LeaveWay& way : ways) {
            SCOPED_TRACE(std::string("left by ") + way.Name);
            check(control, way);
            ++cases;
        }
    }
    ::testing::Test::RecordProperty("leave_cases", cases);
    return cases;
}

} // namespace testsupport
