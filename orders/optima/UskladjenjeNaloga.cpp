#include "orders/optima/UskladjenjeNaloga.h"

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/Dialogs.h"
#include "app/data/WriteHooks.h"
#include "base/Exceptions.h"
#include "base/ProgramState.h"
#include "fw/db/DatabaseError.h"
#include "fw/db/DataSet.h"
#include "orders/optima/GlavaNaloga.h"
#include "orders/optima/OtisakRada.h"
#include "orders/optima/PrilagodbaStavke.h"
#include "windows/storage/StoredTable.h"
#include "windows/storage/SwapNote.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace orders {

namespace {

using engine::Value;
using fw::TWriteKind;
using windows::StoredTable;
namespace fs = std::filesystem;

constexpr const char* NijeDovrseno = "Greška: započeta promjena radnog naloga nije dovršena !!!";

std::filesystem::path Lokal() {
    return app::FolderPath(app::Folder::Lokal);
}

// Only the program's own "Lokal" tables carry the orders; a table of another folder (a copy being
// restored) is written as it is.
bool LokalnaTablica(const app::TMyTableX& t) {
    return app::FolderOfDatabase(t.DatabaseName()) == app::Folder::Lokal;
}

std::int64_t Cijeli(const Value& v) {
    return v.IsInt() ? v.AsInt() : 0;
}

// A field's value in the record being written (`staro`: as stored before the edit); null when the dataset
// has no such field.
Value Polje(const app::TMyTableX& t, const char* ime, bool staro = false) {
    const fw::TField* f = t.FindField(ime);
    if (!f) return {};
    return staro ? f->OldValue() : f->Value();
}

struct GlavaReda {
    std::int32_t Sistem = 0, Boja = 0;
};

std::optional<GlavaReda> CitajGlavu(StoredTable& glava, std::int32_t rn) {
    glava.Cursor().SetIndex(-1);
    if (!glava.Cursor().FindKey({Value::Int(rn)})) return std::nullopt;
    const engine::Row& r = glava.Cursor().Read();
    return GlavaReda{static_cast<std::int32_t>(glava.Int(r, "Sistem")),
                     static_cast<std::int32_t>(glava.Int(r, "Boja"))};
}

RedStavke RedIzTablice(const app::TMyTableX& t, bool staro) {
    RedStavke s;
    s.RN = static_cast<std::int32_t>(Cijeli(Polje(t, "BrojRN", staro)));
    s.Stavka = static_cast<std::int16_t>(Cijeli(Polje(t, "Stavka", staro)));
    s.Tip = static_cast<std::int32_t>(Cijeli(Polje(t, "Tip", staro)));
    s.Kolicina = static_cast<std::int16_t>(Cijeli(Polje(t, "Kolicina", staro)));
    s.Sirina = static_cast<std::int16_t>(Cijeli(Polje(t, "Sirina", staro)));
    s.Visina = static_cast<std::int16_t>(Cijeli(Polje(t, "Visina", staro)));
    return s;
}

RedStavke RedIzReda(const StoredTable& stavke, const engine::Row& r) {
    return {static_cast<std::int32_t>(stavke.Int(r, "BrojRN")),
            stavke.Short(r, "Stavka"),
            static_cast<std::int32_t>(stavke.Int(r, "Tip")),
            stavke.Short(r, "Kolicina"),
            stavke.Short(r, "Sirina"),
            stavke.Short(r, "Visina")};
}

StavkaZaPrilagodbu ZaPrilagodbu(const RedStavke& s, const GlavaReda& g) {
    return {s.RN, s.Stavka, s.Tip, s.Sirina, s.Visina, g.Sistem, g.Boja};
}

// The item's copy made its own again when it is not (told when that fails).
bool PrilagodiAkoTreba(const RedStavke& s, const GlavaReda& g) {
    const std::optional<windows::StanjeKopije> k = windows::StanjeKopijeStavke({s.RN, s.Stavka});
    if (!TrebaKopiju(s)) return k && windows::ObrisiKopiju({s.RN, s.Stavka});
    if (NeslaganjeKopije(s, k ? &*k : nullptr, g.Sistem, g.Boja).empty()) return false;
    windows::ModelProzora model;
    return PrilagodiStavku(model, ZaPrilagodbu(s, g)) != 0;
}

IzvorNapretka izvorNapretka;
[[maybe_unused]] const bool izvorReset =
    base::RegisterStateReset(base::StateLayer::Forms, [] { izvorNapretka = nullptr; });

// The order's flag cleared once per order within a batch of writes.
std::set<std::int32_t> neoptimiziraniUSkupu;
[[maybe_unused]] const bool skupReset =
    base::RegisterStateReset(base::StateLayer::Forms, [] { neoptimiziraniUSkupu.clear(); });

void NijeOptimiziran(std::int32_t rn) {
    if (app::InWriteBatch()) {
        if (!neoptimiziraniUSkupu.insert(rn).second) return;
        app::AfterWrites("Optimizacija u skupu", [] { neoptimiziraniUSkupu.clear(); });
    }
    OznaciNeoptimiziran(rn);
}

void IznosNakonPisanja(std::int32_t rn) {
    app::AfterWrites("Iznos " + std::to_string(rn), [rn] { ZapisiIznos(rn); });
}

// ------------------------------------------------------------------------------------------ items

const char* const NalogObrisan = "Nalog je u međuvremenu obrisao drugi korisnik.\r\nStavka nije spremljena.";

const char* const MjereStavke[][2] = {{"Kolicina", "Količina"}, {"Sirina", "Širina"}, {"Visina", "Visina"}};

// A quantity or size is a positive number; one that an item had is not taken away again. A refusal of these
// rules is told and ends the write silently: a post tried again would only be refused again.
void ProvjeriKolicine(const app::TMyTableX& t, TWriteKind kind) {
    // An item is found, and its copy kept, by its number.
    if (Cijeli(Polje(t, "Stavka")) <= 0) app::AbortWithMessage("Morate unijeti: Stavka !!!");
    // A type an item had is not taken away again either: its copy and its place in the lists hang on it.
    if (kind == TWriteKind::Edit && Polje(t, "Tip").IsNull() && Cijeli(Polje(t, "Tip", true)) != 0)
        app::AbortWithMessage("Morate unijeti: Tip prozora !!!");
    for (const auto& [polje, naziv] : MjereStavke) {
        const Value v = Polje(t, polje);
        if (v.IsInt() && v.AsInt() <= 0)
            app::AbortWithMessage(std::string(naziv) + " mora biti veća od nule !!!");
        if (kind == TWriteKind::Edit && v.IsNull() && Cijeli(Polje(t, polje, true)) > 0)
            app::AbortWithMessage(std::string("Morate unijeti: ") + naziv + " !!!");
    }
}

// The order an appended item belongs to, read under the order's lock, which the item's plan holds until the
// item is written: an order deleted meanwhile takes no item. A header another station is typing in holds
// its lock longer than a moment; the order's presence is then all that is checked.
struct NalogStavke {
    StoredTable Glava{Lokal(), "RADNINAL.DB"};
    bool Zakljucan = false;
    ~NalogStavke() {
        if (Zakljucan) Glava.Cursor().UnlockRecord();
    }
    // The flag cleared through the lock held (the cursor is on the order).
    void NijeOptimiziran() {
        engine::Row r = Glava.Cursor().Read();
        if (!Glava.Bool(r, "Optimizacija")) return;
        Glava.SetBool(r, "Optimizacija", false);
        Glava.Cursor().Modify(r);
    }
};

std::unique_ptr<NalogStavke> ZakljucajNalog(std::int32_t rn) {
    auto n = std::make_unique<NalogStavke>();
    engine::Cursor& c = n->Glava.Cursor();
    c.SetIndex(-1);
    for (int pokusaj = 0; pokusaj < 10 && !n->Zakljucan; ++pokusaj) {
        if (!c.FindKey({Value::Int(rn)})) break;
        try {
            c.LockRecord();
            n->Zakljucan = true;
        } catch (const engine::RecordLocked&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    n->Glava.Table().Refresh();
    if (!c.FindKey({Value::Int(rn)})) app::AbortWithMessage(NalogObrisan);
    return n;
}

bool Promijenjeno(const app::TMyTableX& t, const char* polje) {
    return !(Polje(t, polje) == Polje(t, polje, true));
}

class PlanStavke : public app::WritePlan {
public:
    PlanStavke(app::TMyTableX& t, TWriteKind kind) : kind_(kind) {
        novi_ = RedIzTablice(t, kind == TWriteKind::Delete);
        stari_ = kind == TWriteKind::Edit ? RedIzTablice(t, true) : novi_;
        if (novi_.RN == 0) {
            // An item of no order (appended under an order deleted meanwhile) is never stored.
            if (kind != TWriteKind::Delete) app::AbortWithMessage(NalogObrisan);
            return;
        }
        if (kind == TWriteKind::Delete) {
            NijeOptimiziran(novi_.RN);
            return;
        }
        ProvjeriKolicine(t, kind);
        if (kind == TWriteKind::Insert) nalog_ = ZakljucajNalog(novi_.RN);
        const bool mjere = kind == TWriteKind::Insert || Promijenjeno(t, "BrojRN") ||
                           Promijenjeno(t, "Tip") || Promijenjeno(t, "Sirina") || Promijenjeno(t, "Visina");
        if (mjere && TrebaKopiju(novi_)) {
            StoredTable glava(Lokal(), "RADNINAL.DB");
            if (const auto g = CitajGlavu(glava, novi_.RN)) {
                const std::string odbijeno = ProvjeriMjere(ZaPrilagodbu(novi_, *g));
                if (!odbijeno.empty()) app::AbortWithMessage(odbijeno);
            }
        }
        provjeriKopiju_ = mjere || Promijenjeno(t, "Stavka");
        iznos_ = mjere || Promijenjeno(t, "Kolicina") || Promijenjeno(t, "Cijena");
        // What the lists are cut from changes: the flag goes first, so that a write cut short errs toward
        // "not current".
        if (nalog_)
            nalog_->NijeOptimiziran();
        else if (mjere || Promijenjeno(t, "Stavka") || Promijenjeno(t, "Kolicina") ||
                 Promijenjeno(t, "Staklo"))
            NijeOptimiziran(novi_.RN);
        if (stari_.RN != novi_.RN && stari_.RN != 0) NijeOptimiziran(stari_.RN);
    }

    void Written() override {
        nalog_.reset();
        if (novi_.RN == 0) return;
        if (kind_ == TWriteKind::Delete) {
            windows::ObrisiKopiju({novi_.RN, novi_.Stavka});
            return IznosNakonPisanja(novi_.RN);
        }
        if (kind_ == TWriteKind::Edit && stari_.RN != 0 && stari_.RN != novi_.RN) {
            windows::ObrisiKopiju({stari_.RN, stari_.Stavka});
            IznosNakonPisanja(stari_.RN);
        } else if (kind_ == TWriteKind::Edit && stari_.Stavka != novi_.Stavka) {
            // The copy goes with its item, once the item's own write passed.
            windows::PrenumerirajKopiju({novi_.RN, stari_.Stavka}, novi_.Stavka);
        }
        if (provjeriKopiju_) {
            StoredTable glava(Lokal(), "RADNINAL.DB");
            if (const auto g = CitajGlavu(glava, novi_.RN); g && PrilagodiAkoTreba(novi_, *g))
                NijeOptimiziran(novi_.RN);
        }
        if (iznos_) IznosNakonPisanja(novi_.RN);
    }

    void Refused() noexcept override { nalog_.reset(); }

private:
    TWriteKind kind_;
    RedStavke novi_, stari_;
    std::unique_ptr<NalogStavke> nalog_;
    bool provjeriKopiju_ = false;
    bool iznos_ = false;
};

std::unique_ptr<app::WritePlan> PlanirajStavku(app::TMyTableX& t, TWriteKind kind) {
    if (!LokalnaTablica(t)) return nullptr;
    return std::make_unique<PlanStavke>(t, kind);
}

// ------------------------------------------------------------------------------------------ orders

// Every item of the order locked, each by a cursor of its own, so that none is being changed while the order
// goes: another station's hold refuses the order's delete before anything is touched.
struct StavkeNaloga {
    StoredTable Stavke{Lokal(), "STAVKERN.DB"};
    std::vector<std::unique_ptr<engine::Cursor>> Brave;
};

std::unique_ptr<StavkeNaloga> ZakljucajStavke(std::int32_t rn) {
    auto s = std::make_unique<StavkeNaloga>();
    s->Stavke.Table().Refresh();
    for (const engine::Row& r : s->Stavke.Rows({Value::Int(rn)})) {
        auto c = s->Stavke.Table().OpenCursor();
        if (!c->FindKey({Value::Int(rn), r[static_cast<std::size_t>(s->Stavke.Field("Stavka"))]})) continue;
        fw::EngineCall([&] { c->LockRecord(); });
        s->Brave.push_back(std::move(c));
    }
    return s;
}

// The header's derived fields are never taken from a dataset's view of them: the total is the items', and
// the flag is what the runs and the item changes stored, off once the system or the colour changes.
void PostaviIzvedenaPolja(app::TMyTableX& t, std::int32_t rn, bool sustavIliBoja) {
    fw::TField* iznos = t.FindField("Iznos");
    fw::TField* zastavica = t.FindField("Optimizacija");
    const double ukupno = rn == 0 ? 0 : IznosStavki(rn);
    if (iznos && (iznos->IsNull() || iznos->AsFloat() != ukupno)) iznos->SetAsFloat(ukupno);
    const bool gotovo = rn != 0 && !sustavIliBoja && Optimiziran(rn);
    if (zastavica && (zastavica->IsNull() || zastavica->AsBoolean() != gotovo))
        zastavica->SetAsBoolean(gotovo);
}

// The note an order's delete leaves while it goes: written once every item is locked, before the order's row
// goes. The order's row gone is the delete done; whoever finds the note then (the deleting station, or the
// next start after a station died) deletes what the order held. Found over an order still there, the delete
// never happened and the note goes.
fs::path BiljeskaBrisanja(std::int32_t rn) {
    return Lokal() / ("RADNINAL-" + std::to_string(rn) + ".brisanje");
}

// What an order that went held: its cutting list and the run's stamp, its copies, and its items last (while
// any item is left, the next start finds the order's rest by it); its glass list stays, as it always has.
// `stavke`: the items' locks, held until they go.
void ObrisiSadrzajNaloga(std::int32_t rn, StavkeNaloga* stavke) {
    const engine::Key k{Value::Int(rn)};
    StoredTable(Lokal(), "RNOPTIMA.DB").DeleteRows(k);
    ZapisiOtisak(rn, std::nullopt);
    if (!windows::ObrisiKopijeNaloga(rn)) throw base::Abort(); // told
    if (stavke)
        stavke->Stavke.Table().DeleteRows(k, k);
    else
        StoredTable(Lokal(), "STAVKERN.DB").DeleteRows(k);
}

// The types of the catalogue by their Code, each with its system.
std::map<std::int64_t, std::int64_t> SistemiTipova() {
    std::map<std::int64_t, std::int64_t> sistemi;
    StoredTable tipovi(Lokal(), "WINGL.DB");
    for (tipovi.Cursor().First(); tipovi.Cursor().OnRow(); tipovi.Cursor().Next()) {
        const engine::Row& r = tipovi.Cursor().Read();
        sistemi[tipovi.Int(r, "Code")] = tipovi.Int(r, "Sistem");
    }
    return sistemi;
}

// An order's colour is one of its system's colours, and its items' types are types of its system: the form
// checks the colour as it is chosen, and here a header written by any road (a system chosen after the
// colour, say) is refused when they do not fit, told and changing nothing.
void ProvjeriSistemIBoju(const app::TMyTableX& t, TWriteKind kind, std::int32_t rn) {
    const bool nov = kind == TWriteKind::Insert;
    const bool sustav = nov || Promijenjeno(t, "Sistem");
    if (!sustav && !Promijenjeno(t, "Boja")) return;
    const std::int64_t s = Cijeli(Polje(t, "Sistem")), b = Cijeli(Polje(t, "Boja"));
    if (s != 0 && b != 0) {
        StoredTable boje(Lokal(), "WSYSBOJE.DB");
        boje.Cursor().SetIndex(-1);
        if (!boje.Cursor().FindKey({Value::Int(s), Value::Int(b)})) {
            app::ShowInfo(BojaNijeUSistemu);
            throw base::Abort();
        }
    }
    // Only a new system asks about the types: a colour alone leaves them where they are.
    if (nov || !sustav || rn == 0 || s == 0) return;
    const std::map<std::int64_t, std::int64_t> sistemi = SistemiTipova();
    StoredTable stavke(Lokal(), "STAVKERN.DB");
    std::string tudje;
    int broj = 0;
    for (const engine::Row& r : stavke.Rows({Value::Int(rn)})) {
        const auto tip = sistemi.find(stavke.Int(r, "Tip"));
        // A type not yet given to a system is drawn in the order's, whichever it is.
        if (stavke.Int(r, "Tip") == 0 || (tip != sistemi.end() && (tip->second == s || tip->second == 0)))
            continue;
        if (++broj <= 3) tudje += (tudje.empty() ? "" : ", ") + std::to_string(stavke.Int(r, "Stavka"));
    }
    if (broj == 0) return;
    app::ShowInfo("Nije dozvoljena promjena sistema naloga,\r\njer tipovi prozora stavki (" + tudje +
                  (broj > 3 ? ", ..." : "") + ") nisu tipovi tog sistema.");
    throw base::Abort();
}

class PlanNaloga : public app::WritePlan {
public:
    PlanNaloga(app::TMyTableX& t, TWriteKind kind) : kind_(kind) {
        rn_ = static_cast<std::int32_t>(Cijeli(Polje(t, "Code", kind != TWriteKind::Insert)));
        if (kind == TWriteKind::Delete) {
            if (rn_ == 0) return;
            stavke_ = ZakljucajStavke(rn_);
            windows::ZapisiBiljesku(BiljeskaBrisanja(rn_), {{"RN", std::to_string(rn_)}});
            biljeska_ = true;
            return;
        }
        // A colour the order had is not taken away again: its items' copies are made in it, and a copy
        // re-coloured to no colour has no profiles to be cut from. Refused as an item's type is.
        if (kind == TWriteKind::Edit && Cijeli(Polje(t, "Boja")) == 0 && Cijeli(Polje(t, "Boja", true)) != 0)
            app::AbortWithMessage("Morate unijeti: Boja !!!");
        ProvjeriSistemIBoju(t, kind, rn_);
        sustav_ = kind == TWriteKind::Edit && Promijenjeno(t, "Sistem");
        boja_ = kind == TWriteKind::Edit && Promijenjeno(t, "Boja");
        PostaviIzvedenaPolja(t, kind == TWriteKind::Insert ? 0 : rn_, sustav_ || boja_);
    }

    void Written() override {
        if (kind_ == TWriteKind::Delete) return ObrisiSadrzaj();
        if (rn_ == 0 || !(sustav_ || boja_)) return;
        // The header says "not optimised" already: a stop leaves the copies not reached to the checks.
        const std::unique_ptr<Napredovanje> p =
            izvorNapretka ? izvorNapretka(sustav_ ? "Promjena sistema naloga" : "Promjena boje naloga")
                          : nullptr;
        UskladiKopijeNaloga(
            rn_, p ? Napredak([&p](const std::string& f, int poz, int uk) { return p->Javi(f, poz, uk); })
                   : Napredak{});
    }

    void Refused() noexcept override {
        stavke_.reset();
        if (!biljeska_) return;
        try {
            windows::UkloniBiljesku(BiljeskaBrisanja(rn_));
        } catch (const std::exception&) {
            // a note over an order still there is taken away by the next start
        }
    }

private:
    // The order went: its items, their copies and its cutting lists go with it; what fails is left to the
    // next start, by the note.
    void ObrisiSadrzaj() {
        if (rn_ == 0) return;
        try {
            ObrisiSadrzajNaloga(rn_, stavke_.get());
            stavke_.reset();
            windows::UkloniBiljesku(BiljeskaBrisanja(rn_));
        } catch (const std::exception& e) {
            stavke_.reset();
            if (!base::IsSilent(e))
                app::ShowInfo(std::string("Greška: stavke obrisanog naloga nisu obrisane!!!\r\n") + e.what());
        }
    }

    TWriteKind kind_;
    std::int32_t rn_ = 0;
    bool sustav_ = false, boja_ = false, biljeska_ = false;
    std::unique_ptr<StavkeNaloga> stavke_;
};

std::unique_ptr<app::WritePlan> PlanirajNalog(app::TMyTableX& t, TWriteKind kind) {
    if (!LokalnaTablica(t)) return nullptr;
    return std::make_unique<PlanNaloga>(t, kind);
}

void PostaviKuke() {
    app::SetWriteHook("STAVKERN.DB", PlanirajStavku);
    app::SetWriteHook("RADNINAL.DB", PlanirajNalog);
}

[[maybe_unused]] const bool kukeNaStartu =
    base::RegisterStateReset(base::StateLayer::Forms, nullptr, PostaviKuke);

} // namespace

void UskladjivanjeNaloga() {
    PostaviKuke();
}

void PostaviIzvorNapretka(IzvorNapretka izvor) {
    izvorNapretka = std::move(izvor);
}

bool TrebaKopiju(const RedStavke& s) {
    return s.Tip != 0 && s.Sirina > 0 && s.Visina > 0;
}

std::string NeslaganjeKopije(const RedStavke& s, const windows::StanjeKopije* kopija, std::int32_t sistem,
                             std::int32_t boja) {
    const std::string stavka = "Stavka " + std::to_string(s.Stavka) + ": ";
    if (!TrebaKopiju(s)) return kopija ? stavka + "stavka bez tipa ili mjera ima kopiju tipa" : "";
    if (!kopija) return stavka + "nema kopiju tipa prozora";
    if (kopija->Tip != 0 && kopija->Tip != s.Tip) return stavka + "kopija je drugog tipa prozora";
    if (kopija->Sirina != s.Sirina || kopija->Visina != s.Visina)
        return stavka + "kopija je mjere " + std::to_string(kopija->Sirina) + " x " +
               std::to_string(kopija->Visina) + ", a stavka " + std::to_string(s.Sirina) + " x " +
               std::to_string(s.Visina);
    if (kopija->Sistem != sistem || kopija->Boja != boja) return stavka + "kopija je drugog sistema ili boje";
    return {};
}

namespace {

constexpr const char* FazaKopija = "Usklađivanje kopija stavki s nalogom...";

// Every item's copy made its own in the order's system and colour; what is left of the copies no item has
// goes. Refits that fail are listed in `u`. False when stopped: what was not reached stays as it was.
bool UskladiKopije(std::int32_t rn, const GlavaReda& g, Uskladjenje& u, const Napredak& napredak) {
    std::map<std::int32_t, windows::StanjeKopije> kopije = windows::KopijeNaloga(rn);
    StoredTable stavke(Lokal(), "STAVKERN.DB");
    const std::vector<engine::Row> redovi = stavke.Rows({Value::Int(rn)});
    const int ukupno = static_cast<int>(redovi.size());
    windows::ModelProzora model;
    PrilagodbaNaloga prilagodba;
    // Told only of the items that take work: an order in step shows no progress.
    bool javljeno = false;
    for (int i = 0; i < ukupno; ++i) {
        const RedStavke s = RedIzReda(stavke, redovi[static_cast<std::size_t>(i)]);
        // Taken out of the map: what is left there afterwards are copies no item has.
        std::optional<windows::StanjeKopije> kopija;
        if (const auto k = kopije.find(s.Stavka); k != kopije.end()) {
            kopija = k->second;
            kopije.erase(k);
        }
        if (NeslaganjeKopije(s, kopija ? &*kopija : nullptr, g.Sistem, g.Boja).empty()) continue;
        javljeno = napredak != nullptr;
        if (napredak && napredak(FazaKopija, i, ukupno)) return false;
        u.Promijenjeno = true;
        // A copy only of another colour keeps what the designer made of it.
        const bool boja = kopija && kopija->Sistem == g.Sistem &&
                          NeslaganjeKopije(s, &*kopija, g.Sistem, kopija->Boja).empty();
        if (!TrebaKopiju(s) ? windows::ObrisiKopiju({rn, s.Stavka})
            : boja          ? prilagodba.Preboji(ZaPrilagodbu(s, g)) != 0
                            : prilagodba.Prilagodi(model, ZaPrilagodbu(s, g)) != 0)
            continue;
        const auto nova = windows::StanjeKopijeStavke({rn, s.Stavka});
        const std::string razlog = NeslaganjeKopije(s, nova ? &*nova : nullptr, g.Sistem, g.Boja);
        if (!razlog.empty()) u.Neuskladjene.push_back(razlog);
    }
    // Copies under a number no item has belong to nothing.
    for (const auto& [rns, kopija] : kopije) {
        u.Promijenjeno = true;
        windows::ObrisiKopiju({rn, rns});
    }
    if (javljeno) napredak(FazaKopija, ukupno, ukupno);
    return true;
}

} // namespace

Uskladjenje UskladiNalog(std::int32_t rn, const Napredak& napredak) {
    Uskladjenje u;
    StoredTable glava(Lokal(), "RADNINAL.DB");
    const std::optional<GlavaReda> g = CitajGlavu(glava, rn);
    if (!g) return u;
    u.Nalog = true;
    u.Prekinuto = !UskladiKopije(rn, *g, u, napredak);
    if (u.Promijenjeno) OznaciNeoptimiziran(rn);
    ZapisiIznos(rn);
    return u;
}

bool UskladiKopijeNaloga(std::int32_t rn, const Napredak& napredak) {
    StoredTable glava(Lokal(), "RADNINAL.DB");
    const std::optional<GlavaReda> g = CitajGlavu(glava, rn);
    if (!g) return true;
    Uskladjenje u;
    return UskladiKopije(rn, *g, u, napredak);
}

namespace {

// The deletes a station began and did not finish: an order gone takes its rest now, a note over an order
// still there goes.
void DovrsiBrisanja() {
    std::vector<fs::path> biljeske;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Lokal(), ec))
        if (e.path().extension() == ".brisanje") biljeske.push_back(e.path());
    for (const fs::path& file : biljeske) {
        try {
            const std::optional<windows::BiljeskaZamjene> b = windows::CitajBiljesku(file);
            if (!b) continue;
            const auto rn = static_cast<std::int32_t>(windows::BrojIzBiljeske(*b, "RN", file));
            StoredTable glava(Lokal(), "RADNINAL.DB");
            if (!CitajGlavu(glava, rn)) ObrisiSadrzajNaloga(rn, nullptr);
            windows::UkloniBiljesku(file);
        } catch (const std::exception& e) {
            if (!base::IsSilent(e)) app::ShowInfo(std::string(NijeDovrseno) + "\r\n" + e.what());
        }
    }
}

struct StanjeNaloga {
    GlavaReda Glava;
    double Iznos = 0;
};

} // namespace

void DovrsiPrekinutePromjene() {
    DovrsiBrisanja();
    std::map<std::int32_t, StanjeNaloga> nalozi;
    {
        StoredTable glava(Lokal(), "RADNINAL.DB");
        for (glava.Cursor().First(); glava.Cursor().OnRow(); glava.Cursor().Next()) {
            const engine::Row& r = glava.Cursor().Read();
            const Value& iznos = r.at(static_cast<std::size_t>(glava.Field("Iznos")));
            nalozi[static_cast<std::int32_t>(glava.Int(r, "Code"))] = {
                {static_cast<std::int32_t>(glava.Int(r, "Sistem")),
                 static_cast<std::int32_t>(glava.Int(r, "Boja"))},
                // An empty total is a total of nothing.
                iznos.IsFloat() ? iznos.AsFloat()
                : iznos.IsInt() ? static_cast<double>(iznos.AsInt())
                                : 0.0};
        }
    }
    // An item's post cut short leaves its copy or the total behind the item; an order's delete cut short
    // before its note (another station took the note away meanwhile) leaves items or copies of no order.
    std::map<std::pair<std::int32_t, std::int32_t>, windows::StanjeKopije> kopije = windows::SveKopije();
    std::set<std::int32_t> neuskladjeni, napusteni;
    std::map<std::int32_t, double> iznosi;
    {
        StoredTable stavke(Lokal(), "STAVKERN.DB");
        for (stavke.Cursor().First(); stavke.Cursor().OnRow(); stavke.Cursor().Next()) {
            const engine::Row& r = stavke.Cursor().Read();
            const RedStavke s = RedIzReda(stavke, r);
            const auto n = nalozi.find(s.RN);
            if (n == nalozi.end()) {
                napusteni.insert(s.RN);
                continue;
            }
            iznosi[s.RN] += IznosReda(stavke, r);
            const auto k = kopije.find({s.RN, s.Stavka});
            if (!NeslaganjeKopije(s, k == kopije.end() ? nullptr : &k->second, n->second.Glava.Sistem,
                                  n->second.Glava.Boja)
                     .empty())
                neuskladjeni.insert(s.RN);
            if (k != kopije.end()) kopije.erase(k);
        }
    }
    for (const auto& [stavka, kopija] : kopije)
        (nalozi.count(stavka.first) ? neuskladjeni : napusteni).insert(stavka.first);
    for (const auto& [rn, n] : nalozi)
        if (n.Iznos != ZaokruzenIznos(iznosi[rn])) neuskladjeni.insert(rn);
    for (const std::int32_t rn : napusteni) {
        try {
            ObrisiSadrzajNaloga(rn, nullptr);
        } catch (const std::exception& e) {
            if (!base::IsSilent(e)) app::ShowInfo(std::string(NijeDovrseno) + "\r\n" + e.what());
        }
    }
    for (const std::int32_t rn : neuskladjeni)
        UskladiNalog(rn);
}

} // namespace orders
