#pragma once
// An item's own copy of its window type: the catalogue type fitted to the item's width and height,
// re-coloured to the order's colour, and stored under the order and item number. No form here.

#include "windows/model/ModelProzora.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orders {

struct StavkaZaPrilagodbu {
    std::int32_t RN = 0;     // the order's Code
    std::int32_t Stavka = 0; // the item number
    std::int32_t Tip = 0;    // the catalogue type's Code
    int Sirina = 0, Visina = 0;
    std::int32_t Sistem = 0, Boja = 0; // the order's
};

// The factors of the last fitting (item size over the type's size).
struct FaktoriPrilagodbe {
    double FaktorSirine = 1, FaktorVisine = 1;
};

// Whether the type can be fitted to the item's size: every element of the fitted copy keeps room inside
// its profiles (no sash or mullion turned inside out, every opening and glazing left open). Empty when
// it can (or when there is no such type to tell of); otherwise the refusal, naming the smallest size the
// type takes at the item's other dimension.
std::string ProvjeriMjere(const StavkaZaPrilagodbu& s);

// Fits the type to the item in the model (emptied first), re-coloured to the order's colour, storing
// nothing. False (told) when it cannot be fitted: the model is then empty.
bool PrilagodiUModel(windows::ModelProzora& model, const StavkaZaPrilagodbu& s,
                     FaktoriPrilagodbe* faktori = nullptr);

// Fits the type to the item in the model (emptied first) and stores it as the item's copy, replacing the
// old one. Returns the new copy's Code, or 0 when nothing was stored (told, also for a size the type
// cannot take); the model is emptied.
std::int32_t PrilagodiStavku(windows::ModelProzora& model, const StavkaZaPrilagodbu& s,
                             FaktoriPrilagodbe* faktori = nullptr);

// The item's stored copy in the order's (new) colour: its articles give way to the colour's, and the changes
// made to the copy in the designer stay. An item without a copy is fitted anew. Returns the new copy's Code,
// or 0 when nothing was stored (told).
std::int32_t PrebojiKopiju(const StavkaZaPrilagodbu& s);

// Fits or re-colours many items, as PrilagodiStavku and PrebojiKopiju do, reading the system, its colours,
// the articles and each catalogue type once and keeping the copy tables open: a whole order costs what its
// items cost. Registers changed meanwhile are seen by the next batch.
class PrilagodbaNaloga {
public:
    PrilagodbaNaloga();
    ~PrilagodbaNaloga();
    PrilagodbaNaloga(const PrilagodbaNaloga&) = delete;
    PrilagodbaNaloga& operator=(const PrilagodbaNaloga&) = delete;
    std::int32_t Prilagodi(windows::ModelProzora& model, const StavkaZaPrilagodbu& s,
                           FaktoriPrilagodbe* faktori = nullptr);
    std::int32_t Preboji(const StavkaZaPrilagodbu& s);

    struct Procitano;

private:
    std::unique_ptr<Procitano> p_;
};

} // namespace orders
