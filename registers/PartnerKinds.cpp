/*
 * Installs a write hook on PARTNER.DB. When a company row in the Global folder is edited and its
 * Sifra or Zemlja changes, the hook returns a write plan. After the write, that plan walks the
 * local SIF_PART.DB and sets the Drzava letter of each of that company's partner rows. The letter
 * comes from PartnerKind, applied to the new code and country and to the code and country of the
 * program's own company. The hook is installed again through the Forms-layer state reset.
 */
#include "registers/PartnerKinds.h"

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/WBegin.h"
#include "app/data/WriteHooks.h"
#include "base/ProgramState.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "registers/PartnerKind.h"

#include <memory>
#include <string>

namespace registers {

namespace {

// A value that is not text, such as a null old value, counts as an empty string.
std::string TextOf(const engine::Value& v) {
    return v.IsText() ? v.AsText() : std::string();
}

// A value that is not an integer counts as 0, and an int64 value is narrowed to 32 bits.
std::int32_t IntOf(const engine::Value& v) {
    return v.IsInt() ? static_cast<std::int32_t>(v.AsInt()) : 0;
}

// Carries the company's Code and the letter computed when the write was planned.
class KindsOfPartners : public app::WritePlan {
public:
    KindsOfPartners(std::int32_t company, std::string kind) : company_(company), kind_(std::move(kind)) {}

    // Each partner row as the partner form would leave it; a row held elsewhere keeps its letter (its form
    // sets it when the company is left there).
    void Written() override {
        // A fresh table on the local database, scanned from its first row to its last.
        fw::TTable t;
        t.SetDatabaseName("Lokal");
        t.SetTableName("SIF_PART.DB");
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            // Rows of other companies are skipped, and so are rows that already hold the letter,
            // so those rows are never edited or posted.
            if (t.FieldByName("Partner").AsInteger() != company_ ||
                t.FieldByName("Drzava").AsString() == kind_)
                continue;
            try {
                t.Edit();
                t.FieldByName("Drzava").SetAsString(kind_);
                // The letter J also sets Dobavljac to D.
                if (kind_ == "J") t.FieldByName("Dobavljac").SetAsString("D");
                t.Post();
            } catch (const std::exception&) {
                // A failed edit or post is cancelled so the loop can go on to the next row.
                if (t.State() != fw::dsBrowse) t.Cancel();
            }
        }
        t.Close();
    }

private:
    std::int32_t company_;
    std::string kind_;
};

std::unique_ptr<app::WritePlan> PlanKinds(app::TMyTableX& t, fw::TWriteKind kind) {
    // Returns null, meaning nothing to do after the write, for inserts and deletes, for tables
    // outside the Global folder, and for a table without any one of Sifra, Zemlja or Code.
    if (kind != fw::TWriteKind::Edit || app::FolderOfDatabase(t.DatabaseName()) != app::Folder::Global)
        return nullptr;
    const fw::TField* sifra = t.FindField("Sifra");
    const fw::TField* zemlja = t.FindField("Zemlja");
    const fw::TField* code = t.FindField("Code");
    if (!sifra || !zemlja || !code) return nullptr;
    // The plan is made only when the code or the country really changed.
    if (TextOf(sifra->OldValue()) == sifra->AsString() && IntOf(zemlja->OldValue()) == zemlja->AsInteger())
        return nullptr;
    const app::TPodaciPoduzeca& own = app::WBegin.PodaciPoduzeca;
    // The letter is computed here, before the write, from the new values.
    return std::make_unique<KindsOfPartners>(static_cast<std::int32_t>(code->AsInteger()),
                                             PartnerKind(sifra->AsString(),
                                                         static_cast<std::int32_t>(zemlja->AsInteger()),
                                                         own.Sifra, own.Zemlja));
}

} // namespace

void InstallPartnerKinds() {
    app::SetWriteHook("PARTNER.DB", PlanKinds);
}

namespace {
// InstallPartnerKinds is passed to the Forms-layer reset with no reset function of its own.
[[maybe_unused]] const bool reinstalled =
    base::RegisterStateReset(base::StateLayer::Forms, nullptr, InstallPartnerKinds);
}

} // namespace registers
