#pragma once
// An order's data derived from its items, kept in step below every form: each item's own copy of its window
// type (the catalogue type fitted to the item's width and height in the order's system and colour), the
// order's total ("Iznos") and its "Optimizacija". Every post and delete of an item ("STAVKERN.DB") or of an
// order ("RADNINAL.DB") by any of the program's datasets passes the hooks put here, whatever form or road
// started it. The cutting run, the printouts and the opening of an order's items check the copies against the
// items and bring an order that a cut-short write left out of step back into step.

#include "orders/optima/RadniNalog.h"
#include "windows/storage/WindowTypeStore.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orders {

// Told when an order's colour is not one of its system's colours.
inline constexpr const char* BojaNijeUSistemu =
    "Boja koju ste izabrali ne postoji \r\nu navedenom sistemu!!!\r\n\r\nPonovite odabir boje!!!";

// Puts the hooks on the items' and the orders' tables. Start-up calls it; every reset puts them again.
void UskladjivanjeNaloga();

// An item's row as its copy is made from it.
struct RedStavke {
    std::int32_t RN = 0;
    std::int16_t Stavka = 0;
    std::int32_t Tip = 0;
    std::int16_t Kolicina = 0, Sirina = 0, Visina = 0;
};
// An item asks for a copy once it has a type, a width and a height.
bool TrebaKopiju(const RedStavke& s);
// Why the stored copy is not the item's ("" when it is): missing, or made for another type, width, height,
// system or colour (a copy that records no type is taken at its size). `kopija` nullptr: the item has none.
std::string NeslaganjeKopije(const RedStavke& s, const windows::StanjeKopije* kopija, std::int32_t sistem,
                             std::int32_t boja);

// Brings the stored order into step: every item whose copy is not its own is fitted again, a copy of an item
// that asks for none (or of no item) is deleted, the total is summed anew, and the order is no longer
// optimised when a copy changed. Refits that fail are told; their items are listed, each named. `napredak`
// is told after each item; when it answers true the copies not reached are left as they are (Prekinuto).
struct Uskladjenje {
    bool Nalog = false;                    // the order exists
    bool Promijenjeno = false;             // a copy was written or deleted
    bool Prekinuto = false;                // stopped through `napredak`
    std::vector<std::string> Neuskladjene; // "Stavka N: ..." for each item still out of step
};
Uskladjenje UskladiNalog(std::int32_t rn, const Napredak& napredak = {});

// The copies of the order's items brought into step after its system or colour changed: a copy in another
// system is fitted again, one only of another colour is re-coloured, keeping the designer's changes; the
// order's flag and total are the header post's. When `napredak` stops it, the copies not reached stay as
// they were, to be brought into step by the next run, printout or opening of the order's items (the order is
// already not optimised). False when stopped.
bool UskladiKopijeNaloga(std::int32_t rn, const Napredak& napredak = {});

// The progress shown for one piece of work that may take long: told as Napredak is, answers whether the
// user stopped it.
class Napredovanje {
public:
    virtual ~Napredovanje() = default;
    virtual bool Javi(const std::string& faza, int pozicija, int ukupno) = 0;
};
// What a change of an order's system or colour shows while its copies follow (the program's progress window
// with "Opoziv", once the work has lasted long enough to be noticed); none: nothing is shown and nothing
// stops it. A stop leaves the copies not reached for the next run, printout or opening of the items.
using IzvorNapretka = std::function<std::unique_ptr<Napredovanje>(const std::string& naslov)>;
void PostaviIzvorNapretka(IzvorNapretka izvor);

// What writes cut short by the end of a program left, brought into step when the program opens its tables:
// an order's delete that took the order's row finishes (its items, copies, lists go; a delete that had not
// taken it leaves the order whole), and an order whose copies or total do not agree with its items (an
// item's post cut short) is brought into step as UskladiNalog does. Failures are told.
void DovrsiPrekinutePromjene();

} // namespace orders
