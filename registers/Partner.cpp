/*
 * Builds two code-list forms from declarative layouts: the company register on PARTNER.DB and the
 * manufacturer register on FIRME.DB, each opened through its own function into a slot of
 * Companies. The base class creates the controls and tables from the layout. The company form's
 * constructor then fetches some of them by name and wires handlers on them. Leaving the country
 * lookup copies that country's language into the company row, and leaving the language lookup
 * writes the company's language back into the country row. The second rebate check is enabled only
 * while the first is checked. A state reset on the Forms layer replaces Companies with a fresh
 * CompanyForms.
 */
#include "registers/Partner.h"

#include "app/data/DataSetServices.h"
#include "app/shell/EditControls.h"
#include "base/ProgramState.h"
#include "registers/CompanyModel.h"

namespace registers {

// Form slots that the openers below fill and reuse.
CompanyForms Companies;

namespace {

// The reset replaces the slots with empty ones, so no form from the earlier state is reused.
[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { Companies = CompanyForms(); });

using K = FieldLayout::Kind;

// The company register. Naziv is a Var field 200 wide, OstaliTelefoni is a Memo, and the two
// rebate fields are checks. The second list holds the lookups into other registers, some with
// their own index, master fields or control names.
const RegisterLayout PoduzecaLayout{
    "SifarnikPoduzeca",
    "Šifarnik poduzeća",
    "Poduzeće",
    "PARTNER.DB",
    "Sifra",
    "Skraćeni naziv poduzeća",
    {{"Naziv", "Naziv poduzeća", K::Var, 200},
     {"Mjesto", "Mjesto"},
     {"UlicaBroj", "Ulica i broj"},
     {"Telefon", "Telefon"},
     {"Telefax", "Telefax"},
     {"Mobitel", "Mobitel"},
     {"Modem", "Modem"},
     {"OstaliTelefoni", "Ostali telefoni", K::Memo},
     {"KontaktOsoba", "Kontakt osoba"},
     {"Maticni", "Matični broj"},
     {"Poziv", "Model", K::Var, 60},
     {"Model", "Poziv na broj"},
     {"Rabat2", "Poduzeće daje dodatni rabat.", K::Check},
     {"Rabat2Kolicina", "Dodatni rabat je na veće količine robe.", K::Check}},
    {{"Zemlja", "ZEMLJA.DB", "Zemlja"},
     // The post offices of the chosen country.
     {.Field = "Posta",
      .Table = "POSTA.DB",
      .Caption = "Pošta",
      .Index = "Zemlja;Code",
      .MasterFields = "Zemlja;Posta"},
     {.Field = "Jezik", .Table = "GOVOR.DB", .Caption = "Jezik", .Name = "eGovor"},
     {"Djelatnost", "DJELATNO.DB", "Djelatnost"},
     // A bank is a company of this register: the banks are found by it.
     {.Field = "Banka",
      .Table = "BANKE.DB",
      .Caption = "Banka",
      .Index = "Partner",
      .LookupField = "Partner",
      .Name = "cBanka",
      .MustExist = true},
     {.Field = "InoBanka",
      .Table = "BANKE.DB",
      .Caption = "Banka za inozemstvo",
      .Index = "Partner",
      .LookupField = "Partner",
      .Name = "cBanka2",
      .MustExist = true},
     {"Valuta", "VALUTA.DB", "Valuta"},
     // The company's own giro accounts; a number picked from the register of giro accounts is taken as
     // the company's account.
     {.Field = "ZiroRN",
      .Table = "ZIREKI.DB",
      .Caption = "Žiro-račun",
      .Index = "Partner;Code",
      .MasterFields = "Code;ZiroRN",
      .Name = "cZiroRn",
      .Register = "ZIRO_RN.DB"}}};

// The manufacturer register has two Var fields and a single lookup, Partner, into the company
// register. The form's constructor makes that lookup required.
const RegisterLayout FirmeLayout{
    "SifarnikFirmi",
    "Šifarnik proizvođača",
    "Proizvođač",
    "FIRME.DB",
    "Sifra",
    "Šifra proizvođača",
    {{"BarKodVelicina", "EAN", K::Var, 40}, {"BarKodOsnova", "Bar-kôd osnova", K::Var, 120}},
    {{"Partner", "PARTNER.DB", "Poduzeće"}}};

} // namespace

TSifarnikPoduzeca::TSifarnikPoduzeca(fw::Component* owner) : TPlainCodeList(owner, PoduzecaLayout) {
    tTable->FreeToModify = true;
    // A name that is missing or names a control of another type gives null. The handlers wired
    // below dereference these pointers, so the layout must create every one of these names.
    auto lookup = [this](const char* name) { return dynamic_cast<kit::LookupControl*>(FindComponent(name)); };
    auto table = [this](const char* name) { return dynamic_cast<kit::TMyTable*>(FindComponent(name)); };
    cZemlja = lookup("cZemlja");
    cPosta = lookup("cPosta");
    eGovor = lookup("eGovor");
    cBanka = lookup("cBanka");
    cBanka2 = lookup("cBanka2");
    cZiroRn = lookup("cZiroRn");
    tZemlja = table("tZemlja");
    tPosta = table("tPosta");
    // The language table is found under the name tJezik.
    tGovor = table("tJezik");
    tDjelatnost = table("tDjelatnost");
    tValuta = table("tValuta");
    // Both language handlers fire on leaving a control, not on each change of its value.
    cZemlja->OnExit = [this](fw::Component& s) { cZemljaExit(s); };
    eGovor->OnExit = [this](fw::Component& s) { eGovorExit(s); };
    xPlus = dynamic_cast<kit::TDBChecker*>(FindComponent("xRabat2"));
    xVise = dynamic_cast<kit::TDBChecker*>(FindComponent("xRabat2Kolicina"));
    xPlus->OnChange = [this](fw::Component& s) { xPlusChange(s); };
    tTable->AfterOpen = [](fw::TDataSet& ds) {
        HideHousekeepingFields(ds);
        WatchCompanyModel(ds);
    };
    tTable->BeforePost = [](fw::TDataSet& ds) { KeepRebatesInStep(ds); };
}

std::vector<fw::TTable*> TSifarnikPoduzeca::PostedTables() const {
    return {tTable, tValuta, tDjelatnost, tPosta, tZemlja, tGovor};
}

// After the base class moves to the caller's row, the second rebate check is enabled or disabled
// to match that row's first check.
void TSifarnikPoduzeca::PositionOnCaller() {
    TPlainCodeList::PositionOnCaller();
    xPlusChange(*this);
}

namespace {
// A row already being edited stays so; another is posted if new and put into edit.
bool IntoEdit(fw::TDataSet* t) {
    return (t && t->State() == fw::dsEdit) || app::PostInsertAndEdit(t);
}
} // namespace

// Nothing is written when either table is empty, or when the language already matches, so leaving
// the lookup unchanged does not put the row into edit. For example, if the country's Govor is 3
// and the company's Jezik is 1, the company row is put into edit and Jezik becomes 3.
void TSifarnikPoduzeca::cZemljaExit(fw::Component&) {
    if (!app::HasRecords(tTable) || !app::HasRecords(tZemlja)) return;
    const std::int64_t govor = tZemlja->FieldByName("Govor").AsInteger();
    if (tTable->FieldByName("Jezik").AsInteger() != govor && IntoEdit(tTable))
        tTable->FieldByName("Jezik").SetAsInteger(govor);
}

// This is the reverse direction: the company's Jezik is written into the current row of the
// country table, which changes the country record itself, not the company.
void TSifarnikPoduzeca::eGovorExit(fw::Component&) {
    if (!app::HasRecords(tTable) || !app::HasRecords(tZemlja)) return;
    const std::int64_t govor = tTable->FieldByName("Jezik").AsInteger();
    if (tZemlja->FieldByName("Govor").AsInteger() != govor && IntoEdit(tZemlja))
        tZemlja->FieldByName("Govor").SetAsInteger(govor);
}

void TSifarnikPoduzeca::xPlusChange(fw::Component&) {
    // When the first check is cleared, the second is disabled.
    xPlus->Checked() ? app::EnableCheck(*xVise) : app::DisableCheck(*xVise);
}

TSifarnikFirmi::TSifarnikFirmi(fw::Component* owner) : TPlainCodeList(owner, FirmeLayout) {
    tTable->SetName("tFirme");
    gTable->SetName("gSifPart");
    // The layout has one lookup, so front() is the Partner lookup.
    Lookups.front()->Required = true;
    // A manufacturer is stored only with its company.
    tTable->NewRecordWaits = true;
}

void PrikaziPoduzeca(fw::Form* caller) {
    // If a form is already in the slot, OpenForm is handed that slot. The initialiser records the
    // caller on the form.
    app::OpenForm<TSifarnikPoduzeca>(Companies.SifarnikPoduzeca, caller,
                                     [caller](auto& f) { f.Caller = caller; });
}

void PrikaziFirme(fw::Form* caller) {
    app::OpenForm<TSifarnikFirmi>(Companies.SifarnikFirmi, caller, [caller](auto& f) { f.Caller = caller; });
}

} // namespace registers
