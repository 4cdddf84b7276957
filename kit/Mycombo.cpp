/*
 * Holds the kit's process-wide values in Kit and ties the kit into the application. InitializeKit
 * installs the record-made rule, the form opener hooks, the open-table limit and the session
 * names, then makes the two OPEN.DB register tables and hands them to the app's register.
 * FinalizeKit closes those tables and FreeKit unhooks and destroys them. The rest is the shared
 * key handling of the code lists, whose answer CodeListKeyDown stores in the opener's KeyHandled.
 */
#include "kit/Mycombo.h"

#include "app/data/DBMine.h"
#include "app/data/OpenDbRegister.h"
#include "app/shell/FocusNavigation.h"
#include "app/shell/ResPlus.h"
#include "app/shell/Splash.h"
#include "base/ProgramState.h"
#include "fw/db/Session.h"
#include "fw/ui/Grid.h"
#include "fw/ui/StdCtrls.h"
#include "kit/MyTable.h"
#include "kit/RecordMade.h"

namespace kit {

KitValues Kit;

namespace {
// FreeKit runs before Kit is replaced so that the app register's pointers to the old tables are
// cleared; assigning fresh values alone would not clear them.
[[maybe_unused]] const bool stateResetRegistered = base::RegisterStateReset(base::StateLayer::Kit, [] {
    FreeKit();
    Kit = KitValues();
});
} // namespace

namespace {

// Makes one OPEN.DB register on the named database; the caller owns it through the returned
// pointer.
std::unique_ptr<TMyTable> makeRegister(const std::string& databaseName) {
    auto t = std::make_unique<TMyTable>(nullptr);
    t->SetDatabaseName(databaseName);
    t->SetTableName("OPEN.DB");
    t->FreeToModify = true;
    return t;
}

} // namespace

void InitializeKit() {
    InstallRecordMadeRule();
    app::FormOpener.FormCreationHook = app::BeginFormCreation;
    app::FormOpener.FormShowingHook = [](app::FormVariable form, fw::Form* caller) {
        app::ShowForm(form, caller);
    };
    app::InstallFormBehaviour();
    app::DBMine.OpenTableLimitProc = app::LimitOpenTables;
    Kit.KitSessionA = &fw::Session();
    app::FormOpener.KitSessionB = nullptr;
    Kit.SessionNameA = "Default";
    Kit.SessionNameB = "Default";
    // Tables left by an earlier start-up are kept. After FinalizeKit closes them, the next
    // InitializeKit hands the same objects to the register again.
    if (!Kit.OpenDbGlobal) Kit.OpenDbGlobal = makeRegister("Global");
    if (!Kit.OpenDbLokal) Kit.OpenDbLokal = makeRegister("Lokal");
    // The register routines work on the kit's two tables.
    app::OpenDbRegister.OpenDbGlobal = Kit.OpenDbGlobal.get();
    app::OpenDbRegister.OpenDbLokal = Kit.OpenDbLokal.get();
}

void FinalizeKit() {
    if (Kit.OpenDbGlobal) Kit.OpenDbGlobal->Close();
    if (Kit.OpenDbLokal) Kit.OpenDbLokal->Close();
    Kit.SessionNameA.clear();
    Kit.SessionNameB.clear();
}

void FreeKit() {
    // Only pointers that still name the kit's own tables are cleared, so a table set there by
    // other code is left in place.
    if (app::OpenDbRegister.OpenDbGlobal == Kit.OpenDbGlobal.get())
        app::OpenDbRegister.OpenDbGlobal = nullptr;
    if (app::OpenDbRegister.OpenDbLokal == Kit.OpenDbLokal.get()) app::OpenDbRegister.OpenDbLokal = nullptr;
    Kit.OpenDbGlobal.reset();
    Kit.OpenDbLokal.reset();
}

bool ActiveControlNotKit(const fw::Form* form) {
    if (!form || !form->ActiveControl()) return false;
    return dynamic_cast<KitControl*>(form->ActiveControl()) == nullptr;
}

// Adds each level's ControlCount and descends only into windowed children. For example, a panel
// with three controls, one a windowed box holding two, gives 3 + 2 = 5.
int CountControls(const fw::Control* control) {
    if (!control || !control->HasChildren()) return 0;
    int count = control->ControlCount();
    for (const fw::Control* child : control->Controls())
        if (child->IsWindowed()) count += CountControls(child);
    return count;
}

namespace {

// Answers true only for Ctrl+Home/End, Ctrl+Enter and the grid's Left/Right. Alt+arrows and plain
// Enter on a button zero the key yet answer false, and any other Ctrl key answers false untouched.
bool codeListKeys(fw::Form& form, std::uint16_t& key, fw::Shift shift, fw::Control* home, fw::Control* end,
                  bool swap) {
    fw::Control* active = form.ActiveControl();
    if (shift == fw::ssCtrl) {
        if (key == fw::VK_HOME || key == fw::VK_END) {
            fw::Control* target = key == fw::VK_HOME ? home : end;
            key = 0;
            if (target && target->CanFocus()) target->SetFocus();
            return true;
        }
        if (key == fw::VK_RETURN) {
            key = 0;
            // What is typed is settled as Enter settles it, then the save button is pressed (its own checks
            // tell what the record lacks): a code the search refused is taken back on the way.
            if (dynamic_cast<fw::Button*>(end) && end->CanFocus()) {
                if (form.Leave(fw::Road::Enter, end) == fw::Settled::Refused) end->SetFocus();
                // The button is clicked only if the focus really reached it, so a leave that kept
                // the focus elsewhere does not save.
                if (form.ActiveControl() == end) end->Click();
            } else if (auto* code = dynamic_cast<CodeControl*>(active)) {
                code->SearchCode();
            }
            return true;
        }
        return false;
    }
    if (shift == fw::ssAlt && fw::IsArrowKey(key)) {
        const std::uint16_t arrow = key;
        key = 0;
        MoveFocusByArrow(arrow, active);
        return false;
    }
    if ((key == fw::VK_LEFT || key == fw::VK_RIGHT) && dynamic_cast<fw::Grid*>(active)) {
        // With swap false, Right moves forward and Left back; with swap true the two are reversed.
        const bool forward = key == fw::VK_LEFT ? swap : !swap;
        key = 0;
        app::MoveFocus(active, forward);
        return true;
    }
    if (key == fw::VK_RETURN && shift == fw::ssNone && dynamic_cast<fw::Button*>(active)) {
        key = 0;
        active->Click();
    }
    return false;
}

} // namespace

bool MoveFocusByArrow(std::uint16_t key, fw::Control* control) {
    switch (key) {
    case fw::VK_LEFT:
        app::MoveFocusLeft(control);
        return true;
    case fw::VK_RIGHT:
        app::MoveFocusRight(control);
        return true;
    case fw::VK_UP:
        app::MoveFocusUp(control);
        return true;
    case fw::VK_DOWN:
        app::MoveFocusDown(control);
        return true;
    default:
        return false;
    }
}

bool CodeListKeyDown(fw::Form* form, std::uint16_t& key, fw::Shift shift, fw::Control* homeControl,
                     fw::Control* endControl, bool swapGridArrows) {
    if (!form) return false;
    // The answer is stored in KeyHandled before it is returned, so both the caller and the opener
    // see it.
    app::FormOpener.KeyHandled = codeListKeys(*form, key, shift, homeControl, endControl, swapGridArrows);
    return app::FormOpener.KeyHandled;
}

} // namespace kit
