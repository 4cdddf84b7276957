// The work-order form's leave of its items page, by every road out of it: "Na zaglavlje", Esc on the items
// or the lists page, the form's close button, Alt+F4 and the program's end.

#include "orders/workorder/WRadNal.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "app/data/WriteHooks.h"
#include "base/Exceptions.h"
#include "fw/ui/Guard.h"
#include "kit/RequiredFields.h"
#include "windows/storage/StoredTable.h"

#include <algorithm>

namespace orders {

namespace {

long long Broj(const fw::TDataSet& ds, const char* field) {
    const fw::TField& f = ds.FieldByName(field);
    return f.IsNull() ? 0 : f.AsInteger();
}

bool Uredjuje(const fw::TDataSet& ds) {
    return ds.State() == fw::dsEdit || ds.State() == fw::dsInsert;
}

// The table stands on the record the user's own new code made (a record another station deleted is none).
bool NapravioKorisnik(const kit::TMyTable& t) {
    try {
        return !t.MadeByUser.empty() && t.GetBookmark() == t.MadeByUser;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool TWRadniNalozi::Popunjena() const {
    return Broj(*tStavkeRN, "Tip") != 0 && Broj(*tStavkeRN, "Kolicina") > 0 &&
           Broj(*tStavkeRN, "Sirina") > 0 && Broj(*tStavkeRN, "Visina") > 0;
}

bool TWRadniNalozi::NalogPostoji(std::int32_t rn) const {
    windows::StoredTable t(app::FolderPath(app::Folder::Lokal), "RADNINAL.DB");
    t.Cursor().SetIndex(-1);
    return rn != 0 && t.Cursor().FindKey({engine::Value::Int(rn)});
}

// A new item without a type is never stored: untouched it is dropped, typed into the user says.
bool TWRadniNalozi::NovaStavkaBezTipa(bool pitaj) {
    if (tStavkeRN->State() != fw::dsInsert || Broj(*tStavkeRN, "Tip") != 0) return true;
    if (tStavkeRN->Modified() && pitaj &&
        !app::AskYesNo("Nova stavka nema tip prozora i neće biti spremljena.\r\nŽelite li je odbaciti?")) {
        if (eTip->CanFocus()) eTip->SetFocus();
        return false;
    }
    tStavkeRN->Cancel();
    return true;
}

// The items are about to move under the page's controls (numbered, or another order shown): the field the
// user is in is left on the item it was entered on first, or it would write what it shows, a code taken back
// say, into the next item, or start a new one on an empty page.
bool TWRadniNalozi::NapustiPoljeStavke() {
    if (Book->PageIndex() != 1 || ActiveControl() == gStavkeRN || !gStavkeRN->CanFocus()) return true;
    gStavkeRN->SetFocus();
    return ActiveControl() == gStavkeRN;
}

bool TWRadniNalozi::SpremiStavku(bool pitaj) {
    if (!NovaStavkaBezTipa(pitaj)) return false;
    try {
        app::PostRecordAutoSave(tStavkeRN);
    } catch (const std::exception& e) {
        // The refused change was dropped, and the user hears why.
        app::TellRefusal(e);
        return false;
    }
    return !Uredjuje(*tStavkeRN);
}

std::string TWRadniNalozi::SadrzajStavke() const {
    std::string s;
    for (const char* polje : {"Tip", "Staklo", "Kolicina", "Sirina", "Visina", "Cijena"})
        s += tStavkeRN->FieldByName(polje).AsString() + ";";
    return s;
}

// An item this visit made (appended, or made by its number in "Stavka:") and still as this form left it,
// under its number or under another one another station's numbering gave it. What is known under the number
// may be another item's, one of this visit that went under it (a delete whose move to the next item was
// refused keeps its entry) or that the numbering moved away: only the content decides.
bool TWRadniNalozi::DodanaStavka() const {
    const std::string sadrzaj = SadrzajStavke();
    const auto it = dodaneStavke_.find(TrenutnaStavka());
    if (it != dodaneStavke_.end() && it->second == sadrzaj) return true;
    return std::any_of(dodaneStavke_.begin(), dodaneStavke_.end(),
                       [&](const auto& d) { return d.second == sadrzaj; });
}

// An item without its type, or one this visit appended and never filled: asked about (kept: false, the focus
// on it), or deleted without a question when nobody is there to answer.
bool TWRadniNalozi::ObrisiNedovrsenu(bool pitaj) {
    const std::int16_t broj = TrenutnaStavka();
    const std::string nedostaje = Broj(*tStavkeRN, "Tip") == 0 ? " nema upisan tip prozora"
                                                               : " nema upisanu količinu, širinu ili visinu";
    if (pitaj && !app::AskYesNo("Stavka " + std::to_string(broj) + nedostaje + ".\r\nŽelite li je obrisati?"))
        return false;
    try {
        tStavkeRN->Delete();
    } catch (const std::exception& e) {
        // Held by another station: it stays (told), and the renumbering goes on around it.
        app::TellRefusal(e);
        tStavkeRN->Next();
    }
    dodaneStavke_.erase(broj);
    return true;
}

// Numbers the items 1..n from a fresh list, each copy moving with its item's own write; the items this visit
// appended and never filled go. False when the user kept such an item; `odbijeno` is set when another
// station's change or hold stopped the numbering (told): the rest is still looked through for this visit's
// unfilled items.
bool TWRadniNalozi::PrenumerirajStavke(bool pitaj, bool& odbijeno) {
    odbijeno = false;
    struct Numerira {
        bool& b;
        explicit Numerira(bool& z) : b(z) { b = true; }
        ~Numerira() { b = false; }
    } numerira{numerira_};
    tStavkeRN->Refresh();
    std::int16_t n = 1;
    tStavkeRN->First();
    while (!tStavkeRN->Eof() && !tStavkeRN->IsEmpty()) {
        const std::int16_t broj = TrenutnaStavka();
        // Only what this visit made and left unfilled goes: an item another station posted without its type
        // or sizes is being filled there.
        if (!Popunjena() && DodanaStavka()) {
            if (!ObrisiNedovrsenu(pitaj)) return false;
            continue;
        }
        if (!odbijeno && broj != n) {
            if (app::PostInsertAndEdit(tStavkeRN)) {
                tStavkeRN->FieldByName("Stavka").SetAsInteger(n);
                odbijeno = !app::PostOrCancel(tStavkeRN);
            } else {
                odbijeno = true;
            }
        }
        ++n;
        tStavkeRN->Next();
    }
    NajvecaStavka = odbijeno ? NajvecaStavkaNaloga() : static_cast<std::int16_t>(n - 1);
    return true;
}

bool TWRadniNalozi::ZavrsiStavke(bool pitaj) {
    if (!stavkeOtvorene_) return true;
    // The text being typed is taken first, as Enter takes it (a code of a lookup too).
    fw::Control* aktivna = ActiveControl();
    if (aktivna && Book->PageIndex() == 1 && !LeaveActiveForClose(fw::Road::Close)) return false;
    if (!NapustiPoljeStavke()) return false;
    if (!SpremiStavku(pitaj)) {
        // The page stays for the user to see what was refused.
        Book->SetPageIndex(1);
        if (aktivna && aktivna->CanFocus()) aktivna->SetFocus();
        return false;
    }
    bool gotovo = false;
    {
        // The total is summed once, at the batch's end, however many items move; an item the user left
        // without its type is the leave's to ask about, not a stop on the way through the items.
        const app::WriteBatch skup;
        const kit::RequiredChecksAside bezProvjere;
        tStavkeRN->DisableControls();
        try {
            bool odbijeno = false;
            gotovo = PrenumerirajStavke(pitaj, odbijeno);
            // Another station changed the items meanwhile: once more from a fresh list (an item held there
            // keeps its number, told).
            if (gotovo && odbijeno) gotovo = PrenumerirajStavke(pitaj, odbijeno);
        } catch (...) {
            tStavkeRN->EnableControls();
            throw;
        }
        tStavkeRN->EnableControls();
    }
    if (!gotovo) {
        // The item the user keeps is shown, for its missing values to be typed.
        Book->SetPageIndex(1);
        if (eKolicina->CanFocus()) eKolicina->SetFocus();
        return false;
    }
    stavkeOtvorene_ = false;
    dodaneStavke_.clear();
    // What the leave kept is settled: no item is the user's unfinished record any more (the numbering's last
    // write may have been another station's item still without its type, which would hold every close).
    tStavkeRN->PostedByUser.clear();
    tStavkeRN->MadeByUser.clear();
    // The header shows the total and the flag the items' writes stored.
    const fw::TBookmark mjesto = tRadniNal->GetBookmark();
    tRadniNal->Refresh();
    if (!mjesto.empty() && tRadniNal->BookmarkValid(mjesto)) tRadniNal->GotoBookmark(mjesto);
    PratiOptimizaciju();
    return true;
}

// A new order without its system or colour is not kept when the form closes: untouched beyond its proposed
// number and date it is dropped, typed into (its number too) the user is asked first (kept: false, the focus
// on the system).
bool TWRadniNalozi::NepotpuniNalog(bool pitaj) {
    if (!tRadniNal->Active() || (tRadniNal->IsEmpty() && tRadniNal->State() != fw::dsInsert)) return true;
    const bool nov = tRadniNal->State() == fw::dsInsert || NapravioKorisnik(*tRadniNal);
    if (!nov || (Broj(*tRadniNal, "Sistem") != 0 && Broj(*tRadniNal, "Boja") != 0)) return true;
    // Items another station put on it meanwhile are that station's work: the order stays for them.
    if (tRadniNal->State() != fw::dsInsert && NajvecaStavkaNaloga() > 0) return true;
    // An order made by a number the user typed holds what was typed.
    bool dirnut = tRadniNal->State() != fw::dsInsert;
    for (int i = 0; i < tRadniNal->FieldCount(); ++i) {
        const fw::TField& f = tRadniNal->Fields(i);
        const std::string& ime = f.FieldName();
        if (!f.Calculated() && !f.IsNull() && ime != "Code" && ime != "Broj" && ime != "Datum" &&
            ime != "Optimizacija" && ime != "Iznos")
            dirnut = true;
    }
    if (dirnut && pitaj &&
        !app::AskYesNo(
            "Novi nalog nema upisan sistem i boju i neće biti spremljen.\r\nŽelite li ga odbaciti?")) {
        if (eSistem->CanFocus()) eSistem->SetFocus();
        return false;
    }
    if (tRadniNal->State() == fw::dsInsert) {
        tRadniNal->Cancel();
        return true;
    }
    if (tRadniNal->State() == fw::dsEdit) tRadniNal->Cancel();
    const kit::RequiredChecksAside bezProvjere;
    try {
        tRadniNal->Delete();
    } catch (const std::exception& e) {
        app::TellRefusal(e);
        return false;
    }
    tRadniNal->MadeByUser.clear();
    return true;
}

bool TWRadniNalozi::StoreBeforeProgramEnds(bool mustEnd) {
    bool mozeZatvoriti = false;
    fw::Guarded([&] { mozeZatvoriti = ZavrsiStavke(!mustEnd) && NepotpuniNalog(!mustEnd); });
    if (!mozeZatvoriti && !mustEnd) return false;
    return kit::TMyForm::StoreBeforeProgramEnds(mustEnd);
}

} // namespace orders
