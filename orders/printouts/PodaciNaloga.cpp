/*
 * Gathers everything a work order's printout needs into one NalogZaIspis: the header from
 * RADNINAL.DB, the system and colour defaults, the company's name and place, the items with their
 * type codes, the cutting and glass lists, and the names and sizes of the articles those lists
 * use. CitajNalogZaIspis calls the readers in turn, and each fills its part of the same structure.
 * The article lookup runs last because its codes come from the lists read just before it. Tables
 * of the "Global" folder are scanned whole through GlobalnaTablica. For a code, a row of the own
 * company's partner wins over the first row found, or for types a row of the order's system does.
 * Every text field read for the pages passes through ZaIspis.
 */
#include "orders/printouts/PodaciNaloga.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "app/data/WBegin.h"
#include "base/Text.h"
#include "engine/Engine.h"
#include "windows/storage/StoredTable.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace orders {

namespace {

namespace fs = std::filesystem;
using engine::Value;

// A text read for the pages. The page printer parts a table's row into its cells at "|", so a "|" of the
// text itself would push the rest of the row into the next columns and lose its end: it is printed as the
// look-alike broken bar and stays in its cell.
std::string ZaIspis(std::string tekst) {
    // The broken bar takes two bytes in UTF-8, so the next search starts just past it; a text
    // without "|" comes back unchanged.
    for (std::size_t i = tekst.find('|'); i != std::string::npos; i = tekst.find('|', i + 2))
        tekst.replace(i, 1, "\u00A6");
    return tekst;
}
using windows::StoredTable;

// A table of the "Global" folder read row by row with its fields by name; a missing table holds nothing.
class GlobalnaTablica {
public:
    // Field names are kept upper-cased, so Polje finds them whatever their case; when the table
    // does not exist, table_ stays empty, Svi reads no row and every field reads as missing.
    explicit GlobalnaTablica(const std::string& ime) {
        const fs::path mapa = app::FolderPath(app::Folder::Global);
        if (!engine::TableExists(mapa, ime)) return;
        table_ = engine::Table::Open(mapa, ime, engine::OpenMode::Shared);
        for (std::size_t i = 0; i < table_->Fields().size(); ++i)
            polja_[base::UpperCase(table_->Fields()[i].Name)] = i;
    }
    template <class F> void Svi(F&& red) {
        if (!table_) return;
        auto c = table_->OpenCursor();
        for (c->First(); c->OnRow(); c->Next())
            red(c->Read());
    }
    // An unknown field gives the one shared empty Value, so Broj reads it as 0 and Tekst as an
    // empty text.
    const Value& Polje(const engine::Row& r, const std::string& ime) const {
        static const Value nista;
        const auto it = polja_.find(base::UpperCase(ime));
        return it == polja_.end() ? nista : r[it->second];
    }
    // Only an integer value counts; any other kind, an empty one included, reads as 0.
    std::int64_t Broj(const engine::Row& r, const std::string& ime) const {
        const Value& v = Polje(r, ime);
        return v.IsInt() ? v.AsInt() : 0;
    }
    std::string Tekst(const engine::Row& r, const std::string& ime) const {
        const Value& v = Polje(r, ime);
        return v.IsText() ? ZaIspis(v.AsText()) : std::string();
    }

private:
    std::unique_ptr<engine::Table> table_;
    std::map<std::string, std::size_t> polja_;
};

std::string Tekst(StoredTable& t, const engine::Row& r, const std::string& ime) {
    const Value& v = r.at(static_cast<std::size_t>(t.Field(ime)));
    return v.IsText() ? ZaIspis(v.AsText()) : std::string();
}

// A float is taken as it is and an integer is widened, so a price stored either way prints;
// anything else counts as 0.0.
double Realni(StoredTable& t, const engine::Row& r, const std::string& ime) {
    const Value& v = r.at(static_cast<std::size_t>(t.Field(ime)));
    if (v.IsFloat()) return v.AsFloat();
    return v.IsInt() ? static_cast<double>(v.AsInt()) : 0.0;
}

fs::path Lokal() {
    return app::FolderPath(app::Folder::Lokal);
}

std::int32_t Vlastiti() {
    return app::WBegin.PodaciPoduzeca.OwnPartner;
}

// The order's system: its code and overlap; the colour of the system: the outer-frame article.
void CitajSistem(std::int32_t sistem, std::int32_t boja, NalogZaIspis& n) {
    // The system is kept even when it is 0 or not found; code and overlap then stay as they were,
    // and system 0 is never looked up.
    n.Zadano.Sistem = sistem;
    StoredTable sistemi(Lokal(), "WSYSTEM.DB");
    sistemi.Cursor().SetIndex(-1);
    if (sistem != 0 && sistemi.Cursor().FindKey({Value::Int(sistem)})) {
        const engine::Row r = sistemi.Cursor().Read();
        n.SifraSistema = Tekst(sistemi, r, "Sifra");
        n.Zadano.Preklapanje = sistemi.Short(r, "Preklapanje");
    }
    StoredTable boje(Lokal(), "WSYSBOJE.DB");
    boje.Cursor().SetIndex(-1);
    // The colour row is keyed by system and colour together; without such a row Stok keeps its
    // value.
    if (boje.Cursor().FindKey({Value::Int(sistem), Value::Int(boja)}))
        n.Zadano.Stok = static_cast<std::int32_t>(boje.Int(boje.Cursor().Read(), "Stok"));
}

std::string SifraBoje(std::int32_t boja) {
    std::string nadena;
    bool vlastita = false;
    GlobalnaTablica t("SIF_BOJA.DB");
    t.Svi([&](const engine::Row& r) {
        // The first row with the code gives its text, a later row of the own company's partner
        // replaces it, and after that the choice is fixed. Rows for code 5 with partner 9 "A", the
        // own partner "B", then partner 9 "C" give "B"; with no own row they give "A"; with no row
        // at all the text is empty.
        if (vlastita || t.Broj(r, "Code") != boja) return;
        if (nadena.empty() || t.Broj(r, "Partner") == Vlastiti()) {
            nadena = t.Tekst(r, "Sifra");
            vlastita = t.Broj(r, "Partner") == Vlastiti();
        }
    });
    return nadena;
}

// The codes of the items' types, from the types of the order's system first.
std::map<std::int32_t, std::string> SifreTipova(std::int32_t sistem) {
    std::map<std::int32_t, std::string> sifre;
    std::set<std::int32_t> izSistema;
    StoredTable t(Lokal(), "WINGL.DB");
    auto& c = t.Cursor();
    for (c.First(); c.OnRow(); c.Next()) {
        const engine::Row r = c.Read();
        const auto code = static_cast<std::int32_t>(t.Int(r, "Code"));
        const bool svoj = t.Int(r, "Sistem") == sistem;
        // The same choice per type code: the first row wins, then a row of the order's system
        // replaces it, and no later row can displace that one. Rows for code 3 in systems 1, 2, 1,
        // with the order in system 2: the first row sets the text, the second replaces it, the
        // third is skipped.
        if (izSistema.count(code) || (sifre.count(code) && !svoj)) continue;
        sifre[code] = Tekst(t, r, "Sifra");
        if (svoj) izSistema.insert(code);
    }
    return sifre;
}

void CitajStavke(std::int32_t rn, std::int32_t sistem, NalogZaIspis& n) {
    StoredTable stavke(Lokal(), "STAVKERN.DB");
    const std::vector<engine::Row> redovi = stavke.Rows({Value::Int(rn)});
    // An order without items reads no type codes at all.
    if (redovi.empty()) return;
    const std::map<std::int32_t, std::string> tipovi = SifreTipova(sistem);
    for (const engine::Row& r : redovi) {
        StavkaIspisa s;
        s.Stavka = stavke.Short(r, "Stavka");
        s.Kolicina = stavke.Short(r, "Kolicina");
        s.Sirina = stavke.Short(r, "Sirina");
        s.Visina = stavke.Short(r, "Visina");
        s.Cijena = Realni(stavke, r, "Cijena");
        const auto tip = tipovi.find(static_cast<std::int32_t>(stavke.Int(r, "Tip")));
        // A type missing from the map leaves the item's Tip as the item was made.
        if (tip != tipovi.end()) s.Tip = tip->second;
        n.Stavke.push_back(std::move(s));
    }
}

void CitajListe(std::int32_t rn, NalogZaIspis& n) {
    StoredTable optima(Lokal(), "RNOPTIMA.DB");
    for (const engine::Row& r : optima.Rows({Value::Int(rn)})) {
        RedOptime red;
        red.Rbr = optima.Short(r, "Rbr");
        red.Artikl = static_cast<std::int32_t>(optima.Int(r, "Artikl"));
        red.Prozor = optima.Short(r, "Prozor");
        red.Duzina = optima.Short(r, "Duzina");
        red.Duzina1 = optima.Short(r, "Duzina1");
        red.Duzina2 = optima.Short(r, "Duzina2");
        red.KutL = optima.Short(r, "KutL");
        red.KutD = optima.Short(r, "KutD");
        // A row with window number 0 is marked as a divider, and its article is not looked up for
        // the printout.
        red.Razdjelnik = red.Prozor == 0;
        n.Optima.push_back(red);
    }
    StoredTable staklo(Lokal(), "RNOPTST.DB");
    for (const engine::Row& r : staklo.Rows({Value::Int(rn)}))
        n.Stakla.push_back({staklo.Short(r, "Rbr"), static_cast<std::int32_t>(staklo.Int(r, "Artikl")),
                            staklo.Short(r, "Kolicina"), staklo.Short(r, "Prozor"), staklo.Short(r, "Duzina"),
                            staklo.Short(r, "Sirina")});
}

} // namespace

void CitajPoduzece(std::string& naziv, std::string& mjesto) {
    const app::TPodaciPoduzeca& p = app::WBegin.PodaciPoduzeca;
    // The full name is preferred and the short one is used when it is empty. The own company's
    // partner row then overrides the name, and gives the place only when the company data had
    // none.
    naziv = p.NazivPuni.empty() ? p.NazivKratki : p.NazivPuni;
    mjesto = p.Mjesto;
    GlobalnaTablica t("PARTNER.DB");
    t.Svi([&](const engine::Row& r) {
        if (t.Broj(r, "Code") != p.OwnPartner) return;
        naziv = t.Tekst(r, "Naziv");
        if (mjesto.empty()) mjesto = t.Tekst(r, "Mjesto");
    });
}

std::map<std::int32_t, ArtiklIspisa> CitajArtikleIspisa(const std::vector<std::int32_t>& kodovi) {
    std::map<std::int32_t, ArtiklIspisa> artikli;
    // Duplicate codes are merged, and a code found in neither table gets no entry in the result.
    const std::set<std::int32_t> trazeni(kodovi.begin(), kodovi.end());
    std::set<std::int32_t> vlastiti;
    GlobalnaTablica roba("SIF_ROBE.DB");
    roba.Svi([&](const engine::Row& r) {
        const auto code = static_cast<std::int32_t>(roba.Broj(r, "Code"));
        if (!trazeni.count(code) || vlastiti.count(code)) return;
        const bool svoj = roba.Broj(r, "Partner") == Vlastiti();
        ArtiklIspisa& a = artikli[code];
        // As in SifraBoje: the first SIF_ROBE row for a code gives its code and name, and a row of
        // the own partner replaces it and then holds.
        if (a.USifRobe && !svoj) return;
        a.USifRobe = true;
        a.Sifra = roba.Tekst(r, "Sifra");
        a.Naziv = roba.Tekst(r, "Naziv");
        if (svoj) vlastiti.insert(code);
    });
    GlobalnaTablica wroba("WROBA.DB");
    wroba.Svi([&](const engine::Row& r) {
        const auto code = static_cast<std::int32_t>(wroba.Broj(r, "Code"));
        // Every WROBA row for a code overwrites the thickness and length, so the last one read
        // stays; UWRobi marks that one was found.
        if (!trazeni.count(code)) return;
        ArtiklIspisa& a = artikli[code];
        a.UWRobi = true;
        a.Debljina = static_cast<int>(wroba.Broj(r, "DebljinaProfila"));
        a.Duzina = static_cast<int>(wroba.Broj(r, "DuzinaProfila"));
    });
    return artikli;
}

std::optional<NalogZaIspis> CitajNalogZaIspis(std::int32_t radniNalog) {
    StoredTable glava(Lokal(), "RADNINAL.DB");
    glava.Cursor().SetIndex(-1);
    // A missing order is reported to the user and gives no printout data.
    if (!glava.Cursor().FindKey({Value::Int(radniNalog)})) {
        app::ShowInfo("Radni nalog nije pronađen!!!");
        return std::nullopt;
    }
    const engine::Row g = glava.Cursor().Read();
    NalogZaIspis n;
    n.Code = radniNalog;
    n.Broj = static_cast<std::int32_t>(glava.Int(g, "Broj"));
    n.Sifra = Tekst(glava, g, "Sifra");
    const Value& datum = g.at(static_cast<std::size_t>(glava.Field("Datum")));
    // Only a date with a day number above 0 is taken; otherwise Datum keeps its default.
    if (datum.IsDate() && datum.AsDate() > 0) n.Datum = base::FromDayNumber(datum.AsDate());
    n.Narucioc = Tekst(glava, g, "Narucioc");
    n.Iznos = Realni(glava, g, "Iznos");
    n.Naputak = Tekst(glava, g, "Naputak");
    const auto sistem = static_cast<std::int32_t>(glava.Int(g, "Sistem"));
    const auto boja = static_cast<std::int32_t>(glava.Int(g, "Boja"));
    CitajSistem(sistem, boja, n);
    n.SifraBoje = SifraBoje(boja);
    CitajPoduzece(n.Poduzece, n.Mjesto);
    CitajStavke(radniNalog, sistem, n);
    CitajListe(radniNalog, n);
    std::vector<std::int32_t> kodovi;
    // Codes are gathered only after the lists are read: from the cutting rows that are not
    // dividers and from every glass row.
    for (const RedOptime& r : n.Optima)
        if (!r.Razdjelnik) kodovi.push_back(r.Artikl);
    for (const RedStaklaIspisa& r : n.Stakla)
        kodovi.push_back(r.Artikl);
    n.Artikli = CitajArtikleIspisa(kodovi);
    return n;
}

} // namespace orders
