#include "app/shell/CodeDialogs.h"
#include "app/shell/Hints.h"
#include "app/shell/MyDialog.h"
#include "app/shell/ScriptedDialogs.h"
#include "FormTesting.h"
#include "fw/ui/Guard.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

// Once the next modal window is active, sends it keys (to the focused widget).
void KeysWhenShown(std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys, QWidget** shown = nullptr) {
    // A zero-delay timer fires on the first pass of an event loop, which is the modal loop of the
    // box the caller opens next, so each KeysWhenShown call serves the box opened right after it.
    QTimer::singleShot(0, [keys, shown] {
        QWidget* w = QApplication::activeModalWidget();
        // With no active modal window the lambda stops here and sends no keys.
        ASSERT_NE(w, nullptr);
        (void)QTest::qWaitForWindowActive(w);
        // Hands the box back so a test can check which window received the keys.
        if (shown) *shown = w;
        for (auto [key, mods] : keys) {
            // Focus is read again before each key because a Tab moves it to another button, and
            // the next key must go there.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
            QTest::keyClick(target, key, mods);
        }
    });
}

TEST(MessageBox, EnterAnswersDaAndEscAnswersNe) {
    // Return lands on the button that has the focus when the box opens, so this also checks that
    // "Da" starts focused.
    KeysWhenShown({{Qt::Key_Return, Qt::NoModifier}});
    EXPECT_TRUE(app::AskYesNo("Želite li spremiti ?"));
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_FALSE(app::AskYesNo("Želite li spremiti ?"));
    // Tab to "&Ne", then Enter presses the focused button.
    KeysWhenShown({{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}});
    EXPECT_FALSE(app::AskYesNo("Želite li spremiti ?"));
    // The box object outlives the call, so its label still holds the last question asked.
    EXPECT_EQ(app::MyDialog.Pitanje->Tekst->Caption(), "Želite li spremiti ?");
}

TEST(MessageBox, TheFrameColourFollowsTheFocusedButton) {
    fw::TColor onShow = 0, afterTab = 0;
    // These reads run inside the box's modal loop while it is still open. Clicking the yes button
    // is what ends AskYesNo, so the call below returns true.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitForWindowActive(app::MyDialog.Pitanje);
        onShow = app::MyDialog.Pitanje->Shape2->PenColor();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        afterTab = app::MyDialog.Pitanje->Shape2->PenColor();
        app::MyDialog.Pitanje->DaButton->Click();
    });
    EXPECT_TRUE(app::AskYesNo("Pitanje"));
    EXPECT_EQ(onShow, 0xFF00u); // green on "&Da"
    EXPECT_EQ(afterTab, 0xFFu); // red on "&Ne"
}

TEST(MessageBox, InformationClosesWithEnterOrEsc) {
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    // ShowInfo returns nothing, so the checks below read the box after it has closed.
    app::ShowInfo("Greška: nema podataka!!!");
    EXPECT_FALSE(app::MyDialog.Pitanje->isVisible());
    // The information box switches Book to page 1 instead of the yes/no page.
    EXPECT_EQ(app::MyDialog.Pitanje->Book->PageIndex(), 1);
    EXPECT_EQ(app::MyDialog.Pitanje->Shape2->PenColor(), 0xFF0000u); // blue on "OK"
    KeysWhenShown({{Qt::Key_Return, Qt::NoModifier}});
    app::ShowInfo("Gotovo");
    EXPECT_FALSE(app::MyDialog.Pitanje->isVisible());
}

TEST(MessageBox, SizesFollowTheTextWithMinimumWidths) {
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    app::AskYesNo("Da?");
    // Short texts give the minimum client widths: 181 for the yes/no box and 70 for the
    // information box. One line of text gives both boxes the same height.
    EXPECT_EQ(app::MyDialog.Pitanje->ClientWidth(), 181);
    const int oneLineHeight = app::MyDialog.Pitanje->ClientHeight();
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    app::ShowInfo("OK");
    EXPECT_EQ(app::MyDialog.Pitanje->ClientWidth(), 70);
    EXPECT_EQ(app::MyDialog.Pitanje->ClientHeight(), oneLineHeight);
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    app::ShowInfo("Prvi red\r\nDrugi red\r\nTreći red");
    const int lineHeight = app::MyDialog.Pitanje->Tekst->fontMetrics().lineSpacing();
    // The three lines are separated by \r\n, so they must add at least two line spacings to the
    // one-line height, less two pixels.
    EXPECT_GE(app::MyDialog.Pitanje->ClientHeight(), oneLineHeight + 2 * lineHeight - 2);
    // Height = text + 2 x its top + the button panel and its inset; the box is centred.
    const auto* t = app::MyDialog.Pitanje->Tekst;
    EXPECT_EQ(app::MyDialog.Pitanje->ClientHeight(), t->Height() + 2 * t->Top() +
                                                         app::MyDialog.Pitanje->Panel->Height() +
                                                         app::MyDialog.Pitanje->Panel->Left());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The box is centred horizontally in the available area. For example, an area 1920 wide at x 0
    // and a box 181 wide give x = (1920 - 181) / 2 = 869.
    EXPECT_EQ(app::MyDialog.Pitanje->x(), screen.x() + (screen.width() - app::MyDialog.Pitanje->width()) / 2);
}

TEST(MessageBox, ALongTextStaysOnTheScreenAndWraps) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::string text;
    // Eighty copies of a 21-character phrase make a text far wider than the screen, so the box has
    // to cap its width and wrap the text.
    for (int i = 0; i < 80; ++i)
        text += "Dugačak tekst poruke ";
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    app::ShowInfo(text);
    EXPECT_LE(app::MyDialog.Pitanje->width(), screen.width());
    EXPECT_GE(app::MyDialog.Pitanje->x(), screen.x());
    // A text label taller than two lines shows that the text wrapped.
    EXPECT_GT(app::MyDialog.Pitanje->Tekst->Height(),
              2 * app::MyDialog.Pitanje->Tekst->fontMetrics().lineSpacing());
}

TEST(CodeDialogs, RealDialogsAnswerWithTheirKeysAndBeep) {
    // Beeps are recorded instead of sounded. Each dialog beeps once when shown, in call order,
    // with a value fixed by its kind.
    fw::MessageRecorder beeps;
    QWidget* shown = nullptr;
    KeysWhenShown({{Qt::Key_Return, Qt::NoModifier}}, &shown);
    EXPECT_TRUE(app::AskNovo("Šifarnik artikala", "A-100"));
    // The keys reached the new-code dialog, so AskNovo showed it as the modal window.
    EXPECT_EQ(shown, app::CodeDialogs.Novo_Dlg);
    EXPECT_EQ(app::CodeDialogs.Novo_Dlg->Caption(), "Šifarnik artikala");
    EXPECT_EQ(app::CodeDialogs.Novo_Dlg->Sifra->Caption(), "A-100");
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_FALSE(app::AskNovo("Šifarnik artikala", "A-100"));
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_FALSE(app::AskBrisi("Partneri", "P1"));
    KeysWhenShown({{Qt::Key_Return, Qt::NoModifier}});
    EXPECT_TRUE(app::AskStaro("Boje", "STARA", "NOVA"));
    EXPECT_EQ(app::CodeDialogs.Staro_Dlg->StaraSifra->Caption(), "STARA");
    EXPECT_EQ(app::CodeDialogs.Staro_Dlg->NovaSifra->Caption(), "NOVA");
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    // ShowNema returns true even when it is closed with Esc.
    EXPECT_TRUE(app::ShowNema("Boje", "X"));
    // Five dialogs give five beeps: two for AskNovo, then one each for AskBrisi, AskStaro and
    // ShowNema.
    EXPECT_EQ(beeps.Beeps, (std::vector<unsigned>{32, 32, 48, 16, 32}));
    EXPECT_EQ(app::CodeDialogs.Nema_Dlg->OKBtn->Caption(), "&U redu");
}

TEST(CodeDialogs, TheirTextsAreTheProgramsOwn) {
    KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
    app::AskBrisi("Partneri", "P1");
    EXPECT_EQ(app::CodeDialogs.Brisi_Dlg->HeaderPanel->Caption(), "Brisanje postojeće šifre :");
    EXPECT_EQ(app::CodeDialogs.Brisi_Dlg->Question->Caption(), "Želite li obrisati sve te podatke ?");
    EXPECT_EQ(app::CodeDialogs.Brisi_Dlg->OKBtn->Caption(), "&Da");
    EXPECT_EQ(app::CodeDialogs.Brisi_Dlg->CancelBtn->Caption(), "&Ne");
}

TEST(ScriptedDialogs, RecordCallsAndAnswerFromTheQueue) {
    app::ScriptedDialogs script;
    // The asking calls take answers in order: the yes/no box gets true and AskNovo gets false.
    script.Answer(true);
    script.Answer(false);
    EXPECT_TRUE(app::AskYesNo("Želite li da pokušam ponovno ?"));
    EXPECT_FALSE(app::AskNovo("Artikli", "A1"));
    EXPECT_FALSE(app::AskStaro("Artikli", "A1", "A2")); // queue empty: the default answer
    // ShowNema still returns true with the queue empty.
    EXPECT_TRUE(app::ShowNema("Artikli", "A3"));
    app::ShowInfo("Gotovo");
    // Every call is recorded in call order, information boxes included.
    ASSERT_EQ(script.Calls.size(), 5u);
    EXPECT_EQ(script.Calls[1].Kind, app::DialogKind::Novo);
    EXPECT_EQ(script.Calls[1].Caption, "Artikli");
    EXPECT_EQ(script.Calls[2].NewCode, "A2");
    // Texts() holds only the message-box texts (the yes/no question and the information), not
    // those of the code dialogs.
    EXPECT_EQ(script.Texts(), (std::vector<std::string>{"Želite li da pokušam ponovno ?", "Gotovo"}));
}

TEST(ScriptedDialogs, FailuresCaughtByTheGuardAreShownInTheInformationBox) {
    app::ScriptedDialogs script;
    // The message of a base::Exception reaches the information box. A cancel raised through
    // base::RaiseCancel shows nothing, so only one text is recorded.
    fw::Guarded([] { throw base::Exception("Greška: disk je pun"); });
    fw::Guarded([] { base::RaiseCancel(); });
    EXPECT_EQ(script.Texts(), std::vector<std::string>{"Greška: disk je pun"});
}

TEST(Hints, NoHintIsEverFoundAndTheCallsAreHarmless) {
    auto form = fw::MakeForm<fw::Form>();
    auto* edit = new fw::Edit(form.get());
    fwtest::ShowActive(*form);
    app::CloseHint();
    app::HideHintBox();
    app::ShowHintBox();
    // Every hint call does nothing: no hint is found or shown, and the edit keeps the focus it got
    // when the form was shown.
    EXPECT_FALSE(app::ShowFieldHint(edit, "GLOBAL", "ARTIKLI.DB", "Naziv"));
    EXPECT_FALSE(app::HintBoxExists());
    EXPECT_FALSE(app::Hints.HintBoxVisible);
    EXPECT_FALSE(app::Hints.HintFollowFocus);
    EXPECT_EQ(form->ActiveControl(), edit);
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

} // namespace

namespace {

// Every question box of the program answers its buttons' letters, with Alt or without (a letter means
// nothing to the focused button), whichever button has the focus.
TEST(QuestionBoxes, TheButtonsLettersAnswerWithAltOrAlone) {
    // Each box is asked once per key sequence below, seven times, so this test opens 28 modal
    // boxes.
    const std::vector<std::pair<std::string, std::function<bool()>>> boxes = {
        {"message box", [] { return app::AskYesNo("Želite li nastaviti ?"); }},
        {"new code", [] { return app::AskNovo("Šifarnik artikala", "A-100"); }},
        {"changed code", [] { return app::AskStaro("Boje", "STARA", "NOVA"); }},
        {"deleted code", [] { return app::AskBrisi("Partneri", "P1"); }}};
    using Keys = std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>;
    // Return after an ignored X answers yes, so each box opens with the yes button in effect. N
    // answers no whether alone or with Alt or Shift. After a Tab has moved the focus, D still
    // answers yes, so the letter decides the answer, not the focused button.
    const std::vector<std::pair<Keys, bool>> answers = {
        {{{Qt::Key_N, Qt::AltModifier}}, false},
        {{{Qt::Key_N, Qt::NoModifier}}, false},
        {{{Qt::Key_N, Qt::ShiftModifier}}, false},
        {{{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_D, Qt::NoModifier}}, true},
        {{{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_D, Qt::AltModifier}}, true},
        // A letter no button has does nothing; Esc then answers Ne.
        {{{Qt::Key_X, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}}, false},
        {{{Qt::Key_X, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}}, true}};
    for (const auto& [box, ask] : boxes)
        for (std::size_t i = 0; i < answers.size(); ++i) {
            KeysWhenShown(answers[i].first);
            // The box name and the sequence index go into any failure message so the failing case
            // can be found.
            EXPECT_EQ(ask(), answers[i].second) << box << ", keys " << i;
        }
}

} // namespace

namespace {

TEST(CodeDialogs, EachHasItsHeaderQuestionAndButtons) {
    struct Expect {
        std::function<void()> open;
        std::function<app::CodeDialog*()> dialog;
        std::string header, question, ok;
        bool hasCancel;
    };
    // Nema has only an OK button, so its CancelBtn is null. All three dialogs take the first
    // argument as their window caption.
    const std::vector<Expect> all = {
        {[] { app::ShowNema("K", "1"); },
         [] { return static_cast<app::CodeDialog*>(app::CodeDialogs.Nema_Dlg); }, "Šifra ne postoji !",
         "Želite li kreirati tu šifru, to morate obaviti iz šifarnika.", "&U redu", false},
        {[] { app::AskStaro("K", "1", "2"); },
         [] { return static_cast<app::CodeDialog*>(app::CodeDialogs.Staro_Dlg); },
         "Promjena stare šifre u novu :", "Želite li promjeniti šifru ?", "&Da", true},
        {[] { app::AskNovo("K", "1"); },
         [] { return static_cast<app::CodeDialog*>(app::CodeDialogs.Novo_Dlg); },
         "Kreiranje nove šifre:", "Želite li kreirati tu šifru ?", "&Da", true},
    };
    for (const Expect& e : all) {
        // Esc closes each box, including Nema with its single OK button, so the call returns
        // before the checks.
        KeysWhenShown({{Qt::Key_Escape, Qt::NoModifier}});
        e.open();
        // The dialog is read after the call returns. The cast gives the shared CodeDialog view of
        // three different dialog objects.
        app::CodeDialog* d = e.dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->HeaderPanel->Caption(), e.header);
        EXPECT_EQ(d->Question->Caption(), e.question);
        EXPECT_EQ(d->OKBtn->Caption(), e.ok);
        // OK is the default button of each code dialog, so Enter presses it.
        EXPECT_TRUE(d->OKBtn->Default);
        EXPECT_EQ(d->CancelBtn != nullptr, e.hasCancel);
        EXPECT_EQ(d->Caption(), "K");
    }
}

} // namespace

namespace {

TEST(ScriptedDialogs, PutTheGuardsPreviousHookBack) {
    fw::MessageRecorder outer;
    {
        // Constructing ScriptedDialogs takes the message hook from the outer recorder. Leaving the
        // block hands it back, so the later message reaches the recorder again.
        app::ScriptedDialogs script;
        fw::ShowMessage("inside");
        EXPECT_EQ(script.Texts(), std::vector<std::string>{"inside"});
    }
    fw::ShowMessage("outside");
    EXPECT_EQ(outer.Messages, std::vector<std::string>{"outside"});
}

} // namespace

namespace {

// A question asked from a control (a code's Enter) gives the keyboard back to that control, also after a
// second question follows the first.
TEST(QuestionBoxes, TheControlThatAskedHasTheKeysAgain) {
    auto form = fw::MakeForm<fw::Form>();
    form->resize(300, 120);
    auto* first = new fw::Edit(form.get());
    first->SetBounds(10, 10, 100, 24);
    auto* asking = new fw::Edit(form.get());
    asking->SetBounds(10, 50, 100, 24);
    int questions = 1;
    // Enter (13) is set to 0 so the edit does nothing more with it. Then that many boxes are asked
    // in a row, and N answers each one.
    asking->OnKeyPress = [&](fw::Component&, std::uint8_t& key) {
        if (key != 13) return;
        key = 0;
        for (int i = 0; i < questions; ++i) {
            KeysWhenShown({{Qt::Key_N, Qt::NoModifier}});
            app::AskNovo("Šifarnik", "X");
        }
    };
    fwtest::ShowActive(*form);
    asking->SetFocus();
    // Round 1 asks one box and round 2 asks two in a row, where the focus must survive one box
    // closing straight into another.
    for (; questions <= 2; ++questions) {
        QTest::keyClick(&asking->Widget(), Qt::Key_Return);
        // The window gets the keys back from the last box as the system hands them over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == asking; }, 5000))
            << questions;
        EXPECT_EQ(form->ActiveControl(), asking) << questions;
        // Typing shows that the keys reach the asking edit: its text grows from "zz" to "zzzz"
        // over the two rounds, while the first edit stays empty.
        QTest::keyClicks(QApplication::focusWidget(), "zz");
        EXPECT_EQ(asking->Text(), questions == 1 ? "zz" : "zzzz") << questions;
        EXPECT_EQ(first->Text(), "");
    }
}

} // namespace
