#pragma once
// The stamp of a cutting run: what it read of the registers (the system's constants, the profile articles
// of its colour, the article groups of the settings, and of every article it looked up the group and the bar
// length) and a digest of the two lists it wrote. It is kept beside the order's lists; a list is printed
// only while the stamp still matches the registers and the lists as they are stored now, so a register
// changed since by any station, form or program leaves the lists out of date until the next run.

#include "orders/optima/ArtikliRobe.h"
#include "orders/optima/Komadi.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace orders {

// One "name=value" line each.
using OtisakRada = std::map<std::string, std::string>;

// What the run read, from the values it used (never read again: a register changed while the run went
// must not pass for what it cut).
struct ProcitaniRegistri {
    std::int32_t Sistem = 0, Boja = 0;
    std::optional<KonstanteSistema> Konstante;
    std::optional<BojaSistema> Clanci;
    const std::map<std::int32_t, Artikl>* Artikli = nullptr;
    std::set<std::int32_t> Trazeni; // every article code the run looked up
    std::set<std::int32_t> Stakla;  // the glass articles of its panes: whether the registers hold them
};

OtisakRada OtisakRegistara(const ProcitaniRegistri& r);

// The stamp of the run that wrote the order's lists: the registers' part and the digest of the lists as
// stored now. Raises on a table that cannot be read.
OtisakRada OtisakListi(std::int32_t radniNalog, OtisakRada registri);

// The stored stamp of the order's lists (none when no run stamped them); raises when it cannot be read.
std::optional<OtisakRada> CitajOtisak(std::int32_t radniNalog);
// Writes it whole or not at all; none removes it.
void ZapisiOtisak(std::int32_t radniNalog, const std::optional<OtisakRada>& otisak);

// Whether the registers and the lists are still what the stored stamp says. A missing or damaged stamp
// (lists of an older program, a folder put back from an archive) never passes.
bool OtisakVrijedi(std::int32_t radniNalog);

} // namespace orders
