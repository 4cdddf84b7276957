#include "orders/workorder/WRadNal.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "app/data/Settings.h"
#include "app/data/WBegin.h"
#include "app/shell/CodeListOpeners.h"
#include "app/shell/FormOpener.h"
#include "app/tables/TableDefinitions.h"
#include "base/CroatianFormat.h"
#include "base/Exceptions.h"
#include "base/IniFile.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "controls/PrintPreviewForm.h"
#include "fw/db/FieldClasses.h"
#include "orders/optima/PrilagodbaStavke.h"
#include "orders/optima/UskladjenjeNaloga.h"
#include "orders/workorder/HeaderCodes.h"
#include "orders/workorder/IspisiNaloga.h"
#include "orders/workorder/ProgresOptimizacije.h"
#include "windows/designer/EditWindow.h"
#include "windows/designer/ProfileTables.h"
#include "windows/designer/Transforms.h"
#include "windows/designer/WindowPainter.h"
#include "windows/storage/StoredTable.h"
#include "windows/storage/WindowTypeStore.h"
#include "windows/typelist/PEWin.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace orders {

RadniNaloziState RadniNaloziForm;
IspisiRadnihNaloga IspisiNaloga;

namespace {

const bool registered = base::RegisterStateReset(base::StateLayer::Forms, [] {
    RadniNaloziForm = {};
    IspisiNaloga = {};
});

constexpr int Redak = 30;

template <class E>
E* Polje(fw::Control* page, fw::Component* owner, fw::TDataSource& source, E* edit, const char* name,
         const char* field, const char* caption, int left, int top, int width) {
    auto* label = new fw::Label(page, owner);
    label->SetBounds(left, top, 130, 22);
    label->SetCaption(caption);
    edit->SetName(name);
    edit->SetBounds(left + 135, top, width, 24);
    edit->SetDataSource(&source);
    edit->SetDataField(field);
    return edit;
}

// A lookup of a field on another register's rows by their code; F2 opens that register over the form as a
// picker, and the register may have changed what the form remembers of the systems.
kit::TDBJustLookup* Odabir(fw::Control* page, TWRadniNalozi* form, fw::TDataSource& source, const char* name,
                           const char* field, const char* caption, int left, int top, int width,
                           fw::TDataSource& lookup, const char* keyField, const char* registerTable,
                           std::function<void()> poOdabiru) {
    auto* c =
        Polje(page, form, source, new kit::TDBJustLookup(page, form), name, field, caption, left, top, width);
    c->SetLookupSource(&lookup);
    c->SetLookupField(keyField);
    c->SetLookupDisplay("Sifra");
    std::string naziv(caption);
    if (!naziv.empty() && naziv.back() == ':') naziv.pop_back();
    c->DisplayName = naziv;
    c->OnF2Press = [form, registerTable, poOdabiru = std::move(poOdabiru)](fw::Component&) {
        app::OpenCodeListOf(registerTable, form);
        poOdabiru();
    };
    return c;
}

kit::TMyBitBtn* Gumb(fw::Control* page, fw::Component* owner, const char* name, const char* caption, int left,
                     int top, int width = 160) {
    auto* b = new kit::TMyBitBtn(page, owner);
    b->SetName(name);
    b->SetCaption(caption);
    b->SetBounds(left, top, width, 28);
    return b;
}

kit::TMyTable* Tablica(fw::Component* owner, const char* name, const char* table,
                       const char* database = "Lokal") {
    auto* t = new kit::TMyTable(owner);
    t->SetName(name);
    t->SetDatabaseName(database);
    t->SetTableName(table);
    return t;
}

// A lookup table on its index, following the master's fields.
kit::TMyTable* Podredjena(fw::Component* owner, const char* name, const char* database, const char* table,
                          const char* index, fw::TDataSource& master, const char* masterFields,
                          fw::TDataSource& source) {
    kit::TMyTable* t = Tablica(owner, name, table, database);
    t->SetIndexFieldNames(index);
    t->SetMasterSource(&master);
    t->SetMasterFields(masterFields);
    source.SetDataSet(t);
    return t;
}

// The table's stored fields as the program defines them, then hidden integer fields it calculates.
void SIzracunatima(kit::TMyTable& t, const std::vector<app::TableDefinition>& folder, const char* file,
                   std::initializer_list<const char*> izracunata) {
    const app::TableDefinition* def = app::FindTableDefinition(folder, file);
    if (!def) throw base::Exception(std::string("Nema opisa tablice ") + file);
    for (const app::FieldDefinition& f : def->Fields)
        t.AddField(fw::CreateField(f.DataType, f.Size), f.Name).Required = f.Required;
    for (const char* ime : izracunata)
        t.AddField(std::make_unique<fw::TIntegerField>(), ime, fw::fkCalculated).Visible = false;
}

long long Broj(const fw::TDataSet& ds, const char* field) {
    const fw::TField& f = ds.FieldByName(field);
    return f.IsNull() ? 0 : f.AsInteger();
}

// A grid column: a field of the table and its title.
struct Column {
    const char* Field;
    const char* Title;
};

// The grids show only these fields, under these titles; links and codes the user does not know stay
// hidden.
void ShowColumns(fw::TDataSet& t, std::initializer_list<Column> columns) {
    for (int i = 0; i < t.FieldCount(); ++i)
        t.Fields(i).Visible = false;
    for (const Column& c : columns) {
        fw::TField& f = t.FieldByName(c.Field);
        f.Visible = true;
        f.SetDisplayLabel(c.Title);
    }
}

// A calculated text field for a code shown in place of a stored integer.
void AddCodeField(kit::TMyTable& t, const char* name) {
    t.AddField(std::make_unique<fw::TStringField>(40), name, fw::fkCalculated);
}

bool Uredjuje(const fw::TDataSet& ds) {
    return ds.State() == fw::dsEdit || ds.State() == fw::dsInsert;
}

} // namespace

TWRadniNalozi::TWRadniNalozi(fw::Component* owner) : kit::TMyForm(owner) {
    SetName("WRadniNalozi");
    SetCaption("Ponude / Radni nalozi za izradu prozora");
    KeyPreview = true;
    resize(900, 560);
    // In the middle of the screen, as every form opens.
    CentreOnScreen();
    Book = new fw::Notebook(this, this);
    Book->SetName("Book");
    Book->SetBounds(0, 0, 900, 560);

    // --- page 0: the orders and the current order's header
    fw::NotebookPage& glava = Book->AddPage("GlavaRN");
    gRadniNal = new kit::TMyDBGrid(&glava, this);
    gRadniNal->SetName("gRadniNal");
    gRadniNal->SetBounds(10, 10, 420, 540);
    gRadniNal->SetDataSource(&sRadniNal);
    int y = 10;
    // The order number is the orders' key: a number in use goes to its order, a new one makes an order
    // after the question.
    eBroj = Polje(&glava, this, sRadniNal, new kit::TDBKeyField(&glava, this), "eBroj", "Broj",
                  "Broj naloga:", 440, y, 100);
    eBroj->DisplayName = "Broj naloga";
    // A number another station took while the question was asked gets the next free one offered instead.
    eBroj->TakesCodeStoredMeanwhile = false;
    eSifra = Polje(&glava, this, sRadniNal, new kit::TDBVar(&glava, this), "eSifra", "Sifra",
                   "Šifra naloga:", 440, y += Redak, 150);
    eDatum = Polje(&glava, this, sRadniNal, new kit::TDBVar(&glava, this), "eDatum", "Datum", "Datum:", 440,
                   y += Redak, 100);
    const auto zaboraviSisteme = [this] { proizvodi_.clear(); };
    eKupac = Odabir(&glava, this, sRadniNal, "eKupac", "Kupac", "Kupac:", 440, y += Redak, 150, sSifPart,
                    "Partner", "SIF_PART.DB", [] {});
    eNarucioc = Polje(&glava, this, sRadniNal, new kit::TDBVar(&glava, this), "eNarucioc", "Narucioc",
                      "Naručioc:", 440, y += Redak, 300);
    eSistem = Odabir(&glava, this, sRadniNal, "eSistem", "Sistem", "Sistem:", 440, y += Redak, 150, sSistem,
                     "Code", "WSYSTEM.DB", zaboraviSisteme);
    eSistem->Required = true;
    eBoja = Odabir(&glava, this, sRadniNal, "eBoja", "Boja", "Boja:", 440, y += Redak, 150, sSifBoja, "Code",
                   "SIF_BOJA.DB", [] {});
    eBoja->Required = true;
    eIznos = Polje(&glava, this, sRadniNal, new kit::TDBVar(&glava, this), "eIznos", "Iznos", "Iznos:", 440,
                   y += Redak, 150);
    eIznos->SetReadOnly(true);
    eIznos->SetTabStop(false);
    lValuta = new fw::Label(&glava, this);
    lValuta->SetName("lValuta");
    lValuta->SetBounds(730, y, 60, 22);
    BitBtn1 = Gumb(&glava, this, "BitBtn1", "&Stavke", 440, y += Redak + 10);
    Optimizacija = Gumb(&glava, this, "Optimizacija", "OPTIMIZACIJA I", 440, y += Redak + 10);
    Optimizacija->setToolTip(
        QString::fromUtf8("Optimizacija reznih profila - obavezno nakon svake promjene stavaka"));
    // Alt+S belongs to "&Stavke" on this page.
    bOptimaStakla = Gumb(&glava, this, "bOptimaStakla", "Ispis S&takla", 610, y);
    bOptimaStakla->setToolTip(QString::fromUtf8("Optimizacija Stakla"));
    bPregled = Gumb(&glava, this, "bPregled", "Pregled liste (F5)", 440, y += Redak + 5);
    bIspisNaloga = Gumb(&glava, this, "bIspisNaloga", "Ispis &naloga", 440, y += Redak + 5);
    bPonuda = Gumb(&glava, this, "bPonuda", "&Ponuda", 610, y);
    cPregledIspisa = new kit::TMyCheckBox(&glava, this);
    cPregledIspisa->SetName("cPregledIspisa");
    cPregledIspisa->SetCaption("Pregled prije ispisa");
    cPregledIspisa->SetBounds(440, y += Redak + 5, 200, 24);
    cPregledIspisa->SetChecked(true);
    eNaputak = Polje(&glava, this, sRadniNal, new fw::DBMemo(&glava, this), "eNaputak", "Naputak",
                     "Naputak:", 440, y += Redak + 5, 300);
    eNaputak->SetBounds(575, y, 300, 110);

    // --- page 1: the items
    fw::NotebookPage& stavke = Book->AddPage("StavkeRN");
    gStavkeRN = new kit::TMyDBGrid(&stavke, this);
    gStavkeRN->SetName("gStavkeRN");
    gStavkeRN->SetBounds(10, 10, 420, 540);
    gStavkeRN->SetDataSource(&sStavkeRN);
    y = 10;
    const auto stavka = [&](auto*& e, const char* name, const char* field, const char* caption, int width) {
        using Edit = std::remove_reference_t<decltype(*e)>;
        e = Polje(&stavke, this, sStavkeRN, new Edit(&stavke, this), name, field, caption, 440, y, width);
        y += Redak;
    };
    // The item number is the items' key: a number not yet used makes its item at once.
    stavka(eStavka, "eStavka", "Stavka", "Stavka:", 50);
    eStavka->DisplayName = "Stavka";
    // Every item number a Smallint holds, also in orders of thousands of items.
    eStavka->SetMaxLength(5);
    eTip = Odabir(&stavke, this, sStavkeRN, "eTip", "Tip", "Tip prozora:", 440, y, 150, sWinGL, "Code",
                  "WINGL.DB", [] {});
    eTip->Required = true;
    eStaklo = Odabir(&stavke, this, sStavkeRN, "eStaklo", "Staklo", "Staklo:", 440, y += Redak, 150,
                     sSifRobe2, "Code", "SIF_ROBE.DB", [] {});
    y += Redak;
    stavka(eKolicina, "eKolicina", "Kolicina", "Količina:", 50);
    stavka(eSirina, "eSirina", "Sirina", "Širina:", 60);
    stavka(eVisina, "eVisina", "Visina", "Visina:", 60);
    stavka(eCijena, "eCijena", "Cijena", "Cijena:", 100);
    lValuta2 = new fw::Label(&stavke, this);
    lValuta2->SetName("lValuta2");
    lValuta2->SetBounds(680, y - Redak, 60, 22);
    cPromjena = new kit::TMyCheckBox(&stavke, this);
    cPromjena->SetName("cPromjena");
    cPromjena->SetCaption("Promjena tipa");
    cPromjena->SetBounds(440, y + 5, 150, 24);
    bNovaStavka = Gumb(&stavke, this, "bNovaStavka", "&Nova stavka", 440, 480);
    bNaZaglavlje = Gumb(&stavke, this, "bNaZaglavlje", "Na &zaglavlje", 440, 515);
    Roletna = new QLabel(&stavke);
    Roletna->setObjectName("Roletna");
    Roletna->setGeometry(680, 262, 200, 8);
    Roletna->hide();
    PaintBox = new QLabel(&stavke);
    PaintBox->setObjectName("PaintBox");
    PaintBox->setGeometry(680, 270, 200, 200);

    // --- page 2: the lists
    fw::NotebookPage& liste = Book->AddPage("PregledListeOptimizacije");
    NaslovPrikaza = new fw::Label(&liste, this);
    NaslovPrikaza->SetName("NaslovPrikaza");
    NaslovPrikaza->SetBounds(10, 5, 600, 22);
    gRNOptima = new kit::TMyDBGrid(&liste, this);
    gRNOptima->SetName("gRNOptima");
    gRNOptima->SetBounds(10, 30, 520, 520);
    gRNOptima->SetDataSource(&sRNOptima);
    // "Lista stakla" stands turned up beside its grid, read from the bottom.
    lListaStakla = new fw::Label(&liste, this);
    lListaStakla->SetName("lListaStakla");
    lListaStakla->SetAutoSize(false);
    lListaStakla->SetCaption("Lista stakla");
    lListaStakla->SetBounds(540, 30, 22, 480);
    {
        QPixmap okomito(22, 480);
        okomito.fill(Qt::transparent);
        QPainter p(&okomito);
        p.setFont(lListaStakla->font());
        p.translate(0, 480);
        p.rotate(-90);
        p.drawText(QRect(0, 0, 480, 22), Qt::AlignCenter, QString::fromUtf8("Lista stakla"));
        p.end();
        lListaStakla->setPixmap(okomito);
    }
    gStaklo = new kit::TMyDBGrid(&liste, this);
    gStaklo->SetName("gStaklo");
    gStaklo->SetBounds(565, 30, 325, 480);
    gStaklo->SetDataSource(&sRNOptSt);
    BitBtn2 = Gumb(&liste, this, "BitBtn2", "Na &zaglavlje", 540, 520);

    // The form opens the tables that end its component list.
    tRadniNal = Tablica(this, "tRadniNal", "RADNINAL.DB");
    tRadniNal->SetIndexFieldNames("Broj");
    SIzracunatima(*tRadniNal, app::LokalTables(), "RADNINAL.DB", {"Partner", "Proizvodi"});
    tRadniNal->OnCalcFields = [this](fw::TDataSet& ds) {
        ds.FieldByName("Partner").SetAsInteger(app::WBegin.PodaciPoduzeca.OwnPartner);
        ds.FieldByName("Proizvodi").SetAsInteger(ProizvodiSistema(Broj(ds, "Sistem")));
    };
    tRadniNal->FreeToModify = tRadniNal->FreeToDelete = true;
    sRadniNal.SetDataSet(tRadniNal);
    tStavkeRN = Tablica(this, "tStavkeRN", "STAVKERN.DB");
    tStavkeRN->SetIndexFieldNames("BrojRN;Stavka");
    tStavkeRN->SetMasterSource(&sRadniNal);
    tStavkeRN->SetMasterFields("Code");
    SIzracunatima(*tStavkeRN, app::LokalTables(), "STAVKERN.DB",
                  {"Sistem", "SifraP", "GrupaStaklo", "Proizvodi"});
    AddCodeField(*tStavkeRN, "SifraTipa");
    AddCodeField(*tStavkeRN, "SifraStakla");
    tStavkeRN->OnCalcFields = [this](fw::TDataSet& ds) {
        const long long sistem = tRadniNal->Active() ? Broj(*tRadniNal, "Sistem") : 0;
        ds.FieldByName("Sistem").SetAsInteger(sistem);
        ds.FieldByName("SifraP").SetAsInteger(app::WBegin.PodaciPoduzeca.OwnPartner);
        ds.FieldByName("GrupaStaklo").SetAsInteger(app::Settings.PostavkePrograma.GrupaStaklo);
        ds.FieldByName("Proizvodi").SetAsInteger(ProizvodiSistema(sistem));
        ds.FieldByName("SifraTipa").SetAsString(sifre_.Type(static_cast<std::int32_t>(Broj(ds, "Tip"))));
        ds.FieldByName("SifraStakla")
            .SetAsString(sifre_.Article(static_cast<std::int32_t>(Broj(ds, "Staklo"))));
    };
    tStavkeRN->FreeToModify = tStavkeRN->FreeToDelete = true;
    sStavkeRN.SetDataSet(tStavkeRN);
    tRNOptima = Tablica(this, "tRNOptima", "RNOPTIMA.DB");
    tRNOptima->SetMasterSource(&sRadniNal);
    tRNOptima->SetMasterFields("Code");
    tRNOptima->FreeToInsert = false;
    sRNOptima.SetDataSet(tRNOptima);
    tRNOptSt = Tablica(this, "tRNOptSt", "RNOPTST.DB");
    tRNOptSt->SetMasterSource(&sRadniNal);
    tRNOptSt->SetMasterFields("Code");
    tRNOptSt->FreeToInsert = false;
    sRNOptSt.SetDataSet(tRNOptSt);
    SIzracunatima(*tRNOptima, app::LokalTables(), "RNOPTIMA.DB", {});
    SIzracunatima(*tRNOptSt, app::LokalTables(), "RNOPTST.DB", {});
    for (kit::TMyTable* lista : {tRNOptima, tRNOptSt}) {
        AddCodeField(*lista, "SifraArtikla");
        lista->OnCalcFields = [this](fw::TDataSet& ds) {
            ds.FieldByName("SifraArtikla")
                .SetAsString(sifre_.Article(static_cast<std::int32_t>(Broj(ds, "Artikl"))));
        };
    }
    ShowColumns(*tRadniNal, {{"Broj", "Broj naloga"},
                             {"Sifra", "Šifra naloga"},
                             {"Datum", "Datum"},
                             {"Narucioc", "Naručioc"},
                             {"Iznos", "Iznos"},
                             {"Optimizacija", "Optimizacija"}});
    if (auto* optimiran = dynamic_cast<fw::TBooleanField*>(&tRadniNal->FieldByName("Optimizacija")))
        optimiran->SetDisplayValues("Da;Ne");
    ShowColumns(*tStavkeRN, {{"Stavka", "Stavka"},
                             {"SifraTipa", "Tip prozora"},
                             {"SifraStakla", "Staklo"},
                             {"Kolicina", "Količina"},
                             {"Sirina", "Širina"},
                             {"Visina", "Visina"},
                             {"Cijena", "Cijena"}});
    ShowColumns(*tRNOptima, {{"Rbr", "Rbr"},
                             {"SifraArtikla", "Artikl"},
                             {"Prozor", "Prozor"},
                             {"Duzina", "Dužina"},
                             {"Duzina1", "Dužina 1"},
                             {"KutL", "Kut L"},
                             {"KutD", "Kut D"},
                             {"Duzina2", "Dužina 2"}});
    ShowColumns(*tRNOptSt, {{"Rbr", "Rbr"},
                            {"SifraArtikla", "Artikl"},
                            {"Kolicina", "Količina"},
                            {"Prozor", "Prozor"},
                            {"Duzina", "Dužina"},
                            {"Sirina", "Širina"}});
    // Only the own company's colours and glass of the system's product line can be chosen.
    tSifPart = Podredjena(this, "tSifPart", "Lokal", "SIF_PART.DB", "Partner", sRadniNal, "Kupac", sSifPart);
    tSistem = Podredjena(this, "tSistem", "Lokal", "WSYSTEM.DB", "Code", sRadniNal, "Sistem", sSistem);
    tSifBoja = Podredjena(this, "tSifBoja", "Global", "SIF_BOJA.DB", "Partner;Proizvodi;Code", sRadniNal,
                          "Partner;Proizvodi;Boja", sSifBoja);
    tWinGL = Podredjena(this, "tWinGL", "Lokal", "WINGL.DB", "Sistem;Code", sStavkeRN, "Sistem;Tip", sWinGL);
    tSifRobe2 = Podredjena(this, "tSifRobe2", "Global", "SIF_ROBE.DB", "Partner;Proizvodi;Grupa;Code",
                           sStavkeRN, "SifraP;Proizvodi;GrupaStaklo;Staklo", sSifRobe2);

    tRadniNal->OnNewRecord = [this](fw::TDataSet&) { tRadniNalNewRecord(); };
    tRadniNal->AfterPost = [this](fw::TDataSet& ds) {
        NajveciBrojNaloga =
            std::max<std::int32_t>(NajveciBrojNaloga, static_cast<std::int32_t>(Broj(ds, "Broj")));
    };
    // The order's items, their copies and its cutting list go with it below the form; the preview empties.
    tRadniNal->BeforeDelete = [this](fw::TDataSet&) { IsprazniPrikaz(); };
    tRadniNal->OnNewLastRecord = [this](fw::TDataSet&) { NajveciBrojNaloga = NajveciBroj(); };
    tStavkeRN->OnNewRecord = [this](fw::TDataSet&) { tStavkeRNNewRecord(); };
    // The copy, the total and the flag follow the item below the form; the form shows what was stored.
    // An item this visit appends is known as this form's from its post on (a post that is then refused
    // halfway leaves it this form's all the same).
    tStavkeRN->BeforePost = [this](fw::TDataSet& ds) {
        upisujeNovu_ = tStavkeRN->State() == fw::dsInsert;
        if (upisujeNovu_ && !numerira_)
            dodaneStavke_[static_cast<std::int16_t>(Broj(ds, "Stavka"))] = SadrzajStavke();
    };
    tStavkeRN->AfterPost = [this](fw::TDataSet& ds) {
        const auto broj = static_cast<std::int16_t>(Broj(ds, "Stavka"));
        NajvecaStavka = std::max<std::int16_t>(NajvecaStavka, broj);
        if (!numerira_ && (upisujeNovu_ || dodaneStavke_.count(broj))) dodaneStavke_[broj] = SadrzajStavke();
        upisujeNovu_ = false;
        PratiOptimizaciju();
        if (Book->PageIndex() == 1 && !tStavkeRN->ControlsDisabled()) Nacrtaj();
    };
    // An item of this visit that went is no longer this form's; one whose delete was refused still is.
    tStavkeRN->BeforeDelete = [this](fw::TDataSet&) {
        IsprazniPrikaz();
        brisanaStavka_ = TrenutnaStavka();
    };
    tStavkeRN->AfterDelete = [this](fw::TDataSet&) {
        dodaneStavke_.erase(brisanaStavka_);
        PratiOptimizaciju();
    };
    tRadniNal->BeforePost = [this](fw::TDataSet&) { tRadniNalBeforePost(); };
    tStavkeRN->OnNewLastRecord = [this](fw::TDataSet&) { NajvecaStavka = NajvecaStavkaNaloga(); };
    sRadniNal.OnDataChange = [this](fw::TDataSource&, fw::TField* field) {
        if (!field) PratiOptimizaciju();
    };
    // The preview follows the item the grid moves to.
    sStavkeRN.OnDataChange = [this](fw::TDataSource&, fw::TField* field) {
        if (!field && Book->PageIndex() == 1 && PrikazKopije && !Uredjuje(*tStavkeRN)) Nacrtaj();
    };

    // A new order is dated today.
    eBroj->OnNew = [](fw::TDataSet& ds) {
        ds.FieldByName("Datum").SetAsDateTime(base::ToDateTime(base::Today()));
    };
    eBoja->OnExitChanged = [this](fw::Component&) { eBojaExitChanged(); };
    // The copy is fitted again only when the type or a size truly changed: it may hold the designer's work.
    eTip->OnExitChanged = [this](fw::Component&) {
        if (!kit::Kit.ValueUnchanged) eTipExitChanged();
    };
    // While a type is being chosen the preview stands empty; leaving the field shows the copy again.
    eTip->OnEnter = [this](fw::Component&) {
        PrikazKopije = false;
        windows::SharedModel().OslobodiMemoriju();
        windows::SharedModel().Roletne = false;
        Roletna->hide();
        PaintBox->setPixmap({});
    };
    eTip->OnExit = [this](fw::Component&) {
        PrikazKopije = true;
        Nacrtaj();
    };
    eSirina->OnExitChanged = [this](fw::Component&) {
        if (!kit::Kit.ValueUnchanged) eDimenzijaExitChanged(eVisina);
    };
    eVisina->OnExitChanged = [this](fw::Component&) {
        if (!kit::Kit.ValueUnchanged) eDimenzijaExitChanged(eSirina);
    };
    BitBtn1->OnClick = [this](fw::Component&) { BitBtn1Click(); };
    Optimizacija->OnClick = [this](fw::Component&) { OptimizacijaClick(); };
    bOptimaStakla->OnClick = [this](fw::Component&) { bOptimaStaklaClick(); };
    bPregled->OnClick = [this](fw::Component&) { bPregledClick(); };
    bIspisNaloga->OnClick = [this](fw::Component&) { IspisNaloga(false); };
    bPonuda->OnClick = [this](fw::Component&) { IspisNaloga(true); };
    cPregledIspisa->OnClick = [this](fw::Component&) { PregledIspisa = cPregledIspisa->Checked(); };
    cPromjena->OnClick = [this](fw::Component&) { cPromjenaClick(); };
    bNovaStavka->OnClick = [this](fw::Component&) { bNovaStavkaClick(); };
    bNaZaglavlje->OnClick = [this](fw::Component&) { bNaZaglavljeClick(); };
    BitBtn2->OnClick = [this](fw::Component&) { bNaZaglavljeClick(); };
    OnShow = [this](fw::Component&) { FormShow(); };
    // Every road out of the items page does the page's leave; a new order nobody typed into is dropped.
    OnCloseQuery = [this](fw::Component&, bool& canClose) {
        canClose = ZavrsiStavke(true) && NepotpuniNalog(true);
        if (!canClose) return;
        windows::SharedModel().OslobodiMemoriju();
        Book->SetPageIndex(0);
    };
    OnKeyDown = [this](fw::Component&, std::uint16_t& key, fw::Shift shift) { FormKeyDown(key, shift); };
    Book->SetPageIndex(0);
    SetActiveControl(gRadniNal);
}

// ------------------------------------------------------------------------------------------ show and keys

void TWRadniNalozi::FormShow() {
    // Every visit starts on the order list.
    stavkeOtvorene_ = false;
    Book->SetPageIndex(0);
    PregledIspisa = true;
    proizvodi_.clear();
    sifre_.Forget(app::WBegin.PodaciPoduzeca.OwnPartner);
    cPregledIspisa->SetChecked(true);
    PrikazKopije = true;
    lValuta->SetCaption(app::Settings.PostavkePrograma.Valuta);
    lValuta2->SetCaption(app::Settings.PostavkePrograma.Valuta);
    Stakla = GetIniStakla(base::IniFile(app::ProgramFolder() / "PLOM.INI"));
    if (tRadniNal->Active() && !tRadniNal->IsEmpty()) tRadniNal->Last();
    NajveciBrojNaloga = NajveciBroj();
    windows::PrikaziTipoveZaPartnera(this, app::WBegin.PodaciPoduzeca.OwnPartner);
    PratiOptimizaciju();
}

void TWRadniNalozi::FormKeyDown(std::uint16_t& key, fw::Shift shift) {
    const int page = Book->PageIndex();
    if (key == fw::VK_ESCAPE && shift == fw::ssNone && page != 0) {
        key = 0;
        app::FormOpener.KeyHandled = true;
        bNaZaglavljeClick();
        return;
    }
    if (key == fw::VK_F5 && shift == fw::ssNone) {
        key = 0;
        app::FormOpener.KeyHandled = true;
        bPregledClick();
        return;
    }
    if (shift == fw::ssCtrl && (key == 'P' || key == fw::VK_F1)) {
        key = 0;
        app::FormOpener.KeyHandled = true;
        // Where the printouts go, chosen as in the preview: the choice holds for every printout after.
        controls::CreateIspis();
        controls::Ispis->bPrnSetUpClick();
        return;
    }
    if (shift == fw::ssCtrl && key == fw::VK_END) {
        fw::Control* target = page == 0   ? static_cast<fw::Control*>(Optimizacija)
                              : page == 1 ? static_cast<fw::Control*>(bNaZaglavlje)
                                          : static_cast<fw::Control*>(BitBtn2);
        key = 0;
        app::FormOpener.KeyHandled = true;
        if (target->CanFocus()) target->SetFocus();
        return;
    }
    if (page == 0)
        kit::CodeListKeyDown(this, key, shift, gRadniNal, BitBtn1, false);
    else if (page == 1)
        kit::CodeListKeyDown(this, key, shift, gStavkeRN, bNovaStavka, false);
    else
        kit::CodeListKeyDown(this, key, shift, gRNOptima, BitBtn2, false);
}

// ------------------------------------------------------------------------------------------ the header

std::int32_t TWRadniNalozi::TrenutniNalog() const {
    return tRadniNal->Active() && !tRadniNal->IsEmpty() ? static_cast<std::int32_t>(Broj(*tRadniNal, "Code"))
                                                        : 0;
}

// Read from the table, not the form's view: another station may have added orders or items.
std::int32_t TWRadniNalozi::NajveciBroj() const {
    windows::StoredTable t(app::FolderPath(app::Folder::Lokal), "RADNINAL.DB");
    std::int64_t najveci = 0;
    for (t.Cursor().First(); t.Cursor().OnRow(); t.Cursor().Next())
        najveci = std::max(najveci, t.Int(t.Cursor().Read(), "Broj"));
    return static_cast<std::int32_t>(najveci);
}

std::int16_t TWRadniNalozi::NajvecaStavkaNaloga() const {
    windows::StoredTable t(app::FolderPath(app::Folder::Lokal), "STAVKERN.DB");
    const std::vector<engine::Row> redovi = t.Rows({engine::Value::Int(TrenutniNalog())});
    return redovi.empty() ? std::int16_t{0} : t.Short(redovi.back(), "Stavka");
}

std::int16_t TWRadniNalozi::TrenutnaStavka() const {
    return tStavkeRN->Active() ? static_cast<std::int16_t>(Broj(*tStavkeRN, "Stavka")) : std::int16_t{0};
}

bool TWRadniNalozi::SpremiZaglavlje() {
    if (Uredjuje(*tRadniNal)) app::PostRecordAutoSave(tRadniNal);
    return !Uredjuje(*tRadniNal) && TrenutniNalog() != 0;
}

void TWRadniNalozi::tRadniNalNewRecord() {
    tRadniNal->FieldByName("Broj").SetAsInteger(static_cast<long long>(NajveciBrojNaloga) + 1);
}

std::int32_t TWRadniNalozi::ProizvodiSistema(std::int64_t sistem) {
    if (sistem == 0) return 0;
    if (const auto it = proizvodi_.find(sistem); it != proizvodi_.end()) return it->second;
    const auto s = windows::ReadSystem(static_cast<std::int32_t>(sistem));
    return proizvodi_[sistem] = s ? s->Proizvodi : 0;
}

// The print button follows the stored flag, which another station's change may have cleared.
void TWRadniNalozi::PratiOptimizaciju() {
    const std::int32_t rn = TrenutniNalog();
    bIspisNaloga->SetEnabled(rn != 0 && !RadTece() && Optimiziran(rn));
}

// A number another order already has (two stations that took the same proposed number) is not stored
// without a word: the user takes the next free number or keeps the one typed.
void TWRadniNalozi::PonudiSlobodanBroj() {
    fw::TField& broj = tRadniNal->FieldByName("Broj");
    if (broj.IsNull() || (tRadniNal->State() == fw::dsEdit && broj.Value() == broj.OldValue())) return;
    const std::int64_t trazeni = broj.AsInteger();
    const std::int64_t kod = Broj(*tRadniNal, "Code");
    windows::StoredTable t(app::FolderPath(app::Folder::Lokal), "RADNINAL.DB");
    bool zauzet = false;
    std::int64_t najveci = 0;
    for (t.Cursor().First(); t.Cursor().OnRow(); t.Cursor().Next()) {
        const engine::Row& r = t.Cursor().Read();
        najveci = std::max(najveci, t.Int(r, "Broj"));
        if (t.Int(r, "Broj") == trazeni && (tRadniNal->State() == fw::dsInsert || t.Int(r, "Code") != kod))
            zauzet = true;
    }
    if (!zauzet) return;
    if (app::AskYesNo("Nalog broj " + std::to_string(trazeni) +
                      " već postoji!!!\r\nŽelite li uzeti sljedeći " + "slobodni broj " +
                      std::to_string(najveci + 1) + "?"))
        broj.SetAsInteger(najveci + 1);
}

// The header's total and flag are kept below the form (a new system or colour leaves the lists out of date).
void TWRadniNalozi::tRadniNalBeforePost() {
    ProvjeriSifreZaglavlja(*tRadniNal);
    PonudiSlobodanBroj();
}

void TWRadniNalozi::eBojaExitChanged() {
    const auto sistem = Broj(*tRadniNal, "Sistem"), boja = Broj(*tRadniNal, "Boja");
    windows::StoredTable boje(app::FolderPath(app::Folder::Lokal), "WSYSBOJE.DB");
    boje.Cursor().SetIndex(-1);
    if (!boje.Cursor().FindKey({engine::Value::Int(sistem), engine::Value::Int(boja)})) {
        app::ShowInfo(BojaNijeUSistemu);
        throw base::Abort();
    }
}

// ------------------------------------------------------------------------------------------ the items

void TWRadniNalozi::BitBtn1Click() {
    if (!tRadniNal->Active() || tRadniNal->IsEmpty()) return;
    if (Broj(*tRadniNal, "Sistem") == 0) {
        app::ShowInfo("Morate izabrati sistem za izradu prozora !!!");
        eSistem->SetFocus();
        return;
    }
    if (!SpremiZaglavlje()) return;
    // An order that a cut-short write left out of step is brought into step before its items are shown.
    // "Opoziv" leaves the header shown: what was mended stays, the rest is mended at the next opening.
    {
        OdgodjeniProgres progres("Stavke naloga", this);
        if (UskladiNalog(TrenutniNalog(), progres.Povratni()).Prekinuto) {
            tRadniNal->Refresh();
            return;
        }
    }
    // A header posted just now has its Code only since the post: the items follow it from here.
    tStavkeRN->Close();
    tStavkeRN->Open();
    if (!tStavkeRN->IsEmpty()) tStavkeRN->Last();
    NajvecaStavka = NajvecaStavkaNaloga();
    sifre_.Forget(app::WBegin.PodaciPoduzeca.OwnPartner);
    dodaneStavke_.clear();
    stavkeOtvorene_ = true;
    Book->SetPageIndex(1);
    gStavkeRN->SetFocus();
    Nacrtaj();
}

void TWRadniNalozi::bNovaStavkaClick() {
    // The item being entered is kept, not dropped, when the next one begins; one without a type is not
    // stored (dropped when untouched, asked about when typed into).
    if (!SpremiStavku(true)) return;
    // An order another station deleted meanwhile takes no item.
    if (!NalogPostoji(TrenutniNalog())) {
        if (!NapustiPoljeStavke()) return;
        app::ShowInfo("Nalog je u međuvremenu obrisao drugi korisnik.");
        stavkeOtvorene_ = false;
        tRadniNal->Refresh();
        Book->SetPageIndex(0);
        gRadniNal->SetFocus();
        return;
    }
    if (app::PostAndAppend(tStavkeRN)) eStavka->SetFocus();
}

void TWRadniNalozi::tStavkeRNNewRecord() {
    if (NajvecaStavka == 32767) throw base::Exception("Nalog ima previše stavaka !!!");
    tStavkeRN->FieldByName("Stavka").SetAsInteger(NajvecaStavka + 1);
    // A new item has no window until it has a type.
    IsprazniPrikaz();
}

void TWRadniNalozi::IsprazniPrikaz() {
    windows::SharedModel().OslobodiMemoriju();
    KodKopije = 0;
    PaintBox->setPixmap({});
    Roletna->hide();
}

void TWRadniNalozi::bNaZaglavljeClick() {
    if (!ZavrsiStavke(true)) return;
    Book->SetPageIndex(0);
    gRadniNal->SetFocus();
}

void TWRadniNalozi::eDimenzijaExitChanged(kit::TDBVar* druga) {
    if (!druga->Text().empty() && !eTip->Text().empty()) eTipExitChanged();
}

StavkaZaPrilagodbu TWRadniNalozi::StavkaIzUnosa() const {
    StavkaZaPrilagodbu s;
    s.RN = TrenutniNalog();
    s.Stavka = TrenutnaStavka();
    s.Tip = static_cast<std::int32_t>(Broj(*tStavkeRN, "Tip"));
    s.Sirina = static_cast<int>(Broj(*tStavkeRN, "Sirina"));
    s.Visina = static_cast<int>(Broj(*tStavkeRN, "Visina"));
    s.Sistem = static_cast<std::int32_t>(Broj(*tRadniNal, "Sistem"));
    s.Boja = static_cast<std::int32_t>(Broj(*tRadniNal, "Boja"));
    return s;
}

// A size the type cannot be made in is refused where it is typed, before anything is stored.
void TWRadniNalozi::OdbijNeizvedivo(const StavkaZaPrilagodbu& s) {
    const std::string odbijeno = ProvjeriMjere(s);
    if (odbijeno.empty()) return;
    app::ShowInfo(odbijeno);
    throw base::Abort();
}

// The copy itself is made below the form when the item is stored; here the type fitted to the size typed is
// drawn, and a size the type cannot be made in is refused where it is typed.
void TWRadniNalozi::eTipExitChanged() {
    PrikazKopije = true;
    const StavkaZaPrilagodbu s = StavkaIzUnosa();
    // Nothing to fit until the item has a type and a size.
    if (s.RN == 0 || s.Stavka == 0 || s.Tip == 0 || s.Sirina <= 0 || s.Visina <= 0) return;
    OdbijNeizvedivo(s);
    FaktoriPrilagodbe f;
    windows::ModelProzora& m = windows::SharedModel();
    const bool ima = PrilagodiUModel(m, s, &f);
    FaktorSirine = f.FaktorSirine;
    FaktorVisine = f.FaktorVisine;
    NacrtajModel(m, ima);
}

// The designer draws in the shared model: while it shows, the preview, which follows every change of the
// items (an edit's re-read of its item included), leaves the drawing alone.
bool TWRadniNalozi::CrtezUDizajneru() const {
    const windows::TEditWindow* d = windows::EditWindowForm.EditWindow;
    return d && d->isVisible() && &d->D.Model == &windows::SharedModel();
}

void TWRadniNalozi::Nacrtaj() {
    if (!CrtezUDizajneru()) NacrtajKopiju();
}

void TWRadniNalozi::NacrtajKopiju() {
    windows::ModelProzora& m = windows::SharedModel();
    m.OslobodiMemoriju();
    const windows::KopijaStavke k{TrenutniNalog(), TrenutnaStavka()};
    KodKopije = k.RN != 0 && k.RNS != 0 ? windows::KodKopije(k) : 0;
    NacrtajModel(m, KodKopije != 0 && windows::PrenesiKopiju(m, k, {}));
}

void TWRadniNalozi::NacrtajModel(windows::ModelProzora& m, bool ima) {
    QImage slika(200, 200, QImage::Format_RGB32);
    slika.fill(Qt::white);
    if (ima) {
        m.MaxRight = m.Sirina;
        m.MaxBottom = m.Visina;
        windows::PaintPreview(slika, m);
    }
    if (ima && m.Roletne) NacrtajRoletnu(m);
    Roletna->setVisible(ima && m.Roletne);
    m.OslobodiMemoriju();
    PaintBox->setPixmap(QPixmap::fromImage(slika));
}

// The roller shutter's box over the drawn frame, exactly as wide, grey and hatched as on the printouts.
void TWRadniNalozi::NacrtajRoletnu(const windows::ModelProzora& m) {
    const windows::ScreenTransform t(windows::PreviewScale(m));
    const int lijevo = t.Piksel(0), sirina = std::max(1, t.Piksel(m.Sirina) - lijevo);
    const QRect okvir = PaintBox->geometry();
    Roletna->setGeometry(okvir.left() + lijevo, okvir.top() - 8, sirina, 8);
    QPixmap slika(sirina, 8);
    slika.fill(Qt::white);
    QPainter p(&slika);
    p.fillRect(slika.rect(), QBrush(Qt::gray, Qt::BDiagPattern));
    p.setPen(Qt::gray);
    p.drawRect(0, 0, sirina - 1, 7);
    p.end();
    Roletna->setPixmap(slika);
}

// The item is held while its copy is replaced, so that the copy and the size it was drawn to are stored with
// the item as it is: another station's hold or change of the item, or a size its type cannot be made in,
// refuses the save (told) with the copy and the item as they were and the drawing kept in the designer.
bool TWRadniNalozi::SpremiProzor(windows::TEditWindow& designer) {
    // An edit begun here is the one a refusal takes back; one the user began keeps what was typed.
    const bool bezUnosa = !Uredjuje(*tStavkeRN);
    const auto odustani = [&] {
        if (bezUnosa && Uredjuje(*tStavkeRN)) tStavkeRN->Cancel();
    };
    try {
        if (bezUnosa) tStavkeRN->Edit();
    } catch (const std::exception& e) {
        odustani();
        app::TellRefusal(e);
        return false;
    }
    StavkaZaPrilagodbu s = StavkaIzUnosa();
    const windows::ModelProzora& nacrt = designer.D.Model;
    const bool mjere = nacrt.Sirina != s.Sirina || nacrt.Visina != s.Visina;
    s.Sirina = nacrt.Sirina;
    s.Visina = nacrt.Visina;
    if (const std::string odbijeno = mjere ? ProvjeriMjere(s) : std::string(); !odbijeno.empty()) {
        odustani();
        app::ShowInfo(odbijeno);
        return false;
    }
    bool spremljeno = false;
    try {
        spremljeno = SpremiSNacrtom(designer, s, mjere);
    } catch (...) {
        odustani();
        throw;
    }
    if (!spremljeno) {
        odustani();
        return false;
    }
    PratiOptimizaciju();
    NacrtajKopiju();
    return true;
}

// The drawn copy and the item's size drawn with it, both or neither: an item that refuses its post gets its
// old copy back (false, told); a copy that could not be stored leaves the item's edit to the caller.
bool TWRadniNalozi::SpremiSNacrtom(windows::TEditWindow& designer, const StavkaZaPrilagodbu& s, bool mjere) {
    const windows::KopijaStavke k{s.RN, s.Stavka};
    // The lists go out of date first: a save cut short leaves them so.
    OznaciNeoptimiziran(s.RN);
    windows::ModelProzora staro;
    const bool imaStaro = windows::PrenesiKopiju(staro, k, {});
    const std::optional<windows::StanjeKopije> bilo = windows::StanjeKopijeStavke(k);
    // The drawing is stored in the system and colour whose profiles it was drawn with; an order another
    // station re-coloured meanwhile takes it into its own below.
    if (windows::SpremiKopiju(designer.D.Model, k, nacrtSistem_, nacrtBoja_, s.Tip) <= 0) return false;
    if (mjere) {
        // The item takes the size its window was drawn to in the designer.
        tStavkeRN->FieldByName("Sirina").SetAsInteger(s.Sirina);
        tStavkeRN->FieldByName("Visina").SetAsInteger(s.Visina);
    }
    if (app::PostOrCancel(tStavkeRN)) {
        const std::optional<windows::StanjeKopije> sada = windows::StanjeKopijeStavke(k);
        windows::StoredTable glava(app::FolderPath(app::Folder::Lokal), "RADNINAL.DB");
        glava.Cursor().SetIndex(-1);
        if (sada && glava.Cursor().FindKey({engine::Value::Int(s.RN)})) {
            const engine::Row& g = glava.Cursor().Read();
            if (glava.Int(g, "Sistem") != sada->Sistem || glava.Int(g, "Boja") != sada->Boja)
                UskladiNalog(s.RN);
        }
        return true;
    }
    // The item kept its size: so does its copy, and the drawing stays in the designer.
    if (imaStaro && bilo) windows::SpremiKopiju(staro, k, bilo->Sistem, bilo->Boja, s.Tip);
    UskladiNalog(s.RN);
    PratiOptimizaciju();
    return false;
}

void TWRadniNalozi::cPromjenaClick() {
    if (!cPromjena->Checked()) return;
    cPromjena->SetChecked(false);
    if (base::Trim(eTip->Text()).empty()) return;
    // The copy the designer opens is the stored item's.
    if (!SpremiStavku(true)) return;
    const windows::KopijaStavke k{TrenutniNalog(), TrenutnaStavka()};
    const auto sistem = static_cast<std::int32_t>(Broj(*tRadniNal, "Sistem"));
    const auto boja = static_cast<std::int32_t>(Broj(*tRadniNal, "Boja"));
    const std::optional<windows::SystemRow> sustav = windows::ReadSystem(sistem);
    const std::optional<windows::SystemColourRow> boje = windows::ReadSystemColour(sistem, boja);
    // What the copy's rows leave open comes from the order's system in the order's colour.
    const windows::ZadaneVrijednosti zadano{sistem, boje ? boje->Stok : 0,
                                            static_cast<std::int16_t>(sustav ? sustav->Preklapanje : 0)};
    if (!windows::PrenesiKopiju(windows::SharedModel(), k, zadano)) return;
    const std::optional<windows::StanjeKopije> ucitana = windows::StanjeKopijeStavke(k);
    nacrtSistem_ = ucitana ? ucitana->Sistem : sistem;
    nacrtBoja_ = ucitana ? ucitana->Boja : boja;
    const std::string caption = "-> Promjena tipa RADNOG NALOGA: " + base::Trim(eTip->Text()) +
                                " - sistem: " + (sustav ? base::Trim(sustav->Sifra) : std::to_string(sistem));
    // The designer offers the profiles of the order's colour: what is drawn into the copy is cut from them.
    auto katalog = std::make_shared<windows::TableArticleCatalog>(app::WBegin.PodaciPoduzeca.OwnPartner);
    windows::PrikaziIzraduTipa(this, caption, 2, [this, katalog, sistem, boja](windows::TEditWindow& f) {
        f.Artikli = katalog.get();
        f.ArtikliSustava = [katalog, sistem, boja](windows::TEditWindow&) {
            return windows::ProfiliSustava(*katalog, sistem, boja);
        };
        f.SpremiProzor = [this](windows::TEditWindow& d) { return SpremiProzor(d); };
        // The designer closes without saving: its drawing is done with, and the stored copy shows again.
        f.Nacrtaj = [this](windows::TEditWindow&) { NacrtajKopiju(); };
    });
}

// ------------------------------------------------------------------------------------------ the runs

template <class F> auto TWRadniNalozi::SNapretkom(const char* naslov, F&& rad) {
    FazeZadnjegRada.clear();
    fw::Control* const aktivna = ActiveControl();
    // While a run goes its buttons rest; the progress window's cancel is the way out.
    struct Gumbi {
        TWRadniNalozi& f;
        explicit Gumbi(TWRadniNalozi& forma) : f(forma) {
            for (kit::TMyBitBtn* b : {f.Optimizacija, f.bOptimaStakla, f.bIspisNaloga})
                b->SetEnabled(false);
        }
        ~Gumbi() {
            f.Optimizacija->SetEnabled(true);
            f.bOptimaStakla->SetEnabled(true);
            try {
                f.PratiOptimizaciju();
            } catch (const std::exception&) {
                // the button is looked at again on the next move
            }
        }
    };
    auto ishod = [&] {
        const Gumbi gumbi(*this);
        ProgresOptimizacije progres(QString::fromUtf8(naslov), this);
        Napredak napredak = [&](const std::string& faza, int pozicija, int ukupno) {
            if (FazeZadnjegRada.empty() || FazeZadnjegRada.back() != faza) FazeZadnjegRada.push_back(faza);
            return progres.Javi(faza, pozicija, ukupno);
        };
        return rad(napredak);
    }();
    // The keyboard comes back to the form where it was (the resting buttons may have sent it on).
    activateWindow();
    if (aktivna && aktivna->CanFocus())
        aktivna->SetFocus();
    else if (fw::Control* c = ActiveControl())
        c->SetFocus();
    return ishod;
}

void TWRadniNalozi::bPregledClick() {
    if (Book->PageIndex() == 1) {
        // The lists are looked at with the items as stored; the items page is left when the lists are.
        if (!SpremiStavku(true)) return;
    }
    if (!SpremiZaglavlje()) return;
    tRNOptima->Refresh();
    tRNOptSt->Refresh();
    const bool zastarjela =
        (!tRNOptima->IsEmpty() || !tRNOptSt->IsEmpty()) && ZastarjeleListe(TrenutniNalog());
    NaslovPrikaza->SetCaption("OPTIMIZIRANA LISTA PROFILA NALOGA BROJ " +
                              std::to_string(Broj(*tRadniNal, "Broj")) +
                              (zastarjela ? " - NIJE AŽURNA, pokrenite ponovo OPTIMIZACIJU I" : ""));
    sifre_.Forget(app::WBegin.PodaciPoduzeca.OwnPartner);
    Book->SetPageIndex(2);
    gRNOptima->SetFocus();
}

void TWRadniNalozi::OptimizacijaClick() {
    if (!tRadniNal->Active() || tRadniNal->IsEmpty()) return;
    if (Broj(*tRadniNal, "Sistem") == 0) {
        app::ShowInfo("Da biste pokrenuli optimizaciju,\n\rpolje \"sistem\" mora biti popunjeno !!!");
        eSistem->SetFocus();
        return;
    }
    if (Broj(*tRadniNal, "Boja") == 0) {
        app::ShowInfo("Da biste pokrenuli optimizaciju,\n\rpolje \"boja\" mora biti popunjeno !!!");
        eBoja->SetFocus();
        return;
    }
    if (!SpremiZaglavlje()) return;
    const std::int32_t rn = TrenutniNalog();
    const fw::TBookmark mjesto = tRadniNal->GetBookmark();
    SNapretkom("OPTIMIZACIJA I", [&](const Napredak& n) { return OptimizacijaI(rn, n); });
    // The run wrote the lists and the order's flag beside the form's tables.
    tRadniNal->Refresh();
    tRadniNal->GotoBookmark(mjesto);
    tRNOptima->Refresh();
    tRNOptSt->Refresh();
    PratiOptimizaciju();
}

void TWRadniNalozi::bOptimaStaklaClick() {
    if (!SpremiZaglavlje()) return;
    const std::int32_t rn = TrenutniNalog();
    {
        windows::StoredTable staklo(app::FolderPath(app::Folder::Lokal), "RNOPTST.DB");
        if (staklo.Rows({engine::Value::Int(rn)}).empty()) {
            app::ShowInfo("Nema liste stakla za optimizaciju!!!\r\nPokrenite prvo OPTIMIZACIJU I !!!");
            Optimizacija->SetFocus();
            return;
        }
    }
    if (OdbijIspisListe(rn)) return;
    const auto liste = SNapretkom("Optimizacija stakla",
                                  [&](const Napredak& n) { return OptimizacijaStakla(rn, Stakla, n); });
    if (liste && IspisiNaloga.IspisStakla) IspisiNaloga.IspisStakla(rn, *liste, PregledIspisa);
}

// A printout of the cutting or glass list of an order changed since its run would cut what is no longer
// ordered: refused (the offer holds no list).
bool TWRadniNalozi::OdbijIspisListe(std::int32_t rn) {
    const char* razlog = ZastarjeleListe(rn);
    if (!razlog) return false;
    app::ShowInfo(razlog);
    PratiOptimizaciju();
    if (Optimizacija->CanFocus()) Optimizacija->SetFocus();
    return true;
}

void TWRadniNalozi::IspisNaloga(bool ponuda) {
    if (!SpremiZaglavlje()) return;
    if (!ponuda && OdbijIspisListe(TrenutniNalog())) return;
    if (IspisiNaloga.IspisNaloga) IspisiNaloga.IspisNaloga(TrenutniNalog(), ponuda, PregledIspisa);
}

void PrikaziRadneNaloge(fw::Form* sender) {
    app::OpenForm<TWRadniNalozi>(RadniNaloziForm.WRadniNalozi, sender);
}

} // namespace orders
