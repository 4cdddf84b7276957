/*
 * Two tables drive refusals to delete a register row, or to change its link value, while rows of
 * other tables still refer to it. `links` lists the register tables whose key fields are referred
 * to. `uses` lists, for each link, the tables and field groups that hold its value and how their
 * users are named. For a dataset, LinksOf picks the links of its table and folder. UsesOfLink
 * skips any value that another register row still holds. UsesIn then scans each using table, which
 * OpenIn opens shared, and builds a counted text with up to three user names. TellUsesOfRow and
 * RefuseChangingUsedLink show the joined texts and end the operation with base::Abort.
 */
#include "app/data/CodeUses.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "app/data/WBegin.h"
#include "base/CroatianFormat.h"
#include "base/Exceptions.h"
#include "base/Text.h"
#include "fw/db/DataSet.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace app {

namespace {

// Each noun has three forms, and CountedText picks one of them from the count.
const CountedNoun Artikl{"artikl", "artikla", "artikala"};
const CountedNoun SifraArtikla{"šifra artikla", "šifre artikla", "šifri artikla"};
const CountedNoun Naziv{"naziv", "naziva", "naziva"};
const CountedNoun Zemlja{"zemlja", "zemlje", "zemalja"};
const CountedNoun Valuta{"valuta", "valute", "valuta"};
const CountedNoun Tecaj{"tečaj", "tečaja", "tečajeva"};
const CountedNoun Posta{"pošta", "pošte", "pošta"};
const CountedNoun Poduzece{"poduzeće", "poduzeća", "poduzeća"};
const CountedNoun Partner{"partner", "partnera", "partnera"};
const CountedNoun Proizvodjac{"proizvođač", "proizvođača", "proizvođača"};
const CountedNoun Banka{"banka", "banke", "banaka"};
const CountedNoun ZiroRacun{"žiro-račun", "žiro-računa", "žiro-računa"};
const CountedNoun GrupaPoreza{"tarifna grupa poreza", "tarifne grupe poreza", "tarifnih grupa poreza"};
const CountedNoun GrupaCarine{"tarifna grupa carine", "tarifne grupe carine", "tarifnih grupa carine"};
const CountedNoun Stopa{"stopa", "stope", "stopa"};
const CountedNoun Grupa{"grupa", "grupe", "grupa"};
const CountedNoun Podgrupa{"podgrupa", "podgrupe", "podgrupa"};
const CountedNoun Pakiranje{"način pakiranja", "načina pakiranja", "načina pakiranja"};
const CountedNoun Kolicina{"količina pakiranja", "količine pakiranja", "količina pakiranja"};
const CountedNoun Boja{"boja", "boje", "boja"};
const CountedNoun Sistem{"sistem", "sistema", "sistema"};
const CountedNoun BojaSistema{"boja sistema", "boje sistema", "boja sistema"};
const CountedNoun TipProzora{"tip prozora", "tipa prozora", "tipova prozora"};
const CountedNoun RadniNalog{"radni nalog", "radna naloga", "radnih naloga"};
const CountedNoun StavkaNaloga{"stavka naloga", "stavke naloga", "stavki naloga"};
const CountedNoun ParametriProfila{"zapis parametara profila", "zapisa parametara profila",
                                   "zapisa parametara profila"};
const CountedNoun VezaProfila{"veza s profilom", "veze s profilom", "veza s profilom"};

const CountedNoun Instalacija{"instalacija programa", "instalacije programa", "instalacija programa"};

// The fields of a system's colour row that name an article. Each field forms a group of one field,
// matched against the one-field key of SIF_ROBE.DB.
const char* const SystemArticles =
    "Stok;ZStoka;Vrata;ZVrata;Okvir;ZOkvira;KlizniOkvir;ZKlizniOkvir;Precka;ZPrecka";

// What the systems and the orders find an article by besides its code.
const char* const ArticleFinders = "Proizvodi;Grupa";

// What a change of a link value is called in the refusal.
const char* const OwnCode = "šifre";
const char* const Company = "poduzeća za šifru";
const char* const Maker = "proizvođača za šifru";

// A link that has its own refusal text shows that text instead of the built message.
const char* const KontoRefusal = "Nije dozvoljena promjena konta,\r\njer postoje podaci vezani uz konto.";

// The link values: a register's auto-increment Code never changes; the others are values a user edits.
const std::vector<LinkValue> links = {
    {"GOVOR.DB", "GOVOR.DB", "Global", "Code"},
    {"ZEMLJA.DB", "ZEMLJA.DB", "Global", "Code"},
    // A company finds its post office among its country's.
    {"POSTA.DB", "POSTA.DB", "Global", "Zemlja;Code", "", LinkRows::All, "zemlje za šifru"},
    {"DJELATNO.DB", "DJELATNO.DB", "Global", "Code"},
    {"BANKE.DB", "BANKE.DB", "Global", "Partner", "", LinkRows::All, Company},
    {"VALUTA.DB", "VALUTA.DB", "Global", "Code"},
    {"ZIRO_RN.DB", "ZIRO_RN.DB", "Global", "Code"},
    {"ZIREKI.DB", "ZIREKI.DB", "Global", "Code"},
    {"VRSTE.DB", "VRSTE.DB", "Global", "Code"},
    {"GRUPE.DB", "GRUPE.DB", "Global", "Code"},
    {"PODGRUPE.DB", "PODGRUPE.DB", "Global", "Code"},
    {"GR_AMORT.DB", "GR_AMORT.DB", "Global", "Code"},
    {"GR_REVAL.DB", "GR_REVAL.DB", "Global", "Code"},
    // "1" followed by the account number: a renamed account takes another Code.
    {"KONTA.DB", "KONTA.DB", "Global", "Code", "", LinkRows::All, "konta", KontoRefusal},
    {"T_POREZA.DB", "T_POREZA.DB", "Global", "Code"},
    {"T_CARINE.DB", "T_CARINE.DB", "Global", "Code"},
    {"JEDINICE.DB", "JEDINICE.DB", "Global", "Code"},
    {"PAKUNG.DB", "PAKUNG.DB", "Global", "Code"},
    {"ATOMI.DB", "ATOMI.DB", "Global", "Pakung;Kolicina", "", LinkRows::All, "količine"},
    {"PARTNER.DB", "PARTNER.DB", "Global", "Code"},
    {"FIRME.DB", "FIRME.DB", "Global", "Partner", "", LinkRows::All, Company},
    {"BOJE.DB", "BOJE.DB", "Global", "Code"},
    {"SIF_BOJA.DB", "SIF_BOJA.DB", "Global", "Code", "Partner", LinkRows::Own, "boje za šifru"},
    {"SIF_BOJA.DB/Proizvodi", "SIF_BOJA.DB", "Global", "Partner;Code", "Partner", LinkRows::Maker, Maker},
    {"SIF_ROBE.DB", "SIF_ROBE.DB", "Global", "Code", "Partner", LinkRows::Own, "artikla za šifru"},
    {"SIF_ROBE.DB/Proizvodi", "SIF_ROBE.DB", "Global", "Partner;Code", "Partner", LinkRows::Maker, Maker},
    {"ROBA.DB", "ROBA.DB", "Global", "Code"},
    {"SIF_PART.DB", "SIF_PART.DB", "Lokal", "Partner", "", LinkRows::All, Company},
    {"SIF_PART.DB/Sifra", "SIF_PART.DB", "Lokal", "Sifra", "", LinkRows::All, OwnCode},
    // A system's colours, types and orders find their colours among its manufacturer's.
    {"WSYSTEM.DB", "WSYSTEM.DB", "Lokal", "Code", "", LinkRows::All, Maker, "", "Proizvodi"},
    {"WINGL.DB", "WINGL.DB", "Lokal", "Code", "", LinkRows::All, "artikla za šifru"},
};

// A Register names a link's Link, and Fields holds groups of key.size() fields each. For example,
// POSTA's key "Zemlja;Code" matches PARTNER's "Zemlja;Posta" as one group. BANKE's one-field key
// matches "Banka;InoBanka" as two groups, and a row that holds it in either group counts once.
const std::vector<CodeUse> uses = {
    {"GOVOR.DB", "Global", "ZEMLJA.DB", "Govor", Zemlja, "Sifra"},
    {"GOVOR.DB", "Global", "VALUTA.DB", "Govor", Valuta, "Sifra"},
    {"GOVOR.DB", "Global", "PARTNER.DB", "Jezik", Poduzece, "Sifra"},
    {"GOVOR.DB", "Lokal", "SIF_PART.DB", "Govor", Partner, "Sifra"},
    {"GOVOR.DB", "Global", "MJERE.DB", "Govor", Naziv, ""},
    {"GOVOR.DB", "Global", "IME_PAK.DB", "Govor", Naziv, ""},
    {"GOVOR.DB", "Global", "IME_ATOM.DB", "Govor", Naziv, ""},
    {"GOVOR.DB", "Global", "IME_ROBE.DB", "Govor", Naziv, ""},
    {"GOVOR.DB", "Global", "IME_BOJA.DB", "Govor", Naziv, ""},
    {"ZEMLJA.DB", "Global", "POSTA.DB", "Zemlja", Posta, "Sifra"},
    {"ZEMLJA.DB", "Global", "PARTNER.DB", "Zemlja", Poduzece, "Sifra"},
    {"POSTA.DB", "Global", "PARTNER.DB", "Zemlja;Posta", Poduzece, "Sifra"},
    {"DJELATNO.DB", "Global", "PARTNER.DB", "Djelatnost", Poduzece, "Sifra"},
    {"BANKE.DB", "Global", "PARTNER.DB", "Banka;InoBanka", Poduzece, "Sifra"},
    {"VALUTA.DB", "Global", "PARTNER.DB", "Valuta", Poduzece, "Sifra"},
    {"VALUTA.DB", "Global", "TECAJ.DB", "U_Valutu;Iz_Valute", Tecaj, ""},
    {"ZIRO_RN.DB", "Global", "T_POREZA.DB",
     "ZiroRnRoba;ZiroRnRUC;ZiroRnUsluga;ZiroRnOtpis;ZiroRnPotrosnja;ZiroRnDodVrijednost", GrupaPoreza,
     "Tarifa"},
    {"ZIRO_RN.DB", "Global", "T_CARINE.DB",
     "ZiroRnCarine;ZiroRnEvid;ZiroRnPoreza;ZiroRnPrireza;ZiroRnTrosarine", GrupaCarine, "Tarifa"},
    {"ZIREKI.DB", "Global", "PARTNER.DB", "ZiroRN", Poduzece, "Sifra"},
    {"ZIREKI.DB", "Global", "BANKE.DB", "ZiroRnProvizija;ZiroRnDeviznaDoznaka;ZiroRnKrediti", Banka, "Sifra"},
    {"VRSTE.DB", "Global", "ROBA.DB", "Vrsta", Artikl, "Sifra"},
    {"GRUPE.DB", "Global", "SIF_ROBE.DB", "Grupa", Artikl, "Sifra"},
    {"GRUPE.DB", "Global", "PODGRUPE.DB", "Grupa", Podgrupa, "Sifra"},
    {"PODGRUPE.DB", "Global", "SIF_ROBE.DB", "PodGrupa", Artikl, "Sifra"},
    {"GR_AMORT.DB", "Global", "SIF_ROBE.DB", "Amortizacija", Artikl, "Sifra"},
    {"GR_REVAL.DB", "Global", "SIF_ROBE.DB", "Revalorizacija", Artikl, "Sifra"},
    {"KONTA.DB", "Global", "T_POREZA.DB",
     "KontoRoba;KontoRUC;KontoUsluga;KontoOtpis;KontoPotrosnja;KontoDodVrijednost", GrupaPoreza, "Tarifa"},
    {"KONTA.DB", "Global", "T_CARINE.DB", "KontoCarine;KontoEvid;KontoPoreza;KontoPrireza;KontoTrosarine",
     GrupaCarine, "Tarifa"},
    {"T_POREZA.DB", "Global", "ROBA.DB", "TarifaPoreza", Artikl, "Sifra"},
    {"T_POREZA.DB", "Global", "S_POREZA.DB", "Tarifa", Stopa, ""},
    {"T_CARINE.DB", "Global", "ROBA.DB", "TarifaCarine", Artikl, "Sifra"},
    {"T_CARINE.DB", "Global", "S_CARINE.DB", "Tarifa", Stopa, ""},
    {"JEDINICE.DB", "Global", "ROBA.DB", "JedMj", Artikl, "Sifra"},
    {"JEDINICE.DB", "Global", "PAKUNG.DB", "Jedinica", Pakiranje, "Sifra"},
    {"JEDINICE.DB", "Global", "MJERE.DB", "Jedinica", Naziv, ""},
    {"PAKUNG.DB", "Global", "ROBA.DB", "Pakiranje", Artikl, "Sifra"},
    {"PAKUNG.DB", "Global", "ATOMI.DB", "Pakung", Kolicina, ""},
    {"PAKUNG.DB", "Global", "IME_PAK.DB", "Pakung", Naziv, ""},
    {"PAKUNG.DB", "Global", "IME_ATOM.DB", "Pakung", Naziv, ""},
    {"ATOMI.DB", "Global", "IME_ATOM.DB", "Pakung;Kolicina", Naziv, ""},
    {"PARTNER.DB", "Lokal", "SIF_PART.DB", "Partner", Partner, "Sifra"},
    {"PARTNER.DB", "Global", "FIRME.DB", "Partner", Proizvodjac, "Sifra"},
    {"PARTNER.DB", "Global", "BANKE.DB", "Partner", Banka, "Sifra"},
    {"PARTNER.DB", "Global", "ZIREKI.DB", "Partner", ZiroRacun, "Sifra"},
    {"PARTNER.DB", "Global", "GRUPE.DB", "Partner", Grupa, "Sifra"},
    {"PARTNER.DB", "Global", "SIF_ROBE.DB", "Partner;Proizvodi", Artikl, "Sifra"},
    {"PARTNER.DB", "Global", "SIF_BOJA.DB", "Partner;Proizvodi", Boja, "Sifra"},
    {"PARTNER.DB", "Lokal", "WSYSTEM.DB", "Proizvodi", Sistem, "Sifra"},
    {"FIRME.DB", "Global", "SIF_ROBE.DB", "Proizvodi", Artikl, "Sifra"},
    {"FIRME.DB", "Global", "SIF_BOJA.DB", "Proizvodi", Boja, "Sifra"},
    {"FIRME.DB", "Lokal", "WSYSTEM.DB", "Proizvodi", Sistem, "Sifra"},
    {"BOJE.DB", "Global", "SIF_BOJA.DB", "Code", Boja, "Sifra"},
    {"BOJE.DB", "Global", "IME_BOJA.DB", "Boja", Naziv, ""},
    {"SIF_BOJA.DB/Proizvodi", "Global", "SIF_BOJA.DB", "Proizvodi;Code", Boja, "Sifra"},
    {"SIF_BOJA.DB", "Lokal", "WSYSBOJE.DB", "Boja", Sistem, "Sistem", "WSYSTEM.DB", "Code", "Sifra"},
    {"SIF_BOJA.DB", "Lokal", "WINGL.DB", "Boja", TipProzora, "Sifra"},
    {"SIF_BOJA.DB", "Lokal", "RADNINAL.DB", "Boja", RadniNalog, "Sifra"},
    {"SIF_ROBE.DB", "Global", "WROBA.DB", "Code", ParametriProfila, ""},
    {"SIF_ROBE.DB", "Global", "WROBA_D.DB", "Artikl", VezaProfila, ""},
    // A system's colour offers the profiles of its manufacturer in each profile group.
    {"SIF_ROBE.DB", "Lokal", "WSYSBOJE.DB", SystemArticles, Sistem, "Sistem", "WSYSTEM.DB", "Code", "Sifra",
     "", "", ArticleFinders},
    // A type's own article is one of the articles sold, not of the profile groups.
    {"SIF_ROBE.DB", "Lokal", "WINGL.DB", "Code;ArtiklOkvira", TipProzora, "Sifra", "", "", "", "", "",
     "Grupa"},
    {"SIF_ROBE.DB", "Lokal", "WINO.DB", "ArtiklOkvira", TipProzora, "WTip", "WINGL.DB", "Code", "Sifra"},
    {"SIF_ROBE.DB", "Lokal", "WINP.DB", "ArtiklPrecke", TipProzora, "WTip", "WINGL.DB", "Code", "Sifra"},
    {"SIF_ROBE.DB", "Lokal", "WINPO.DB", "ArtiklPreckeOkvira", TipProzora, "WTip", "WINGL.DB", "Code",
     "Sifra"},
    // An item's glass is one of the glass of its order's manufacturer.
    {"SIF_ROBE.DB", "Lokal", "STAVKERN.DB", "Staklo", StavkaNaloga, "", "", "", "", "", "", ArticleFinders},
    // The other partners' codes of an article reach it through its manufacturer's code.
    {"SIF_ROBE.DB/Proizvodi", "Global", "SIF_ROBE.DB", "Proizvodi;Code", SifraArtikla, "Sifra"},
    {"ROBA.DB", "Global", "SIF_ROBE.DB", "Code", SifraArtikla, "Sifra"},
    {"ROBA.DB", "Global", "IME_ROBE.DB", "Roba", Naziv, ""},
    {"SIF_PART.DB", "Global", "SIF_ROBE.DB", "Partner", Artikl, "Sifra"},
    {"SIF_PART.DB", "Global", "SIF_BOJA.DB", "Partner", Boja, "Sifra"},
    {"SIF_PART.DB", "Global", "GRUPE.DB", "Partner", Grupa, "Sifra"},
    {"SIF_PART.DB", "Lokal", "RADNINAL.DB", "Kupac", RadniNalog, "Sifra"},
    // The installation's own company is found by its partner code at every start.
    {"SIF_PART.DB/Sifra", "Program", "Link.DB", "Sifra", Instalacija, "Opis"},
    {"WSYSTEM.DB", "Lokal", "WINGL.DB", "Sistem", TipProzora, "Sifra"},
    {"WSYSTEM.DB", "Lokal", "RADNINAL.DB", "Sistem", RadniNalog, "Sifra"},
    {"WSYSTEM.DB", "Lokal", "WSYSBOJE.DB", "Sistem", BojaSistema, ""},
    {"WINGL.DB", "Lokal", "STAVKERN.DB", "Tip", StavkaNaloga, "BrojRN", "RADNINAL.DB", "Code", "Sifra",
     "Stavka", "stavka"},
};

// How many names of the users the message lists.
constexpr std::size_t NamesShown = 3;

// The program's own folder, where "Link.DB" lives: the one above the global data folder.
std::optional<std::string> ProgramFolder() {
    // With no global folder there is no program folder. Tables of the "Program" database then open
    // as none and show no uses.
    if (WBegin.GlobalFolder.empty()) return std::nullopt;
    std::filesystem::path global = std::filesystem::path(WBegin.GlobalFolder).lexically_normal();
    // A trailing separator leaves an empty filename, so it is stripped first. For example,
    // "/app/global/" and "/app/global" both give "/app".
    if (global.filename().empty()) global = global.parent_path();
    return global.parent_path().string();
}

std::optional<std::string> FolderOf(const std::string& database) {
    // "Program" is matched case-insensitively; every other name is looked up as a database folder.
    if (base::UpperCase(database) == "PROGRAM") return ProgramFolder();
    const std::optional<Folder> folder = FolderOfDatabase(database);
    if (!folder) return std::nullopt;
    return FolderPath(*folder);
}

// An open of a table in its folder, or none when the table does not exist yet (nothing uses anything then).
struct OpenedTable {
    std::unique_ptr<engine::Table> Table;
    std::unique_ptr<engine::Cursor> Cursor;
    // The field name is matched case-insensitively by a linear search. A missing field throws,
    // naming the table and the field, so the whole check stops with that error.
    int FieldIndex(const std::string& name) const {
        const auto& fields = Table->Fields();
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (base::UpperCase(fields[i].Name) == base::UpperCase(name)) return static_cast<int>(i);
        throw base::Exception("Tablica " + Table->FilePath().filename().string() + " nema polje " + name);
    }
    // The current row's values by field name.
    RowValues Values() const {
        // The returned function reads the row fetched at this call, so it is used before the
        // cursor moves on.
        const engine::Row& row = Cursor->Read();
        return
            [this, &row](const std::string& name) { return row[static_cast<std::size_t>(FieldIndex(name))]; };
    }
};

OpenedTable OpenIn(const std::string& database, const std::string& table) {
    OpenedTable t;
    const std::optional<std::string> path = FolderOf(database);
    // With no folder, or no such table, the result has a null Table, and every caller tests for
    // that.
    if (!path || !engine::TableExists(*path, table)) return t;
    t.Table = engine::Table::Open(*path, table, engine::OpenMode::Shared);
    t.Cursor = t.Table->OpenCursor();
    return t;
}

std::int64_t IntOf(const engine::Value& v) {
    // A value that is not an integer reads as 0, so it matches no real key.
    return v.IsInt() ? v.AsInt() : 0;
}

std::vector<int> FieldIndexes(const OpenedTable& t, const std::string& names) {
    std::vector<int> indexes;
    // The order of the names is kept, so the groups line up with the key's fields.
    for (const std::string& name : LinkFields(names))
        indexes.push_back(t.FieldIndex(name));
    return indexes;
}

bool Empty(const engine::Value& v) {
    // Zero numbers, blank text and null all count as empty; any other value does not.
    if (v.IsInt()) return v.AsInt() == 0;
    if (v.IsFloat()) return v.AsFloat() == 0;
    if (v.IsText()) return base::Trim(v.AsText()).empty();
    return v.IsNull();
}

// The names of another table's rows by their key, for the users that name themselves through it.
std::map<std::int64_t, std::string> NamesByKey(const CodeUse& use) {
    std::map<std::int64_t, std::string> names;
    OpenedTable t = OpenIn(use.Database, use.NameTable);
    if (!t.Table) return names;
    const int key = t.FieldIndex(use.NameTableKey), name = t.FieldIndex(use.NameTableField);
    // When two rows share a key, the later row's name wins. A name that is not text becomes "".
    for (t.Cursor->First(); t.Cursor->OnRow(); t.Cursor->Next()) {
        const engine::Row& row = t.Cursor->Read();
        const engine::Value& v = row[static_cast<std::size_t>(name)];
        names[IntOf(row[static_cast<std::size_t>(key)])] = v.IsText() ? v.AsText() : "";
    }
    return names;
}

// The users' names in the order the using table holds them, each once; alphabetical unless each row is a
// user of its own (its number told after the name).
class UserNames {
public:
    void Add(std::string name) {
        // Empty names and repeated names are skipped, and the first time each name is seen sets
        // its place.
        if (!name.empty() && seen_.insert(name).second) names_.push_back(std::move(name));
    }
    std::vector<std::string> Shown(bool rowOrder) const {
        std::vector<std::string> out = names_;
        // The list is sorted on a copy, so rows added later keep the insertion order in names_.
        if (!rowOrder) std::sort(out.begin(), out.end());
        return out;
    }
    std::size_t Count() const { return names_.size(); }

private:
    std::set<std::string> seen_;
    std::vector<std::string> names_;
};

std::string WithItem(const std::string& name, const std::string& item) {
    // For example, "ALU70" and "stavka 3" give "ALU70 stavka 3". If either part is empty, the
    // other one stands alone.
    return name.empty() || item.empty() ? name + item : name + " " + item;
}

bool SameFolder(const std::string& a, const std::string& b) {
    // Two databases without a known folder both give nullopt, and so they compare equal.
    return FolderOf(a) == FolderOf(b);
}

// The values of the link's fields in the row.
std::vector<engine::Value> KeyOf(const LinkValue& link, const RowValues& row) {
    std::vector<engine::Value> key;
    // The key's fields are read in their order in the link's Key list.
    for (const std::string& f : LinkFields(link.Key))
        key.push_back(row(f));
    return key;
}

bool SameKey(const std::vector<engine::Value>& a, const std::vector<engine::Value>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameLinkValue(a[i], b[i])) return false;
    return true;
}

// Whether two rows have the same values in the fields of the list.
bool SameFields(const std::string& list, const RowValues& a, const RowValues& b) {
    for (const std::string& f : LinkFields(list))
        if (!SameLinkValue(a(f), b(f))) return false;
    return true;
}

// Whether two rows of the register have the same values in the fields of the scope.
bool InScope(const LinkValue& link, const RowValues& a, const RowValues& b) {
    return SameFields(link.Scope, a, b);
}

// Whether the using row holds the key in one of its groups of fields.
bool Holds(const OpenedTable& t, const std::vector<int>& fields, const std::vector<engine::Value>& key) {
    const engine::Row& row = t.Cursor->Read();
    // The fields are walked in steps of key.size(). With a one-field key and three fields there
    // are three groups. Fields left over that cannot fill a whole group are ignored.
    for (std::size_t group = 0; group + key.size() <= fields.size(); group += key.size()) {
        bool all = true;
        for (std::size_t i = 0; all && i < key.size(); ++i)
            all = SameLinkValue(row[static_cast<std::size_t>(fields[group + i])], key[i]);
        if (all) return true;
    }
    return false;
}

// "3 artikla", or with the users' names "2 sistema (ALU70, PVC60)"; "" when nothing uses the key.
std::string UsesIn(const CodeUse& use, const LinkValue& link, const RowValues& owner) {
    OpenedTable t = OpenIn(use.Database, use.Table);
    if (!t.Table) return "";
    const std::vector<engine::Value> key = KeyOf(link, owner);
    const std::vector<int> fields = FieldIndexes(t, use.Fields);
    // The register's own rows in the same table are not its users.
    const bool sameTable = *link.Scope && TableFileKey(use.Table) == TableFileKey(link.Table) &&
                           SameFolder(use.Database, link.Database);
    // An empty NameField means only the count is told, and no names.
    const int nameField = *use.NameField ? t.FieldIndex(use.NameField) : -1;
    const int itemField = *use.ItemField ? t.FieldIndex(use.ItemField) : -1;
    long long count = 0;
    UserNames names;
    std::vector<std::pair<std::int64_t, std::string>> nameKeys; // with the item told after the name
    for (t.Cursor->First(); t.Cursor->OnRow(); t.Cursor->Next()) {
        if (!Holds(t, fields, key) || (sameTable && InScope(link, t.Values(), owner))) continue;
        const engine::Row& row = t.Cursor->Read();
        ++count;
        if (nameField < 0) continue;
        // The item text is the label, a space and the item number, for example "stavka 3".
        const std::string item = itemField < 0
                                     ? ""
                                     : std::string(use.ItemLabel) + " " +
                                           std::to_string(IntOf(row[static_cast<std::size_t>(itemField)]));
        const engine::Value& v = row[static_cast<std::size_t>(nameField)];
        // The keys are collected first, so the name table is read once after the scan and not once
        // per row.
        if (*use.NameTable)
            nameKeys.emplace_back(IntOf(v), item);
        else
            names.Add(WithItem(v.IsText() ? v.AsText() : "", item));
    }
    if (count == 0) return "";
    if (!nameKeys.empty()) {
        const std::map<std::int64_t, std::string> byKey = NamesByKey(use);
        for (const auto& [k, item] : nameKeys) {
            const auto it = byKey.find(k);
            names.Add(WithItem(it == byKey.end() ? "" : it->second, item));
        }
        // Several rows of one user (a system's colours) are that one user.
        if (names.Count() > 0 && itemField < 0) count = static_cast<long long>(names.Count());
    }
    std::string text = CountedText(count, use.What);
    if (names.Count() == 0) return text;
    std::string list;
    std::size_t shown = 0;
    // With an item field the names keep row order, and otherwise they are sorted. At most
    // NamesShown names are listed, so five names give "a, b, c, ...".
    for (const std::string& n : names.Shown(itemField >= 0)) {
        if (shown++ == NamesShown) {
            list += ", ...";
            break;
        }
        list += (list.empty() ? "" : ", ") + n;
    }
    return text + " (" + list + ")";
}

// The link values of a register's table.
std::vector<const LinkValue*> LinksOf(const std::string& tableName, const std::string& databaseName) {
    std::vector<const LinkValue*> found;
    // A database with no known folder matches no link. One table may have several links, as
    // SIF_BOJA.DB does.
    const std::string file = TableFileKey(tableName);
    const std::optional<Folder> folder = FolderOfDatabase(databaseName);
    for (const LinkValue& l : links)
        if (file == l.Table && folder && folder == FolderOfDatabase(l.Database)) found.push_back(&l);
    return found;
}

// Another row of the register holds the same value (within the scope): the value stays defined.
bool KeyKeptByAnotherRow(const LinkValue& link, const RowValues& owner) {
    // The register table is scanned as stored, so the owner's own row normally counts once. Only a
    // second matching row means the value stays defined.
    OpenedTable t = OpenIn(link.Database, link.Table);
    if (!t.Table) return false;
    const std::vector<engine::Value> key = KeyOf(link, owner);
    int same = 0;
    for (t.Cursor->First(); t.Cursor->OnRow(); t.Cursor->Next()) {
        const RowValues row = t.Values();
        // The row being deleted or changed, as stored, is one of them.
        if (HoldsLink(link, row) && SameKey(KeyOf(link, row), key) && InScope(link, row, owner) && ++same > 1)
            return true;
    }
    return false;
}

// What uses the row's value of one link: one text per using table (only the users the filter names).
std::vector<std::string> UsesOfLink(const LinkValue& link, const RowValues& row,
                                    const std::function<bool(const CodeUse&)>& only = {}) {
    std::vector<std::string> found;
    // A row that holds no link value has nothing to lose. A value still held by another row loses
    // nothing either.
    if (!HoldsLink(link, row) || KeyKeptByAnotherRow(link, row)) return found;
    // The filter, when one is given, narrows the uses checked to those it accepts.
    for (const CodeUse& use : uses)
        if (std::string(use.Register) == link.Link && (!only || only(use)))
            if (std::string text = UsesIn(use, link, row); !text.empty()) found.push_back(std::move(text));
    return found;
}

std::string Joined(const std::vector<std::string>& texts) {
    // The texts are joined with ", " in the order given.
    std::string list;
    for (const std::string& text : texts)
        list += (list.empty() ? "" : ", ") + text;
    return list;
}

std::string ValueText(const engine::Value& v) {
    if (v.IsText()) return v.AsText();
    if (v.IsInt()) return std::to_string(v.AsInt());
    // Any value that is not text, an integer or a float shows as "".
    if (v.IsFloat()) return base::FloatToText(v.AsFloat());
    return "";
}

// The code the user knows the row by, as it was stored.
std::string ShownCode(fw::TDataSet& dataSet, bool stored) {
    // The first of these fields that the dataset has gives the code. The stored form uses
    // OldValue, so a changed row is named by its code before the edit.
    for (const char* name : {"Sifra", "Tarifa", "Konto", "Kolicina"})
        if (fw::TField* f = dataSet.FindField(name)) return stored ? ValueText(f->OldValue()) : f->AsString();
    return "";
}

RowValues CurrentValues(fw::TDataSet& dataSet) {
    // The dataset is captured by reference. A field the dataset lacks reads as an empty Value,
    // which counts as empty.
    return [&dataSet](const std::string& name) {
        fw::TField* f = dataSet.FindField(name);
        return f ? f->Value() : engine::Value();
    };
}

RowValues StoredValues(fw::TDataSet& dataSet) {
    return [&dataSet](const std::string& name) {
        fw::TField* f = dataSet.FindField(name);
        return f ? f->OldValue() : engine::Value();
    };
}

} // namespace

const std::vector<LinkValue>& LinkValues() {
    return links;
}

const std::vector<CodeUse>& CodeUses() {
    return uses;
}

std::vector<std::string> LinkFields(const std::string& list) {
    std::vector<std::string> names;
    std::string::size_type start = 0;
    while (start < list.size()) {
        // Empty segments are skipped and names are not trimmed. For example, "a;;b" gives a and b,
        // and "" gives nothing.
        const std::string::size_type end = std::min(list.find(';', start), list.size());
        if (end > start) names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

bool SameLinkValue(const engine::Value& a, const engine::Value& b) {
    // Text is compared trimmed and case-insensitively. Integer and float are compared as numbers,
    // so 3 equals 3.0. Any other pair matches only when both are empty, for example "" and 0,
    // while "5" and 5 differ.
    if (a.IsText() && b.IsText())
        return base::UpperCase(base::Trim(a.AsText())) == base::UpperCase(base::Trim(b.AsText()));
    if ((a.IsInt() || a.IsFloat()) && (b.IsInt() || b.IsFloat())) {
        const double x = a.IsInt() ? static_cast<double>(a.AsInt()) : a.AsFloat();
        const double y = b.IsInt() ? static_cast<double>(b.AsInt()) : b.AsFloat();
        return x == y;
    }
    return Empty(a) && Empty(b);
}

bool HoldsLink(const LinkValue& link, const RowValues& row) {
    // Any empty key field means the row holds no link value. Own rows must belong to the
    // installation's own partner, and Maker rows must have the partner equal to their
    // manufacturer.
    for (const std::string& f : LinkFields(link.Key))
        if (Empty(row(f))) return false;
    switch (link.Rows) {
    case LinkRows::All:
        return true;
    case LinkRows::Own:
        return IntOf(row("Partner")) == WBegin.PodaciPoduzeca.OwnPartner;
    case LinkRows::Maker:
        return IntOf(row("Partner")) == IntOf(row("Proizvodi"));
    }
    return false;
}

std::string CountedText(long long count, const CountedNoun& noun) {
    // The noun form follows the last two digits. 1 and 21 take One, 2–4 and 22 take Few, while 11,
    // 12–14, 0, 5 and 112 take Many.
    const long long ones = count % 10, tens = count % 100;
    const char* form = noun.Many;
    if (ones == 1 && tens != 11)
        form = noun.One;
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        form = noun.Few;
    return std::to_string(count) + " " + form;
}

std::vector<std::string> UsesOfRow(const std::string& tableName, const std::string& databaseName,
                                   const RowValues& field) {
    // The texts of all the table's links are gathered into one list.
    std::vector<std::string> found;
    for (const LinkValue* link : LinksOf(tableName, databaseName))
        for (std::string& text : UsesOfLink(*link, field))
            found.push_back(std::move(text));
    return found;
}

bool TellUsesOfRow(fw::TDataSet& dataSet) {
    auto* table = dynamic_cast<fw::TTable*>(&dataSet);
    // Only tables are checked. An empty dataset, or a row still being inserted, has nothing that
    // can be used yet.
    if (!table || dataSet.IsEmpty() || dataSet.State() == fw::dsInsert) return false;
    const std::vector<std::string> found =
        UsesOfRow(table->TableName(), table->DatabaseName(), CurrentValues(dataSet));
    if (found.empty()) return false;
    const std::string code = ShownCode(dataSet, false);
    ShowInfo("Nije dozvoljeno brisanje šifre" + (code.empty() ? std::string() : " " + code) +
             ",\r\njer je koriste: " + Joined(found) + ".");
    return true;
}

void RefuseDeletingUsedRow(fw::TDataSet& dataSet) {
    // The user has already been told about the uses, so base::Abort only ends the delete.
    if (TellUsesOfRow(dataSet)) throw base::Abort();
}

void RefuseChangingUsedLink(fw::TDataSet& dataSet) {
    auto* table = dynamic_cast<fw::TTable*>(&dataSet);
    // Only a row being edited has stored values to compare with the current ones.
    if (!table || dataSet.State() != fw::dsEdit) return;
    const RowValues stored = StoredValues(dataSet), now = CurrentValues(dataSet);
    for (const LinkValue* link : LinksOf(table->TableName(), table->DatabaseName())) {
        // If the stored row held no value of this link, the edit takes nothing away from any user.
        if (!HoldsLink(*link, stored)) continue;
        // The link value counts as kept only when the key is unchanged and the link's Also fields
        // are unchanged too.
        const bool same = HoldsLink(*link, now) && SameKey(KeyOf(*link, stored), KeyOf(*link, now)) &&
                          SameFields(link->Also, stored, now);
        // The value stays: only the users that find the row by a field the edit changed lose it.
        const auto losing = [&](const CodeUse& use) {
            // This use loses the row only when it names a FindsBy list and the edit changed one of
            // those fields.
            return std::string(use.Register) == link->Link && *use.FindsBy &&
                   !SameFields(use.FindsBy, stored, now);
        };
        // A kept value that no finder loses needs no scan of the using tables.
        if (same && std::none_of(uses.begin(), uses.end(), losing)) continue;
        // A kept value is checked only against the uses that lose it. A changed value is checked
        // against every use of the link.
        const std::vector<std::string> found =
            same ? UsesOfLink(*link, stored, losing) : UsesOfLink(*link, stored);
        if (found.empty()) continue;
        // The first link that has users stops the loop, with the link's own refusal text or the
        // built message.
        if (*link->Refusal) {
            ShowInfo(link->Refusal);
        } else {
            const std::string code = ShownCode(dataSet, true);
            ShowInfo(std::string("Nije dozvoljena promjena ") + link->Change +
                     (code.empty() ? std::string() : " " + code) + ",\r\njer je koriste: " + Joined(found) +
                     ".");
        }
        throw base::Abort();
    }
}

} // namespace app
