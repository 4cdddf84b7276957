// The code protocol of the lookup fields: a typed code searched in the lookup table and its key written into
// the data field; a missing code created, given to the previous code, refused or taken as typed; Ctrl+Del.

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/Dialogs.h"
#include "app/data/Useful.h"
#include "app/shell/CodeDialogs.h"
#include "app/shell/FocusNavigation.h"
#include "base/Exceptions.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "fw/ui/Guard.h"
#include "kit/LookupFields.h"
#include "kit/MyTable.h"
#include "kit/RecordMade.h"
#include "kit/RequiredFields.h"

#include <utility>

namespace kit {

namespace {
constexpr unsigned BeepQuestion = 32;

struct InsertPostOpen {
    explicit InsertPostOpen(fw::TDataSet& ds) : ds_(ds) { app::EnableInsertPost(ds_); }
    ~InsertPostOpen() { app::DisableInsertPost(ds_); }
    InsertPostOpen(const InsertPostOpen&) = delete;
    InsertPostOpen& operator=(const InsertPostOpen&) = delete;

private:
    fw::TDataSet& ds_;
};

// The record is a new code waiting, unposted, for its values (TMyTable::Waiting).
bool WaitingRecord(fw::TDataSet* ds) {
    const auto* mine = dynamic_cast<const TMyTable*>(ds);
    return mine && mine->Waiting();
}
} // namespace

void LookupControl::SearchCode() {
    if (fw::Form* form = ParentForm())
        form->Leave(fw::Road::Enter, [form, this](fw::Settled settled) {
            return form->FindNextControl(this, settled != fw::Settled::TakenBack, true);
        });
}

fw::Settled LookupControl::Settle(fw::Road road) {
    const OnLeave does = Does(CodePolicy, road);
    // A list still open goes with the visit (the program's end, a form closed over it).
    fw::Guarded([&] { CloseUp(); });
    // The record shown was read again as another station stored it: the visit goes on from there.
    StartOverIfStoredOtherwise();
    // The row the list showed and nobody picked was no choice: a leave takes it back (its exit does), as it
    // takes back a list closed on the value.
    if (listText_ && !TextTyped() && !SearchesUntouched(road)) TextEdited = false;
    listText_ = false;
    // A code refused by the last search was told: a leave takes it back without asking again.
    const bool pending = TextEdited && outcome_ != Outcome::Refused;
    if (!Entered || (!pending && !SearchesUntouched(road))) return fw::Settled::Nothing;
    // A code picked for a record that is not made yet (the keys were refused already) is not taken.
    if (TextEdited && kind_ != Kind::LookupKeyField && !RecordReady(*this)) {
        SetDisplayValue(OldCode);
        TextEdited = false;
        return does == OnLeave::SearchTakingBack ? fw::Settled::TakenBack : fw::Settled::Refused;
    }
    const bool waited = WaitingRecord(DataSet());
    const bool wasEditing = SearchTyped();
    // A waiting new code this value stored whole is browsed now, held by nobody: no edit goes on in it.
    const bool storedWaiting = waited && !WaitingRecord(DataSet());
    if (outcome_ == Outcome::Refused) {
        // The control told why; a road that leaves takes the code back (its exit does).
        if (does == OnLeave::SearchTakingBack) return fw::Settled::TakenBack;
        SelectText();
        return fw::Settled::Refused;
    }
    if (CommitLookup()) {
        TakeBackMadeCode();
        // The form refused the value: a new visit, the text selected for a new try.
        DoEnter();
        SelectText();
        return fw::Settled::Refused;
    }
    madeCode_ = MadeCode();
    if (outcome_ == Outcome::Emptied) return fw::Settled::TakenBack;
    if (wasEditing && !storedWaiting) app::StartEdit(DataSet());
    return kind_ == Kind::LookupKeyField && !SearchOk ? fw::Settled::TakenBack : fw::Settled::Taken;
}

bool LookupControl::SearchTyped() {
    fw::TDataSet* own = DataSet();
    fw::TTable* lookup = LookupTable();
    outcome_ = Outcome::Accepted;
    if (!own || !lookup || !Analysed) return false;
    const RequiredChecksAside aside;
    const bool wasEditing = app::IsEditing(own);
    insertingAtSearch_ = own->State() == fw::dsInsert;
    madeCode_ = MadeCode();
    bool failed = false;
    {
        Disabled controls(own, lookup);
        try {
            CloseUp();
            SettleCode(wasEditing, controls);
        } catch (const std::exception& e) {
            // The outcome stays as it was when the failure came; an engine failure is told (once for a
            // leave right after the Enter that told it).
            failed = true;
            controls.Enable(false);
            fw::TellException(e);
        }
        // Whatever happened, the lookup table is left following the data field.
        fw::Guarded([&] { SetClosedMode(); });
    }
    // A code made for a value the record did not take goes again.
    if (failed || outcome_ == Outcome::Refused || !HoldsMadeCode()) TakeBackMadeCode();
    // The record was refused because another station had changed it, and is shown as stored now: the code
    // is refused, and the visit starts over on that record (its value selected for a new try).
    if (Entered && RecordShownAfresh()) {
        StartOverOnRecordShown();
        outcome_ = Outcome::Refused;
    }
    SearchOk = outcome_ == Outcome::Accepted || outcome_ == Outcome::FoundAgain;
    return wasEditing;
}

bool LookupControl::FindCode(const std::string& text) {
    fw::TTable* lookup = LookupTable();
    searched_ = false;
    if (!app::PostAndSetKey(LookupSource())) return false;
    searched_ = true;
    app::SetKeyFromMaster(lookup, ListMasterFields);
    try {
        lookup->FieldByName(SearchField).SetAsString(text);
    } catch (const std::exception&) {
        // The code does not fit the field: nothing to search.
        outcome_ = Outcome::Refused;
        fw::MessageBeep(BeepQuestion);
        lookup->Cancel();
        throw base::Abort();
    }
    return lookup->GotoKey();
}

void LookupControl::SettleCode(bool wasEditing, Disabled& controls) {
    fw::TDataSet* own = DataSet();
    fw::TTable* lookup = LookupTable();
    const std::string previousValue = CodeValue;
    // A combo showing the codes themselves: the typed text goes into the field in the field's own form.
    if (!HasDisplayField && kind_ != Kind::LookupKeyField && TextEdited && app::StartEdit(own)) {
        own->FieldByName(DataField()).SetAsString(Text());
        SetDisplayValue(own->FieldByName(DataField()).Text());
    }
    std::string s = Text();
    if (wasEditing && NormalC) {
        app::NormalizeText(s);
        if (s != Text()) SetText(s);
    }
    // A code of blanks only is no code.
    if (app::TrimBlanks(s).empty()) s.clear();
    if (DisplayName.empty()) DisplayName = lookup->FieldByName(SearchField).DisplayLabel();
    if (!TextEdited) {
        if (s.empty() && (Required || kind_ == Kind::LookupKeyField)) outcome_ = Outcome::Refused;
        return;
    }
    if (s.empty()) {
        if (kind_ == Kind::LookupKeyField) {
            SetDisplayValue(OldCode);
            app::CancelEdit(lookup);
            app::CancelEdit(own);
            OldCode.clear();
            CodeValue.clear();
            outcome_ = Outcome::Emptied;
            return;
        }
        // A value the record must hold is refused before the emptied code is written anywhere.
        if (Required) {
            app::ShowInfo(RequiredText(DisplayName));
            outcome_ = Outcome::Refused;
            return;
        }
        // An emptied lookup clears the data field.
        app::CancelEdit(lookup);
        OldCode.clear();
        CodeValue.clear();
        controls.Enable();
        WriteData("", true);
        if (kind_ == Kind::LookupField) SetDisplayValue("");
        return;
    }
    SetListMode();
    lookup->Refresh();
    outcome_ = Outcome::Refused;
    const bool found = FindCode(s);
    outcome_ = Outcome::Accepted;
    auto takeFound = [&] {
        const std::string previousCode = OldCode;
        OldCode = s;
        CodeValue = LookupKeyText();
        SetClosedMode();
        controls.Enable();
        if (kind_ != Kind::LookupKeyField) WriteChoice(previousValue, previousCode);
    };
    if (found && LookupKeyText().empty()) {
        // A row without the value the field stores (a code saved incomplete) names nothing that could be
        // stored: it is refused as a missing code, never shown over an empty field.
        RefuseMissing(s, controls);
    } else if (found) {
        takeFound();
    } else if (searched_) {
        if (lookup->State() == fw::dsSetKey) lookup->Cancel();
        if (kind_ == Kind::LookupField || kind_ == Kind::LookupKeyField) {
            if (app::AskNovo(DisplayName, s)) {
                // Another station may have stored the code while the question was asked: its row is taken,
                // and no second row of the code is made.
                lookup->Refresh();
                outcome_ = Outcome::Refused;
                const bool storedMeanwhile = FindCode(s) && !LookupKeyText().empty();
                outcome_ = Outcome::Accepted;
                if (storedMeanwhile) {
                    takeFound();
                } else {
                    if (lookup->State() == fw::dsSetKey) lookup->Cancel();
                    CreateCode(s, controls);
                }
            } else {
                RenameCode(s, controls);
            }
        } else if (kind_ == Kind::Lookup && !HasDisplayField) {
            // Any typed code is taken as it is.
            OldCode = s;
            CodeValue = Field() ? Field()->AsString() : std::string();
            SetClosedMode();
            controls.Enable();
            WriteData(CodeValue, true);
        } else {
            RefuseMissing(s, controls);
        }
    } else {
        // No search could start (the lookup table's record could not be left).
        outcome_ = Outcome::Refused;
    }
    if (kind_ == Kind::LookupKeyField && outcome_ != Outcome::Refused) {
        // The chosen row's key becomes the own record's key: the own table settles it from the value it had.
        const std::string chosen = CodeValue;
        CodeValue = previousValue;
        SettleOwnKey(HasDisplayField ? chosen : s, controls);
    }
}

void LookupControl::CreateCode(const std::string& s, Disabled& controls) {
    fw::TTable* lookup = LookupTable();
    const std::string previousValue = CodeValue, previousCode = OldCode;
    outcome_ = Outcome::Accepted;
    {
        InsertPostOpen insertPost(*lookup);
        if (!app::PostAndAppend(lookup)) {
            // No row could be started: nothing is written anywhere.
            app::CancelEdit(lookup);
            outcome_ = Outcome::Refused;
        } else {
            app::SetKeyFromMaster(lookup, ListMasterFields);
            lookup->FieldByName(SearchField).SetAsString(s);
            try {
                lookup->Post();
            } catch (const std::exception& e) {
                // The half-made row goes; another station may have created the code meanwhile.
                if (lookup->State() == fw::dsInsert) lookup->Cancel();
                lookup->Refresh();
                outcome_ = Outcome::Refused;
                bool again = false;
                try {
                    again = FindCode(s);
                } catch (const std::exception&) {
                }
                if (lookup->State() == fw::dsSetKey) lookup->Cancel();
                outcome_ = again && !LookupKeyText().empty() ? Outcome::FoundAgain : Outcome::Refused;
                if (outcome_ == Outcome::Refused) app::TellRefusal(e);
            }
        }
        if (outcome_ != Outcome::Refused) {
            OldCode = s;
            CodeValue = LookupKeyText();
        }
        // Only a row made here may be taken back: one another station made meanwhile stays its own.
        if (outcome_ == Outcome::Accepted) madeCode_ = {s, CodeValue, true};
        SetClosedMode();
        controls.Enable();
        if (kind_ != Kind::LookupKeyField) WriteChoice(previousValue, previousCode);
    }
    // OnNew only for the row created here, and only with the lookup table standing on it.
    if (outcome_ == Outcome::Accepted && OnNew && kind_ == Kind::LookupField &&
        LookupKeyText() == CodeValue && app::StartEdit(lookup)) {
        OnNew(*lookup);
        app::PostEditKeepInsert(lookup);
    }
}

bool LookupControl::HoldsMadeCode() const {
    if (!madeCode_.Made || kind_ == Kind::LookupKeyField) return true;
    const fw::TDataSet* own = DataSet();
    const fw::TField* field = Field();
    return own && own->Active() && field && field->AsString() == madeCode_.Key;
}

void LookupControl::TakeBackMadeCode() {
    const MadeCode made = std::exchange(madeCode_, MadeCode());
    fw::TTable* lookup = LookupTable();
    if (!made.Made || !lookup || !lookup->Active()) return;
    {
        Disabled controls(DataSet(), lookup);
        try {
            // The row is sought by the code it was made for; nothing else of the table is touched.
            InsertPostOpen deleteOpen(*lookup);
            app::CancelEdit(lookup);
            SetListMode();
            const bool found = FindCode(made.Code);
            if (lookup->State() == fw::dsSetKey) lookup->Cancel();
            if (found && LookupKeyText() == made.Key) lookup->Delete();
        } catch (const std::exception& e) {
            // The code stays made; why it could not go is told.
            controls.Enable(false);
            fw::TellException(e);
        }
        fw::Guarded([&] { SetClosedMode(); });
    }
}

void LookupControl::WriteChoice(const std::string& previousValue, const std::string& previousCode) {
    fw::TDataSet* own = DataSet();
    auto* mine = dynamic_cast<TMyTable*>(own);
    const int refusals = mine ? mine->RuleRefusals() : 0;
    const engine::Value held = app::HasRecords(own) ? own->FieldByName(DataField()).Value() : engine::Value();
    const bool browsed = own && own->State() == fw::dsBrowse;
    WriteData(CodeValue, true);
    // A value the record's own rules refuse (they said why) changes nothing: the record, the codes and the
    // text go back, and the user chooses again here. A failure of the files keeps the typed code for another
    // try.
    if (!mine || mine->RuleRefusals() == refusals || !app::IsEditing(own)) return;
    // The edit begun for the value ends with it, so the record is free for other stations at once; one the
    // user had begun keeps the rest of what was typed into it.
    if (browsed)
        app::CancelEdit(own);
    else
        own->FieldByName(DataField()).SetValue(held);
    CodeValue = previousValue;
    OldCode = previousCode;
    SetDisplayValue(previousCode);
    outcome_ = Outcome::Refused;
}

void LookupControl::RenameCode(const std::string& s, Disabled& controls) {
    fw::TTable* lookup = LookupTable();
    if (OldCode.empty()) {
        SetClosedMode();
        outcome_ = Outcome::Refused;
        return;
    }
    if (!app::AskStaro(DisplayName, OldCode, s)) {
        SetClosedMode();
        controls.Enable();
        if (kind_ != Kind::LookupKeyField) WriteData(CodeValue, false);
        outcome_ = Outcome::Refused;
        return;
    }
    // The row of the old code is changed; without it nothing is renamed and the code is refused. A row of the
    // new code that another station stored while the questions were asked is taken as found instead:
    // renaming this one too would make two rows of the code.
    outcome_ = Outcome::Refused;
    lookup->Refresh();
    const bool storedMeanwhile = FindCode(s) && !LookupKeyText().empty();
    if (lookup->State() == fw::dsSetKey) lookup->Cancel();
    const bool found = !storedMeanwhile && FindCode(OldCode);
    if (lookup->State() == fw::dsSetKey) lookup->Cancel();
    if (storedMeanwhile) {
        OldCode = s;
        CodeValue = LookupKeyText();
        outcome_ = Outcome::Accepted;
    } else if (found && app::StartEdit(lookup)) {
        if (OnRename) OnRename(*lookup);
        if (app::StartEdit(lookup)) {
            lookup->FieldByName(SearchField).SetAsString(s);
            try {
                lookup->Post();
                OldCode = s;
                CodeValue = LookupKeyText();
                outcome_ = Outcome::Accepted;
            } catch (const std::exception& e) {
                lookup->Cancel();
                app::TellRefusal(e);
            }
        }
    }
    SetClosedMode();
    controls.Enable();
    if (kind_ != Kind::LookupKeyField) WriteData(CodeValue, true);
    if (outcome_ == Outcome::Accepted) SetDisplayValue(s);
}

void LookupControl::RefuseMissing(const std::string& s, Disabled& controls) {
    app::ShowNema(DisplayName, s);
    outcome_ = Outcome::Refused;
    if (OldCode.empty()) {
        SetClosedMode();
        return;
    }
    LookupSource()->Tag = 99;
    SetClosedMode();
    controls.Enable();
    WriteData(CodeValue, true);
    LookupSource()->Tag = 0;
}

void LookupControl::SettleOwnKey(const std::string& key, Disabled& controls) {
    auto* own = dynamic_cast<fw::TTable*>(DataSet());
    if (!own) return;
    const std::string previous = CodeValue;
    const bool newRecord = own->State() == fw::dsInsert || previous.empty();
    controls.Enable();
    // Another record of the own table already has the key: the form moves to it.
    const fw::TBookmark here =
        app::HasRecords(own) && own->State() != fw::dsInsert ? own->GetBookmark() : fw::TBookmark();
    bool searched = false;
    if (own->State() != fw::dsInsert || !own->Modified()) {
        if (own->State() == fw::dsInsert) own->Cancel();
        searched = app::PostAndSetKey(DataSource());
    }
    if (searched) {
        app::CopyMasterFields(own);
        try {
            own->FieldByName(DataField()).SetAsString(key);
        } catch (const std::exception&) {
            fw::MessageBeep(BeepQuestion);
            own->Cancel();
            app::CancelEdit(LookupTable());
            outcome_ = Outcome::Refused;
            throw base::Abort();
        }
        if (own->GotoKey()) {
            CodeValue = key;
            return;
        }
        if (!here.empty() && own->BookmarkValid(here)) own->GotoBookmark(here);
    }
    if (newRecord) {
        // A new own record for the key (the one being inserted, else an appended one).
        InsertPostOpen insertPost(*own);
        if (own->State() != fw::dsInsert && !app::PostAndAppend(own)) {
            outcome_ = Outcome::Refused;
            return;
        }
        app::CopyMasterFields(own);
        own->FieldByName(DataField()).SetAsString(key);
        try {
            own->Post();
        } catch (const std::exception& e) {
            // The record stays as it was typed (in insert); the key is refused, and the user hears why.
            outcome_ = Outcome::Refused;
            app::TellRefusal(e);
            return;
        }
        CodeValue = key;
        if (OnNew && app::StartEdit(own)) {
            OnNew(*own);
            app::PostEditKeepInsert(own);
        }
        return;
    }
    // The current own record takes the new key.
    if (!app::StartEdit(own)) {
        outcome_ = Outcome::Refused;
        return;
    }
    if (OnRename) OnRename(*own);
    if (!app::StartEdit(own)) return;
    own->FieldByName(DataField()).SetAsString(key);
    try {
        own->Post();
        CodeValue = key;
    } catch (const std::exception& e) {
        own->Cancel();
        outcome_ = Outcome::Refused;
        app::TellRefusal(e);
    }
}

void LookupControl::DeleteCode() {
    const RequiredChecksAside aside;
    if (kind_ == Kind::LookupKeyField) return DeleteOwnRecord();
    fw::TTable* lookup = LookupTable();
    if (!lookup) return;
    {
        Disabled controls(DataSet(), lookup);
        try {
            if (DisplayName.empty()) DisplayName = lookup->FieldByName(SearchField).DisplayLabel();
            if (OldCode.empty()) {
                app::CancelEdit(lookup);
            } else if (app::AskBrisi(DisplayName, OldCode)) {
                // In closed mode the lookup table stands on the code's row; only that row is deleted.
                SetClosedMode();
                if (LookupKeyText() == CodeValue && !CodeValue.empty()) {
                    if (OnDelete) OnDelete(*lookup);
                    if (LookupKeyText() == CodeValue) {
                        lookup->Delete();
                        lookup->Refresh();
                        OldCode.clear();
                        CodeValue.clear();
                    }
                }
            }
        } catch (const std::exception& e) {
            controls.Enable(false);
            fw::ShowException(e);
        }
        fw::Guarded([&] { SetClosedMode(); });
    }
    SetFocus();
    SelectText();
}

void LookupControl::DeleteOwnRecord() {
    fw::TDataSet* own = DataSet();
    if (!own) return;
    {
        Disabled controls(own, nullptr);
        try {
            if (DisplayName.empty()) DisplayName = own->FieldByName(DataField()).DisplayLabel();
            if (own->State() == fw::dsInsert) {
                app::CancelEdit(own);
            } else if (app::AskBrisi(DisplayName, OldCode)) {
                if (OnDelete) OnDelete(*own);
                own->Delete();
                own->Last();
                CodeValue = app::HasRecords(own) ? own->FieldByName(DataField()).AsString() : std::string();
                fw::TTable* lookup = LookupTable();
                OldCode = app::HasRecords(lookup) ? lookup->FieldByName(SearchField).Text() : std::string();
            }
        } catch (const std::exception& e) {
            controls.Enable(false);
            fw::ShowException(e);
        }
    }
    CommitLookup();
    app::MoveFocus(this, false);
}

} // namespace kit
