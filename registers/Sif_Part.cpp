/*
 * Runs the partner register, where a partner row of the local SIF_PART.DB is tied by its "Partner"
 * field to a company row of the global PARTNER.DB. The company's country, post office, activity,
 * banks, currency and giro accounts hang off the company source, the language off the partner
 * source, and three read-only balance rows of S_PART.DB off the partner. The constructor builds
 * the controls on sources that have no data sets yet, and the tables are attached to those sources
 * at its end. PositionOnCaller then runs the change handlers, so that the panels and the enabled
 * controls fit the current row. On posting, a new partner without a company is given one, found or
 * made. The code of a made company is kept in companyMade_ until the row is scrolled away from, so
 * that the company can be dropped again if the partner ends up elsewhere or is deleted at once.
 */
#include "registers/Sif_Part.h"

#include "app/data/CodeUses.h"
#include "app/data/DataSetServices.h"
#include "app/data/WBegin.h"
#include "app/shell/EditControls.h"
#include "base/ProgramState.h"
#include "fw/ui/DBCtrls.h"
#include "fw/ui/DBMemo.h"
#include "kit/RequiredFields.h"
#include "registers/CalcFields.h"
#include "registers/CompanyModel.h"
#include "registers/Grupe.h"
#include "registers/PartnerKind.h"
#include "registers/Placing.h"

#include <limits>
#include <utility>

namespace registers {

PartnerForms SifPart;

namespace {

// Runs while the statics are set up; a reset of the forms layer empties SifPart, so no form
// pointer outlives the program's state.
[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { SifPart = PartnerForms(); });

// The data-entry switches: an "always" box and the switch itself.
struct SwitchPair {
    const char* Always;
    const char* Switch;
    const char* Caption;
};
// Each pair becomes one row of two boxes: "Uvijek", named "x" plus Always, and the switch,
// captioned Caption. Eight rows make a column, so the 15 pairs fill columns at left 5 and 255;
// pair 9 lands at left 5+1*250=255, top 4+1*20=24.
constexpr SwitchPair SwitchPairs[] = {
    {"URoba", "XRoba", "roba"},
    {"UpoMPC", "XpoMPC", "po MPC"},
    {"Uusluga", "Xusluga", "usluge, krediti, ..."},
    {"UnaIsto", "XnaIsto", "na isto skladište"},
    {"UrabatIznos", "XrabatIznos", "rabat u iznosu"},
    {"UmarzaIznos", "XmarzaIznos", "marža u iznosu"},
    {"UnudiRabat", "XnudiRabat", "prijedlog rabata"},
    {"UrabatVar", "XrabatVar", "rabat varira"},
    {"UnudiRUC", "XnudiRUC", "prijedlog RUC-a"},
    {"URUCvar", "XRUCvar", "RUC varira"},
    {"UuzmiRabat", "XuzmiRabat", "uzimamo rabat"},
    {"UunosFV", "XunosFV", "unos FV"},
    {"UunosVPC", "XunosVPC", "unos VPC"},
    {"UunosMPC", "XunosMPC", "unos MPC"},
    {"Uvirman", "Xvirman", "Ispis virmana"},
};
// Placed in a third column at left 505, 18 apart, so the nine boxes run from top 4 down to
// 4+8*18=148.
constexpr std::pair<const char*, const char*> SingleSwitches[] = {
    {"XdatumDok", "Datum knj. => Datum dok."},
    {"XdatumDVO", "Datum dok => Datum DVO"},
    {"XdatumValute", "Datum valute se ne unosi."},
    {"XrokPlacanja", "Rok plaćanja je uvijek isti."},
    {"Xotpremnica", "Otpremnica broj"},
    {"Xnarudzbenica", "Narudžbenica broj"},
    {"Xpredracun", "Predračun broj"},
    {"Xtroskovi", "Transportni i ostali troškovi"},
    {"XkontoKupDob", "Konto kupac/dobavljač"},
};

// The balance rows: the document kind field of each balance table's key.
constexpr std::pair<const char*, const char*> BalanceRows[] = {
    {"Nula", "Ukupno:"}, {"VD_Ulaz", "Ulazni dokumenti:"}, {"VD_Izlaz", "Izlazni dokumenti:"}};

std::string Text(const fw::TTable* t, const char* field) {
    return t->FieldByName(field).AsString();
}
std::int64_t Number(const fw::TTable* t, const char* field) {
    return t->FieldByName(field).AsInteger();
}

// A row already being edited stays so; another is posted if new and put into edit.
bool IntoEdit(fw::TDataSet* t) {
    // When the row is already in edit, PostInsertAndEdit is not called. Callers write only when
    // this is true, so a row that can't be put into edit is left as it is.
    return (t && t->State() == fw::dsEdit) || app::PostInsertAndEdit(t);
}

// Picks the enabling helper by control kind; the lookup test comes first, and anything that is
// neither a lookup nor a check box is treated as a plain edit.
void Switch(fw::Control& c, bool enabled) {
    if (dynamic_cast<kit::LookupControl*>(&c)) {
        enabled ? app::EnableLookup(c) : app::DisableLookup(c);
    } else if (dynamic_cast<fw::CheckBox*>(&c)) {
        enabled ? app::EnableCheck(c) : app::DisableCheck(c);
    } else {
        enabled ? app::EnableEdit(c) : app::DisableEdit(c);
    }
}

// The companies, on their own: a new partner's company is found and made here.
void OpenCompanies(kit::TMyTable& companies, const char* index) {
    // A table of its own, apart from the form's tPartner, so finding or making a company never
    // moves the row the form shows. Its BeforePost runs the same rebate rule as tPartner's. Pass
    // "Sifra" to find by short name, or "Code" to find by code.
    companies.SetDatabaseName("Global");
    companies.SetTableName("PARTNER.DB");
    companies.SetIndexFieldNames(index);
    companies.BeforePost = [](fw::TDataSet& ds) { KeepRebatesInStep(ds); };
    companies.Open();
}

} // namespace

TSifarnikPartnera::TSifarnikPartnera(fw::Component* owner) : TCodeListForm(owner) {
    SetName("SifarnikPartnera");
    SetCaption("Šifarnik partnera");
    // Every source starts without a data set: the controls are bound to them first, and the tables
    // are attached at the end of the constructor.
    fw::TDataSource& partner = NewSource(nullptr);
    fw::TDataSource& company = NewSource(nullptr);
    fw::TDataSource& zemlja = NewSource(nullptr);
    fw::TDataSource& posta = NewSource(nullptr);
    fw::TDataSource& govor = NewSource(nullptr);
    fw::TDataSource& djelatnost = NewSource(nullptr);
    fw::TDataSource& banka = NewSource(nullptr);
    fw::TDataSource& banka2 = NewSource(nullptr);
    fw::TDataSource& valuta = NewSource(nullptr);
    fw::TDataSource& ziro = NewSource(nullptr);
    // One source per balance row, in the order of BalanceRows; the panel and the balance tables
    // below both use indices 0 to 2.
    for (fw::TDataSource*& s : balanceSources_)
        s = &NewSource(nullptr);

    BuildFrame("Sifra", "Šifra partnera", "Partner", 1010, 730);
    cSifra = eSifra;
    cSifra->SetName("cSifra");
    gTable->SetBounds(770, 10, 230, 670);

    // The company, column one, read down before the partner's kind and registration in column two: Enter
    // after a new company goes on to its name.
    const int c1 = 10, c2 = 380;
    secondColumn_ = c2 - 10;
    // Bound to the partner's "Partner" field, it lists companies by Sifra and stores the chosen
    // company's Code, so picking a short name links the partner to that company.
    cKraciNaziv =
        PlaceLookup<kit::TDBLookupField>(this, this, partner, "Partner", company, "Code", "Sifra",
                                         "PARTNER.DB", "cKraciNaziv", "Skraćeni naziv poduzeća", c1, 45);
    cKraciNaziv->Required = true;
    cKraciNaziv->OnExit = [this](fw::Component& s) { cKraciNazivExit(s); };
    EditNaziv = PlaceEdit<kit::TDBVar>(this, this, company, "Naziv", "EditNaziv", "Naziv poduzeća", c1, 71);
    PlaceEdit<kit::TDBVar>(this, this, company, "Mjesto", "EditMjesto", "Mjesto", c1, 97);
    PlaceEdit<kit::TDBVar>(this, this, company, "UlicaBroj", "EditUlica", "Ulica i broj", c1, 123);
    cZemlja = PlaceLookup<kit::TDBLookupField>(this, this, company, "Zemlja", zemlja, "Code", "Sifra",
                                               "ZEMLJA.DB", "cZemlja", "Zemlja", c1, 149);
    cZemlja->OnExit = [this](fw::Component& s) { cZemljaExit(s); };
    cPosta = PlaceLookup<kit::TDBLookupField>(this, this, company, "Posta", posta, "Code", "Sifra",
                                              "POSTA.DB", "cPosta", "Pošta", c1, 175);
    eGovor = PlaceLookup<kit::TDBLookupField>(this, this, partner, "Govor", govor, "Code", "Sifra",
                                              "GOVOR.DB", "eGovor", "Jezik", c1, 201);
    eGovor->OnExit = [this](fw::Component& s) { eGovorExit(s); };
    cValuta = PlaceLookup<kit::TDBLookupField>(this, this, company, "Valuta", valuta, "Code", "Sifra",
                                               "VALUTA.DB", "cValuta", "Valuta", c1, 227);
    PlaceEdit<kit::TDBVar>(this, this, company, "Telefon", "EditTelefon", "Telefon", c1, 253);
    PlaceEdit<kit::TDBVar>(this, this, company, "Telefax", "EditTelefax", "Telefax", c1, 279);
    PlaceEdit<kit::TDBVar>(this, this, company, "Mobitel", "EditMobitel", "Mobitel", c1, 305);
    PlaceEdit<kit::TDBVar>(this, this, company, "Modem", "EditModem", "Modem", c1, 331);

    // The partner's kind and the company's registration, column two.
    xDobavljac =
        PlaceCheck(this, this, partner, "Dobavljac", "xDobavljac", "Dobavljač", c2, 45, 110, "D", "K");
    xDobavljac->OnChange = [this](fw::Component& s) { xDobavljacChange(s); };
    PlaceLabel(this, this, "Vrsta", c2 + 150, 45, 45);
    // A narrow edit of the partner's kind; its change handler works out again which controls are
    // enabled for that kind.
    eDrzava = PlaceEdit<kit::TDBVar>(this, this, partner, "Drzava", "eDrzava", "", c2 + 70, 45, 30);
    eDrzava->OnChange = [this](fw::Component& s) { xDrzavaChange(s); };
    cDjelatnost =
        PlaceLookup<kit::TDBLookupField>(this, this, company, "Djelatnost", djelatnost, "Code", "Sifra",
                                         "DJELATNO.DB", "cDjelatnost", "Djelatnost", c2, 71);
    EditDirektor =
        PlaceEdit<kit::TDBVar>(this, this, company, "KontaktOsoba", "EditDirektor", "Direktor", c2, 97);
    cBanka = PlaceLookup<kit::TDBJustLookup>(this, this, company, "Banka", banka, "Partner", "Sifra",
                                             "BANKE.DB", "cBanka", "Banka", c2, 123);
    cBanka2 = PlaceLookup<kit::TDBJustLookup>(this, this, company, "InoBanka", banka2, "Partner", "Sifra",
                                              "BANKE.DB", "cBanka2", "Banka za inozemstvo", c2, 149);
    xIstiZiroRn = PlaceCheck(this, this, partner, "IstiZiroRn", "xIstiZiroRn", "uvijek je ovaj:", c2, 175,
                             CaptionWidth - 5);
    // The company's own giro accounts; a number picked from the register of giro accounts is taken as the
    // company's account.
    cZiroRn = PlaceLookup<kit::TDBLookupField>(this, this, company, "ZiroRN", ziro, "Code", "Sifra",
                                               "ZIRO_RN.DB", "cZiroRn", "", c2, 175);
    // The empty caption leaves the lookup without a name, so one is given here.
    cZiroRn->DisplayName = "Žiro-račun";
    ePoziv = PlaceEdit<kit::TDBVar>(this, this, company, "Poziv", "ePoziv", "Model", c2, 201, 60);
    eModel = PlaceEdit<kit::TDBVar>(this, this, company, "Model", "eModel", "Poziv na broj", c2, 227);
    PlaceCheck(this, this, partner, "PoOrgJed", "xPoOrgJed", "Evidencija po org. jedinicama", c2, 253);
    EditMaticni =
        PlaceEdit<kit::TDBVar>(this, this, company, "Maticni", "EditMaticni", "Matični broj", c2, 279);
    // Shares its place with SaldoPanel; SaldoButtonClick shows either the memo and EditMaticni or
    // the balances.
    OstaloMemo = new fw::DBMemo(this, this);
    OstaloMemo->SetName("OstaloMemo");
    OstaloMemo->SetBounds(c2, 305, 370, 62);
    OstaloMemo->SetDataSource(&partner);
    OstaloMemo->SetDataField("Biljeske");

    // The balances take the place of the registration number when asked for.
    SaldoButton = new fw::CheckBox(this, this);
    SaldoButton->SetName("SaldoButton");
    SaldoButton->SetCaption("Saldo");
    SaldoButton->SetBounds(c2 + 240, 253, 100, 24);
    SaldoButton->OnClick = [this](fw::Component& s) { SaldoButtonClick(s); };
    SaldoPanel = new fw::Panel(this, this);
    SaldoPanel->SetName("SaldoPanel");
    SaldoPanel->SetBounds(c2, 279, 380, 95);
    lDug = PlaceLabel(SaldoPanel, this, "Duguje:", 130, 2, 75);
    lPotr = PlaceLabel(SaldoPanel, this, "Potražuje:", 210, 2, 75);
    PlaceLabel(SaldoPanel, this, "Saldo:", 290, 2, 75);
    // A 3 by 3 grid: rows at top 24, 46 and 68, and columns at left 130, 210 and 290, under the
    // header labels. Each cell shows one field of that row's balance source.
    for (int row = 0; row < 3; ++row) {
        const int top = 24 + row * 22;
        PlaceLabel(SaldoPanel, this, BalanceRows[row].second, 5, top);
        int left = 130;
        for (const char* field : {"Duguje", "Potrazuje", "Saldo"}) {
            auto* value = new fw::DBText(SaldoPanel, this);
            value->SetBounds(left, top + 3, 75, 20);
            value->SetDataSource(balanceSources_[row]);
            value->SetDataField(field);
            left += 80;
        }
    }
    // Starts hidden; only SaldoButtonClick shows it.
    SaldoPanel->Hide();

    // The terms: ours as the supplier's customer while a supplier, and the customer's.
    DobavljacPanel = new fw::Panel(this, this);
    DobavljacPanel->SetName("DobavljacPanel");
    DobavljacPanel->SetBounds(c1, 380, 360, 70);
    PlaceEdit<kit::TDBVar>(DobavljacPanel, this, partner, "RokPlacanja", "eRokPlacanja", "Rok plaćanja", 5, 5,
                           60);
    PlaceEdit<kit::TDBVar>(DobavljacPanel, this, partner, "UgovRabat", "eUgovRabat", "Ugovoreni rabat", 5, 37,
                           80);
    DobavljacPanel2 = new fw::Panel(this, this);
    DobavljacPanel2->SetName("DobavljacPanel2");
    DobavljacPanel2->SetBounds(c2, 380, 380, 80);
    xRabat2 = PlaceCheck(DobavljacPanel2, this, company, "Rabat2", "xRabat2", "Dobavljač daje dodatni rabat",
                         5, 2, 360);
    // Both rabat boxes rerun xRabat2Change. xRabat2Kolicina is enabled only with Rabat2, and xVise
    // only when both are checked.
    xRabat2->OnChange = [this](fw::Component& s) { xRabat2Change(s); };
    xRabat2Kolicina = PlaceCheck(DobavljacPanel2, this, company, "Rabat2Kolicina", "xRabat2Kolicina",
                                 "Dodatni rabat za veće količine", 25, 27, 340);
    xRabat2Kolicina->OnChange = [this](fw::Component& s) { xRabat2Change(s); };
    xVise = PlaceCheck(DobavljacPanel2, this, partner, "VeceKolicine", "xVise",
                       "Mi uzimamo veće količine robe", 45, 52, 320);
    // The customer's terms stay outside the panels, so they show for every partner.
    PlaceEdit<kit::TDBVar>(this, this, partner, "RokPlacanja2", "eRokPlacanja2", "Rok plaćanja kupca", c1,
                           462, 60);
    PlaceEdit<kit::TDBVar>(this, this, partner, "UgovRabat2", "eUgovRabat2", "Rabat kupcu", c1, 488, 80);
    PlaceCheck(this, this, partner, "VeceKolicine2", "xVeceKolicine2", "Kupac uzima veće količine robe", c2,
               462, 320);

    // The data-entry switches, shown while the partner is treated specially.
    xSpecijalniTretman = PlaceCheck(this, this, partner, "Tretman", "xSpecijalniTretman",
                                    "Specijalni tretman kod unosa:", c2, 488);
    xSpecijalniTretman->OnChange = [this](fw::Component& s) { xSpecijalniTretmanChange(s); };
    DobavljacScroll = new fw::Panel(this, this);
    DobavljacScroll->SetName("DobavljacScroll");
    DobavljacScroll->SetBounds(c1, 514, 750, 168);
    int i = 0;
    for (const SwitchPair& p : SwitchPairs) {
        // Integer division gives the column and the remainder gives the row; 8 rows of 20 fit the
        // panel's height of 168.
        const int left = 5 + (i / 8) * 250, top = 4 + (i % 8) * 20;
        PlaceCheck(DobavljacScroll, this, partner, p.Always, std::string("x") + p.Always, "Uvijek", left, top,
                   70);
        PlaceCheck(DobavljacScroll, this, partner, p.Switch, std::string("x") + p.Switch, p.Caption,
                   left + 70, top, 175);
        ++i;
    }
    i = 0;
    for (const auto& [field, caption] : SingleSwitches) {
        PlaceCheck(DobavljacScroll, this, partner, field, std::string("x") + field, caption, 505, 4 + i * 18,
                   240);
        ++i;
    }
    // Hidden until xSpecijalniTretmanChange sees the box checked.
    DobavljacScroll->Hide();
    // The codes are typed top to bottom; the list and the buttons come last.
    for (fw::Control* c : std::initializer_list<fw::Control*>{gTable, ZapisiButton, IzlazButton})
        c->SetTabOrder(std::numeric_limits<int>::max());

    // The tables last: the partners, their companies, the companies' lookups, the balances.
    tSifPart = AddTable("tSifPart", "Lokal", "SIF_PART.DB", "Sifra");
    // Fixed values 0, 1 and 2 for each partner row. The balance tables use them as master fields
    // for the key parts that are constant. For row 1 the master fields
    // "VD_Ulaz;Nula;Nula;Partner;Nula" give Dok=1, OrgJed=0, Konto=0, Partner=the partner's
    // company code and OrgJedPart=0.
    AddCalculatedFields(*tSifPart,
                        {{"Nula", fw::ftInteger}, {"VD_Ulaz", fw::ftInteger}, {"VD_Izlaz", fw::ftInteger}},
                        [](fw::TDataSet& ds) {
                            ds.FieldByName("Nula").SetAsInteger(0);
                            ds.FieldByName("VD_Ulaz").SetAsInteger(1);
                            ds.FieldByName("VD_Izlaz").SetAsInteger(2);
                        });
    tSifPart->AfterOpen = [](fw::TDataSet& ds) { ShowOnly(ds, {"Sifra"}); };
    // Makes the partner table the form's main table, the one the frame's key field and list work
    // on.
    tTable = tSifPart;
    partner.SetDataSet(tSifPart);
    eSifra->SetDataSource(&partner);
    gTable->SetDataSource(&partner);
    // Makes a detail table that follows the master source's fields by the given index, and binds
    // the source to it. The field lists match by position, so masterFields must have as many parts
    // as the index.
    auto slave = [this](const char* name, const char* database, const char* table, const char* index,
                        fw::TDataSource& master, const char* masterFields, fw::TDataSource& source) {
        kit::TMyTable* t = AddTable(name, database, table, index);
        t->SetMasterSource(&master);
        t->SetMasterFields(masterFields);
        source.SetDataSet(t);
        return t;
    };
    // The company row follows the partner's "Partner" value by the company's Code; FreeToModify
    // lets the company be edited from this form.
    tPartner = slave("tPartner", "Global", "PARTNER.DB", "Code", partner, "Partner", company);
    tPartner->FreeToModify = true;
    tPartner->AfterOpen = [](fw::TDataSet& ds) {
        HideHousekeepingFields(ds);
        WatchCompanyModel(ds);
    };
    tPartner->BeforePost = [](fw::TDataSet& ds) { KeepRebatesInStep(ds); };
    // The link is made before the larger-quantities rule runs, so that rule sees the company row
    // the partner will have.
    tSifPart->BeforePost = [this](fw::TDataSet& ds) {
        GiveNewPartnerItsCompany(ds);
        KeepLargerQuantitiesInStep(ds, *tPartner);
    };
    // Drops a company made by this post if the partner ended up linked elsewhere. Example: a
    // failed post made company 57, then another company was picked, and the next post finds the
    // link not equal to 57.
    tSifPart->AfterPost = [this](fw::TDataSet& ds) { DropCompanyMadeInVain(ds); };
    // The new partner deleted at once takes the company made with it along.
    tSifPart->BeforeDelete = [this](fw::TDataSet& ds) {
        // companyMade_ survives only when the row being deleted is the one linked to the made
        // company. Otherwise it is cleared, so AfterDelete drops nothing.
        if (companyMade_ != ds.FieldByName("Partner").AsInteger()) companyMade_ = 0;
    };
    // Takes the remembered code and clears it in one step, so a company is dropped at most once.
    tSifPart->AfterDelete = [this](fw::TDataSet&) { DropUnusedCompany(std::exchange(companyMade_, 0)); };
    // Any move to another row forgets the made company, so only a delete straight after the post
    // can drop it.
    tSifPart->AfterScroll = [this](fw::TDataSet&) { companyMade_ = 0; };
    tZemlja = slave("tZemlja", "Global", "ZEMLJA.DB", "Code", company, "Zemlja", zemlja);
    // Post offices are keyed within a country, so the company's country and post code together
    // find the row.
    tPosta = slave("tPosta", "Global", "POSTA.DB", "Zemlja;Code", company, "Zemlja;Posta", posta);
    tGovor = slave("tGovor", "Global", "GOVOR.DB", "Code", partner, "Govor", govor);
    tDjelatnost = slave("tDjelatnost", "Global", "DJELATNO.DB", "Code", company, "Djelatnost", djelatnost);
    tBanka = slave("tBanka", "Global", "BANKE.DB", "Partner", company, "Banka", banka);
    tBanka2 = slave("tBanka2", "Global", "BANKE.DB", "Partner", company, "InoBanka", banka2);
    tValuta = slave("tValuta", "Global", "VALUTA.DB", "Code", company, "Valuta", valuta);
    // The giro account row is found by the company's Code together with its ZiroRN.
    tZiroRn = slave("tZiroRn", "Global", "ZIREKI.DB", "Partner;Code", company, "Code;ZiroRN", ziro);
    // The three balances share S_PART.DB and differ only in the document kind field, taken from
    // BalanceRows. All three are read-only.
    kit::TMyTable** balances[] = {&tStanjeS, &tStanjeU, &tStanjeI};
    for (int row = 0; row < 3; ++row) {
        const std::string kind = BalanceRows[row].first;
        *balances[row] = slave(row == 0   ? "tStanjeS"
                               : row == 1 ? "tStanjeU"
                                          : "tStanjeI",
                               "Lokal", "S_PART.DB", "Dok;OrgJed;Konto;Partner;OrgJedPart", partner,
                               (kind + ";Nula;Nula;Partner;Nula").c_str(), *balanceSources_[row]);
        (*balances[row])->FreeToModify = false;
        (*balances[row])->FreeToInsert = false;
        (*balances[row])->FreeToDelete = false;
    }
    SetActiveControl(gTable);
}

// tSifPart comes ahead of tPartner. The banks, giro accounts and balance tables are not listed.
std::vector<fw::TTable*> TSifarnikPartnera::PostedTables() const {
    return {tSifPart, tPartner, tValuta, tDjelatnost, tPosta, tZemlja, tGovor};
}

// After the base positioning, the handlers run with the form as sender, to set the panels and
// enabled controls for the current row; xDobavljacChange also runs xDrzavaChange.
void TSifarnikPartnera::PositionOnCaller() {
    SetCaption(CompanyCaption(" - Šifarnik partnera"));
    TCodeListForm::PositionOnCaller();
    fw::Component& self = *this;
    xDobavljacChange(self);
    xSpecijalniTretmanChange(self);
    xRabat2Change(self);
}

// ------------------------------------------------------------------------------------------ kind and
// language

std::string TSifarnikPartnera::CompanyKind() const {
    // Empty when there is no partner row or no company row. Otherwise the kind comes from the
    // company's Sifra and country, weighed against our own company's.
    if (!app::HasRecords(tSifPart) || !app::HasRecords(tPartner)) return {};
    const app::TPodaciPoduzeca& own = app::WBegin.PodaciPoduzeca;
    return PartnerKind(Text(tPartner, "Sifra"), static_cast<std::int32_t>(Number(tPartner, "Zemlja")),
                       own.Sifra, own.Zemlja);
}

// Acts only on an inserted partner with no company link. The partner's own Sifra names the
// company: for new partner "ABC" with no company "ABC" in PARTNER.DB, one is appended and its
// Code, say 57, goes into "Partner", with companyMade_=57. If a company "ABC" is found, its Code
// is linked and companyMade_ is 0.
void TSifarnikPartnera::GiveNewPartnerItsCompany(fw::TDataSet& partner) {
    fw::TField& link = partner.FieldByName("Partner");
    if (partner.State() != fw::dsInsert || !link.IsNull()) return;
    const std::string code = partner.FieldByName("Sifra").AsString();
    // Thrown from BeforePost when the partner has no code, since no company can be found or made
    // without one.
    if (code.empty()) throw base::Exception(kit::RequiredText("Skraćeni naziv poduzeća"));
    kit::TMyTable companies;
    OpenCompanies(companies, "Sifra");
    bool made = false;
    if (!companies.FindKey({engine::Value::Text(code)})) {
        app::EnableInsertPost(companies);
        companies.Append();
        companies.FieldByName("Sifra").SetAsString(code);
        companies.Post();
        made = true;
    }
    link.SetAsInteger(companies.FieldByName("Code").AsInteger());
    companyMade_ = made ? companies.FieldByName("Code").AsInteger() : 0;
}

// Clears companyMade_ first. It is restored only when the posted partner is still linked to the
// made company, so that a delete right after can take it along.
void TSifarnikPartnera::DropCompanyMadeInVain(const fw::TDataSet& partner) {
    const std::int64_t made = std::exchange(companyMade_, 0);
    if (made == 0) return;
    if (partner.FieldByName("Partner").AsInteger() == made) {
        companyMade_ = made;
        return;
    }
    DropUnusedCompany(made);
}

// Opens by Code. A code of 0, or one that isn't found, does nothing. The company is deleted only
// when UsesOfRow finds no use of its current values.
void TSifarnikPartnera::DropUnusedCompany(std::int64_t code) {
    if (code == 0) return;
    kit::TMyTable companies;
    OpenCompanies(companies, "Code");
    if (!companies.FindKey({engine::Value::Int(code)})) return;
    const auto values = [&](const std::string& field) { return companies.FieldByName(field).Value(); };
    if (app::UsesOfRow("PARTNER.DB", "Global", values).empty()) companies.Delete();
}

// Runs after a company is picked: it writes the kind derived from the company into Drzava, and a
// kind "J" also marks the partner as a supplier.
void TSifarnikPartnera::cKraciNazivExit(fw::Component&) {
    const std::string kind = CompanyKind();
    if (kind.empty() || kind == Text(tSifPart, "Drzava")) return;
    // The lookup has posted the link by now: take the row back into edit for the kind.
    if (!IntoEdit(tSifPart)) return;
    tSifPart->FieldByName("Drzava").SetAsString(kind);
    if (kind == "J") tSifPart->FieldByName("Dobavljac").SetAsString("D");
}

// The kind is brought up to date first, and then the country's language is copied to the company's
// Jezik and the partner's Govor. Each is written only when different and only if the row could be
// put into edit.
void TSifarnikPartnera::cZemljaExit(fw::Component&) {
    const std::string kind = CompanyKind();
    if (!kind.empty() && kind != Text(tSifPart, "Drzava") && IntoEdit(tSifPart))
        tSifPart->FieldByName("Drzava").SetAsString(kind);
    // The company and the partner speak the country's language.
    if (!app::HasRecords(tZemlja)) return;
    const std::int64_t govor = Number(tZemlja, "Govor");
    if (app::HasRecords(tPartner) && Number(tPartner, "Jezik") != govor && IntoEdit(tPartner))
        tPartner->FieldByName("Jezik").SetAsInteger(govor);
    if (app::HasRecords(tSifPart) && Number(tSifPart, "Govor") != govor && IntoEdit(tSifPart))
        tSifPart->FieldByName("Govor").SetAsInteger(govor);
}

// The reverse of cZemljaExit: the partner's language is pushed to the company and to the country
// row itself.
void TSifarnikPartnera::eGovorExit(fw::Component&) {
    if (!app::HasRecords(tSifPart)) return;
    const std::int64_t govor = Number(tSifPart, "Govor");
    if (app::HasRecords(tPartner) && Number(tPartner, "Jezik") != govor && IntoEdit(tPartner))
        tPartner->FieldByName("Jezik").SetAsInteger(govor);
    if (app::HasRecords(tZemlja) && Number(tZemlja, "Govor") != govor && IntoEdit(tZemlja))
        tZemlja->FieldByName("Govor").SetAsInteger(govor);
}

// ------------------------------------------------------------------------------------------ enabling

void TSifarnikPartnera::xDrzavaChange(fw::Component&) {
    // The change handler can fire before the partner table is open, so nothing is done then.
    if (!tSifPart || !tSifPart->Active()) return;
    const std::string kind = Text(tSifPart, "Drzava");
    // A kind that ControlStatesFor does not know leaves every control and caption as it was.
    const std::optional<PartnerControlStates> states = ControlStatesFor(kind, xDobavljac->Checked());
    if (!states) return;
    // Focus is moved to the name before the supplier box is disabled, so it isn't left on a
    // disabled control.
    if (!states->Dobavljac && ActiveControl() == xDobavljac) EditNaziv->SetFocus();
    Switch(*xDobavljac, states->Dobavljac);
    for (fw::Control* c : std::initializer_list<fw::Control*>{cDjelatnost, EditDirektor, EditMaticni})
        Switch(*c, states->DjelatnostDirektorMaticni);
    Switch(*cBanka, states->Banka);
    Switch(*cBanka2, states->Banka2);
    for (fw::Control* c : std::initializer_list<fw::Control*>{xIstiZiroRn, ePoziv, eModel})
        Switch(*c, states->ZiroPozivModel);
    Switch(*eGovor, states->GovorValuta);
    Switch(*cValuta, states->GovorValuta);
    // The debit and credit column captions follow the kind as well.
    const BalanceCaptions captions = BalanceCaptionsFor(kind);
    lDug->SetCaption(captions.Dug);
    lPotr->SetCaption(captions.Potr);
}

void TSifarnikPartnera::xDobavljacChange(fw::Component& sender) {
    const bool supplier = xDobavljac->Checked();
    DobavljacPanel->SetVisible(supplier);
    DobavljacPanel2->SetVisible(supplier);
    xDrzavaChange(sender);
}

void TSifarnikPartnera::xSpecijalniTretmanChange(fw::Component&) {
    const fw::CheckBoxState state = xSpecijalniTretman->State();
    // A grayed box has no value, so the switch panel keeps its current visibility.
    if (state == fw::CheckBoxState::cbGrayed) return;
    DobavljacScroll->SetVisible(state == fw::CheckBoxState::cbChecked);
}

void TSifarnikPartnera::xRabat2Change(fw::Component&) {
    const bool rabat2 = xRabat2->Checked();
    Switch(*xRabat2Kolicina, rabat2);
    Switch(*xVise, rabat2 && xRabat2Kolicina->Checked());
}

// The balances and the registration number with the memo take turns in one place.
void TSifarnikPartnera::SaldoButtonClick(fw::Component&) {
    const bool balances = SaldoButton->Checked();
    SaldoPanel->SetVisible(balances);
    EditMaticni->SetVisible(!balances);
    OstaloMemo->SetVisible(!balances);
}

// ------------------------------------------------------------------------------------------ opener

void PrikaziPartnere(fw::Form* caller) {
    // The form variable and this caller go to OpenForm, and the setup gives the form its Caller.
    app::OpenForm<TSifarnikPartnera>(SifPart.SifarnikPartnera, caller,
                                     [caller](auto& f) { f.Caller = caller; });
}

} // namespace registers
