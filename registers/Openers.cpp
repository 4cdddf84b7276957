#include "registers/Openers.h"

#include "app/shell/CodeListOpeners.h"
#include "registers/Artikli.h"
#include "registers/Atomi.h"
#include "registers/Banke.h"
#include "registers/Gkonta.h"
#include "registers/Grupe.h"
#include "registers/Konta.h"
#include "registers/Pakiranja.h"
#include "registers/Partner.h"
#include "registers/PickTarget.h"
#include "registers/PlainRegisters.h"
#include "registers/Sif_Boja.h"
#include "registers/Sif_Part.h"
#include "registers/Stope.h"

namespace registers {

namespace {
PickTarget Target(fw::Form* caller) {
    return PickTargetOf(caller ? caller->ActiveControl() : nullptr);
}
} // namespace

void InstallCodeListOpeners() {
    const std::pair<const char*, void (*)(fw::Form*)> openers[] = {
        {"GOVOR.DB", PrikaziGovore},
        {"ZEMLJA.DB", PrikaziZemlje},
        {"POSTA.DB", PrikaziPoste},
        {"DJELATNO.DB", PrikaziDjelatnosti},
        {"VRSTE.DB", PrikaziVrsteArtikala},
        {"GR_AMORT.DB", PrikaziGrupeAmortizacije},
        {"GR_REVAL.DB", PrikaziGrupeRevalorizacije},
        {"JEDINICE.DB", PrikaziJedinice},
        {"ZIRO_RN.DB", PrikaziZiroRacune},
        {"VALUTA.DB", PrikaziValute},
        {"T_POREZA.DB", PrikaziGrupePoreza},
        {"T_CARINE.DB", PrikaziGrupeCarine},
        {"KONTA.DB", PrikaziGKontniPlan},
        {"KONTA1.DB", PrikaziKontniPlan},
        {"KONTA2.DB", PrikaziKontniPlan},
        {"KONTA3.DB", PrikaziKontniPlan},
        {"KONTA4.DB", PrikaziKontniPlan},
        {"BANKE.DB", PrikaziBanke},
        {"S_POREZA.DB", PrikaziStopePoreza},
        {"S_CARINE.DB", PrikaziStopeCarine},
        {"MJERE.DB", PrikaziMjere},
        {"IME_PAK.DB", PrikaziImenaPakiranja},
        {"IME_ATOM.DB", PrikaziImenaAtoma},
        {"PARTNER.DB", PrikaziPoduzeca},
        {"FIRME.DB", PrikaziFirme},
        {"SIF_PART.DB", PrikaziPartnere},
    };
    for (const auto& [table, opener] : openers)
        app::RegisterCodeListOpener(table, opener);
    // A list per supplier, unit or manufacturer opens on the one the caller's record gives its field (the own
    // company's when it gives none), and there on the record's value.
    app::RegisterCodeListOpener("GRUPE.DB", [](fw::Form* caller) {
        PrikaziGrupeArtikala(caller, Target(caller).ListLink("GRUPE.DB", "PARTNER"));
    });
    app::RegisterCodeListOpener("PODGRUPE.DB", [](fw::Form* caller) {
        const PickTarget t = Target(caller);
        PrikaziPodGrupeArtikala(caller, t.ListLink("PODGRUPE.DB", "PARTNER"),
                                t.ListLink("PODGRUPE.DB", "GRUPA"));
    });
    // A packing is picked among the quantities, on the unit of the caller's record.
    app::RegisterCodeListOpener("ATOMI.DB", [](fw::Form* caller) {
        const PickTarget t = Target(caller);
        PrikaziAtome(caller, t.Value("PAKUNG.DB"), t.ListLink("PAKUNG.DB", "JEDINICA"));
    });
    app::RegisterCodeListOpener("PAKUNG.DB", [](fw::Form* caller) {
        PrikaziPakiranja(caller, Target(caller).ListLink("PAKUNG.DB", "JEDINICA"));
    });
    // The articles picked from another form: the short register of the own company's codes.
    app::RegisterCodeListOpener("SIF_ROBE.DB", [](fw::Form* caller) {
        PrikaziArtikle(caller, 0, Target(caller).ListLink("SIF_ROBE.DB", "PARTNER"));
    });
    // The colours open on the own company's codes, of the manufacturer the caller's record gives.
    app::RegisterCodeListOpener("SIF_BOJA.DB", [](fw::Form* caller) {
        const PickTarget t = Target(caller);
        PrikaziBoje(caller, t.ListLink("SIF_BOJA.DB", "PARTNER"), t.ListLink("SIF_BOJA.DB", "PROIZVODI"));
    });
    app::RegisterCodeListOpener("BOJE.DB", [](fw::Form* caller) { PrikaziBoje(caller, 0, 0); });
}

} // namespace registers
