/*
 * Keeps the order header's derived fields in step with its items: PisiGlavu opens the header
 * table, has PodBravomNaloga find and lock the order's row, and hands a copy of it to a setter
 * that returns whether it changed anything, so an unchanged field is never rewritten. IznosStavki
 * sums IznosReda over the order's items and rounds the sum with ZaokruzenIznos.
 */
#include "orders/optima/GlavaNaloga.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "base/Exceptions.h"
#include "windows/storage/StoredTable.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace orders {

namespace {

using engine::Value;
using windows::StoredTable;

std::filesystem::path Lokal() {
    return app::FolderPath(app::Folder::Lokal);
}

// Reads a numeric field stored either as float or as integer; any other value, null included,
// counts as 0.
double Realni(const StoredTable& t, const engine::Row& r, const char* ime) {
    const Value& v = r.at(static_cast<std::size_t>(t.Field(ime)));
    if (v.IsFloat()) return v.AsFloat();
    return v.IsInt() ? static_cast<double>(v.AsInt()) : 0.0;
}

// Writes one field of the header under its lock; nothing when it holds the value already.
template <class Postavi> void PisiGlavu(std::int32_t rn, const char* poruka, Postavi&& postavi) {
    // Order number 0 names no header, so no table is opened.
    if (rn == 0) return;
    try {
        StoredTable glava(Lokal(), "RADNINAL.DB");
        PodBravomNaloga(glava, rn, [&](const engine::Row& r) {
            engine::Row novi = r;
            if (postavi(glava, novi)) glava.Cursor().Modify(novi);
        });
    } catch (const base::Exception&) {
        // no such order (any more): nothing to keep in step
    } catch (const std::exception& e) {
        app::ShowInfo(std::string(poruka) + "\r\n" + e.what());
    }
}

} // namespace

void PodBravomNaloga(StoredTable& glava, std::int32_t rn, const std::function<void(const engine::Row&)>& f) {
    glava.Cursor().SetIndex(-1);
    if (!glava.Cursor().FindKey({Value::Int(rn)})) throw base::Exception("Radni nalog nije pronađen!!!");
    bool zakljucan = false;
    // Up to ten tries ten milliseconds apart; when all fail, f still runs with zakljucan false, so
    // no unlock is issued for a lock never taken.
    for (int pokusaj = 0; pokusaj < 10 && !zakljucan; ++pokusaj) {
        try {
            glava.Cursor().LockRecord();
            zakljucan = true;
        } catch (const engine::RecordLocked&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    try {
        // Re-read after locking so f sees the row as stored now; the second lookup raises when the
        // order was deleted meanwhile.
        glava.Table().Refresh();
        if (!glava.Cursor().FindKey({Value::Int(rn)})) throw base::Exception("Radni nalog nije pronađen!!!");
        f(glava.Cursor().Read());
    } catch (...) {
        if (zakljucan) glava.Cursor().UnlockRecord();
        throw;
    }
    if (zakljucan) glava.Cursor().UnlockRecord();
}

void OznaciNeoptimiziran(std::int32_t radniNalog) {
    PisiGlavu(radniNalog, "Greška: Ne mogu označiti nalog neoptimiziranim!!!",
              [](const StoredTable& g, engine::Row& r) {
                  // Already cleared: returning false skips the write.
                  if (!g.Bool(r, "Optimizacija")) return false;
                  g.SetBool(r, "Optimizacija", false);
                  return true;
              });
}

bool Optimiziran(std::int32_t radniNalog) {
    StoredTable glava(Lokal(), "RADNINAL.DB");
    glava.Cursor().SetIndex(-1);
    return glava.Cursor().FindKey({Value::Int(radniNalog)}) &&
           glava.Bool(glava.Cursor().Read(), "Optimizacija");
}

double IznosReda(const StoredTable& stavke, const engine::Row& r) {
    // A row lacking a quantity, width or height adds nothing; otherwise quantity 3 at price 12.5
    // gives 37.5.
    if (stavke.Int(r, "Kolicina") <= 0 || stavke.Int(r, "Sirina") <= 0 || stavke.Int(r, "Visina") <= 0)
        return 0;
    return static_cast<double>(stavke.Int(r, "Kolicina")) * Realni(stavke, r, "Cijena");
}

double ZaokruzenIznos(double zbroj) {
    // Below 1e13 the sum times 100 stays under 2^53, where doubles still hold whole numbers
    // exactly; 19.999 becomes 1999.9, rounds to 2000 and returns 20.
    return std::fabs(zbroj) < 1e13 ? std::round(zbroj * 100) / 100 : zbroj;
}

double IznosStavki(std::int32_t radniNalog) {
    StoredTable stavke(Lokal(), "STAVKERN.DB");
    double ukupno = 0;
    for (const engine::Row& r : stavke.Rows({Value::Int(radniNalog)}))
        ukupno += IznosReda(stavke, r);
    return ZaokruzenIznos(ukupno);
}

void ZapisiIznos(std::int32_t radniNalog) {
    PisiGlavu(radniNalog, "Greška: Ne mogu spremiti iznos naloga!!!",
              [&](const StoredTable& g, engine::Row& r) {
                  const double iznos = IznosStavki(radniNalog);
                  const Value& staro = r.at(static_cast<std::size_t>(g.Field("Iznos")));
                  // A stored value that is not a float, such as null or an integer, is always
                  // rewritten as a float.
                  if (staro.IsFloat() && staro.AsFloat() == iznos) return false;
                  r.at(static_cast<std::size_t>(g.Field("Iznos"))) = Value::Float(iznos);
                  return true;
              });
}

} // namespace orders
