#pragma once
// The order's header fields derived from its items and its runs: "Iznos", the items' total, and
// "Optimizacija", set by a run whose lists are its items' lists and cleared by every change of what the
// lists are cut from. Written beside whatever dataset shows the header, under the header's record lock.

#include "engine/Engine.h"

#include <cstdint>
#include <functional>

namespace windows {
class StoredTable;
}

namespace orders {

// Runs `f` on the order's header row ("RADNINAL") with its record lock held. A station that holds the lock is
// waited for a tenth of a second, then the row is written anyway: the lock only ever guards a moment's write
// here (a run setting the flag), and a header being typed in on another station must not hold up every item
// written meanwhile. Raises base::Exception when there is no such order.
void PodBravomNaloga(windows::StoredTable& glava, std::int32_t rn,
                     const std::function<void(const engine::Row&)>& f);

// Every change of what the order's lists are cut from (an item's quantity, size, type or glass, its copy,
// an item added or deleted, the order's system or colour) calls this: the order is no longer optimised and
// its lists are out of date. A failure is told.
void OznaciNeoptimiziran(std::int32_t radniNalog);
// The order's stored "Optimizacija": its lists are those of its items as they are.
bool Optimiziran(std::int32_t radniNalog);

// The total of the order's stored items: quantity times price of every item with a quantity, a width and a
// height, in cents (ZaokruzenIznos).
double IznosStavki(std::int32_t radniNalog);
// A sum of prices rounded to the cent, as the prices are: the binary fractions' noise of the sum is not
// stored (9900008843,539999 for 9900008843,54). Sums beyond cents' reach are kept as they are.
double ZaokruzenIznos(double zbroj);
// One item's share of it (a row of "STAVKERN").
double IznosReda(const windows::StoredTable& stavke, const engine::Row& red);
// Stores the items' total as the order's "Iznos" when it differs. A failure is told.
void ZapisiIznos(std::int32_t radniNalog);

} // namespace orders
