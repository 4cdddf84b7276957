/*
 * Builds, stores and checks the stamp of a cutting run. OtisakRegistara turns what the run read
 * into named text entries, with each article code it looked up or used as glass under its own key,
 * and OtisakListi adds a digest of the order's rows in RNOPTIMA.DB and RNOPTST.DB. ZapisiOtisak
 * keeps the stamp in a note file per order. OtisakVrijedi reads the header, the system's
 * constants, the colour's articles and the articles anew, rebuilds the stamp for the codes the
 * stored one names, and passes only on an exact match, a read failure counting as none.
 */
#include "orders/optima/OtisakRada.h"

#include "app/data/DataSetServices.h"
#include "app/data/Settings.h"
#include "orders/optima/RezanjeStavke.h"
#include "windows/storage/StoredTable.h"
#include "windows/storage/SwapNote.h"

#include <charconv>
#include <cstdio>

namespace orders {

namespace {

using engine::Value;
using windows::StoredTable;

// One file per order in the local folder: order 1234 gives RNOPTIMA-1234.otisak.
std::filesystem::path Datoteka(std::int32_t rn) {
    return std::filesystem::path(app::FolderPath(app::Folder::Lokal)) /
           ("RNOPTIMA-" + std::to_string(rn) + ".otisak");
}

// Comma-joined with no trailing comma: {5, 0, -3} gives "5,0,-3".
std::string Brojevi(std::initializer_list<std::int64_t> v) {
    std::string t;
    for (const std::int64_t b : v)
        t += (t.empty() ? "" : ",") + std::to_string(b);
    return t;
}

std::string Konstante(const std::optional<KonstanteSistema>& k) {
    // "nema" stands for a register not found, which no list of numbers can equal.
    if (!k) return "nema";
    return Brojevi(
        {k->Razmak, k->Preklapanje, k->SmanjenjeStakla, k->ReznaPila, k->Varenje, k->DodatakNaPrecku});
}

std::string Clanci(const std::optional<BojaSistema>& b) {
    if (!b) return "nema";
    return Brojevi({b->Stok, b->ZStoka, b->ZSM, b->Vrata, b->ZVrata, b->ZVM, b->Okvir, b->ZOkvira, b->ZOM,
                    b->KlizniOkvir, b->ZKlizniOkvir, b->ZKOM, b->Precka, b->ZPrecka, b->ZPM});
}

// The group decides an article's kind of piece and the bar length its bars.
std::string PodaciArtikla(const std::map<std::int32_t, Artikl>* artikli, std::int32_t code) {
    if (!artikli) return "nema";
    const auto it = artikli->find(code);
    if (it == artikli->end()) return "nema";
    const Artikl& a = it->second;
    // The group only when USifRobe is set and the bar length only when UWRobi is, each "-"
    // otherwise: "12,-" for group 12 with no length.
    return (a.USifRobe ? std::to_string(a.Grupa) : "-") + "," + (a.UWRobi ? std::to_string(a.Duzina) : "-");
}

// A value as text that tells its kind, so that no two different rows read alike.
void DodajVrijednost(std::string& t, const Value& v) {
    // Each value gets a letter for its kind and a closing ';', so the integer 7 ("I7;") and the
    // text "7" ("S1:7;") never read alike.
    char b[64];
    if (v.IsNull()) {
        t += "N";
    } else if (v.IsInt()) {
        t += "I" + std::to_string(v.AsInt());
    } else if (v.IsFloat()) {
        // %a writes the double in hexadecimal exactly, so two different values never share a text
        // as rounded decimals could.
        std::snprintf(b, sizeof b, "F%a", v.AsFloat());
        t += b;
    } else if (v.IsBool()) {
        t += v.AsBool() ? "T" : "F";
    } else if (v.IsDate()) {
        t += "D" + std::to_string(v.AsDate());
    } else {
        const std::string& s = v.IsText() ? v.AsText() : v.AsBytes();
        // The length before the characters keeps a ';' inside a text from passing for a boundary:
        // "a;b" gives "S3:a;b;".
        t += (v.IsText() ? "S" : "B") + std::to_string(s.size()) + ":" + s;
    }
    t += ';';
}

// Folds each byte in by xor then multiply, so the result depends on the bytes' order as well as
// their values.
std::uint64_t Fnv(std::uint64_t h, const std::string& t) {
    for (const unsigned char c : t) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string SazetakListi(std::int32_t rn) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const char* ime : {"RNOPTIMA.DB", "RNOPTST.DB"}) {
        StoredTable t(app::FolderPath(app::Folder::Lokal), ime);
        const std::vector<engine::Row> redovi = t.Rows({Value::Int(rn)});
        // The table's name and row count go in before its rows, so a row moved from one list to
        // the other changes the digest.
        h = Fnv(h, std::string(ime) + "#" + std::to_string(redovi.size()) + "\n");
        for (const engine::Row& r : redovi) {
            std::string red;
            for (const Value& v : r)
                DodajVrijednost(red, v);
            h = Fnv(h, red + "\n");
        }
    }
    // Sixteen hex digits and the terminating zero.
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
}

constexpr std::string_view Artikl_ = "artikl.";
// A glass sheet's sizes are the glass run's own reading: only whether the article is there is stamped.
constexpr std::string_view Staklo_ = "staklo.";

std::string PodaciStakla(const std::map<std::int32_t, Artikl>* artikli, std::int32_t code) {
    if (!artikli) return "nema";
    const auto it = artikli->find(code);
    if (it == artikli->end()) return "nema";
    // Presence marks only: "S-" when USifRobe is set and UWRobi is not.
    return std::string(it->second.USifRobe ? "S" : "-") + (it->second.UWRobi ? "W" : "-");
}

// The codes named under a prefix of the stamp's keys; false when one is no number.
bool KodoviIzOtiska(const OtisakRada& otisak, std::string_view prefiks, std::set<std::int32_t>& kodovi) {
    for (const auto& [ime, vrijednost] : otisak) {
        if (!ime.starts_with(prefiks)) continue;
        std::int32_t code = 0;
        const char* od = ime.data() + prefiks.size();
        const auto [kraj, greska] = std::from_chars(od, ime.data() + ime.size(), code);
        // The whole rest of the key must be the number: "artikl.12x" and a bare "artikl." both
        // fail.
        if (greska != std::errc() || kraj != ime.data() + ime.size()) return false;
        kodovi.insert(code);
    }
    return true;
}

} // namespace

OtisakRada OtisakRegistara(const ProcitaniRegistri& r) {
    OtisakRada o;
    o["sistem"] = std::to_string(r.Sistem) + ":" + Konstante(r.Konstante);
    o["boja"] = std::to_string(r.Boja) + ":" + Clanci(r.Clanci);
    // Read from the settings at each call, so a setting changed since the run gives a different
    // entry.
    o["grupe"] = Brojevi(
        {app::Settings.PostavkePrograma.GrupaStoka, app::Settings.PostavkePrograma.GrupaKliznogOkvira});
    for (const std::int32_t a : r.Trazeni)
        o[std::string(Artikl_) + std::to_string(a)] = PodaciArtikla(r.Artikli, a);
    for (const std::int32_t a : r.Stakla)
        o[std::string(Staklo_) + std::to_string(a)] = PodaciStakla(r.Artikli, a);
    return o;
}

OtisakRada OtisakListi(std::int32_t radniNalog, OtisakRada registri) {
    registri["liste"] = SazetakListi(radniNalog);
    return registri;
}

std::optional<OtisakRada> CitajOtisak(std::int32_t radniNalog) {
    return windows::CitajBiljesku(Datoteka(radniNalog));
}

void ZapisiOtisak(std::int32_t radniNalog, const std::optional<OtisakRada>& otisak) {
    if (otisak)
        windows::ZapisiBiljesku(Datoteka(radniNalog), *otisak);
    else
        windows::UkloniBiljesku(Datoteka(radniNalog));
}

bool OtisakVrijedi(std::int32_t radniNalog) {
    try {
        const std::optional<OtisakRada> zapisan = CitajOtisak(radniNalog);
        // No stored stamp: no run vouches for these lists.
        if (!zapisan) return false;
        StoredTable glava(app::FolderPath(app::Folder::Lokal), "RADNINAL.DB");
        glava.Cursor().SetIndex(-1);
        if (!glava.Cursor().FindKey({Value::Int(radniNalog)})) return false;
        const engine::Row g = glava.Cursor().Read();
        ProcitaniRegistri sada;
        sada.Sistem = static_cast<std::int32_t>(glava.Int(g, "Sistem"));
        sada.Boja = static_cast<std::int32_t>(glava.Int(g, "Boja"));
        sada.Konstante = CitajKonstanteSistema(sada.Sistem);
        sada.Clanci = CitajBojuSistema(sada.Sistem, sada.Boja);
        const std::map<std::int32_t, Artikl> artikli = CitajArtikle();
        // Points at the local map, which lives until the comparison below is done.
        sada.Artikli = &artikli;
        // The articles the run looked up and its glass articles are named in its stamp.
        if (!KodoviIzOtiska(*zapisan, Artikl_, sada.Trazeni) ||
            !KodoviIzOtiska(*zapisan, Staklo_, sada.Stakla))
            return false;
        // Map equality needs the same keys with the same values, so any entry added, dropped or
        // changed since the run fails the check.
        return OtisakListi(radniNalog, OtisakRegistara(sada)) == *zapisan;
    } catch (const std::exception&) {
        // A stamp or a table that cannot be read vouches for nothing.
        return false;
    }
}

} // namespace orders
