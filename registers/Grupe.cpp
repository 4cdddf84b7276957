/*
 * Builds two code lists and the openers that show them for a caller. In the article group list,
 * groups belong to a supplier chosen in the upper grid; in the subgroup list, subgroups belong to
 * a group of that supplier. Each opener fills the form's Caller, Partner and, for subgroups, Grupa
 * in OpenForm's setup callback, substituting the own company when the partner is 0.
 * PositionOnCaller then renews the caption and moves the cursors to those rows. Both forms are
 * held in the global Grupe, which a forms state reset replaces with an empty one.
 */
#include "registers/Grupe.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "app/data/WBegin.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "fw/ui/Application.h"
#include "kit/Mycombo2.h"
#include "kit/RequiredFields.h"
#include "registers/OwnedKey.h"

namespace registers {

// Holds the form instances the openers reuse; the registration below replaces it with a default
// GrupeForms on a forms state reset.
GrupeForms Grupe;

namespace {

[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { Grupe = GrupeForms(); });

using engine::Value;

} // namespace

std::string CompanyCaption(const std::string& title) {
    const app::TPodaciPoduzeca& p = app::WBegin.PodaciPoduzeca;
    // The title is appended directly, so callers pass it with its own leading " - ".
    return p.NazivKratki + " " + p.Mjesto + title;
}

// ------------------------------------------------------------------------------------------ groups

TSifarnikGrupaArtikli::TSifarnikGrupaArtikli(fw::Component* owner) : TCodeListForm(owner) {
    SetName("SifarnikGrupaArtikli");
    SetCaption("Šifarnik grupa artikli");
    fw::TDataSource& groups = NewSource(nullptr);
    fw::TDataSource& suppliers = NewSource(nullptr);
    // A group belongs to a supplier.
    auto* key = new TOwnedKey(this, this);
    key->NoOwnerText = NoSupplierText;
    BuildFrame("Sifra", "Šifra grupe", "Grupa", 900, 520, key);
    eNaziv = AddEdit<kit::TDBName>(groups, "Naziv", "eNaziv", "Naziv grupe", 45);
    gMain = AddGrid("gMain", suppliers, 350, 10, 540, 200);
    gTable->SetBounds(350, 220, 540, 250);
    tMain = AddSupplierGroups(suppliers, groups);
    // Set only after AddSupplierGroups has created tMain, so a group code is refused while the
    // supplier table has no row.
    key->Owner = tMain;
    SetActiveControl(gTable);
}

std::vector<engine::Value> TSifarnikGrupaArtikli::SearchKey(const std::string& text) const {
    // The search is made within the supplier shown in the upper grid: its Partner number first,
    // then the typed text.
    return {Value::Int(tMain->FieldByName("Partner").AsInteger()), Value::Text(text)};
}

void TSifarnikGrupaArtikli::PositionOnCaller() {
    SetCaption(CompanyCaption(" - Šifarnik grupa artikli"));
    // Positioning needs both tables open; otherwise the caption is still renewed but the cursors
    // are left where they are.
    if (!tMain->Active() || !tTable->Active()) return;
    ListSuppliers(*tMain, Partner);
    TCodeListForm::PositionOnCaller();
}

// ------------------------------------------------------------------------------------------ subgroups

TSifarnikPodGrupaArtikli::TSifarnikPodGrupaArtikli(fw::Component* owner) : TCodeListForm(owner) {
    SetName("SifarnikPodGrupaArtikli");
    SetCaption("Šifarnik podgrupa artikli");
    fw::TDataSource& subgroups = NewSource(nullptr);
    fw::TDataSource& groups = NewSource(nullptr);
    fw::TDataSource& suppliers = NewSource(nullptr);
    BuildFrame("Sifra", "Šifra grupe", "Podgrupa", 900, 600);
    eSifra->SetDataSource(&groups);
    // F2 opens the group list on the supplier currently shown, or on the form's Partner while the
    // supplier table is closed.
    eSifra->OnF2Press = [this](fw::Component&) {
        PrikaziGrupeArtikala(this, tMain->Active()
                                       ? static_cast<std::int32_t>(tMain->FieldByName("Partner").AsInteger())
                                       : Partner);
    };
    // A subgroup belongs to a group of its supplier.
    auto* subgroupKey = AddEdit<TOwnedKey>(subgroups, "Sifra", "eSifra2", "Šifra podgrupe", 45);
    subgroupKey->NoOwnerText = kit::RequiredText("Grupa");
    eSifra2 = subgroupKey;
    // A key on a number field names this text in its "must be a number" message instead of the
    // field's label.
    eSifra2->DisplayName = "Šifra podgrupe";
    eNaziv2 = AddEdit<kit::TDBName>(subgroups, "Naziv", "eNaziv2", "Naziv podgrupe", 80);
    gMain = AddGrid("gMain", suppliers, 350, 10, 540, 150);
    // The middle grid lists the supplier's groups; the subgroups have their own grid below.
    gTable->SetDataSource(&groups);
    gTable->SetBounds(350, 170, 540, 170);
    gPodGrupe = AddGrid("gPodGrupe", subgroups, 350, 350, 540, 200);
    tMain = AddSupplierGroups(suppliers, groups);
    // tTable, the groups' table, is the owner, so a subgroup code is refused while the chosen
    // supplier has no groups.
    subgroupKey->Owner = tTable;
    tPodGrupe = AddTable("tPodGrupe", "Global", "PODGRUPE.DB", "Partner;Grupa;Sifra");
    tPodGrupe->SetMasterSource(&groups);
    // The groups' Partner and Code fill the first two fields of the Partner;Grupa;Sifra index, so
    // only subgroups of the chosen group are shown.
    tPodGrupe->SetMasterFields("Partner;Code");
    // The supplier and the group are the rows chosen in the grids above.
    tPodGrupe->AfterOpen = [](fw::TDataSet& ds) { HideHousekeepingFields(ds, {"Partner", "Grupa"}); };
    subgroups.SetDataSet(tPodGrupe);
    SetActiveControl(gPodGrupe);
}

std::vector<engine::Value> TSifarnikPodGrupaArtikli::SearchKey(const std::string& text) const {
    // Three values: the chosen supplier, the chosen group's Code, then the typed text.
    return {Value::Int(tMain->FieldByName("Partner").AsInteger()),
            Value::Int(tTable->FieldByName("Code").AsInteger()), Value::Text(text)};
}

void TSifarnikPodGrupaArtikli::PositionOnCaller() {
    SetCaption(CompanyCaption(" - Šifarnik podgrupa artikli"));
    // All three tables must be open, otherwise the cursors are left where they are.
    if (!tMain->Active() || !tTable->Active() || !tPodGrupe->Active()) return;
    ListSuppliers(*tMain, Partner);
    // Grupa 0 skips the group search and leaves the group cursor as ListSuppliers left it.
    if (Grupa != 0) {
        const Value partner = Value::Int(tMain->FieldByName("Partner").AsInteger());
        tTable->SetIndexFieldNames("Partner;Code");
        tTable->Refresh();
        std::string remembered;
        // The group is found by its number, but the grid is shown in code order, so its code is
        // remembered and found again under the second index. Example: Grupa 7 with code "A1" is
        // found as (partner, 7), then again as (partner, "A1"). When 7 is not found, the second
        // search is made with an empty code.
        if (tTable->FindKey({partner, Value::Int(Grupa)}))
            remembered = base::CutChars(tTable->FieldByName("Sifra").AsString(), 40);
        tTable->SetIndexFieldNames("Partner;Sifra");
        tTable->FindKey({partner, Value::Text(remembered)});
    }
    TCodeListForm::PositionOnCaller();
}

// ------------------------------------------------------------------------------------------ openers

void PrikaziGrupeArtikala(fw::Form* caller, std::int32_t partner) {
    app::OpenForm<TSifarnikGrupaArtikli>(Grupe.SifarnikGrupaArtikli, caller, [&](TSifarnikGrupaArtikli& f) {
        f.Caller = caller;
        // A partner of 0 opens the list on the own company's groups.
        f.Partner = partner != 0 ? partner : app::WBegin.PodaciPoduzeca.OwnPartner;
    });
}

void PrikaziPodGrupeArtikala(fw::Form* caller, std::int32_t partner, std::int32_t grupa) {
    app::OpenForm<TSifarnikPodGrupaArtikli>(
        Grupe.SifarnikPodGrupaArtikli, caller, [&](TSifarnikPodGrupaArtikli& f) {
            f.Caller = caller;
            f.Partner = partner != 0 ? partner : app::WBegin.PodaciPoduzeca.OwnPartner;
            // Grupa 0 makes PositionOnCaller skip the group search.
            f.Grupa = grupa;
        });
}

void CreateSifarnikGrupaArtikli() {
    // The group form is created here, owned by the application; the subgroup form is reached
    // through OpenForm.
    Grupe.SifarnikGrupaArtikli = fw::CreateForm<TSifarnikGrupaArtikli>(&fw::Application::Instance());
}

} // namespace registers
