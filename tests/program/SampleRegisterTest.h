#pragma once
// A register test over the sample workshop: every table made, the installation's own company LUMENO, and the
// sample's rows written as the program stages them.

#include "app/tables/StageFolder.h"
#include "app/tables/TableDefinitions.h"
#include "program/SampleWorkshop.h"
#include "tests/registers/RegisterFixture.h"

#include <cstdint>

namespace programtest {

class SampleRegisterTest : public regtest::RegisterTest {
protected:
    // With the link table too when asked (the installation record the start-up reads).
    void StageSample(std::int32_t ownPartner, bool linkTable = false) {
        for (const app::TableDefinition& d : app::GlobalTables())
            Make("Global", d.FileName);
        for (const app::TableDefinition& d : app::LokalTables())
            Make("Lokal", d.FileName);
        Add("Global", "PARTNER.DB", {"Sifra", "Naziv"}, {{"LUMENO", "Lumeno d.o.o."}});
        Add("Lokal", "SIF_PART.DB", {"Sifra", "Dobavljac", "Drzava", "Partner"}, {{"LUMENO", "D", "J", "1"}});
        if (linkTable) app::WriteLinkTable(folder.Path(), {});
        app::WriteSampleWorkshop(ownPartner);
    }
};

} // namespace programtest
