/*
 * Checks how a key travels through a form and its controls: a key-down phase with the virtual key
 * and shift state, then a character phase with the character in code page 1250. With KeyPreview
 * set, the form's handler sees each phase before the control's, and either handler may clear or
 * change what it is given. KeyForm logs every phase, and its flags let the form clear keys or map
 * characters and let the edit clear characters. The fixture shows the form active and focuses the
 * first edit before each test. Further cases cover exceptions, Tab order, buttons, a form freed
 * mid-key and boxes opened from a key.
 */
#include "FormTesting.h"
#include "fw/ui/Guard.h"
#include "fw/ui/StdCtrls.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {

using fwtest::ShowActive;

struct KeyForm : fw::Form {
    explicit KeyForm(fw::Component* owner) : Form(owner) {
        resize(300, 120);
        edit = new fw::Edit(this);
        edit->SetBounds(10, 10, 200, 24);
        edit->SetName("eFirst");
        next = new fw::Edit(this);
        next->SetBounds(10, 40, 200, 24);
        // The form logs the key and the shift state as numbers and clears the key to 0 when
        // formClearsKey is set.
        OnKeyDown = [this](fw::Component&, std::uint16_t& key, fw::Shift shift) {
            log.push_back("form down " + std::to_string(key) + "/" + std::to_string(shift));
            if (formClearsKey) key = 0;
        };
        OnKeyPress = [this](fw::Component&, std::uint8_t& ch) {
            log.push_back("form press " + std::to_string(ch));
            // A non-zero formMapsChar replaces the character before the edit sees it.
            if (formMapsChar) ch = formMapsChar;
        };
        edit->OnKeyDown = [this](fw::Component&, std::uint16_t& key, fw::Shift) {
            log.push_back("edit down " + std::to_string(key));
        };
        edit->OnKeyPress = [this](fw::Component&, std::uint8_t& ch) {
            log.push_back("edit press " + std::to_string(ch));
            if (editClearsChar) ch = 0;
        };
    }
    fw::Edit* edit;
    fw::Edit* next;
    std::vector<std::string> log;
    bool formClearsKey = false;
    std::uint8_t formMapsChar = 0;
    bool editClearsChar = false;
};

class KeyRouting : public ::testing::Test {
protected:
    void SetUp() override {
        form = fw::MakeForm<KeyForm>();
        ShowActive(*form);
        form->edit->SetFocus();
    }
    std::unique_ptr<KeyForm> form;
};

TEST_F(KeyRouting, WithKeyPreviewTheFormSeesEachPhaseFirst) {
    form->KeyPreview = true;
    QTest::keyClick(form->edit, Qt::Key_A);
    EXPECT_EQ(form->log,
              (std::vector<std::string>{"form down 65/0", "edit down 65", "form press 97", "edit press 97"}));
    EXPECT_EQ(form->edit->Text(), "a");
}

TEST_F(KeyRouting, WithoutKeyPreviewOnlyTheControlSeesTheKey) {
    QTest::keyClick(form->edit, Qt::Key_B);
    // Without KeyPreview the form's handlers are never called.
    EXPECT_EQ(form->log, (std::vector<std::string>{"edit down 66", "edit press 98"}));
    EXPECT_EQ(form->edit->Text(), "b");
}

TEST_F(KeyRouting, ClearingTheKeyDoesNotCancelTheCharacter) {
    form->KeyPreview = true;
    form->formClearsKey = true;
    QTest::keyClick(form->edit, Qt::Key_C);
    // The control's key-down phase is skipped, the character still arrives and is typed.
    EXPECT_EQ(form->log, (std::vector<std::string>{"form down 67/0", "form press 99", "edit press 99"}));
    // The cleared key does not stop the character, so "c" is still typed.
    EXPECT_EQ(form->edit->Text(), "c");
}

TEST_F(KeyRouting, ClearedOrChangedCharactersDecideWhatIsTyped) {
    form->KeyPreview = true;
    form->editClearsChar = true;
    QTest::keyClick(form->edit, Qt::Key_D);
    // A cleared character types nothing, and a mapped one types the new character, 'X' for 'd'.
    EXPECT_EQ(form->edit->Text(), "");
    form->editClearsChar = false;
    form->formMapsChar = 'X';
    QTest::keyClick(form->edit, Qt::Key_D);
    EXPECT_EQ(form->edit->Text(), "X");
}

TEST_F(KeyRouting, CroatianLettersArriveAsCodePage1250AndAreTyped) {
    form->KeyPreview = true;
    fwtest::Type(form->edit, QString::fromUtf8("šđ"));
    // Each letter logs four entries (form down, edit down, form press, edit press), so š's press
    // is at index 2 and đ's at 4 + 2 = 6.
    EXPECT_EQ(form->log[0].substr(0, 9), "form down");
    EXPECT_EQ(form->log[2], "form press 154"); // š = 0x9A
    EXPECT_EQ(form->log[6], "form press 240"); // đ = 0xF0
    EXPECT_EQ(form->edit->Text(), "šđ");
}

TEST_F(KeyRouting, AnAltLetterNoButtonTakesTypesNothing) {
    QTest::keyClick(form->edit, Qt::Key_A);
    QTest::keyClick(form->edit, Qt::Key_D, Qt::AltModifier);
    // Alt+D and Alt+5 type nothing because no button takes them, so the text stays "a".
    QTest::keyClick(form->edit, Qt::Key_5, Qt::AltModifier);
    EXPECT_EQ(form->edit->Text(), "a");
    EXPECT_EQ(form->log.back(), "edit down 53"); // the key itself still reaches the control
}

TEST_F(KeyRouting, CtrlEnterGivesNoEnterCharacter) {
    form->KeyPreview = true;
    // With Ctrl held, the character phase carries 10 instead of the 13 a plain Enter gives.
    QTest::keyClick(form->edit, Qt::Key_Return, Qt::ControlModifier);
    // The Ctrl key itself comes first, as on a real keyboard.
    EXPECT_EQ(form->log, (std::vector<std::string>{"form down 17/4", "edit down 17", "form down 13/4",
                                                   "edit down 13", "form press 10", "edit press 10"}));
}

TEST_F(KeyRouting, ClearedBackspaceDeletesNothing) {
    form->edit->SetText("ab");
    form->edit->setCursorPosition(2);
    form->editClearsChar = true;
    // Backspace deletes in the character phase, so clearing its character keeps "ab", and an
    // uncleared one removes the "b".
    QTest::keyClick(form->edit, Qt::Key_Backspace);
    EXPECT_EQ(form->edit->Text(), "ab");
    form->editClearsChar = false;
    QTest::keyClick(form->edit, Qt::Key_Backspace);
    EXPECT_EQ(form->edit->Text(), "a");
}

TEST_F(KeyRouting, AKeyThatMovedTheFocusIsNotTypedIntoTheNewControl) {
    form->KeyPreview = true;
    form->OnKeyPress = [this](fw::Component&, std::uint8_t& ch) {
        // The focus moves during the form's character phase, and the character reaches neither the
        // old edit nor the new one.
        if (ch == 'z') form->next->SetFocus();
    };
    QTest::keyClick(form->edit, Qt::Key_Z);
    EXPECT_EQ(form->ActiveControl(), form->next);
    EXPECT_EQ(form->edit->Text(), "");
    EXPECT_EQ(form->next->Text(), "");
}

TEST_F(KeyRouting, AnExceptionInAHandlerIsShownOnceAndEscNever) {
    fw::MessageRecorder recorder;
    form->edit->OnKeyDown = [](fw::Component&, std::uint16_t& key, fw::Shift) {
        if (key == 'E') throw base::Exception("Greška: neispravan unos");
        if (key == 'S') base::RaiseCancel();
        if (key == 'A') throw base::Abort();
    };
    QTest::keyClick(form->edit, Qt::Key_E);
    QTest::keyClick(form->edit, Qt::Key_S);
    QTest::keyClick(form->edit, Qt::Key_A);
    // Only the plain exception is shown; RaiseCancel and Abort are expected to pass without a
    // message.
    EXPECT_EQ(recorder.Messages, std::vector<std::string>{"Greška: neispravan unos"});
}

TEST_F(KeyRouting, TabMovesInTabOrderAndShiftTabBack) {
    QTest::keyClick(form->edit, Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl(), form->next);
    EXPECT_EQ(QApplication::focusWidget(), form->next);
    QTest::keyClick(form->next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl(), form->edit);
    // Tab order 1 puts edit after next, so a Tab from edit wraps to next.
    form->edit->SetTabOrder(1);
    QTest::keyClick(form->edit, Qt::Key_Tab);
    EXPECT_EQ(form->ActiveControl(), form->next); // wraps to the first, which is now "next"
}

} // namespace

namespace {

TEST_F(KeyRouting, EnterNoFormUsesGoesThroughBothPhases) {
    form->KeyPreview = true;
    QTest::keyClick(form->edit, Qt::Key_Return);
    // With no default button on the form, Enter goes through both phases as 13.
    EXPECT_EQ(form->log,
              (std::vector<std::string>{"form down 13/0", "edit down 13", "form press 13", "edit press 13"}));
}

TEST_F(KeyRouting, EnterOnAFocusedButtonPressesItOnceAndEndsThere) {
    form->KeyPreview = true;
    auto* button = new fw::Button(form.get());
    int clicks = 0;
    button->OnClick = [&](fw::Component&) { ++clicks; };
    button->SetFocus();
    QTest::keyClick(button, Qt::Key_Return);
    // Return on the focused button clicks it once.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form->log.empty()); // no key phases: nothing can move the focus after the click
    EXPECT_EQ(form->ActiveControl(), button);
    QTest::keyClick(button, Qt::Key_Space); // the button's own key
    EXPECT_EQ(clicks, 2);
}

} // namespace

namespace {

TEST_F(KeyRouting, AWindowWithoutAFocusedWidgetStillTypesIntoItsActiveControl) {
    form->edit->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // After clearFocus the key is sent to the form itself, yet it reaches the active edit, which
    // gets the focus back; only edit entries appear since KeyPreview is off.
    QTest::keyClick(form.get(), Qt::Key_Q);
    EXPECT_EQ(form->edit->Text(), "q");
    EXPECT_EQ(QApplication::focusWidget(), form->edit);
    EXPECT_EQ(form->log, (std::vector<std::string>{"edit down 81", "edit press 113"}));
}

} // namespace

namespace {

TEST_F(KeyRouting, AHandlerMayFreeTheFormInTheMiddleOfAKey) {
    form->KeyPreview = true;
    form->OnKeyDown = [this](fw::Component&, std::uint16_t& key, fw::Shift) {
        // Resetting the fixture's pointer deletes the form while its own key-down handler runs,
        // and the QPointer shows that the edit went with it.
        if (key == 'X') form.reset();
    };
    QPointer<QWidget> edit(form->edit);
    QTest::keyPress(form->edit, Qt::Key_X); // no release: the widget is gone
    EXPECT_EQ(form, nullptr);
    EXPECT_TRUE(edit.isNull());
}

} // namespace

namespace {

// A box with a default and a cancel button.
struct Box : fw::Form {
    // Box has no owner, so it can live on the stack of the event filter that opens it.
    Box() : Form(nullptr) {
        resize(200, 80);
        ok = new fw::Button(this);
        ok->SetBounds(10, 10, 80, 24);
        ok->Default = true;
        ok->ModalResult = fw::mrOk;
        no = new fw::Button(this);
        no->SetBounds(100, 10, 80, 24);
        no->Cancel = true;
        no->ModalResult = fw::mrCancel;
    }
    fw::Button* ok;
    fw::Button* no;
};

// Opens the box from the widget's own handling of Page Down, as a grid's scroll onto a record check does,
// and presses the key in it: the box's result, or none when the key did nothing.
struct BoxOnPageDown : QObject {
    Qt::Key pressed = Qt::Key_Return;
    std::vector<int> results;
    // Only Page Down presses are taken, and returning true consumes them so the edit never sees
    // the key.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_PageDown)
            return false;
        Box box;
        // The zero timer runs inside the box's modal loop, and the box outlives it because
        // ShowModal returns before the filter's frame ends.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(box.ok, pressed);
            // A key that leaves no result sets -1, so the modal loop still ends.
            if (box.ModalResult() == fw::mrNone) box.SetModalResult(-1);
        });
        results.push_back(box.ShowModal());
        return true;
    }
};

TEST_F(KeyRouting, ABoxOpenedByAKeyTheWidgetHandlesTakesEnterAndEsc) {
    BoxOnPageDown boxes;
    form->edit->installEventFilter(&boxes);
    QTest::keyClick(form->edit, Qt::Key_PageDown);
    boxes.pressed = Qt::Key_Escape;
    QTest::keyClick(form->edit, Qt::Key_PageDown);
    // Return presses the default button and Esc the cancel button in a box opened while the edit
    // handles a key.
    EXPECT_EQ(boxes.results, (std::vector<int>{fw::mrOk, fw::mrCancel}));
    // The form's own keys are routed again after the box.
    QTest::keyClick(form->edit, Qt::Key_Z);
    // A plain key is typed into the edit again after the box.
    EXPECT_EQ(form->edit->Text(), "z");
}

// An edit's own right-click menu takes its keys itself: Esc closes the menu and reaches neither the form nor
// the edit (one Esc, one thing).
TEST_F(KeyRouting, EscInAnEditsRightClickMenuClosesOnlyTheMenu) {
    form->KeyPreview = true;
    QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(5, 5),
                                form->edit->mapToGlobal(QPoint(5, 5)));
    // A mouse context-menu event makes the edit open its own popup menu.
    QApplication::sendEvent(form->edit, &menuAsked);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    form->log.clear();
    QTest::keyClick(menu, Qt::Key_Escape);
    // The menu may close after the key returns, so the test waits up to 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
    // The log was cleared after the menu opened, so any entry comes from the Esc, and the first
    // one is printed on failure.
    EXPECT_TRUE(form->log.empty()) << form->log.front();
    EXPECT_TRUE(form->isVisible());
}

} // namespace
