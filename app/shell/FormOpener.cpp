/*
 * Opens, shows and releases the program's forms and manages the tables behind them. ShowForm runs
 * runShowForm, which checks whether the form is already open, hides the caller in modal load modes
 * and tries to show the form. If showing fails, it hides one visible registered form at a time and
 * tries again. The forms it hid are stored in the new form's registry entry, so that ReleaseForm
 * can show them again. TagStateBehaviour reads the state kept in each form's Tag to choose which
 * show, hide and activate events run. The table services open a form's tables with retries on
 * resource shortage, close idle tables to stay under a limit, and flush, refresh or close tables
 * across the default session and the optional KitSessionB.
 */
#include "app/shell/FormOpener.h"

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/Dialogs.h"
#include "app/data/Settings.h"
#include "app/shell/FocusNavigation.h"
#include "app/shell/ResPlus.h"
#include "app/shell/Splash.h"
#include "base/Exceptions.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "fw/db/Session.h"
#include "fw/ui/DBCtrls.h"
#include "fw/ui/Guard.h"
#include "fw/ui/StdCtrls.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <QPointer>
#include <system_error>

namespace app {

void FlushThroughServices(fw::TDataSet& dataSet) {
    FlushTable(&dataSet);
}

// Only the generic category counts: a system_error of another category answers false even when it
// carries the same number.
bool IsShortOfResources(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return true;
    if (auto* s = dynamic_cast<const std::system_error*>(&e)) {
        const int code = s->code().value();
        return s->code().category() == std::generic_category() &&
               (code == EMFILE || code == ENFILE || code == ENOMEM);
    }
    return false;
}

FormOpenerState FormOpener;

namespace {

// Set while LoadFormTables runs, so a nested call (during a yield or a modal loop) returns false
// instead of reloading.
int loadNesting = 0;
// Forms hidden by HideOtherForms during the current ShowForm.
std::vector<FormVariable> hiddenWork;

[[maybe_unused]] const bool stateResetRegistered = base::RegisterStateReset(base::StateLayer::App, [] {
    FormOpener = FormOpenerState();
    loadNesting = 0;
    hiddenWork.clear();
});

// Read on every call, so a changed setting applies from the next showing on.
std::uint8_t loadMode() {
    return Settings.CommonSettings.Resources.LoadMode;
}

void removeReleasable(const FormVariable& variable) {
    auto it = std::find(FormOpener.ReleasableRegistry.begin(), FormOpener.ReleasableRegistry.end(), variable);
    if (it != FormOpener.ReleasableRegistry.end()) FormOpener.ReleasableRegistry.erase(it);
}

void addReleasable(const FormVariable& variable) {
    if (std::find(FormOpener.ReleasableRegistry.begin(), FormOpener.ReleasableRegistry.end(), variable) ==
        FormOpener.ReleasableRegistry.end())
        FormOpener.ReleasableRegistry.push_back(variable);
}

// Answers whether the form is already open (and brings it forward or beeps); closes Caller's companion.
bool alreadyOpen(const FormVariable& variable, fw::Form* form, fw::Form* caller) {
    // A full registry counts as open, so no form is added beyond MaxRegistryEntries; the user gets
    // a beep or the form brought forward instead.
    bool open = FormOpener.FormRegistry.size() >= MaxRegistryEntries;
    FormVariable companion;
    for (const FormRegistryEntry& e : FormOpener.FormRegistry) {
        if (e.Form == variable) open = true;
        // If the caller has several entries, the last one with a companion decides.
        if (e.Form.Get() == caller && !e.CompanionForm.IsNull()) companion = e.CompanionForm;
    }
    // A form on the modal chain is not registered until its loop ends: it is open all the same.
    if (form->isVisible() || form->Modal()) open = true;
    if (open) {
        if (form->isVisible())
            form->BringToFront();
        else
            fw::MessageBeep(0);
        return true;
    }
    // Opening another form from the caller replaces the caller's previous modeless companion; the
    // check keeps the form being opened from closing itself.
    if (fw::Form* c = companion.Get(); c && c != form) c->Close();
    return false;
}

void registerOpenForm(const FormVariable& variable, fw::Form* caller) {
    // Searched from the back, so the caller's most recent entry records the new companion.
    for (auto it = FormOpener.FormRegistry.rbegin(); it != FormOpener.FormRegistry.rend(); ++it)
        if (it->Form.Get() == caller) {
            it->CompanionForm = variable;
            break;
        }
    // The forms hidden for this showing move into the entry; the clear is needed because a
    // moved-from vector is not guaranteed empty.
    FormOpener.FormRegistry.push_back({variable, FormVariable(), std::move(hiddenWork)});
    hiddenWork.clear();
}

// Hides only the first visible registered form and answers true, so runShowForm retries once per
// form hidden. With three visible forms and a failure each time, the form is tried four times
// before the loop stops.
bool hideOtherForms() {
    for (const FormRegistryEntry& e : FormOpener.FormRegistry) {
        fw::Form* f = e.Form.Get();
        if (f && f->isVisible()) {
            fw::SetTagState(*f, TagHiddenForOther);
            f->Hide();
            hiddenWork.push_back(e.Form);
            return true;
        }
    }
    return false;
}

// Shows the forms HideOtherForms hid during a showing that failed, and forgets them.
void showHiddenAgain() {
    // Shown in the reverse of hiding order, and with TagShowingAgain so their activate event runs
    // instead of their show event.
    for (auto it = hiddenWork.rbegin(); it != hiddenWork.rend(); ++it)
        if (fw::Form* f = it->Get()) {
            fw::SetTagState(*f, TagShowingAgain);
            f->Show();
        }
    hiddenWork.clear();
}

// One attempt at showing; throws what showing threw.
void showOnce(fw::Form& form, bool& opened) {
    // Preset to true; only a kit form's table opening can turn it false.
    opened = true;
    if (dynamic_cast<KitForm*>(&form)) {
        fw::ScopedTagBits opening(form, fw::TagTablesOpening);
        opened = OpenFormTablesCancelable(&form);
        EndBusy();
        // When the tables fail to open, the form is left unshown.
        if (!opened) return;
        // Every mode except the modeless one shows modally, so this returns only when the form's
        // modal loop ends.
        loadMode() != LoadModeModeless ? static_cast<void>(form.ShowModal()) : form.Show();
    } else {
        loadMode() != LoadModeModeless ? static_cast<void>(form.ShowModal()) : form.Show();
    }
}

enum class Attempt { Shown, Failed, Cancelled };

Attempt tryShow(fw::Form& form, std::string& failure) {
    try {
        bool opened = true;
        showOnce(form, opened);
        return Attempt::Shown;
    } catch (const std::exception& e) {
        // Hides a form left partly shown by the throw, so the retry starts from a hidden form.
        if (form.isVisible()) form.Hide();
        // A cancel is neither a failure nor a reason to retry; the flag is cleared for the next
        // operation.
        if (Progress.Cancelled) {
            Progress.Cancelled = false;
            return Attempt::Cancelled;
        }
        // Silent exceptions leave the message as it was, so only the last non-silent failure's
        // text is shown.
        if (!base::IsSilent(e)) failure = e.what();
        return Attempt::Failed;
    }
}

// The caller's Tag was changed to TagHiddenForOther after tagAtEntry was taken. Only a caller that
// was already hidden for another form at entry gets TagShowingAgain (its activate event).
// Otherwise it is shown with the tag as runShowForm left it, under which DoShow runs no event.
void showCallerAgain(fw::Form* caller, std::int32_t tagAtEntry, fw::Control* focused) {
    if (!caller || caller->isVisible()) return;
    if ((tagAtEntry & fw::TagStateMask) == TagHiddenForOther) fw::SetTagState(*caller, TagShowingAgain);
    caller->Show();
    if (focused) focused->SetFocus();
}

void runShowForm(FormVariable variable, fw::Form* caller) {
    fw::Form* form = variable.Get();
    // A nil variable means nothing to show; the busy state and any running work are ended so the
    // progress display is not left hanging.
    if (!form) {
        EndBusy();
        if (Progress.WorkRunning) EndWork();
        return;
    }
    if (!caller) {
        EndBusy();
        return;
    }
    // Shows the caller again only if it survived the modal loop; the QPointer turns null when the
    // caller is destroyed.
    QPointer<fw::Form> callerAlive(caller);
    fw::Control* focused = caller->ActiveControl();
    const std::int32_t tagAtEntry = caller->Tag();
    if (alreadyOpen(variable, form, caller)) {
        EndBusy();
        return;
    }
    // A form shown again is no longer a candidate for freeing.
    removeReleasable(variable);
    hiddenWork.clear();
    // In modal modes the caller is hidden with TagHiddenForOther, so DoHide skips its hide event.
    if (loadMode() != LoadModeModeless) {
        fw::SetTagState(*caller, TagHiddenForOther);
        caller->Hide();
    }
    // A form left in a hidden-for-other or showing-again state starts again as TagShown, so DoShow
    // runs its show event; TagUnmanaged stays as it is.
    if (fw::TagState(*form) > TagShown) fw::SetTagState(*form, TagShown);
    Progress.Cancelled = false;

    std::string failure;
    Attempt attempt = tryShow(*form, failure);
    while (attempt == Attempt::Failed && hideOtherForms())
        attempt = tryShow(*form, failure);
    if (attempt != Attempt::Shown) {
        // Nothing shown: the forms hidden for it and the caller come back.
        showHiddenAgain();
        // The beep and the progress clear are for failures only; a cancel comes back quietly.
        if (attempt == Attempt::Failed) {
            fw::MessageBeep(0);
            ClearProgress();
        }
        if (callerAlive) showCallerAgain(caller, tagAtEntry, focused);
        if (!failure.empty()) ShowInfo(failure);
        return;
    }
    // Read again because a modal loop may have freed the form and cleared its variable.
    form = variable.Get();
    // Still visible means it stays open (a modeless showing): it is registered, and taken off the
    // releasable list.
    if (form && form->isVisible()) {
        registerOpenForm(variable, caller);
        removeReleasable(variable);
        return;
    }
    // A form no longer visible (its modal loop ended) is registered and released at once.
    // ReleaseForm then erases that entry, lists the form as releasable and shows again the forms
    // hidden for it.
    if (form) {
        registerOpenForm(variable, caller);
        ReleaseForm(form);
    }
    if (callerAlive) showCallerAgain(caller, tagAtEntry, focused);
    // In LoadModeModalFreed the form is freed right away, and its variable is cleared so that the
    // next OpenForm creates it anew.
    if (loadMode() == LoadModeModalFreed && (form = variable.Get())) {
        UnregisterReleasable(form);
        delete form;
        variable.Clear();
    }
}

} // namespace

void ClearFormRegistries() {
    FormOpener.FormRegistry.clear();
    FormOpener.ReleasableRegistry.clear();
    hiddenWork.clear();
}

void ShowForm(FormVariable form, fw::Form* caller) {
    fw::Guarded([&] { runShowForm(form, caller); });
}

void ReleaseForm(fw::Form* form) {
    if (!form) return;
    // Every table is flushed before this form's tables close.
    FlushAllTables();
    CloseFormTables(form);
    auto it = std::find_if(FormOpener.FormRegistry.rbegin(), FormOpener.FormRegistry.rend(),
                           [&](const FormRegistryEntry& e) { return e.Form.Get() == form; });
    if (it == FormOpener.FormRegistry.rend()) return;
    // Copied first because erasing invalidates the iterator; the copy keeps the hidden list and
    // companion for the steps below.
    const FormRegistryEntry entry = *it;
    // std::next(it).base() is the forward iterator to the same element the reverse iterator points
    // at.
    FormOpener.FormRegistry.erase(std::next(it).base());
    addReleasable(entry.Form);
    if (fw::Form* companion = entry.CompanionForm.Get()) companion->Close();
    for (auto h = entry.HiddenFormList.rbegin(); h != entry.HiddenFormList.rend(); ++h)
        if (fw::Form* f = h->Get()) {
            fw::SetTagState(*f, TagShowingAgain);
            f->Show();
        }
    // The form that had this one as its companion forgets it and, if visible, comes forward; only
    // the last such entry is changed.
    for (auto e = FormOpener.FormRegistry.rbegin(); e != FormOpener.FormRegistry.rend(); ++e)
        if (e->CompanionForm == entry.Form) {
            e->CompanionForm = FormVariable();
            if (fw::Form* f = e->Form.Get(); f && f->isVisible()) f->BringToFront();
            break;
        }
}

void UnregisterReleasable(const fw::Form* form) {
    auto it = std::find_if(FormOpener.ReleasableRegistry.begin(), FormOpener.ReleasableRegistry.end(),
                           [&](const FormVariable& v) { return v.Get() == form; });
    if (it != FormOpener.ReleasableRegistry.end()) FormOpener.ReleasableRegistry.erase(it);
}

// Each failure clears the variable and asks ReleaseResources to free something. The loop ends once
// nothing more can be freed, and then only the last non-silent message is shown.
void CreateFormWithRetry(fw::Form* caller, const std::function<fw::Form*()>& create, FormVariable variable) {
    std::string failure;
    for (;;) {
        try {
            create();
            return;
        } catch (const std::exception& e) {
            variable.Clear();
            if (!base::IsSilent(e)) failure = e.what();
        }
        if (!ReleaseResources(caller)) break;
    }
    if (!failure.empty()) ShowInfo(failure);
}

// ------------------------------------------------------------------------------------------- behaviour

namespace {

class TagStateBehaviour : public fw::FormBehaviour {
public:
    // TagShowingAgain runs the activate event and moves to TagShownAgain, so the Activate that
    // follows the show does not run that event a second time. TagHiddenForOther and TagShownAgain
    // run no event.
    void DoShow(fw::Form& form) override {
        switch (fw::TagState(form)) {
        case TagUnmanaged:
        case TagShown:
            form.RunShowEvent();
            break;
        case TagShowingAgain:
            form.RunActivateEvent();
            fw::SetTagState(form, TagShownAgain);
            break;
        default:
            break;
        }
    }
    // A form hidden for another form gets no hide event and keeps its state; a managed form hidden
    // otherwise returns to TagShown.
    void DoHide(fw::Form& form) override {
        const std::int32_t state = fw::TagState(form);
        if (state == TagHiddenForOther) return;
        form.RunHideEvent();
        if (state != TagUnmanaged) fw::SetTagState(form, TagShown);
    }
    void Activate(fw::Form& form) override {
        const std::int32_t state = fw::TagState(form);
        if (state == TagShowingAgain) {
            form.RunActivateEvent();
            fw::SetTagState(form, TagShown);
        } else if (state == TagUnmanaged) {
            form.RunActivateEvent();
        }
    }
    // StandardClose's flag is whether any bit of the Tag's low byte is set, that is any managed
    // state.
    void Close(fw::Form& form) override { form.StandardClose((form.Tag() & 0xFF) != 0); }
};

TagStateBehaviour tagStateBehaviour;

} // namespace

void InstallFormBehaviour() {
    fw::SetFormBehaviour(&tagStateBehaviour);
}

// ------------------------------------------------------------------------------------------- tables

void FlushOneTable(fw::TDataSet& dataSet) {
    // With no flush procedure set, nothing is flushed.
    if (FormOpener.FlushTableProc) FormOpener.FlushTableProc(dataSet);
}

// A table that is not active is left alone. SoftClose is restored on both paths, so a failing
// Close does not leave the table soft-closing for later closes.
void CloseTable(TMyTableX& table) {
    if (!table.Active()) return;
    const bool old = table.SoftClose;
    table.SoftClose = true;
    try {
        table.Close();
    } catch (...) {
        table.SoftClose = old;
        throw;
    }
    table.SoftClose = old;
}

std::vector<TMyTableX*> FormTables(const fw::Form& form) {
    std::vector<TMyTableX*> tables;
    // Walks from the last component backwards and stops at the first one that is not a data
    // component. Beyond MaxFormTables, tables are still walked but no longer taken.
    for (int i = form.ComponentCount() - 1; i >= 0; --i) {
        auto* data = dynamic_cast<DataComponent*>(form.Components(i));
        if (!data) break;
        if (TMyTableX* t = data->KitTable(); t && tables.size() < MaxFormTables) tables.push_back(t);
    }
    return tables;
}

namespace {

// Answers true for a table that is soft-closed (Active() false) but not inactive underneath.
bool openUnderneath(const TMyTableX& t) {
    return t.State() != fw::dsInactive;
}

// Opens a table, retrying a resource shortage while idle tables can be closed; a bounded number of times.
void openWithRetry(TMyTableX& t) {
    // One attempt more than there are slots: with 3 slots a table is opened at most 4 times.
    const int tries = SlotCount() + 1;
    for (int attempt = 1;; ++attempt) {
        try {
            t.Open();
            return;
        } catch (const std::exception& e) {
            // A cancel, a failure that is not a resource shortage, or the last attempt goes to the
            // caller unchanged.
            if (Progress.Cancelled || !FormOpener.IsResourceShortage(e) || attempt >= tries) throw;
        }
        int yields = 0;
        // Waits for an idle table to close by yielding at most 500 times; if none became idle, the
        // load is cancelled rather than retried blindly.
        while (IdleCount() == 0 && yields < 500 && YieldIfAllowed())
            ++yields;
        if (IdleCount() == 0) base::RaiseCancel();
    }
}

// Runs f on each table in rounds while one fails, at most five failed rounds; from the sixth failure on
// each is shown with the table's name and the text.
void inRounds(const std::vector<TMyTableX*>& tables, const std::string& what,
              const std::function<void(TMyTableX&)>& f) {
    // Failures are counted over all rounds. One table that always fails gives rounds 1 to 5
    // silently, then its sixth failure is shown and the loop stops. Two always-failing tables
    // reach 6 in round three, so the message names the second table.
    int failed = 0;
    bool again = true;
    while (again && failed <= 5) {
        again = false;
        for (TMyTableX* t : tables) {
            try {
                f(*t);
            } catch (const std::exception& e) {
                if (base::IsSilent(e)) throw;
                ++failed;
                again = true;
                if (failed >= 6) ShowInfo(t->TableName() + what + e.what());
            }
        }
    }
}

} // namespace

bool LoadFormTables(fw::Form* form, bool thenClose) {
    // A null form or a nested load answers false without touching any table.
    if (!form || loadNesting > 0) return false;
    ++loadNesting;
    // Decrements on every exit path, exceptions included, so a failed load does not block later
    // ones.
    struct Nesting {
        ~Nesting() { --loadNesting; }
    } nesting;
    std::vector<TMyTableX*> tables;
    bool result = true;
    try {
        {
            // The lock covers only finding and preparing the tables; opening happens outside it.
            LockScope lock(DBMine.RegistryLock, LockNo::LoadFormTables);
            tables = FormTables(*form);
            for (TMyTableX* t : tables) {
                // A table kept open under the closed form whose files another station replaced since (a
                // restore) would read and refuse writes for ever: it is closed, and opened below afresh.
                if ((openUnderneath(*t) || t->HandleKept) && !t->Active() && t->State() != fw::dsEdit &&
                    t->State() != fw::dsInsert && t->FilesReplaced())
                    CloseQuietly(*t);
                // NoLimit is set for the whole load and cleared for every table at the end,
                // whatever the outcome.
                t->NoLimit = true;
                if (!t->ControlsDisabled()) t->DisableControls();
                if (openUnderneath(*t) && !t->Active() && t->AutoOpen) OpenQuietly(*t);
            }
        }
        if (tables.empty()) {
            EndWork();
            return true;
        }
        // Counts the auto-open tables not open underneath, to size the progress display.
        int toOpen = 0;
        for (TMyTableX* t : tables)
            if (t->AutoOpen && !openUnderneath(*t)) ++toOpen;
        if (toOpen > 0) BeginOpenTables(toOpen);
        EndWork();
        std::string lastError;
        int errors = 0;
        // A table that fails to open is counted and skipped so the others still open; only the
        // last message is kept. A cancel or a silent error ends the whole load.
        for (TMyTableX* t : tables) {
            if (!t->AutoOpen || t->Active()) continue;
            try {
                openWithRetry(*t);
            } catch (const std::exception& e) {
                if (Progress.Cancelled || base::IsSilent(e)) throw;
                lastError = e.what();
                ++errors;
                ProgressStep();
            }
        }
        // Controls are enabled and tables refreshed only when every table opened. EnableControls
        // repeats until the table reports none disabled, undoing nested disables.
        if (errors == 0 && !thenClose) {
            inRounds(tables, ": Greška kod uključivanja.\r\n", [](TMyTableX& t) {
                while (t.ControlsDisabled())
                    t.EnableControls();
            });
            inRounds(tables, ": Greška kod osvježavanja.\r\n", [](TMyTableX& t) {
                if (t.Active()) t.Refresh();
            });
        }
        if (errors > 0) {
            ShowInfo(lastError);
            result = false;
        }
        // For an open-and-close load, the auto-open tables are soft-closed again right away.
        if (thenClose)
            for (TMyTableX* t : tables)
                if (t->AutoOpen && t->Active()) CloseTable(*t);
    } catch (const std::exception&) {
        result = false;
        if (!Progress.CancelOption) AbortProgress();
    }
    for (TMyTableX* t : tables)
        t->NoLimit = false;
    return result;
}

// The caller's cancel option is restored on both paths. A failed load requests a cancel when the
// option is set, and otherwise aborts the progress.
bool LoadFormTablesCancelable(fw::Form* form, bool thenClose) {
    const bool old = Progress.CancelOption;
    ShowCancelButton(true);
    bool ok = false;
    try {
        ok = LoadFormTables(form, thenClose);
    } catch (...) {
        ShowCancelButton(old);
        throw;
    }
    ShowCancelButton(old);
    if (!ok) {
        if (Progress.CancelOption)
            Progress.CancelRequested = true;
        else
            AbortProgress();
    }
    return ok;
}

bool OpenFormTables(fw::Form* form) {
    return LoadFormTables(form, false);
}
bool OpenFormTablesCancelable(fw::Form* form) {
    return LoadFormTablesCancelable(form, false);
}
bool OpenCloseFormTables(fw::Form* form) {
    return LoadFormTablesCancelable(form, true);
}

void CloseFormTables(fw::Form* form) {
    if (!form) return;
    for (TMyTableX* t : FormTables(*form))
        if (t->AutoOpen && t->Active()) CloseTable(*t);
}

// Tables are collected and their controls disabled under the lock, then closed and re-enabled
// after the lock is released.
void CloseAllFormTables(fw::Form* form) {
    if (!form) return;
    std::vector<TMyTableX*> open;
    {
        LockScope lock(DBMine.RegistryLock, LockNo::CloseAllFormTables);
        for (TMyTableX* t : FormTables(*form))
            if (openUnderneath(*t) || t->HandleKept) {
                open.push_back(t);
                t->DisableControls();
            }
    }
    for (TMyTableX* t : open) {
        CloseQuietly(*t);
        t->EnableControls();
    }
}

void FlushFormTables(fw::Form* form) {
    if (!form) return;
    for (TMyTableX* t : FormTables(*form))
        if (openUnderneath(*t)) FlushOneTable(*t);
}

namespace {

// Walks databases and datasets backwards, so f may close datasets as it goes. The index is checked
// again because one call may remove more than one dataset.
template <class F> void forEachDataSetBackwards(fw::TSession& session, F&& f) {
    for (int d = session.DatabaseCount() - 1; d >= 0; --d) {
        fw::TDatabase& db = session.Databases(d);
        for (int i = db.DataSetCount() - 1; i >= 0; --i)
            if (i < db.DataSetCount()) f(db.DataSets(i));
    }
}

} // namespace

void FlushAllTables() {
    forEachDataSetBackwards(fw::Session(), [](fw::TDBDataSet& ds) { FlushOneTable(ds); });
    if (FormOpener.KitSessionB)
        forEachDataSetBackwards(*FormOpener.KitSessionB, [](fw::TDBDataSet& ds) { FlushOneTable(ds); });
}

namespace {

// Another table follows this one (its detail, or a detail's detail) while it holds a record being typed:
// reading this one again would post or drop that record.
bool FollowedByPendingRecord(const fw::TDataSet& master) {
    // For each dataset being edited or inserted, follows its MasterSource chain up to 8 levels. If
    // the chain reaches master, the answer is true: D following E following master is found at
    // depth 2.
    bool pending = false;
    const auto check = [&](fw::TDBDataSet& ds) {
        if (pending || (ds.State() != fw::dsEdit && ds.State() != fw::dsInsert)) return;
        const fw::TDataSet* d = &ds;
        for (int depth = 0; d && depth < 8 && !pending; ++depth) {
            const auto* t = dynamic_cast<const fw::TTable*>(d);
            const fw::TDataSource* source = t ? t->MasterSource() : nullptr;
            d = source ? source->DataSet() : nullptr;
            pending = d == &master;
        }
    };
    forEachDataSetBackwards(fw::Session(), check);
    if (FormOpener.KitSessionB) forEachDataSetBackwards(*FormOpener.KitSessionB, check);
    return pending;
}

} // namespace

void RefreshFormTables(fw::Form* form) {
    if (!form) return;
    const std::vector<TMyTableX*> tables = FormTables(*form);
    std::string failure;
    // FormTables lists the last component first, so this walks from the first component on. Only
    // browsing tables with enabled controls and no pending detail record are read again.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        TMyTableX& t = **it;
        if (t.State() != fw::dsBrowse || t.ControlsDisabled() || FollowedByPendingRecord(t)) continue;
        try {
            t.Refresh();
        } catch (const std::exception& e) {
            if (base::IsSilent(e)) throw;
            // Every table is still tried; only the first failure's message is kept and shown.
            if (failure.empty()) failure = t.TableName() + ": Greška kod osvježavanja.\r\n" + e.what();
        }
    }
    if (!failure.empty()) ShowInfo(failure);
}

void CloseAllDatabases() {
    LockScope lock(DBMine.RegistryLock, LockNo::CloseAllDatabases);
    auto closeOthers = [](fw::TSession& session) {
        forEachDataSetBackwards(session, [](fw::TDBDataSet& ds) {
            auto* t = dynamic_cast<fw::TTable*>(&ds);
            // The first pass closes every dataset except tables named OPEN.DB (any case); the
            // second pass below closes those too and then the databases.
            if (!t || base::UpperCase(t->TableName()) != "OPEN.DB") CloseQuietly(ds);
        });
    };
    closeOthers(fw::Session());
    if (FormOpener.KitSessionB) closeOthers(*FormOpener.KitSessionB);
    CloseAllListed();
    auto closeAll = [](fw::TSession& session) {
        for (int d = session.DatabaseCount() - 1; d >= 0; --d) {
            fw::TDatabase& db = session.Databases(d);
            while (db.DataSetCount() > 0)
                CloseQuietly(db.DataSets(0));
            db.Close();
        }
    };
    closeAll(fw::Session());
    if (FormOpener.KitSessionB) closeAll(*FormOpener.KitSessionB);
}

// Answers false when no table is idle. Otherwise it closes one table, then keeps closing while
// closes succeed, an idle table remains and more distinct tables are open than MaxOpenTables. It
// answers the last close's result.
bool LimitOpenTables(fw::TDataSet& dataSet) {
    if (IdleCount() == 0) return false;
    bool r = CloseOneOpenTable(dataSet);
    while (r && IdleCount() >= 1 && DistinctOpen() > DBMine.MaxOpenTables)
        r = CloseOneOpenTable(dataSet);
    return r;
}

bool CloseOneOpenTable(fw::TDataSet& dataSet) {
    if (IdleCount() == 0) return false;
    auto* table = dynamic_cast<TMyTableX*>(&dataSet);
    const bool held = table && table->RegistryHeld;
    // The lock's last argument is false when the table already holds the registry.
    LockScope lock(DBMine.RegistryLock, LockNo::CloseOneOpenTable, !held);
    // Restores the table's RegistryHeld on every exit; it is set below for the time of the close.
    struct Held {
        TMyTableX* t;
        bool old;
        ~Held() {
            if (t) t->RegistryHeld = old;
        }
    } restore{table, held};
    if (table) table->RegistryHeld = true;
    fw::TSession& a = fw::Session();
    // The kind of the idle head picks which database names to search: the default session first,
    // then KitSessionB, each paired with the other session's counterpart.
    switch (IdleHeadKind()) {
    case 1:
        return CloseOneTableIn(&a, "LOKAL", FormOpener.KitSessionB, "LOKAL2") ||
               CloseOneTableIn(FormOpener.KitSessionB, "LOKAL2", &a, "LOKAL");
    case 2:
        return CloseOneTableIn(&a, "GLOBAL", FormOpener.KitSessionB, "GLOBAL2") ||
               CloseOneTableIn(FormOpener.KitSessionB, "GLOBAL2", &a, "GLOBAL");
    case 3:
        return CloseOneTableIn(&a, "LINK", nullptr, "") ||
               CloseOneTableIn(FormOpener.KitSessionB, "LINK", nullptr, "");
    default:
        return false;
    }
}

// Takes the first dataset in the database whose slot is the idle head's slot. Table_Open gives how
// many tables share it, and that many are gathered from the rest of this database and from the
// paired one. With Table_Open 3, two more must be found; otherwise the next candidate is tried.
// All the tables found are closed together, keeping their handles.
bool CloseOneTableIn(fw::TSession* session, const std::string& databaseName, fw::TSession* otherSession,
                     const std::string& otherName) {
    if (!session) return false;
    fw::TDatabase* db = session->FindDatabase(databaseName);
    if (!db) return false;
    const int slot = IdleHeadSlot();
    fw::TDatabase* other = otherSession ? otherSession->FindDatabase(otherName) : nullptr;
    for (int i = 0; i < db->DataSetCount(); ++i) {
        auto* first = dynamic_cast<TMyTableX*>(&db->DataSets(i));
        if (!first || first->Slot != slot) continue;
        int n = Table_Open(*first) - 1;
        std::vector<TMyTableX*> found{first};
        auto collect = [&](fw::TDatabase& d, int from) {
            for (int j = from; j < d.DataSetCount() && n > 0; ++j)
                if (auto* t = dynamic_cast<TMyTableX*>(&d.DataSets(j)); t && t->Slot == slot) {
                    found.push_back(t);
                    --n;
                }
        };
        collect(*db, i + 1);
        if (other) collect(*other, 0);
        if (n != 0) continue;
        for (TMyTableX* t : found)
            if (!t->ControlsDisabled()) t->DisableControls();
        for (TMyTableX* t : found)
            CloseKeepingHandle(*t);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------------------------------- keys

bool ActiveControlIsKit(const fw::Form& form) {
    if (auto* kit = dynamic_cast<const KitForm*>(&form)) return kit->ActiveControlIsKit();
    return false;
}

// Acts only on Enter (13), when the key is not already handled and the active control is not a kit
// control.
bool EnterAsTab(fw::Form* form, std::uint8_t& key) {
    if (FormOpener.KeyHandled || !form || ActiveControlIsKit(*form) || key != 13) return false;
    // Text the files refused is not dropped by the leave: Enter tells why again, and the user stays.
    if (auto* data = dynamic_cast<fw::DataControl*>(form->ActiveControl())) {
        try {
            // Throws when the control holds text that was refused; the key is consumed and the
            // focus stays, so the user sees why again.
            data->RaiseTypingRefusal();
        } catch (const std::exception& e) {
            key = 0;
            TellRefusal(e);
            return true;
        }
    }
    MoveFocus(form->ActiveControl(), true);
    // Zeroing the key keeps the Enter from being processed further after the focus moved on.
    key = 0;
    return true;
}

void SelectAllText(fw::Control* control) {
    // Only Edit controls have their text selected; other controls are left as they are.
    if (auto* edit = dynamic_cast<fw::Edit*>(control)) edit->SelectAll();
}

} // namespace app
