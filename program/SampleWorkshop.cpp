/*
 * Writes a small example workshop into the registers: language, country, currency, units and post
 * offices, the own company and three partners, article groups, profile, steel, glass and sale
 * articles, two colours, one profile system with its colours, six window types and one work order
 * with five items. Every row goes through Dodaj, which appends one row and returns its Code. Later
 * rows refer to earlier ones by fixed codes, so Ocekuj checks the codes they rely on and throws on
 * any difference, stopping the sample part-way. Each item's fitted copy is built last, from the
 * types stored before it.
 */
#include "program/SampleWorkshop.h"

#include "app/data/WBegin.h"
#include "base/CroatianFormat.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "orders/optima/PrilagodbaStavke.h"
#include "windows/model/ModelProzora.h"
#include "windows/storage/WindowTypeStore.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace app {

namespace {

using namespace sample;
// A field's value: a number, a text or a yes/no.
struct Vrijednost {
    std::variant<long long, std::string, bool> V;
    Vrijednost(long long v) : V(v) {}
    // Without this constructor an int argument would be ambiguous, since int to long long and int
    // to bool are both plain conversions; counters and codes held in int take this path.
    Vrijednost(int v) : V(static_cast<long long>(v)) {}
    // A string literal would otherwise pick the bool alternative, because pointer to bool is a
    // standard conversion and outranks the user-defined conversion to std::string.
    Vrijednost(const char* v) : V(std::string(v)) {}
    Vrijednost(std::string v) : V(std::move(v)) {}
    Vrijednost(bool v) : V(v) {}
};
using Polja = std::initializer_list<std::pair<const char*, Vrijednost>>;

// Appends one row to a table of "Global" or "Lokal"; the row's "Code" when the table numbers its rows.
std::int32_t Dodaj(const char* baza, const char* tablica, Polja polja) {
    fw::TTable t;
    t.SetDatabaseName(baza);
    t.SetTableName(tablica);
    t.Open();
    t.Append();
    // Each value is written with the setter matching the alternative it holds, so 1LL and an int
    // both become integers and "D" a string.
    for (const auto& [ime, vrijednost] : polja) {
        const auto& v = vrijednost.V;
        fw::TField& f = t.FieldByName(ime);
        if (const auto* broj = std::get_if<long long>(&v))
            f.SetAsInteger(*broj);
        else if (const auto* tekst = std::get_if<std::string>(&v))
            f.SetAsString(*tekst);
        else
            f.SetAsBoolean(std::get<bool>(v));
    }
    t.Post();
    std::int32_t code = 0;
    // Code is read after Post, from the posted row; a table without a Code field yields 0.
    if (fw::TField* c = t.FindField("Code")) code = static_cast<std::int32_t>(c->AsInteger());
    t.SaveChanges();
    t.Close();
    return code;
}

// Throws, naming what was written and both codes, when a row did not get the code later rows use
// for it; a currency numbered 2, for example, stops the sample with "... nije dobio šifru 1 (2).".
void Ocekuj(std::int32_t dobiveno, std::int32_t ocekivano, const char* sto) {
    if (dobiveno != ocekivano)
        throw std::runtime_error(std::string("Primjer radionice: ") + sto + " nije dobio šifru " +
                                 std::to_string(ocekivano) + " (" + std::to_string(dobiveno) + ").");
}

struct Tvrtka {
    const char* Sifra;
    const char* Naziv;
    const char* Mjesto;
    const char* UlicaBroj;
    const char* Telefon;
};

// A company, its local partner row and, for a manufacturer, its "FIRME.DB" row; its PARTNER.DB Code.
std::int32_t DodajPartnera(const Tvrtka& t, std::int32_t posta, const char* dobavljac, bool proizvodjac) {
    // Country, language and currency are all 1, the codes WriteSampleWorkshop gives the first rows
    // of those registers.
    const std::int32_t code = Dodaj("Global", "PARTNER.DB",
                                    {{"Sifra", t.Sifra},
                                     {"Naziv", t.Naziv},
                                     {"Mjesto", t.Mjesto},
                                     {"UlicaBroj", t.UlicaBroj},
                                     {"Posta", posta},
                                     {"Zemlja", 1LL},
                                     {"Jezik", 1LL},
                                     {"Valuta", 1LL},
                                     {"Telefon", t.Telefon}});
    // The local row links the company's Sifra to its PARTNER.DB code; the dobavljac letter is
    // passed through unchanged.
    Dodaj("Lokal", "SIF_PART.DB",
          {{"Sifra", t.Sifra}, {"Partner", code}, {"Dobavljac", dobavljac}, {"Drzava", "T"}, {"Govor", 1LL}});
    // Only manufacturers get a FIRME.DB row; the customer is passed false.
    if (proizvodjac)
        Dodaj("Global", "FIRME.DB",
              {{"Sifra", t.Sifra}, {"Partner", code}, {"BarKodOsnova", "385"}, {"BarKodVelicina", 13LL}});
    return code;
}

struct Artikl {
    const char* Sifra;
    const char* Naziv;
    std::int32_t Grupa;
    int Debljina; // profile face, or the sheet's width
    int Duzina;   // bar length, or the sheet's height
};

// An article: its "ROBA.DB" row, our code and the supplier's, its name in Croatian and its bar or sheet
// ("WROBA.DB"). It belongs to a product line: an item's glass is chosen among the glass of the order's
// system line, so the glass bought from the glass supplier is kept in the profile system's line.
void DodajArtikl(const Artikl& a, std::int32_t ownPartner, std::int32_t dobavljac, std::int32_t proizvodi,
                 const char* sifraDobavljaca, std::int32_t jedinica, std::int32_t ocekivaniCode) {
    // The ROBA.DB code must equal ocekivaniCode, because the system's colour rows and the items
    // name articles by fixed codes.
    const std::int32_t code = Dodaj("Global", "ROBA.DB",
                                    {{"Sifra", a.Sifra},
                                     {"Proizvodi", proizvodi},
                                     {"Naziv", a.Naziv},
                                     {"JedMj", jedinica},
                                     {"Bezbojno", false}});
    Ocekuj(code, ocekivaniCode, a.Sifra);
    // Our code, the supplier's and, when the supplier is not its manufacturer, the manufacturer's: the
    // article register shows an article through its manufacturer's row, as it makes them.
    std::vector<std::pair<std::int32_t, std::string>> sifre{{ownPartner, a.Sifra},
                                                            {dobavljac, sifraDobavljaca}};
    // Example: a profile has supplier and manufacturer both profili, giving two rows, own code and
    // its PP- code; a glass has supplier staklo and manufacturer profili, giving three rows, the
    // last two with the same SK- code.
    if (proizvodi != ownPartner && proizvodi != dobavljac) sifre.emplace_back(proizvodi, sifraDobavljaca);
    for (const auto& [partner, sifra] : sifre)
        Dodaj("Global", "SIF_ROBE.DB",
              {{"Partner", partner},
               {"Sifra", sifra},
               {"Code", code},
               {"Proizvodi", proizvodi},
               {"Grupa", a.Grupa},
               {"Naziv", a.Naziv},
               {"Otkup", "N"}});
    Dodaj("Global", "IME_ROBE.DB", {{"Roba", code}, {"Govor", 1LL}, {"Naziv", a.Naziv}});
    Dodaj("Global", "WROBA.DB",
          {{"Code", code}, {"DebljinaProfila", a.Debljina}, {"DuzinaProfila", a.Duzina}});
}

// The article group of what the workshop sells, after the six groups of profiles, steel and glass.
constexpr std::int32_t ProdajnaGrupa = 7;

// An article the workshop sells (a window or a door): our code only, in pieces, no bar.
void DodajProdajniArtikl(const char* sifra, const char* naziv, std::int32_t ownPartner,
                         std::int32_t proizvodi, std::int32_t jedinica, std::int32_t ocekivaniCode) {
    const std::int32_t code = Dodaj("Global", "ROBA.DB",
                                    {{"Sifra", sifra},
                                     {"Proizvodi", proizvodi},
                                     {"Naziv", naziv},
                                     {"JedMj", jedinica},
                                     {"Bezbojno", false}});
    Ocekuj(code, ocekivaniCode, sifra);
    // It belongs to the profile system's line: the line's manufacturer has a row for it too.
    for (const std::int32_t partner : {ownPartner, proizvodi})
        Dodaj("Global", "SIF_ROBE.DB",
              {{"Partner", partner},
               {"Sifra", sifra},
               {"Code", code},
               {"Proizvodi", proizvodi},
               {"Grupa", ProdajnaGrupa},
               {"Naziv", naziv},
               {"Otkup", "N"}});
    // No WROBA.DB row follows: a sale article has no bar or sheet.
    Dodaj("Global", "IME_ROBE.DB", {{"Roba", code}, {"Govor", 1LL}, {"Naziv", naziv}});
}

void DodajBoju(std::int32_t code, const char* sifra, const char* naziv, std::int32_t ownPartner,
               std::int32_t proizvodjac) {
    // BOJE.DB numbers the colour; the code passed in is only checked against it, then used for the
    // register rows.
    Ocekuj(Dodaj("Global", "BOJE.DB", {{"Sifra", sifra}, {"Proizvodi", proizvodjac}, {"Naziv", naziv}}), code,
           sifra);
    // One SIF_BOJA row for the own company and one for the manufacturer, both under the
    // manufacturer's line.
    for (const std::int32_t partner : {ownPartner, proizvodjac})
        Dodaj("Global", "SIF_BOJA.DB",
              {{"Partner", partner},
               {"Proizvodi", proizvodjac},
               {"Sifra", sifra},
               {"Code", code},
               {"Naziv", naziv}});
    Dodaj("Global", "IME_BOJA.DB", {{"Boja", code}, {"Govor", 1LL}, {"Naziv", naziv}});
}

// The colour's four profiles: frame, sash, mullion, door leaf, from `prvi` on.
void DodajBojuSistema(std::int32_t boja, std::int32_t prvi) {
    // One WSYSBOJE row per colour of the system names that colour's frame, sash, mullion and
    // door-leaf articles, each with its steel reinforcement and a number beside it.
    Dodaj("Lokal", "WSYSBOJE.DB",
          {{"Sistem", Sistem},
           {"Boja", boja},
           {"Stok", prvi},
           {"ZStoka", OjacanjeStoka},
           {"ZSM", 10LL},
           {"Okvir", prvi + 1},
           {"ZOkvira", OjacanjeKrila},
           {"ZOM", 15LL},
           {"Precka", prvi + 2},
           {"ZPrecka", OjacanjePrecke},
           {"ZPM", 5LL},
           {"Vrata", prvi + 3},
           {"ZVrata", OjacanjeVrata},
           {"ZVM", 20LL}});
    // Both the four coloured profiles and the four reinforcements are linked to the colour; the
    // reinforcements are the same articles for every colour, so each gets one BOJEROBE row per
    // colour.
    for (std::int32_t a = prvi; a < prvi + 4; ++a)
        Dodaj("Global", "BOJEROBE.DB", {{"Roba", a}, {"Boja", boja}});
    for (const std::int32_t a : {OjacanjeStoka, OjacanjeKrila, OjacanjePrecke, OjacanjeVrata})
        Dodaj("Global", "BOJEROBE.DB", {{"Roba", a}, {"Boja", boja}});
}

struct Tip {
    std::int32_t Code;
    const char* Sifra;
    const char* Naziv;
    int Sirina, Visina;
    bool Vrata, Roletne;
};

// A catalogue type of the system in white, built in the model as the designer builds it and stored.
void DodajTip(const Tip& t, void (*gradi)(windows::ModelProzora&)) {
    // WINGL.DB takes the type's Code as given, and SpremiProzor below stores the drawing under the
    // same Code.
    Dodaj("Lokal", "WINGL.DB",
          {{"Sifra", t.Sifra},
           {"Naziv", t.Naziv},
           {"Code", t.Code},
           {"Sistem", Sistem},
           {"Boja", Bijela},
           {"Vrata", t.Vrata},
           {"Roletne", t.Roletne},
           {"ArtiklOkvira", StokBijeli}});
    windows::ModelProzora m;
    m.PostaviOkvirProzora(t.Sirina, t.Visina, SirinaStoka);
    m.Preklapanje = Preklapanje;
    m.ArtiklStoka = StokBijeli;
    m.Sistem = Sistem;
    m.Vrata = t.Vrata;
    m.Roletne = t.Roletne;
    // gradi runs after the frame and the system's values are set, so what it adds goes into this
    // frame.
    gradi(m);
    // A type whose drawing is not stored stops the sample, with its WINGL.DB row already written.
    if (!windows::SpremiProzor(m, t.Code))
        throw std::runtime_error(std::string("Primjer radionice: tip ") + t.Sifra + " nije spremljen.");
}

windows::TOkvir& Krilo(windows::TOkvir* o, const char* tip) {
    // DodajOkvir gives null when the sash has no place; this turns that into an exception naming
    // the type.
    if (!o) throw std::runtime_error(std::string("Primjer radionice: tip ") + tip + " nema mjesta za krilo.");
    return *o;
}

// Turn and tilt: opens to the side and tilts at the top.
void OkretnoNagibno(windows::ModelProzora& m, windows::TOkvir& o, int strana) {
    // Both openings are set on the same sash, the side passed by the caller first.
    m.NacinOtvaranja(&o, strana);
    m.NacinOtvaranja(&o, 1);
}

void DodajTipove() {
    // FIX adds nothing: the frame set in DodajTip is the whole window.
    DodajTip({TipFix, "FIX", "Fiksni prozor", 1000, 1000, false, false}, [](windows::ModelProzora&) {});
    DodajTip({TipK1, "K1", "Prozor s jednim krilom", 1000, 1000, false, false}, [](windows::ModelProzora& m) {
        OkretnoNagibno(m, Krilo(m.DodajOkvir(500, 500, SirinaKrila, KriloBijelo, 0), "K1"), 4);
    });
    DodajTip({TipK2P, "K2P", "Dva krila s prečkom", 1400, 1400, false, false}, [](windows::ModelProzora& m) {
        // The mullion is placed before the sashes; the sash at x 350 is given side 2 and the one
        // at 1050 side 4.
        if (!m.DodajPrecku(700, 700, false, SirinaPrecke, PreckaBijela))
            throw std::runtime_error("Primjer radionice: tip K2P nema prečku.");
        OkretnoNagibno(m, Krilo(m.DodajOkvir(350, 700, SirinaKrila, KriloBijelo, 0), "K2P"), 2);
        OkretnoNagibno(m, Krilo(m.DodajOkvir(1050, 700, SirinaKrila, KriloBijelo, 0), "K2P"), 4);
    });
    DodajTip({TipK2, "K2", "Dvokrilni prozor", 1400, 1400, false, false}, [](windows::ModelProzora& m) {
        // DodajDvostrukiOkvir is given the gap Razmak and returns one sash, used as the right one;
        // its Par, when set, gets only side 2 and no second opening.
        windows::TOkvir& desno =
            Krilo(m.DodajDvostrukiOkvir(700, 700, SirinaKrila, Razmak, KriloBijelo, 0), "K2");
        OkretnoNagibno(m, desno, 4);
        if (desno.Par) m.NacinOtvaranja(desno.Par, 2);
    });
    DodajTip({TipBVN, "BVN", "Balkonska vrata s nadsvjetlom", 900, 2400, true, false},
             [](windows::ModelProzora& m) {
                 // Unlike the window types, BVN passes true to DodajPrecku and builds its sash
                 // from SirinaVrata and VrataBijela with 20 where the others pass 0; its Vrata
                 // flag is true.
                 if (!m.DodajPrecku(450, 400, true, SirinaPrecke, PreckaBijela))
                     throw std::runtime_error("Primjer radionice: tip BVN nema prečku.");
                 OkretnoNagibno(m, Krilo(m.DodajOkvir(450, 1400, SirinaVrata, VrataBijela, 20), "BVN"), 4);
             });
    // K1R is a one-sash window whose type has Roletne set; the builder adds nothing for the
    // shutter itself.
    DodajTip({TipK1R, "K1R", "Prozor s roletnom", 1200, 1400, false, true}, [](windows::ModelProzora& m) {
        OkretnoNagibno(m, Krilo(m.DodajOkvir(600, 700, SirinaKrila, KriloBijelo, 0), "K1R"), 4);
    });
}

} // namespace

bool RegistersEmpty() {
    fw::TTable t;
    t.SetDatabaseName("Lokal");
    t.SetTableName("WSYSTEM.DB");
    t.Open();
    // Empty means no profile system yet; the other registers are not looked at.
    const bool prazno = t.RecordCount() == 0;
    t.Close();
    return prazno;
}

void WriteSampleWorkshop(std::int32_t ownPartner) {
    // Language, country, currency, units, a post office.
    Ocekuj(Dodaj("Global", "GOVOR.DB", {{"Sifra", "HR"}, {"Naziv", "Hrvatski"}}), 1, "jezik");
    // Country and currency, like the language, must get code 1, the value the partners and the own
    // company are given for all three.
    Ocekuj(Dodaj("Global", "ZEMLJA.DB", {{"Sifra", "Hrvatska"}, {"Govor", 1LL}}), 1, "zemlja");
    Ocekuj(Dodaj("Global", "VALUTA.DB",
                 {{"Sifra", "EUR"}, {"Oznaka", "EUR"}, {"Govor", 1LL}, {"Naziv", "Euro"}, {"Decimale", 2LL}}),
           1, "valuta");
    const char* jedinice[][2] = {{"kom", "komad"}, {"m", "metar"}, {"m2", "kvadratni metar"}};
    for (const auto& [sifra, naziv] : jedinice) {
        // The three units are taken to get codes 1, 2 and 3 in this order, the values of kom,
        // metar and kvadrat below.
        const std::int32_t j = Dodaj("Global", "JEDINICE.DB", {{"Sifra", sifra}});
        Dodaj("Global", "MJERE.DB", {{"Jedinica", j}, {"Govor", 1LL}, {"Naziv", naziv}});
    }
    constexpr std::int32_t kom = 1, metar = 2, kvadrat = 3;
    // The post offices' codes are used as returned, so they need no check.
    const std::int32_t zagreb =
        Dodaj("Global", "POSTA.DB", {{"Sifra", "Zagreb"}, {"Broj", 10000LL}, {"Zemlja", 1LL}});
    const std::int32_t osijek =
        Dodaj("Global", "POSTA.DB", {{"Sifra", "Osijek"}, {"Broj", 31000LL}, {"Zemlja", 1LL}});
    const std::int32_t rijeka =
        Dodaj("Global", "POSTA.DB", {{"Sifra", "Rijeka"}, {"Broj", 51000LL}, {"Zemlja", 1LL}});

    // The own company speaks Croatian, lives in Croatia and counts in euro.
    {
        fw::TTable partner;
        partner.SetDatabaseName("Global");
        partner.SetTableName("PARTNER.DB");
        partner.SetIndexFieldNames("Code");
        partner.Open();
        // If the own partner's row is not found it is left as it is, and the rest of the sample is
        // still written.
        if (partner.FindKey({engine::Value::Int(ownPartner)})) {
            partner.Edit();
            partner.FieldByName("Posta").SetAsInteger(zagreb);
            partner.FieldByName("Zemlja").SetAsInteger(1);
            partner.FieldByName("Jezik").SetAsInteger(1);
            partner.FieldByName("Valuta").SetAsInteger(1);
            partner.FieldByName("Telefon").SetAsString("01 4567 890");
            partner.Post();
        }
        partner.SaveChanges();
        partner.Close();
        // As its own supplier too: the article register names its articles in the supplier's language.
        fw::TTable sifPart;
        sifPart.SetDatabaseName("Lokal");
        sifPart.SetTableName("SIF_PART.DB");
        sifPart.Open();
        // Every SIF_PART row of the own partner gets language 1, however many there are.
        for (sifPart.First(); !sifPart.Eof(); sifPart.Next()) {
            if (sifPart.FieldByName("Partner").AsInteger() != ownPartner) continue;
            sifPart.Edit();
            sifPart.FieldByName("Govor").SetAsInteger(1);
            sifPart.Post();
        }
        sifPart.SaveChanges();
        sifPart.Close();
    }
    // profili is both the profile supplier and the line of every article, glass and sale articles
    // included; staklo only supplies glass.
    const std::int32_t profili = DodajPartnera(
        {"PROFILPLAST", "Profilplast d.o.o., Osijek", "Osijek", "Vukovarska 120", "031 200 300"}, osijek, "D",
        true);
    const std::int32_t staklo = DodajPartnera(
        {"STAKLO-KVARNER", "Staklo Kvarner d.o.o., Rijeka", "Rijeka", "Riječka 45", "051 300 400"}, rijeka,
        "D", true);
    const std::int32_t kupac = DodajPartnera(
        {"GRADNJA-HORVAT", "Gradnja Horvat d.o.o., Zagreb", "Zagreb", "Savska 88", "01 6123 456"}, zagreb,
        "K", false);

    // The article groups, numbered as "PLOM.INI" names them.
    const char* grupe[][2] = {{"STOK", "Štokovi"},           {"KRILO", "Krila"},       {"PRECKA", "Prečke"},
                              {"VRATA", "Krila vrata"},      {"OJACANJE", "Ojačanja"}, {"STAKLO", "Stakla"},
                              {"PROZORI", "Prozori i vrata"}};
    // Group codes must come out 1 to 7 in this order: Artikl's Grupa numbers 1 to 6 and
    // ProdajnaGrupa 7 refer to them.
    std::int32_t grupa = 0;
    for (const auto& [sifra, naziv] : grupe)
        Ocekuj(Dodaj("Global", "GRUPE.DB", {{"Partner", ownPartner}, {"Sifra", sifra}, {"Naziv", naziv}}),
               ++grupa, sifra);

    // Profiles of a 70 mm five-chamber system in white and in golden oak, the steel, the glass.
    const Artikl artikli[] = {
        {"PP70-S-BI", "Štok 70 mm bijeli", 1, SirinaStoka, DuzinaSipke},
        {"PP70-K-BI", "Krilo 70 mm bijelo", 2, SirinaKrila, DuzinaSipke},
        {"PP70-P-BI", "Prečka 70 mm bijela", 3, SirinaPrecke, DuzinaSipke},
        {"PP70-V-BI", "Krilo vrata 70 mm bijelo", 4, SirinaVrata, DuzinaSipke},
        {"PP70-S-ZH", "Štok 70 mm zlatni hrast", 1, SirinaStoka, DuzinaSipke},
        {"PP70-K-ZH", "Krilo 70 mm zlatni hrast", 2, SirinaKrila, DuzinaSipke},
        {"PP70-P-ZH", "Prečka 70 mm zlatni hrast", 3, SirinaPrecke, DuzinaSipke},
        {"PP70-V-ZH", "Krilo vrata 70 mm zlatni hrast", 4, SirinaVrata, DuzinaSipke},
        {"OJ-S", "Ojačanje štoka, čelik 35 x 30 x 1,5", 5, 35, DuzinaOjacanja},
        {"OJ-K", "Ojačanje krila, čelik 28 x 26 x 1,5", 5, 28, DuzinaOjacanja},
        {"OJ-P", "Ojačanje prečke, čelik 40 x 30 x 2", 5, 40, DuzinaOjacanja},
        {"OJ-V", "Ojačanje krila vrata, čelik 50 x 30 x 2", 5, 50, DuzinaOjacanja},
        {"IZO-4-16-4", "Izo staklo 4-16-4", 6, SirinaPloce, VisinaPloce},
        {"IZO-4-16-4LE", "Izo staklo 4-16-4 Low-E", 6, SirinaPloce, VisinaPloce},
    };
    // code counts the articles in array order and is the code each must get, 1 to 14; the
    // thirteenth, IZO-4-16-4, gets supplier code SK-1013 and unit m2.
    std::int32_t code = 0;
    for (const Artikl& a : artikli) {
        ++code;
        // Group 6 is glass, bought from staklo and counted in square metres; group 5, the steel,
        // in metres; the profiles in pieces.
        const bool jeStaklo = a.Grupa == 6;
        // The temporary std::string lives until DodajArtikl returns, and DodajArtikl copies the
        // text into its own list, so c_str() stays valid.
        DodajArtikl(a, ownPartner, jeStaklo ? staklo : profili, profili,
                    (std::string(jeStaklo ? "SK-" : "PP-") + std::to_string(1000 + code)).c_str(),
                    jeStaklo ? kvadrat : (a.Grupa == 5 ? metar : kom), code);
    }

    // What the workshop sells: one article for each window type, which the type is drawn under.
    const std::pair<const char*, const char*> prodaja[] = {{"PR-FIX", "Fiksni prozor"},
                                                           {"PR-K1", "Prozor s jednim krilom"},
                                                           {"PR-K2P", "Dva krila s prečkom"},
                                                           {"PR-K2", "Dvokrilni prozor"},
                                                           {"PR-BVN", "Balkonska vrata s nadsvjetlom"},
                                                           {"PR-K1R", "Prozor s roletnom"}};
    // Sale articles continue the count, getting codes 15 to 20.
    for (const auto& [sifra, naziv] : prodaja)
        DodajProdajniArtikl(sifra, naziv, ownPartner, profili, kom, ++code);

    // The colours must get the Bijela and ZlatniHrast codes, which the system colours, types and
    // order use.
    DodajBoju(Bijela, "BI", "Bijela", ownPartner, profili);
    DodajBoju(ZlatniHrast, "ZH", "Zlatni hrast", ownPartner, profili);

    // The only system row, the one RegistersEmpty looks for; it must get code Sistem, used by the
    // types, the system colours and the order.
    Ocekuj(Dodaj("Lokal", "WSYSTEM.DB",
                 {{"Sifra", "PROFILPLAST 70"},
                  {"Proizvodi", profili},
                  {"Razmak", Razmak},
                  {"Preklapanje", Preklapanje},
                  {"SmanjenjeStakla", SmanjenjeStakla},
                  {"ReznaPila", ReznaPila},
                  {"Varenje", Varenje},
                  {"DodatakNaPrecku", DodatakNaPrecku}}),
           Sistem, "sistem");
    DodajBojuSistema(Bijela, StokBijeli);
    // The golden-oak profiles follow the white ones in the article list, four codes on, hence
    // StokBijeli + 4.
    DodajBojuSistema(ZlatniHrast, StokBijeli + 4);

    // Types are stored before the order, since each item's copy is fitted from its type.
    DodajTipove();

    // The work order: five items, each with its own copy of its type; not optimised yet.
    // Its items with their prices in whole euros, glass and fitting included.
    struct Stavka {
        std::int32_t Tip, Staklo;
        int Kolicina, Sirina, Visina, Cijena;
    };
    const Stavka stavke[] = {{TipFix, Staklo4164, 2, 600, 800, 165},
                             {TipK1, Staklo4164, 1, 800, 1200, 310},
                             {TipK2P, Staklo4164LowE, 1, 1600, 1400, 620},
                             {TipBVN, Staklo4164LowE, 1, 900, 2200, 790},
                             {TipK1R, Staklo4164, 1, 1200, 1400, 540}};
    // The order's total sums quantity times price: 2 x 165 + 310 + 620 + 790 + 540 = 2590.
    long long iznos = 0;
    for (const Stavka& s : stavke)
        iznos += static_cast<long long>(s.Kolicina) * s.Cijena;
    // The order goes in with Optimizacija false; its code must be RadniNalog, which its items
    // carry in BrojRN.
    Ocekuj(Dodaj("Lokal", "RADNINAL.DB",
                 {{"Sifra", "1/2026"},
                  {"Broj", 1LL},
                  {"Optimizacija", false},
                  {"Kupac", kupac},
                  {"Sistem", Sistem},
                  {"Boja", Bijela},
                  {"Narucioc", "Gradnja Horvat d.o.o., Savska 88, Zagreb"}}),
           RadniNalog, "radni nalog");
    {
        fw::TTable nalog;
        nalog.SetDatabaseName("Lokal");
        nalog.SetTableName("RADNINAL.DB");
        nalog.SetIndexFieldNames("Code");
        nalog.Open();
        // Date and total are set in a second edit because Vrijednost holds only integers, texts
        // and yes/no, not a date or a decimal.
        if (nalog.FindKey({engine::Value::Int(RadniNalog)})) {
            nalog.Edit();
            nalog.FieldByName("Datum").SetAsDateTime(base::ToDateTime(base::Today()));
            nalog.FieldByName("Iznos").SetAsFloat(static_cast<double>(iznos));
            nalog.Post();
        }
        nalog.SaveChanges();
        nalog.Close();
    }
    int broj = 0;
    for (const Stavka& s : stavke) {
        ++broj;
        Dodaj("Lokal", "STAVKERN.DB",
              {{"BrojRN", RadniNalog},
               {"Stavka", broj},
               {"Tip", s.Tip},
               {"Staklo", s.Staklo},
               {"Kolicina", s.Kolicina},
               {"Sirina", s.Sirina},
               {"Visina", s.Visina},
               {"Cijena", s.Cijena}});
        windows::ModelProzora m;
        // Items are numbered 1 to 5; each copy is fitted to the item's width and height in the
        // system and white, and a 0 result stops the sample after the item's row is already
        // written.
        if (orders::PrilagodiStavku(m, {RadniNalog, broj, s.Tip, s.Sirina, s.Visina, Sistem, Bijela}) == 0)
            throw std::runtime_error("Primjer radionice: stavka " + std::to_string(broj) +
                                     " nije prilagođena svom tipu.");
    }
}

} // namespace app
