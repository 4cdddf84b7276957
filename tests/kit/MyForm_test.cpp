/*
 * Tests the key, focus and lifetime rules of kit::TMyForm on a data form over PARTNER.DB that the
 * fixture creates but does not show. Each test installs handlers, calls ShowForm to show the form
 * and focus eNaziv, then sends keys through Key and checks the active control, visibility, flushed
 * tables, beeps or counters. CodeListFormTest adds a CodeEdit and routes the form's key-down
 * through kit::CodeListKeyDown, giving it the grid and the save button as targets for the
 * code-list keys.
 */
#include "tests/kit/KitFixture.h"

#include "tests/fw/ui/FormTesting.h"

namespace kittest {
namespace {

// A key control that records its code searches: the settlings of Enter.
class CodeEdit : public fw::Edit, public kit::CodeControl {
public:
    using fw::Edit::Edit;
    // Ctrl+Enter on this control ends here, handing the Enter road to the form's Leave; searches
    // counts only Settle calls on that road, which the Ctrl+Enter test expects exactly once per
    // search.
    void SearchCode() override { ParentForm()->Leave(fw::Road::Enter, this); }
    fw::Settled Settle(fw::Road road) override {
        if (road == fw::Road::Enter) ++searches;
        // Settled::Nothing is returned on every road, so the counter is this control's only
        // effect.
        return fw::Settled::Nothing;
    }
    int searches = 0;
};

class MyFormTest : public KitTest {
protected:
    MyFormTest() {
        MakeTable("Global", "PARTNER.DB");
        app::Settings.CommonSettings.Resources.LoadMode = 2;
        // The settings line above runs before the form is created here, so the form is built with
        // them in place.
        form.reset(fw::CreateForm<DataForm>(nullptr));
    }
    void ShowForm() {
        fwtest::ShowActive(*form);
        form->eNaziv->SetFocus();
    }
    // What the handlers record; members, so that they outlive the form the fixture frees.
    bool activeInOnShow = false;
    std::vector<std::string> order;
    std::map<std::string, int> entered;
    int f5 = 0, ctrlF3 = 0, f2 = 0, returns = 0;
    std::vector<std::uint16_t> reached;
    std::unique_ptr<DataForm> form;
};

TEST_F(MyFormTest, OpensItsTablesOnShowBeforeTheDesignersHandler) {
    // Active is read while the handler runs, so a true result shows the table was opened before
    // the designer's OnShow, not after it.
    form->OnShow = [&](fw::Component& sender) {
        EXPECT_EQ(&sender, form.get());
        activeInOnShow = form->tPartner->Active();
    };
    // Checked before ShowForm, so this is the tag state of a form that exists but has not been
    // shown.
    EXPECT_EQ(fw::TagState(*form), 1);
    ShowForm();
    EXPECT_TRUE(activeInOnShow);
    EXPECT_EQ(reg.Open["PARTNER.DB"], 1);
}

TEST_F(MyFormTest, CloseQueryRefusedByTheDesignerNeitherFlushesNorMovesTheFocus) {
    ShowForm();
    form->eMjesto->SetFocus();
    // With the designer refusing, the first Close must leave the form visible, flush nothing and
    // keep the focus on eMjesto.
    form->OnCloseQuery = [](fw::Component&, bool& canClose) { canClose = false; };
    form->Close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(flushed.empty());
    EXPECT_EQ(form->ActiveControl(), form->eMjesto);
    // Clearing the handler lets the second Close through, which is where both flushes happen.
    form->OnCloseQuery = nullptr;
    form->Close();
    EXPECT_FALSE(form->isVisible());
    // Flushed by the close query and again by the release of the form.
    EXPECT_EQ(flushed, (std::vector<std::string>{"PARTNER.DB", "PARTNER.DB"}));
    EXPECT_FALSE(form->tPartner->Active());
    EXPECT_EQ(reg.Open["PARTNER.DB"], 1) << "a soft close keeps the table open underneath";
}

TEST_F(MyFormTest, RunsTheDesignersKeyHandlersInTheirPlace) {
    // Both handlers append to the fixture's order, so their sequence around Enter-as-Tab can be
    // compared as one list.
    form->OnKeyDown = [&](fw::Component&, std::uint16_t& key, fw::Shift) {
        order.push_back("down " + std::to_string(key));
    };
    form->OnKeyPress = [&](fw::Component&, std::uint8_t& key) {
        order.push_back("press " + std::to_string(key));
    };
    ShowForm();
    Key(*form, Qt::Key_Return);
    // The designer sees Enter before the kit; the character after Enter-as-Tab cleared it.
    EXPECT_EQ(order, (std::vector<std::string>{"down 13", "press 0"}));
    EXPECT_EQ(form->ActiveControl(), form->eMjesto);
}

TEST_F(MyFormTest, EnterMovesOnShiftEnterStays) {
    ShowForm();
    // Shift+Enter keeps the focus on eNaziv yet still marks the key as handled for the opener.
    Key(*form, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(form->ActiveControl(), form->eNaziv);
    EXPECT_TRUE(app::FormOpener.KeyHandled);
    Key(*form, Qt::Key_Return);
    EXPECT_EQ(form->ActiveControl(), form->eMjesto);
}

TEST_F(MyFormTest, CtrlArrowsStepThroughTheTabOrderAndPlainArrowsLeaveAPlainEdit) {
    ShowForm();
    Key(*form, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveControl(), form->eMjesto);
    Key(*form, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveControl(), form->eNaziv);
    // Plain Up and Down on a plain edit give the same moves as Ctrl+Up and Ctrl+Down above.
    Key(*form, Qt::Key_Down);
    EXPECT_EQ(form->ActiveControl(), form->eMjesto);
    Key(*form, Qt::Key_Up);
    EXPECT_EQ(form->ActiveControl(), form->eNaziv);
}

TEST_F(MyFormTest, AltArrowsMoveSpatially) {
    ShowForm();
    Key(*form, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(form->ActiveControl(), form->eDesno);
    Key(*form, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(form->ActiveControl(), form->eNaziv);
    Key(*form, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(form->ActiveControl(), form->eMjesto);
    // Unlike Shift+Enter, the Alt moves leave KeyHandled false.
    EXPECT_FALSE(app::FormOpener.KeyHandled);
}

TEST_F(MyFormTest, CtrlEscVisitsEveryTabStopOnceAndEndsWhereItStarted) {
    for (fw::Control* c :
         std::vector<fw::Control*>{form->eNaziv, form->eMjesto, form->eDesno, form->gPartner, form->bSpremi})
        c->OnEnter = [this, c](fw::Component&) { ++entered[c->Name()]; };
    ShowForm();
    // Clearing drops the entry made by ShowForm's SetFocus, so every count left belongs to
    // Ctrl+Esc alone.
    entered.clear();
    Key(*form, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveControl(), form->eNaziv);
    // The map orders by name, so this list is alphabetical and says nothing about the tab order.
    EXPECT_EQ(entered, (std::map<std::string, int>{
                           {"bSpremi", 1}, {"eDesno", 1}, {"eMjesto", 1}, {"eNaziv", 1}, {"gPartner", 1}}));
    EXPECT_TRUE(form->isVisible());
}

// An edit that never lets the focus go.
class StubbornEdit : public fw::Edit {
public:
    using fw::Edit::Edit;
    // Every attempt to leave this edit throws Abort, so the focus can never move off it.
    void ExitCheck() override { throw base::Abort(); }
};

TEST_F(MyFormTest, CtrlEscEndsAfterOneCycleWhenAControlKeepsTheFocus) {
    auto* stubborn = new StubbornEdit(form.get(), form.get());
    stubborn->SetBounds(200, 50, 100, 24);
    ShowForm();
    stubborn->SetFocus();
    // If the stubborn edit holds the focus, Ctrl+Esc must still finish after one cycle: the focus
    // stays there and the form stays open.
    Key(*form, Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveControl(), stubborn);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(MyFormTest, EscClosesTheForm) {
    ShowForm();
    Key(*form, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->tPartner->Active());
}

TEST_F(MyFormTest, EnterOnAButtonClicksItOnceAndStaysThere) {
    ShowForm();
    form->bSpremi->SetFocus();
    Key(*form, Qt::Key_Return);
    EXPECT_EQ(form->saves, 1);
    EXPECT_EQ(form->ActiveControl(), form->bSpremi);
}

TEST_F(MyFormTest, ButtonArrowsMoveSpatially) {
    ShowForm();
    form->bSpremi->SetFocus();
    Key(*form, Qt::Key_Up);
    EXPECT_EQ(form->ActiveControl(), form->gPartner);
}

TEST_F(MyFormTest, GridLeftAndRightLeaveTheGrid) {
    ShowForm();
    form->gPartner->SetFocus();
    Key(*form, Qt::Key_Right);
    EXPECT_EQ(form->ActiveControl(), form->bSpremi);
    form->gPartner->SetFocus();
    Key(*form, Qt::Key_Left);
    EXPECT_EQ(form->ActiveControl(), form->eDesno);
}

TEST_F(MyFormTest, FunctionKeysCallTheirProceduresAndF11ShowsTheMark) {
    // Index 4 of Plain is F5 and index 2 of Ctrl is Ctrl+F3, counting from F1 at zero; plain F3
    // has no procedure, and none of the three presses beeps.
    kit::Kit.Plain[4] = [&] { ++f5; };
    kit::Kit.Ctrl[2] = [&] { ++ctrlF3; };
    ShowForm();
    Key(*form, Qt::Key_F5);
    Key(*form, Qt::Key_F3, Qt::ControlModifier);
    Key(*form, Qt::Key_F3);
    EXPECT_EQ(f5, 1);
    EXPECT_EQ(ctrlF3, 1);
    EXPECT_TRUE(recorder.Beeps.empty());
    Key(*form, Qt::Key_F11, Qt::ShiftModifier);
    EXPECT_TRUE(recorder.Beeps.empty());
    // Only plain F11 beeps, with 0, and starts a mark of six phases; WaitFor then waits until the
    // phases run out.
    Key(*form, Qt::Key_F11);
    EXPECT_EQ(recorder.Beeps, (std::vector<unsigned>{0}));
    EXPECT_EQ(kit::FocusMarkPhasesLeft(), 6);
    EXPECT_TRUE(WaitFor([] { return kit::FocusMarkPhasesLeft() == 0; }));
}

TEST_F(MyFormTest, F2WithoutAProcedurePassesToTheControl) {
    // Records every key that reaches eNaziv itself, so the test can tell whether the form let F2
    // through.
    form->eNaziv->OnKeyDown = [&](fw::Component&, std::uint16_t& key, fw::Shift) { reached.push_back(key); };
    ShowForm();
    Key(*form, Qt::Key_F2);
    EXPECT_EQ(reached, (std::vector<std::uint16_t>{fw::VK_F2}));
    // Plain index 1 is F2; once it has a procedure, the key is used up before it reaches the edit.
    kit::Kit.Plain[1] = [&] { ++f2; };
    Key(*form, Qt::Key_F2);
    EXPECT_EQ(f2, 1);
    EXPECT_EQ(reached.size(), 1u) << "a procedure consumes the key";
}

TEST_F(MyFormTest, KeepsItsDesignedWidth) {
    ShowForm();
    // The form is stretched to 500 by 350: its height follows, but its client width stays at the
    // designed 400.
    form->resize(500, 350);
    QApplication::processEvents();
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 350);
}

class CodeListFormTest : public MyFormTest {
protected:
    CodeListFormTest() {
        code = new CodeEdit(form.get(), form.get());
        code->SetBounds(200, 50, 150, 24);
        // Every key-down goes through CodeListKeyDown with the grid and the save button as the
        // targets for Ctrl+Home and Ctrl+End.
        form->OnKeyDown = [this](fw::Component&, std::uint16_t& key, fw::Shift shift) {
            kit::CodeListKeyDown(form.get(), key, shift, form->gPartner, form->bSpremi, false);
        };
    }
    CodeEdit* code;
};

TEST_F(CodeListFormTest, CtrlHomeAndCtrlEndJumpToTheGridAndTheSaveButton) {
    ShowForm();
    Key(*form, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveControl(), form->gPartner);
    Key(*form, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form->ActiveControl(), form->bSpremi);
    // Ctrl+End only focuses the save button and does not press it.
    EXPECT_EQ(form->saves, 0);
}

TEST_F(CodeListFormTest, CtrlEnterSearchesTheCodeAndPressesSave) {
    ShowForm();
    code->SetFocus();
    // Ctrl+Enter on a code control runs its search once, then presses save, and the focus ends on
    // the save button.
    Key(*form, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(code->searches, 1);
    EXPECT_EQ(form->saves, 1);
    EXPECT_EQ(form->ActiveControl(), form->bSpremi);
    // A plain edit searches nothing but still saves.
    form->eNaziv->SetFocus();
    Key(*form, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(code->searches, 1);
    EXPECT_EQ(form->saves, 2);
}

TEST_F(CodeListFormTest, KitControlsKeepTheirArrowsAndEnter) {
    ShowForm();
    code->SetFocus();
    // The code edit counts as a kit control, so the form does not act on its Down and Enter keys.
    EXPECT_FALSE(kit::ActiveControlNotKit(form.get()));
    Key(*form, Qt::Key_Down);
    EXPECT_EQ(form->ActiveControl(), code);
    Key(*form, Qt::Key_Return);
    EXPECT_EQ(form->ActiveControl(), code) << "a kit control handles Enter itself";
}

TEST_F(MyFormTest, CheckBoxAnswersEnterWithOnReturnAndMovesOnArrows) {
    auto* box = new kit::TMyCheckBox(form.get(), form.get());
    box->SetBounds(200, 50, 100, 24);
    // Enter on the box runs OnReturn and keeps the focus there, while Left still moves the focus.
    box->OnReturn = [&](fw::Component&) { ++returns; };
    ShowForm();
    box->SetFocus();
    Key(*form, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(form->ActiveControl(), box);
    Key(*form, Qt::Key_Left);
    EXPECT_EQ(form->ActiveControl(), form->eMjesto);
}

TEST_F(MyFormTest, CountsItselfForTheResourceGuard) {
    // The guard totals count this one form with its five controls, and all three fall back to zero
    // once the form is freed.
    EXPECT_EQ(app::ResPlus.ResourceGuard.FormTotal, 1);
    EXPECT_EQ(app::ResPlus.ResourceGuard.ControlTotal, 5);
    EXPECT_EQ(app::ResPlus.ResourceGuard.ComponentTotal, 6);
    form.reset();
    EXPECT_EQ(app::ResPlus.ResourceGuard.FormTotal, 0);
    EXPECT_EQ(app::ResPlus.ResourceGuard.ControlTotal, 0);
    EXPECT_EQ(app::ResPlus.ResourceGuard.ComponentTotal, 0);
}

} // namespace
} // namespace kittest
