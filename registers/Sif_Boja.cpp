/*
 * Builds the form for suppliers' colour codes. The suppliers (local SIF_PART.DB) and the
 * manufacturers (FIRME.DB) pick, through a calculated link, the supplier's codes of that
 * manufacturer's colours (SIF_BOJA.DB). From the current code, a chain of master links reaches the
 * manufacturer's own code row, the colour (BOJE.DB), our own code row, and the colour's names in
 * the supplier's language and in ours (IME_BOJA.DB). Moving the supplier or the manufacturer
 * re-reads the chain and enables the code edits that apply. Leaving a code edit creates or links a
 * colour. Leaving a name edit carries the new name into every linked row that still holds the old
 * text.
 */
#include "registers/Sif_Boja.h"

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/WBegin.h"
#include "app/shell/EditControls.h"
#include "base/Exceptions.h"
#include "base/Finally.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "fw/ui/Color.h"
#include "registers/CalcFields.h"
#include "registers/NameLanguage.h"
#include "registers/Placing.h"

#include <limits>

namespace registers {

// The form slot; the state reset replaces it with an empty one.
ColourForms SifBoja;

namespace {

[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { SifBoja = ColourForms(); });

using engine::Value;

// The caption shown when the supplier's language is 0 or is not found in GOVOR.DB.
const char* const UnknownLanguage = "(Koje govorno područje?)";

// Gives 0 for a null or empty table, which is how the links and checks below read no supplier, no
// manufacturer or no colour.
std::int32_t IntOf(const fw::TDataSet* t, const char* field) {
    if (!app::HasRecords(const_cast<fw::TDataSet*>(t))) return 0;
    return static_cast<std::int32_t>(t->FieldByName(field).AsInteger());
}

void MakeReadOnly(kit::TMyTable& t) {
    t.FreeToModify = false;
    t.FreeToDelete = false;
    t.FreeToInsert = false;
}

// A linked name follows a new one while it still holds the old text (or, where allowed, nothing yet).
void FollowName(fw::TDataSet* t, const std::string& name, const std::string& oldText, bool whenEmpty) {
    if (!app::HasRecords(t)) return;
    const std::string current = t->FieldByName("Naziv").AsString();
    // For example, with old text "A" and new text "B": a row holding "A" becomes "B", a row
    // holding "C" is kept, and an empty row changes only when whenEmpty is set.
    if (current == name || !(current == oldText || (whenEmpty && current.empty()))) return;
    if (!app::StartEdit(t)) return;
    t->FieldByName("Naziv").SetAsString(name);
    app::PostEditAutoSave(t);
}

// Lookups and plain edits are enabled through different helpers. The caption turns grey while its
// control is disabled.
void SetLabelled(fw::Control& edit, fw::Label& label, bool enabled, bool lookup) {
    if (lookup)
        enabled ? app::EnableLookup(edit) : app::DisableLookup(edit);
    else
        enabled ? app::EnableEdit(edit) : app::DisableEdit(edit);
    label.SetFontColor(enabled ? fw::clBlack : fw::clGray);
}

} // namespace

TSifarnikBoja::TSifarnikBoja(fw::Component* owner) : TCodeListForm(owner) {
    SetName("SifarnikBoja");
    SetCaption("Šifarnici boja od dobavljača");
    fw::TDataSource& sifBoje = NewSource(nullptr);
    fw::TDataSource& sifPart = NewSource(nullptr);
    fw::TDataSource& firme = NewSource(nullptr);
    fw::TDataSource& sifBoje2 = NewSource(nullptr);
    fw::TDataSource& sifBoje3 = NewSource(nullptr);
    fw::TDataSource& boje = NewSource(nullptr);
    fw::TDataSource& imeBoje = NewSource(nullptr);
    fw::TDataSource& imeBoje2 = NewSource(nullptr);
    // Both name sources are kept, because JezikChange moves eNaziv3 between them.
    imeBojeSource_ = &imeBoje;
    imeBoje2Source_ = &imeBoje2;

    BuildFrame("Sifra", "Šifra boje", "Boja", 1000, 600);
    // The base frame's key edit and grid serve as the supplier's code edit and the supplier's code
    // grid.
    cSifra = eSifra;
    cSifra->SetName("cSifra");
    cSifra->OnExitChanged = [this](fw::Component& s) { cSifraExitChanged(s); };
    gSifBoje = gTable;
    gSifBoje->SetName("gSifBoje");
    gSifBoje->SetBounds(350, 220, 640, 330);
    gSifPart = PlaceGrid(this, sifPart, "gSifPart", 350, 10, 300, 200);
    gFirme = PlaceGrid(this, firme, "gFirme", 660, 10, 330, 200);

    lOznaka = PlaceLabel(this, this, "Oznaka boje", 10, 45);
    // The lookup is placed without a caption, so its label is placed apart as lOznaka to be greyed
    // with it. PlaceLookup sets DisplayName from the empty caption, so it is set again below.
    cOznaka = PlaceLookup<kit::TDBLookupField>(this, this, sifBoje, "Code", sifBoje2, "Code", "Sifra",
                                               "SIF_BOJA.DB", "cOznaka", "", 10, 45);
    cOznaka->DisplayName = "Oznaka boje";
    // F2 here would open this very form.
    cOznaka->OnF2Press = nullptr;
    cOznaka->OnEnter = [this](fw::Component& s) { cOznakaEnter(s); };
    cOznaka->OnExitChanged = [this](fw::Component& s) { cOznakaExitChanged(s); };
    lSifra2 = PlaceLabel(this, this, "Naša šifra boje", 10, 75);
    // Our code is unique among our codes of the manufacturer's colours: a name field, not a plain edit.
    eSifra2 = PlaceEdit<kit::TDBField>(this, this, sifBoje3, "Sifra", "eSifra2", "", 10, 75);
    eSifra2->DisplayName = "Naša šifra boje";
    eNaziv = PlaceEdit<kit::TDBVar>(this, this, boje, "Naziv", "eNaziv", "Naziv boje", 10, 105);
    eNaziv2 = PlaceEdit<kit::TDBVar>(this, this, imeBoje, "Naziv", "eNaziv2", "Naziv dobavljača", 10, 135);
    eNaziv3 = PlaceEdit<kit::TDBVar>(this, this, imeBoje2, "Naziv", "eNaziv3", "Naš naziv", 10, 165);
    // The label sits in the edits' column (10 + CaptionWidth) under the names.
    GovorLabel = PlaceLabel(this, this, UnknownLanguage, 135, 195, 200);
    // The three name edits share one handler, which tells them apart by their dataset.
    for (kit::TDBVar* e : {eNaziv, eNaziv2, eNaziv3})
        e->OnExitChanged = [this](fw::Component& s) { eNazivExitChanged(s); };
    // The codes and names are typed top to bottom; the lists and the buttons come last.
    for (fw::Control* c :
         std::initializer_list<fw::Control*>{gSifPart, gFirme, gSifBoje, ZapisiButton, IzlazButton})
        c->SetTabOrder(std::numeric_limits<int>::max());

    // The tables last: suppliers, manufacturers, the supplier's codes, the manufacturer's and our row, the
    // colour and its names.
    tSifPart = AddTable("tSifPart", "Lokal", "SIF_PART.DB", "Dobavljac;Sifra");
    MakeReadOnly(*tSifPart);
    tSifPart->AfterOpen = [](fw::TDataSet& ds) { ShowOnly(ds, {"Sifra"}); };
    tSifPart->AfterScroll = [this](fw::TDataSet&) { ePartnerChange(); };
    sifPart.SetDataSet(tSifPart);

    tFirme = AddTable("tFirme", "Global", "FIRME.DB", "Sifra");
    MakeReadOnly(*tFirme);
    // Firma carries the current supplier, so each manufacturer row can feed both the supplier and
    // the manufacturer into the master link of the supplier's codes.
    AddCalculatedFields(*tFirme, {{"Firma", fw::ftInteger}}, [this](fw::TDataSet& ds) {
        ds.FieldByName("Firma").SetAsInteger(SupplierPartner());
    });
    tFirme->AfterOpen = [](fw::TDataSet& ds) { ShowOnly(ds, {"Sifra"}); };
    tFirme->AfterScroll = [this](fw::TDataSet&) { eProizvodiChange(); };
    firme.SetDataSet(tFirme);

    tSifBoje = AddTable("tSifBoje", "Global", "SIF_BOJA.DB", "Partner;Proizvodi;Sifra");
    // The manufacturer's key is needed twice in tSifBoje2's master link, and this calculated copy
    // supplies the second.
    AddCalculatedFields(*tSifBoje, {{"Proizvodi2", fw::ftInteger}}, [](fw::TDataSet& ds) {
        ds.FieldByName("Proizvodi2").SetAsInteger(ds.FieldByName("Proizvodi").AsInteger());
    });
    tSifBoje->AfterOpen = [](fw::TDataSet& ds) { ShowOnly(ds, {"Sifra", "Naziv"}); };
    tSifBoje->SetMasterSource(&firme);
    // Against the index Partner;Proizvodi;Sifra, the link gives Partner the supplier and Proizvodi
    // the manufacturer, so the grid lists the supplier's codes of that manufacturer's colours.
    tSifBoje->SetMasterFields("Firma;Partner");
    // The supplier's codes are the table that the base form saves and searches.
    tTable = tSifBoje;
    sifBoje.SetDataSet(tSifBoje);

    tSifBoje2 = AddTable("tSifBoje2", "Global", "SIF_BOJA.DB", "Partner;Proizvodi;Code");
    tSifBoje2->SetMasterSource(&sifBoje);
    // Against the index Partner;Proizvodi;Code, the link gives Partner the manufacturer, Proizvodi
    // the manufacturer again, and Code the colour. The result is the manufacturer's own row for
    // the same colour.
    tSifBoje2->SetMasterFields("Proizvodi;Proizvodi2;Code");
    sifBoje2.SetDataSet(tSifBoje2);

    tBoje = AddTable("tBoje", "Global", "BOJE.DB", "Code");
    tBoje->FreeToModify = true;
    // These feed the next tables' links: the supplier and the supplier's language, then our own
    // partner and our own language.
    AddCalculatedFields(*tBoje,
                        {{"Partner", fw::ftInteger},
                         {"Govor", fw::ftInteger},
                         {"Partner2", fw::ftInteger},
                         {"Govor2", fw::ftInteger}},
                        [this](fw::TDataSet& ds) {
                            ds.FieldByName("Partner").SetAsInteger(SupplierPartner());
                            ds.FieldByName("Govor").SetAsInteger(IntOf(tSifPart, "Govor"));
                            ds.FieldByName("Partner2").SetAsInteger(OwnPartner());
                            ds.FieldByName("Govor2").SetAsInteger(app::WBegin.PodaciPoduzeca.Jezik);
                        });
    tBoje->SetMasterSource(&sifBoje2);
    // The colour is the one that the manufacturer's row names by Code.
    tBoje->SetMasterFields("Code");
    tBoje->OnNewRecord = [this](fw::TDataSet& ds) {
        // The manufacturer's code names the colour where there is one.
        fw::TTable* named = cOznaka->CanFocus() && app::HasRecords(tSifBoje2) ? tSifBoje2 : tSifBoje;
        ds.FieldByName("Sifra").SetAsString(named->FieldByName("Sifra").AsString());
        ds.FieldByName("Proizvodi").SetAsInteger(IntOf(tSifBoje, "Proizvodi"));
    };
    boje.SetDataSet(tBoje);

    tSifBoje3 = AddTable("tSifBoje3", "Global", "SIF_BOJA.DB", "Partner;Proizvodi;Code");
    tSifBoje3->SetMasterSource(&boje);
    // Our own code row for the colour is found by Partner2 (our partner), the colour's Proizvodi
    // and its Code.
    tSifBoje3->SetMasterFields("Partner2;Proizvodi;Code");
    sifBoje3.SetDataSet(tSifBoje3);

    auto names = [this](const char* name, const char* languageField) {
        kit::TMyTable* t = AddTable(name, "Global", "IME_BOJA.DB", "Boja;Govor");
        t->FreeToModify = true;
        // Cancelling before throwing Abort leaves no half-made name row in insert or edit.
        t->BeforePost = [this, t, languageField](fw::TDataSet&) {
            // A name needs its colour and its language.
            if (!app::HasRecords(tBoje) || tBoje->FieldByName(languageField).AsInteger() == 0) {
                t->Cancel();
                throw base::Abort();
            }
        };
        return t;
    };
    // The supplier-language names are keyed by the colour's Code and its Govor; the own-language
    // names below use Govor2.
    tImeBoje = names("tImeBoje", "Govor");
    tImeBoje->SetMasterSource(&boje);
    tImeBoje->SetMasterFields("Code;Govor");
    imeBoje.SetDataSet(tImeBoje);
    tImeBoje2 = names("tImeBoje2", "Govor2");
    tImeBoje2->SetMasterSource(&boje);
    tImeBoje2->SetMasterFields("Code;Govor2");
    imeBoje2.SetDataSet(tImeBoje2);

    tGovor = AddTable("tGovor", "Global", "GOVOR.DB", "Code");
    MakeReadOnly(*tGovor);

    OnHide = [this](fw::Component&) {
        // Hiding the form lifts any range left on the suppliers' table.
        if (tSifPart->Active()) tSifPart->CancelRange();
    };
    SetActiveControl(gSifBoje);
}

std::int32_t TSifarnikBoja::SupplierPartner() const {
    // Each partner is 0 while its table is closed or empty.
    return tSifPart && tSifPart->Active() ? IntOf(tSifPart, "Partner") : 0;
}
std::int32_t TSifarnikBoja::ManufacturerPartner() const {
    return tFirme && tFirme->Active() ? IntOf(tFirme, "Partner") : 0;
}
std::int32_t TSifarnikBoja::OwnPartner() const {
    return app::WBegin.PodaciPoduzeca.OwnPartner;
}

std::vector<engine::Value> TSifarnikBoja::SearchKey(const std::string& text) const {
    // The three values follow tSifBoje's index Partner;Proizvodi;Sifra: the supplier, the
    // manufacturer and the typed text.
    return {Value::Int(SupplierPartner()), Value::Int(ManufacturerPartner()), Value::Text(text)};
}

std::vector<fw::TTable*> TSifarnikBoja::PostedTables() const {
    return {tFirme, tSifPart, tSifBoje, tSifBoje2, tSifBoje3, tBoje, tGovor, tImeBoje, tImeBoje2};
}

// ------------------------------------------------------------------------------------------ showing

void TSifarnikBoja::PositionOnCaller() {
    // Nothing is positioned until all three tables are open.
    if (!tSifPart->Active() || !tFirme->Active() || !tSifBoje->Active()) return;
    ListSuppliers(*tSifPart, Partner);
    ePartnerChange();
    // With no manufacturer given, the user starts in the manufacturers' grid.
    if (Proizvodi == 0) {
        gFirme->SetFocus();
        return;
    }
    bool found = false;
    tFirme->DisableControls();
    base::TryFinally(
        [&] {
            // The manufacturer is first found by its Partner. Its Sifra, cut to CallerTextChars,
            // is then searched under the Sifra index, which the table keeps afterwards. An empty
            // result counts as not found.
            tFirme->SetIndexFieldNames("Partner");
            tFirme->Refresh();
            std::string remembered;
            if (tFirme->FindKey({Value::Int(Proizvodi)}))
                remembered = base::CutChars(tFirme->FieldByName("Sifra").AsString(), CallerTextChars);
            tFirme->SetIndexFieldNames("Sifra");
            found = !remembered.empty() && tFirme->FindKey({Value::Text(remembered)});
        },
        [&] { tFirme->EnableControls(); });
    eProizvodiChange();
    // With no match, both lists go to their first rows and focus goes to the manufacturers.
    if (!found) {
        tFirme->First();
        tSifBoje->First();
        gFirme->SetFocus();
        return;
    }
    TCodeListForm::PositionOnCaller();
    gSifBoje->SetFocus();
}

void TSifarnikBoja::eProizvodiChange() {
    const std::int32_t supplier = SupplierPartner(), manufacturer = ManufacturerPartner(), own = OwnPartner();
    // The manufacturer's code applies only when the supplier is not the manufacturer. Our own code
    // applies only when neither of them is us. For example, with supplier 5, manufacturer 5 and
    // own 1, the manufacturer's code is disabled and our code is enabled.
    SetLabelled(*cOznaka, *lOznaka, supplier != manufacturer, true);
    SetLabelled(*eSifra2, *lSifra2, manufacturer != own && supplier != own, false);
}

void TSifarnikBoja::ePartnerChange() {
    // The manufacturers' link to the supplier is calculated: read it again for the new supplier.
    if (tFirme && tFirme->Active()) tFirme->Refresh();
    eProizvodiChange();
    JezikChange();
}

void TSifarnikBoja::JezikChange() {
    if (!tGovor || !tGovor->Active()) return;
    if (tSifBoje->Active()) tSifBoje->Refresh();
    const std::int32_t govor = IntOf(tSifPart, "Govor");
    std::string caption = UnknownLanguage;
    // A language of 0 or one not found keeps the unknown caption.
    if (govor != 0 && tGovor->FindKey({Value::Int(govor)}))
        caption = "(" + tGovor->FieldByName("Naziv").AsString() + ")";
    GovorLabel->SetCaption(caption);
    // When the supplier speaks our language, eNaziv3 edits the same name rows as eNaziv2, instead
    // of a second row for the same colour and language.
    eNaziv3->SetDataSource(govor == app::WBegin.PodaciPoduzeca.Jezik ? imeBojeSource_ : imeBoje2Source_);
}

// ------------------------------------------------------------------------------------------ colours

std::int32_t TSifarnikBoja::CreateColour() {
    std::int32_t code = 0;
    // The master link is taken off while the colour is appended, so the new row is not tied to the
    // current manufacturer row. The finally block puts the link back and restores the insert
    // permission and the controls, even when the append throws.
    fw::TDataSource* master = tBoje->MasterSource();
    tBoje->DisableControls();
    tSifBoje->DisableControls();
    app::EnableInsertPost(*tBoje);
    tBoje->SetMasterSource(nullptr);
    base::TryFinally(
        [&] {
            // If the append fails, the result stays 0, which callers read as no colour created.
            if (!app::PostAndAppend(tBoje)) return;
            tBoje->Post();
            code = static_cast<std::int32_t>(tBoje->FieldByName("Code").AsInteger());
        },
        [&] {
            tBoje->SetMasterSource(master);
            app::DisableInsertPost(*tBoje);
            tSifBoje->EnableControls();
            tBoje->EnableControls();
        });
    return code;
}

void TSifarnikBoja::cSifraExitChanged(fw::Component&) {
    if (!app::HasRecords(tSifBoje) || !app::HasRecords(tFirme)) return;
    // A supplier that makes the colour itself needs no manufacturer's code: the colour comes with the code.
    if (IntOf(tSifBoje, "Proizvodi") != IntOf(tSifBoje, "Partner") || IntOf(tSifBoje, "Code") != 0) return;
    const std::int32_t code = CreateColour();
    if (code == 0 || !app::StartEdit(tSifBoje)) return;
    tSifBoje->FieldByName("Code").SetAsInteger(code);
    app::PostEditAutoSave(tSifBoje);
    // The manufacturer's row is linked through the supplier row's Code, so it is read again.
    tSifBoje2->Refresh();
}

// When the manufacturer already has a row for this code, there is nothing to remember. Otherwise
// the supplier row's colour and name are kept so that leaving the lookup can tie the typed
// manufacturer's code to them.
void TSifarnikBoja::cOznakaEnter(fw::Component&) {
    if (app::HasRecords(tSifBoje2)) {
        rememberedCode_ = 0;
        rememberedName_.clear();
        return;
    }
    rememberedCode_ = IntOf(tSifBoje, "Code");
    rememberedName_ = app::HasRecords(tBoje)      ? tBoje->FieldByName("Naziv").AsString()
                      : app::HasRecords(tSifBoje) ? tSifBoje->FieldByName("Naziv").AsString()
                                                  : std::string();
}

void TSifarnikBoja::LinkColour(std::int32_t code, const std::string* name) {
    // The manufacturer's row is written before the supplier's row. Each write happens only if its
    // table can be put into edit.
    if (app::StartEdit(tSifBoje2)) {
        if (name) tSifBoje2->FieldByName("Naziv").SetAsString(*name);
        tSifBoje2->FieldByName("Code").SetAsInteger(code);
        app::PostEditAutoSave(tSifBoje2);
    }
    if (app::StartEdit(tSifBoje)) {
        tSifBoje->FieldByName("Code").SetAsInteger(code);
        app::PostEditAutoSave(tSifBoje);
    }
}

void TSifarnikBoja::cOznakaExitChanged(fw::Component&) {
    if (!tBoje->Active() || !app::HasRecords(tSifBoje2)) return;
    // The manufacturer's row already names a colour. The supplier row takes the colour's
    // supplier-language name when there is one, and otherwise the colour's own name.
    if (IntOf(tSifBoje2, "Code") != 0) {
        // A known colour: the supplier's row takes its name in the supplier's language.
        const std::string name = app::HasRecords(tImeBoje) ? tImeBoje->FieldByName("Naziv").AsString()
                                                           : tBoje->FieldByName("Naziv").AsString();
        if (app::StartEdit(tSifBoje)) {
            tSifBoje->FieldByName("Naziv").SetAsString(name);
            app::PostEditAutoSave(tSifBoje);
        }
        return;
    }
    if (rememberedCode_ == 0) {
        const std::int32_t code = CreateColour();
        if (code == 0) return;
        // The new colour is remembered, so leaving the lookup again links this colour instead of
        // creating another.
        rememberedCode_ = code;
        LinkColour(code, nullptr);
    } else {
        LinkColour(rememberedCode_, &rememberedName_);
    }
}

// ------------------------------------------------------------------------------------------ names

void TSifarnikBoja::eNazivExitChanged(fw::Component& sender) {
    auto& edit = dynamic_cast<kit::TDBVar&>(sender);
    fw::TDataSet* names = edit.DataSource() ? edit.DataSource()->DataSet() : nullptr;
    if (!names) return;
    // With no colour, a name cannot be kept, so the edit is cancelled.
    if (!app::HasRecords(tBoje)) {
        app::CancelEditSafe(names);
        return;
    }
    // The text the edit held when it was entered; only rows still holding it follow the new name.
    const std::string oldText = edit.EntryText;
    const bool sameLanguage = IntOf(tBoje, "Govor") == IntOf(tBoje, "Govor2");
    const bool manufacturerCode = cOznaka->Enabled();
    const bool ourCode = eSifra2->Enabled();
    // The colour's own name goes to the supplier's row, or to the manufacturer's row when that
    // code applies, and to our row when our code applies. Empty rows are never filled from it.
    if (names == tBoje) {
        const std::string name = tBoje->FieldByName("Naziv").AsString();
        if (!manufacturerCode) FollowName(tSifBoje, name, oldText, false);
        if (manufacturerCode) FollowName(tSifBoje2, name, oldText, false);
        if (ourCode) FollowName(tSifBoje3, name, oldText, false);
        return;
    }
    // A name in a language nobody set is refused aloud, its text kept in the edit.
    const bool own = names == tImeBoje2;
    if (IntOf(tBoje, own ? "Govor2" : "Govor") == 0) return refusedName_.Refuse(names, own);
    refusedName_.Forget();
    app::PostRecordAutoSave(names);
    const std::string name = names->FieldByName("Naziv").AsString();
    // An empty colour name also follows.
    FollowName(tBoje, name, oldText, true);
    // A supplier-language name goes to the supplier's row and to the manufacturer's row, and an
    // own-language name goes to our row and to the manufacturer's row. When both languages are the
    // same, the other side's row follows too, but only while it still holds the old text.
    if (names == tImeBoje) {
        FollowName(tSifBoje, name, oldText, true);
        if (manufacturerCode) FollowName(tSifBoje2, name, oldText, true);
        if (ourCode && sameLanguage) FollowName(tSifBoje3, name, oldText, false);
    } else {
        FollowName(tSifBoje3, name, oldText, true);
        FollowName(tSifBoje2, name, oldText, true);
        if (ourCode && sameLanguage) FollowName(tSifBoje, name, oldText, false);
    }
}

// ------------------------------------------------------------------------------------------ saving

void TSifarnikBoja::AfterSave() {
    // The next code of the manufacturer is ready for editing; after the last one a new code is started.
    tSifBoje->Next();
    // If a next code of the manufacturer exists, focus goes to the code edit. At the end of the
    // list a new code is appended; if that fails, focus returns to the grid.
    if (!tSifBoje->Eof()) {
        cSifra->SetFocus();
        return;
    }
    if (app::PostAndAppend(tSifBoje))
        cSifra->SetFocus();
    else
        gSifBoje->SetFocus();
}

void PrikaziBoje(fw::Form* caller, std::int32_t partner, std::int32_t third) {
    app::OpenForm<TSifarnikBoja>(SifBoja.SifarnikBoja, caller, [&](TSifarnikBoja& f) {
        f.Caller = caller;
        // A partner of 0 opens on our own partner. A manufacturer of 0 leaves the user in the
        // manufacturers' grid.
        f.Partner = partner != 0 ? partner : app::WBegin.PodaciPoduzeca.OwnPartner;
        f.Proizvodi = third;
    });
}

} // namespace registers
