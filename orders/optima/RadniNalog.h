#pragma once
// The cutting runs of one work order on its tables: "OPTIMIZACIJA I" turns the items' copies into the
// profile cutting list ("RNOPTIMA") and the glass list ("RNOPTST"); the glass run lays that list on
// stock sheets, one glass article at a time. The user is told of every fault (app::ShowInfo).

#include "orders/cutting/Optim.h"
#include "orders/cutting/PostavkeStakla.h"
#include "orders/optima/GlavaNaloga.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orders {

// Called with the phase text and how far it is; returning true stops the run.
using Napredak = std::function<bool(const std::string& faza, int pozicija, int ukupno)>;

enum class IshodRada {
    Gotovo,     // both lists written whole; the order's "Optimizacija" is set
    Nepotpuno,  // written, but something is missing from them (told); "Optimizacija" stays off
    Prekinuto,  // stopped by the user: the order's lists are as they were
    Odbijeno,   // the order cannot be run (told); nothing changed
    Neuspjelo,  // failed on the way (told): the order's lists and "Optimizacija" are as they were
    Zastarjelo, // written, but the order changed while it ran (told); "Optimizacija" stays off
};

// One run at a time in this program (a second is refused, told), however it is started.
IshodRada OptimizacijaI(std::int32_t radniNalog, const Napredak& napredak = {});
// Whether a cutting run is going in this program.
bool RadTece();

// Holds this program's one cutting run for the length of a scope; refused (told) while another is going.
class JedanRad {
public:
    JedanRad();
    ~JedanRad();
    JedanRad(const JedanRad&) = delete;
    JedanRad& operator=(const JedanRad&) = delete;
    bool Odbijen() const { return odbijen_; }

private:
    bool odbijen_;
};

// The text of the refusal to print a list of an order that is not optimised.
extern const char* const ListeNisuAzurne;
// The text of the refusal to print a list cut from registers that have changed since (a system's constants,
// its colour's profiles, an article's group or bar length), or from what its run did not stamp.
extern const char* const RegistriPromijenjeni;
// Why the order's cutting and glass lists may not be printed (one of the two texts above), or nullptr while
// they are those of its items and of the registers as they are now.
const char* ZastarjeleListe(std::int32_t radniNalog);

// The sheets of one glass article.
struct ListaStakla {
    std::int32_t Artikl = 0;
    std::string Sifra; // the article's code
    SheetLayout Raspored;
};

// Lays the order's glass list out on sheets, panes free to turn and no kerf. Nothing (told) when the
// order has no glass list, a glass article has no usable sheet size, or the user stops it.
std::optional<std::vector<ListaStakla>>
OptimizacijaStakla(std::int32_t radniNalog, const PostavkeStakla& postavke, const Napredak& napredak = {});

} // namespace orders
