/*
 * Extends the data grid with an incremental search on the last field of the table's index. Typed
 * characters build SearchText, which shows in the search column's title and moves the table to the
 * nearest row starting with it. AnalyseIndex splits the index into the leading fields, kept at the
 * current row's values, and the searched field. DoEnter sets the search index and DoExit restores
 * the title and the key index. F2 swaps the search between the key field and the first name-like
 * field, keeping the current row.
 */
#include "kit/MyDBGrid.h"
#include "kit/FocusCue.h"

#include "app/data/ChangedFields.h"
#include "app/data/CodeUses.h"
#include "app/shell/FocusNavigation.h"
#include "base/Cp1250.h"
#include "base/Text.h"
#include "fw/db/Table.h"
#include "fw/ui/Guard.h"
#include "kit/ControlsHeld.h"
#include "kit/MyTable.h"

#include <QApplication>
#include <QPalette>

namespace kit {

namespace {

// Texts compare as the indexes order them: code page 1250, upper case.
std::string sortKey(std::string_view utf8) {
    // Bytes from this compare as the index orders them, so a row's text and the typed text can be
    // checked for a common prefix byte by byte.
    return base::Cp1250UpperBytes(base::Utf8ToCp1250(utf8));
}

std::string dropLastChar(const std::string& utf8) {
    return base::CutChars(utf8, base::CharCount(utf8) - 1);
}

// F2 tries these in order and takes the first visible, stored field of the table; "Datum" keeps
// its case in SearchField, the others are upper-cased.
constexpr const char* NameCandidates[] = {"Naziv", "Opis", "Prezime", "MB", "Datum"};

} // namespace

TMyDBGrid::TMyDBGrid(fw::Control* parent, fw::Component* owner) : fw::DBGrid(parent, owner) {
    SetOptions(fw::dgEditing | fw::dgTitles | fw::dgIndicator | fw::dgColLines | fw::dgRowLines |
               fw::dgRowSelect | fw::dgConfirmDelete);
    MarkFocus(false);
}

fw::TTable* TMyDBGrid::Table() const {
    return dynamic_cast<fw::TTable*>(DataSet());
}

fw::TField* TMyDBGrid::SearchColumn() const {
    fw::TTable* t = Table();
    // Null when the dataset is not a TTable or no search field was analysed.
    return t && !SearchField.empty() ? t->FindField(SearchField) : nullptr;
}

void TMyDBGrid::SetTitle(const std::string& title) {
    if (fw::TField* f = SearchColumn()) {
        f->SetDisplayLabel(title);
        Model().TitlesChanged();
    }
}

void TMyDBGrid::ShowSearchTitle() {
    // The column keeps its label; what is typed follows it.
    SetTitle(SearchText.empty() ? SavedTitle : SavedTitle + ": " + SearchText);
}

void TMyDBGrid::MarkFocus(bool focused) {
    kit::MarkCurrentRow(*this, focused);
}

bool TMyDBGrid::ConfirmDelete() {
    // A code that other rows use is refused before the question.
    fw::TDataSet* ds = DataSet();
    if (ds && app::TellUsesOfRow(*ds)) return false;
    if (!app::ConfirmGridDelete(true)) return false;
    // A new code still waiting for its values was never stored: the delete drops it.
    if (auto* mine = dynamic_cast<TMyTable*>(ds); mine && mine->Waiting()) {
        mine->DropWaiting();
        return false;
    }
    return true;
}

bool TMyDBGrid::WantsKey(std::uint16_t key, fw::Shift shift) const {
    // Enter is claimed so that it reaches KeyPress, where OnReturn or a focus move answers it.
    return key == fw::VK_RETURN || fw::DBGrid::WantsKey(key, shift);
}

bool TMyDBGrid::AnalyseIndex() {
    IndexAnalysed = false;
    fw::TTable* t = Table();
    if (!t) return false;
    SavedTitle.clear();
    IndexPrefix.clear();
    KeyFields.clear();
    // The whole list, however long.
    std::string work = base::UpperCase(t->IndexFieldNames());
    // Example: "Firma;Sifra" puts FIRMA into KeyFields and "FIRMA;" into IndexPrefix, and leaves
    // SIFRA in work as the searched field.
    for (std::size_t semi; (semi = work.find(';')) != std::string::npos;) {
        KeyFields.push_back(work.substr(0, semi));
        IndexPrefix += work.substr(0, semi) + ";";
        work.erase(0, semi + 1);
    }
    // A last name the table lacks leaves the grid without a search (IndexAnalysed false); F2 and
    // typing try the analysis again.
    if (!t->FindField(work)) work.clear();
    SearchField = KeyField = work;
    if (!work.empty()) SavedTitle = t->FieldByName(work).DisplayLabel();
    IndexAnalysed = !work.empty();
    return IndexAnalysed;
}

bool TMyDBGrid::IndexIsCurrent() const {
    fw::TTable* t = Table();
    // The search index is current only when the table's index names equal the prefix plus the
    // search field, ignoring case.
    return t && base::SameText(t->IndexFieldNames(), IndexPrefix + SearchField);
}

void TMyDBGrid::SetIndexTo(const std::string& field) {
    fw::TTable* t = Table();
    // The link as the form has it now (a form may change it while it runs).
    const std::string masterFields = t->MasterFields();
    // The link is taken off while the index changes and put back afterwards, also when the change
    // throws, so the table always ends with the link it had.
    t->SetMasterFields("");
    try {
        t->SetIndexFieldNames(IndexPrefix + field);
    } catch (...) {
        t->SetMasterFields(masterFields);
        throw;
    }
    t->SetMasterFields(masterFields);
}

void TMyDBGrid::DoEnter() {
    MarkFocus(true);
    fw::DBGrid::DoEnter();
    if (!IndexAnalysed) AnalyseIndex();
    if (!IndexAnalysed) return;
    SearchText.clear();
    ShowSearchTitle();
    // A table whose index was switched elsewhere is put back on the search index.
    if (!IndexIsCurrent()) SetIndexTo(SearchField);
}

void TMyDBGrid::BackToKeyIndex() {
    fw::TTable* t = Table();
    SearchField = KeyField;
    // The bookmark keeps the same row shown across the re-indexing, while ControlsHeld holds the
    // controls until the block ends.
    const fw::TBookmark here = t->GetBookmark();
    {
        ControlsHeld still(t);
        SetIndexTo(KeyField);
        if (!here.empty() && t->BookmarkValid(here)) t->GotoBookmark(here);
    }
    SavedTitle = t->FieldByName(KeyField).DisplayLabel();
}

void TMyDBGrid::DoExit() {
    if (IndexAnalysed && Table()) {
        // The restore runs inside fw::Guarded; the unmarking and the base exit follow it.
        fw::Guarded([&] {
            SetTitle(SavedTitle);
            if (!base::SameText(SearchField, KeyField))
                BackToKeyIndex();
            else if (!IndexIsCurrent())
                SetIndexTo(SearchField);
        });
        SearchText.clear();
    }
    MarkFocus(false);
    fw::DBGrid::DoExit();
}

void TMyDBGrid::SwitchSearchColumn() {
    fw::TTable* t = Table();
    // From a name field F2 goes back to the key index; from the key it tries the candidates.
    if (!base::SameText(SearchField, KeyField)) {
        SetTitle(SavedTitle);
        BackToKeyIndex();
    } else {
        const char* candidate = nullptr;
        for (const char* name : NameCandidates) {
            const fw::TField* f = t->FindField(name);
            if (f && f->Visible && !f->Calculated()) {
                candidate = name;
                break;
            }
        }
        // No candidate: a beep, and the search column stays as it was.
        if (!candidate) return fw::MessageBeep(0);
        SetTitle(SavedTitle);
        SearchField = std::string(candidate) == "Datum" ? candidate : base::UpperCase(candidate);
        const fw::TBookmark here = t->GetBookmark();
        ControlsHeld still(t);
        try {
            SetIndexTo(SearchField);
        } catch (const std::exception&) {
            // The table has no such index: stay with the key.
            SearchField = KeyField;
            SetIndexTo(KeyField);
        }
        if (!here.empty() && t->BookmarkValid(here)) t->GotoBookmark(here);
    }
    SearchText.clear();
    SavedTitle = SearchColumn()->DisplayLabel();
    ShowSearchTitle();
}

void TMyDBGrid::KeyDown(std::uint16_t& key, fw::Shift shift) {
    if (key == 0) return;
    // Space and Ctrl+Space go to their handlers only while nothing is typed; inside a search a
    // Space is part of the text (see KeyPress).
    if (key == fw::VK_SPACE && shift == fw::ssNone && SearchText.empty()) {
        if (OnSpace) OnSpace(*this);
        key = 0;
    } else if (key == fw::VK_SPACE && shift == fw::ssCtrl && SearchText.empty()) {
        if (OnCtrlSpace) OnCtrlSpace(*this);
        key = 0;
    } else if (key == fw::VK_F2 && shift == fw::ssNone) {
        if (Table() && (IndexAnalysed || AnalyseIndex())) SwitchSearchColumn();
    } else if (key == fw::VK_DELETE && shift == fw::ssNone && SearchColumn()) {
        SearchText.clear();
        ShowSearchTitle();
        key = 0;
    }
    fw::DBGrid::KeyDown(key, shift);
}

void TMyDBGrid::GotoTyped() {
    fw::TTable* t = Table();
    std::vector<std::string> keyValues;
    // The leading index fields keep the current row's values, so the search stays among the rows
    // that share them.
    for (const std::string& name : KeyFields)
        keyValues.push_back(t->FieldByName(name).Text());
    // With FindByName nothing is held and the nearest row is kept; otherwise the table seeks again
    // on the found value with GotoKey while its controls are held.
    ControlsHeld still(FindByName ? nullptr : t);
    try {
        t->SetKey();
        for (std::size_t i = 0; i < KeyFields.size(); ++i)
            t->FieldByName(KeyFields[i]).SetText(keyValues[i]);
        try {
            t->FieldByName(SearchField).SetText(SearchText);
        } catch (const std::exception&) {
            // The column cannot take what was typed (a letter in a number): the last character goes.
            fw::MessageBeep(0);
            SearchText = dropLastChar(SearchText);
            t->FieldByName(SearchField).SetText(SearchText);
        }
        t->GotoNearest();
        if (!FindByName && !t->IsEmpty()) {
            const std::string found = t->FieldByName(SearchField).Text();
            t->SetKey();
            for (std::size_t i = 0; i < KeyFields.size(); ++i)
                t->FieldByName(KeyFields[i]).SetText(keyValues[i]);
            t->FieldByName(SearchField).SetText(found);
            t->GotoKey();
        }
    } catch (const std::exception&) {
        // Any failure cancels the key state so the table can be browsed again.
        fw::Guarded([&] { t->Cancel(); });
    }
}

void TMyDBGrid::StepTowardsTyped() {
    fw::TTable* t = Table();
    const std::string row = sortKey(t->FieldByName(SearchField).Text());
    const std::string typed = sortKey(SearchText);
    // Only the row's first typed.size() bytes are compared. Example: row "ANA", typed "AB": "AN"
    // is above "AB", so the last character goes; then "A" equals "A" and the table stays.
    const int c = base::CompareCp1250(row.substr(0, typed.size()), typed, false);
    if (c == 0) return;
    fw::MessageBeep(0);
    SearchText = dropLastChar(SearchText);
    if (SearchText.empty()) return;
    const std::string shorter = sortKey(SearchText);
    const int again = base::CompareCp1250(row.substr(0, shorter.size()), shorter, false);
    // The table moves one row only when the shorter text still lies on the same side of the row.
    if (c < 0 && again < 0) t->Next();
    if (c > 0 && again > 0) t->Prior();
}

void TMyDBGrid::Search(std::uint8_t key) {
    fw::TTable* t = Table();
    // Backspace removes one whole character, not one byte.
    if (key == 8 && !SearchText.empty()) SearchText = dropLastChar(SearchText);
    const std::string row = sortKey(t->FieldByName(SearchField).Text());
    auto rowStarts = [&] {
        const std::string typed = sortKey(SearchText);
        return row.compare(0, typed.size(), typed) == 0;
    };
    // A row that no longer starts with the search (the user moved) starts the search afresh with
    // this key.
    if (!SearchText.empty() && !rowStarts()) SearchText.clear();
    if (key != 8) {
        // The key is taken as a code page 1250 byte, upper-cased and kept as UTF-8.
        const char typed[1] = {static_cast<char>(base::Cp1250Upper(key))};
        SearchText += base::Cp1250ToUtf8(std::string_view(typed, 1));
    }
    // Only a mismatch seeks; a row already starting with the text stays where it is.
    if (!SearchText.empty() && !rowStarts()) GotoTyped();
    if (!SearchText.empty()) StepTowardsTyped();
    ShowSearchTitle();
}

void TMyDBGrid::KeyPress(std::uint8_t& key) {
    if (key == 13) {
        if (OnReturn)
            OnReturn(*this);
        else
            app::MoveFocus(this, true);
        key = 0;
    } else if (key == 8 || key >= 33 || (key == 32 && !SearchText.empty())) {
        const std::uint8_t typed = key;
        key = 0;
        if ((IndexAnalysed || AnalyseIndex()) && Table()) Search(typed);
    }
    fw::DBGrid::KeyPress(key);
}

} // namespace kit
