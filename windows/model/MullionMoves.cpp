/*
 * Limits and applies the moves and thickness changes of one mullion, lying either in the window's
 * list (vlasnik null) or in a sash's list. MaxPomakPrecke measures the free room in one direction.
 * PomakniPrecku clamps a wish to that room and hands a signed delta to RePaintPomak.
 * PromijeniDebljinuPrecke limits growth by both directions' room and hands half of it to
 * RepaintDebljinePrecke. Both repaint steps move, inside Atomicno, the crossing mullions that end
 * on the mullion and, for a window mullion, the sashes whose outer edge rests on it.
 */
#include "windows/model/Axis.h"
#include "windows/model/Snapshot.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace windows {

using namespace detail;

namespace {

constexpr int MarginaSpoja = 30; // a T-joint keeps this much of the mullion that ends on the moved one

// Sashes across the mullion's span whose outer edge touches it: hi1 on m.lo puts the sash before
// the mullion (its Hi side moves), lo1 on m.hi puts it after (its Lo side moves).
std::vector<std::pair<TOkvir*, Strana>> OkviriNaPrecki(ListaOkvira& okviri, const Os& os, const TPrecka& m) {
    std::vector<std::pair<TOkvir*, Strana>> rezultat;
    for (TOkvir& s : okviri) {
        if (!Preklapa(s.*os.plo1, s.*os.phi1, m.*os.plo, m.*os.phi)) continue;
        if (s.*os.hi1 == m.*os.lo) rezultat.emplace_back(&s, Strana::Hi);
        if (s.*os.lo1 == m.*os.hi) rezultat.emplace_back(&s, Strana::Lo);
    }
    return rezultat;
}

// Moves the ends of the crossing mullions that rest on m: those before it by dLo, those after by dHi.
void PomakniSpojeve(ListaPrecki& lista, const Os& os, const TPrecka& m, int dLo, int dHi) {
    // Matching compares each crossing mullion's end with m's faces, so m itself must move only
    // after this runs.
    const Mm mlo = m.*os.lo, mhi = m.*os.hi;
    for (TPrecka& o : lista) {
        if (&o == &m || os.Pomice(o) || !Preklapa(o.*os.plo, o.*os.phi, m.*os.plo, m.*os.phi)) continue;
        if (o.*os.hi == mlo) Dodaj(o.*os.hi, dLo);
        if (o.*os.lo == mhi) Dodaj(o.*os.lo, dHi);
    }
}

} // namespace

// Example: Sirina 1000, DebStoka 60, a vertical window mullion at L 480, R 520 moving right gives
// 940 - 520 = 420. A parallel mullion starting at 700 cuts that to 180, and a crossing one from
// 520 to 600 cuts it to 80 - 30 = 50.
int ModelProzora::MaxPomakPrecke(const TOkvir* vlasnik, const TPrecka* m, int smjer,
                                 const Mjerilo& mj) const {
    if (!m) return 0;
    const Os& os = OsSmjera(smjer);
    if (!os.Pomice(*m)) return 0;
    const bool naprijed = Znak(smjer) > 0;
    const ListaPrecki& lista = ListaZa(vlasnik);
    const int lo = vlasnik ? vlasnik->*os.lo2 : DebStoka;
    const int hi = vlasnik ? vlasnik->*os.hi2 : this->*os.velicina - DebStoka;
    int lim = naprijed ? hi - m->*os.hi : m->*os.lo - lo;
    auto preklapa = [&](const TPrecka& o) { return Preklapa(o.*os.plo, o.*os.phi, m->*os.plo, m->*os.phi); };
    for (const TPrecka& o : lista) {
        if (&o == m || !os.Pomice(o) || !preklapa(o)) continue;
        if (naprijed && o.*os.lo >= m->*os.hi) lim = std::min(lim, o.*os.lo - m->*os.hi);
        if (!naprijed && o.*os.hi <= m->*os.lo) lim = std::min(lim, m->*os.lo - o.*os.hi);
    }
    // Crossing mullions starting at the leading face shorten by the move, so each keeps
    // MarginaSpoja.
    for (const TPrecka& o : lista) {
        if (os.Pomice(o) || !preklapa(o)) continue;
        if (naprijed ? o.*os.lo != m->*os.hi : o.*os.hi != m->*os.lo) continue;
        lim = std::min(lim, o.*os.hi - o.*os.lo - MarginaSpoja);
    }
    if (!vlasnik) {
        for (const TOkvir& s : Okviri) {
            if (!Preklapa(s.*os.plo1, s.*os.phi1, m->*os.plo, m->*os.phi)) continue;
            if (naprijed && s.*os.lo1 == m->*os.hi) {
                lim = std::min(lim, GranicaOkviraNaPrecki(s, os, Strana::Lo, 1, mj));
                // Moving down onto a sash's top: a door leaf on the sill also keeps GranicaPraga.
                if (!os.jeX) lim = std::min(lim, GranicaPraga(*this, s));
            }
            if (!naprijed && s.*os.hi1 == m->*os.lo)
                lim = std::min(lim, GranicaOkviraNaPrecki(s, os, Strana::Hi, -1, mj));
        }
    }
    return std::max(0, lim);
}

void ModelProzora::RePaintPomak(TOkvir* vlasnik, TPrecka* m, int smjer, int delta) {
    if (!m) return;
    const Os& os = OsSmjera(smjer);
    if (!os.Pomice(*m) || delta == 0) return;
    // Sashes are gathered before anything moves, because matching needs m's old faces. Crossing
    // mullions and m follow in that order.
    Atomicno([&] {
        if (!vlasnik)
            for (auto [s, strana] : OkviriNaPrecki(Okviri, os, *m))
                PomakniStranuNaPrecki(*s, os, strana, delta);
        PomakniSpojeve(ListaZa(vlasnik), os, *m, delta, delta);
        Dodaj(m->*os.lo, delta);
        Dodaj(m->*os.hi, delta);
    });
}

int ModelProzora::PomakniPrecku(TOkvir* vlasnik, TPrecka* m, int smjer, int zeljeno, const Mjerilo& mj) {
    const int pomak = std::min(std::max(0, zeljeno), MaxPomakPrecke(vlasnik, m, smjer, mj));
    if (pomak > 0) RePaintPomak(vlasnik, m, smjer, Znak(smjer) * pomak);
    return pomak;
}

void ModelProzora::RepaintDebljinePrecke(TOkvir* vlasnik, TPrecka* m, int delta) {
    if (!m) return;
    const Os& os = m->Vodoravna ? OsY : OsX;
    Atomicno([&] {
        // Example: L 480, R 520, Debljina set to 60, delta 10: noviLo 470, dLo -10, dHi 470 + 60 -
        // 520 = 10.
        const int noviLo = m->*os.lo - delta;
        const int dLo = noviLo - m->*os.lo;
        const int dHi = noviLo + m->Debljina - m->*os.hi;
        if (!vlasnik)
            for (auto [s, strana] : OkviriNaPrecki(Okviri, os, *m))
                PomakniStranuNaPrecki(*s, os, strana, strana == Strana::Hi ? dLo : dHi);
        PomakniSpojeve(ListaZa(vlasnik), os, *m, dLo, dHi);
        Dodaj(m->*os.lo, dLo);
        Dodaj(m->*os.hi, dHi);
    });
}

int ModelProzora::PromijeniDebljinuPrecke(TOkvir* vlasnik, TPrecka* m, int debljina, const Mjerilo& mj) {
    if (!m || debljina < 1) throw base::Abort();
    const Os& os = m->Vodoravna ? OsY : OsX;
    // The old thickness comes from the faces, not from the Debljina field.
    const int stara = m->*os.hi - m->*os.lo;
    int rast = debljina - stara;
    if (rast > 0) {
        const int natrag = MaxPomakPrecke(vlasnik, m, os.jeX ? 1 : 2, mj);
        const int naprijed = MaxPomakPrecke(vlasnik, m, os.jeX ? 3 : 4, mj);
        // Each side takes half the growth, so it is limited to twice the smaller room; shrinking
        // is not limited.
        rast = std::min(rast, 2 * std::min(natrag, naprijed));
    }
    if (rast == 0) return stara;
    Atomicno([&] {
        // With an odd growth, e.g. 40 to 45, rast / 2 is 2: the near side moves 2 and the far side
        // 3.
        m->Debljina = base::Checked16(stara + rast);
        // Half of the growth goes to each side.
        RepaintDebljinePrecke(vlasnik, m, rast / 2);
    });
    return m->Debljina;
}

} // namespace windows
