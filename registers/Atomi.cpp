/*
 * Keeps a data module of three chained tables (units, the packing modes of the current unit, and
 * the quantities of the current packing mode) and a form that edits the quantities.
 * KreirajModulAtoma makes the module once and opens its tables on every call. PrikaziAtome runs it
 * first and then opens the form with the caller's packing mode and unit, which PositionOnCaller
 * uses to place all three tables. Posts and deletes of quantities report back to the packing
 * table. Hiding the form closes the module's tables, and showing it again refreshes them.
 */
#include "registers/Atomi.h"

#include "app/data/DataSetServices.h"
#include "app/shell/FormOpener.h"
#include "app/shell/Splash.h"
#include "base/Finally.h"
#include "base/ProgramState.h"
#include "fw/db/FieldClasses.h"
#include "registers/OwnedKey.h"
#include "registers/Pakiranja.h"

namespace registers {

AtomiForms Atomi;

namespace {

// A state reset at the Forms layer clears both pointers, so the next use makes the module again.
[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { Atomi = AtomiForms(); });

using engine::Value;

// Every table of the module reads the "Global" database and is ordered by the given index fields.
kit::TMyTable* ModuleTable(fw::Component* owner, const char* name, const char* table, const char* index) {
    auto* t = new kit::TMyTable(owner);
    t->SetName(name);
    t->SetDatabaseName("Global");
    t->SetTableName(table);
    t->SetIndexFieldNames(index);
    return t;
}

} // namespace

// ------------------------------------------------------------------------------------------ data module

TDSifarnikAtoma::TDSifarnikAtoma(fw::Component* owner) : fw::Form(owner) {
    SetName("DSifarnikAtoma");
    tJedinice = ModuleTable(this, "tJedinice", "JEDINICE.DB", "Sifra");
    tJedinice->AfterOpen = [](fw::TDataSet& ds) { ds.FieldByName("Code").Visible = false; };
    sJedinice.SetDataSet(tJedinice);
    tPakung = ModuleTable(this, "tPakung", "PAKUNG.DB", "Jedinica;Sifra");
    tPakung->AfterOpen = [](fw::TDataSet& ds) {
        for (const char* f : {"Code", "Jedinica", "MinKolicina", "Cijene"})
            ds.FieldByName(f).Visible = false;
    };
    // Only the packing modes whose Jedinica equals the current unit's Code are shown; the index
    // starts with Jedinica to match.
    tPakung->SetMasterSource(&sJedinice);
    tPakung->SetMasterFields("Code");
    sPakung.SetDataSet(tPakung);
    tAtomi = ModuleTable(this, "tAtomi", "ATOMI.DB", "Pakung;Kolicina");
    tAtomi->AddField(std::make_unique<fw::TFloatField>(), "Kolicina").SetDisplayLabel("Količina");
    tAtomi->AddField(std::make_unique<fw::TIntegerField>(), "Pakung").Visible = false;
    // Calculated, not stored: tAtomiCalcFields fills it with the current unit's Sifra.
    tAtomi->AddField(std::make_unique<fw::TStringField>(10), "Jedinica", fw::fkCalculated);
    tAtomi->OnCalcFields = [this](fw::TDataSet& ds) { tAtomiCalcFields(ds); };
    tAtomi->BeforePost = [this](fw::TDataSet& ds) { tAtomiBeforePost(ds); };
    tAtomi->AfterPost = [this](fw::TDataSet& ds) { tAtomiAfterPost(ds); };
    tAtomi->AfterDelete = [this](fw::TDataSet& ds) { tAtomiAfterDelete(ds); };
    // Quantities follow the current packing mode, whose Code their Pakung matches.
    tAtomi->SetMasterSource(&sPakung);
    tAtomi->SetMasterFields("Code");
    sAtomi.SetDataSet(tAtomi);
}

TDSifarnikAtoma::~TDSifarnikAtoma() {
    // Freed with the application at the program's end: the next start makes a new module.
    if (Atomi.DSifarnikAtoma == this) Atomi.DSifarnikAtoma = nullptr;
    // The data sources go before the tables they show.
    sAtomi.SetDataSet(nullptr);
    sPakung.SetDataSet(nullptr);
    sJedinice.SetDataSet(nullptr);
    // Errors while closing are swallowed so the destructor always finishes.
    try {
        app::CloseAllFormTables(this);
    } catch (const std::exception&) {
    }
}

void TDSifarnikAtoma::tAtomiCalcFields(fw::TDataSet& ds) {
    // A quantity row belongs to the current packing mode, which belongs to the current unit, so
    // the master unit is the row's own. The field stays empty while the units are closed or empty.
    ds.FieldByName("Jedinica")
        .SetAsString(tJedinice->Active() && !tJedinice->IsEmpty() ? tJedinice->FieldByName("Sifra").AsString()
                                                                  : std::string());
}

void TDSifarnikAtoma::tAtomiBeforePost(fw::TDataSet& ds) {
    // The check runs against the current packing row before the quantity is stored.
    RefuseQuantityWithoutPacking(*tPakung, ds);
}

void TDSifarnikAtoma::tAtomiAfterPost(fw::TDataSet&) {
    // The mark is set after any post while quantities exist. It is cleared only when a delete
    // leaves none; deleting one of two quantities leaves it set.
    if (app::HasRecords(tAtomi)) KeepQuantityMark(*tPakung, true);
}

void TDSifarnikAtoma::tAtomiAfterDelete(fw::TDataSet&) {
    if (!app::HasRecords(tAtomi)) KeepQuantityMark(*tPakung, false);
}

void KreirajModulAtoma() {
    // Made only once; later calls just reopen the tables.
    if (!Atomi.DSifarnikAtoma) {
        app::BeginBaseModule();
        app::CreateFormWithRetry(
            nullptr,
            [] {
                Atomi.DSifarnikAtoma = fw::CreateForm<TDSifarnikAtoma>(&fw::Application::Instance());
                return Atomi.DSifarnikAtoma;
            },
            app::FormVariable(Atomi.DSifarnikAtoma));
    }
    if (Atomi.DSifarnikAtoma) app::OpenFormTables(Atomi.DSifarnikAtoma);
}

// ------------------------------------------------------------------------------------------ form

TSifarnikAtoma::TSifarnikAtoma(fw::Component* owner) : TCodeListForm(owner) {
    SetName("SifarnikAtoma");
    SetCaption("Šifarnik atoma kod načina pakiranja proizvoda");
    // Module() dereferences without a check, so the module must already exist, as PrikaziAtome
    // ensures.
    TDSifarnikAtoma& m = Module();
    fw::TDataSource& quantities = NewSource(m.tAtomi);
    fw::TDataSource& packing = NewSource(m.tPakung);
    fw::TDataSource& units = NewSource(m.tJedinice);
    cPakung = AddEdit<kit::TDBJustKey>(packing, "Sifra", "cPakung", "Pakiranje", 10);
    cPakung->OnF2Press = [this](fw::Component&) { PrikaziImenaPakiranja(this); };
    // The key checks against the packing table as its owner row, with NoPackingText as the message
    // when there is none.
    auto* key = new TOwnedKey(this, this);
    key->Owner = m.tPakung;
    key->NoOwnerText = NoPackingText;
    BuildFrame("Kolicina", "Količina", "Količina", 900, 600, key);
    eSifra->SetName("cSifra");
    MoveKeyTo(45);
    eSifra->DisplayName = "Količina";
    eSifra->OnF2Press = [this](fw::Component&) { PrikaziImenaAtoma(this); };
    gMain = AddGrid("gMain", units, 350, 10, 540, 160);
    // The packing grid sits between the units grid above and the quantities grid below, in the
    // order of the master chain.
    gTable->SetDataSource(&packing);
    gTable->SetBounds(350, 180, 540, 160);
    gTable2 = AddGrid("gTable2", quantities, 350, 350, 540, 200);
    OnHide = [](fw::Component&) {
        if (Atomi.DSifarnikAtoma) app::CloseFormTables(Atomi.DSifarnikAtoma);
    };
    SetActiveControl(gTable2);
}

TDSifarnikAtoma& TSifarnikAtoma::Module() const {
    return *Atomi.DSifarnikAtoma;
}

fw::TTable* TSifarnikAtoma::MainTable() const {
    return Atomi.DSifarnikAtoma ? Module().tAtomi : nullptr;
}

std::vector<fw::TTable*> TSifarnikAtoma::PostedTables() const {
    return {Module().tAtomi, Module().tPakung, Module().tJedinice};
}

void TSifarnikAtoma::PositionOnCaller() {
    TDSifarnikAtoma& m = Module();
    // Positioning is skipped if any table is closed.
    if (!m.tJedinice->Active() || !m.tPakung->Active() || !m.tAtomi->Active()) return;
    // The packing mode asked for, among the packing modes of its unit; without one, the unit asked for.
    std::int32_t unit = Jedinica;
    std::string code;
    // A packing mode given wins over the unit given. A separate table looks it up by Code, so the
    // module's tables keep their index and position; for example, Pakung 7 with Jedinica 3 gives
    // unit 3 and that mode's Sifra.
    if (Pakung != 0) {
        fw::TTable lookup;
        lookup.SetDatabaseName("Global");
        lookup.SetTableName("PAKUNG.DB");
        lookup.SetIndexFieldNames("Code");
        lookup.Open();
        if (lookup.FindKey({Value::Int(Pakung)})) {
            unit = static_cast<std::int32_t>(lookup.FieldByName("Jedinica").AsInteger());
            code = lookup.FieldByName("Sifra").AsString();
        }
    }
    if (unit != 0) {
        m.tJedinice->DisableControls();
        base::TryFinally(
            [&] {
                std::string remembered;
                // The unit is found by Code to learn its Sifra. The index then goes back to Sifra,
                // the grid's order, and the unit is found again there. A missing unit leaves the
                // first one current.
                m.tJedinice->SetIndexFieldNames("Code");
                m.tJedinice->Refresh();
                if (m.tJedinice->FindKey({Value::Int(unit)}))
                    remembered = m.tJedinice->FieldByName("Sifra").AsString();
                m.tJedinice->SetIndexFieldNames("Sifra");
                m.tJedinice->Refresh();
                if (remembered.empty() || !m.tJedinice->FindKey({Value::Text(remembered)}))
                    m.tJedinice->First();
            },
            [&] { m.tJedinice->EnableControls(); });
    }
    // With the unit current, tPakung holds only its modes, and the key (unit, Sifra) matches the
    // "Jedinica;Sifra" index. Without a match, the first mode becomes current.
    if (code.empty() || !m.tPakung->FindKey({Value::Int(unit), Value::Text(code)})) m.tPakung->First();
    m.tAtomi->First();
}

void TSifarnikAtoma::ShownAgain() {
    TCodeListForm::ShownAgain();
    // Reopening after OnHide closed the tables shows rows changed elsewhere.
    if (Atomi.DSifarnikAtoma) app::RefreshFormTables(Atomi.DSifarnikAtoma);
}

fw::TDataSet* TSifarnikAtoma::PickedTable() const {
    return Atomi.DSifarnikAtoma ? Module().tPakung : nullptr;
}

std::string TSifarnikAtoma::PickedText() const {
    // The tables are closed by now; the packing key still shows the packing mode chosen.
    return cPakung->Text();
}

void PrikaziAtome(fw::Form* caller, std::int32_t pakung, std::int32_t jedinica) {
    // EndBusy runs even when creating the module or the form throws.
    app::BeginBusy();
    base::TryFinally(
        [&] {
            KreirajModulAtoma();
            // If the module could not be made, no form is opened.
            if (!Atomi.DSifarnikAtoma) return;
            app::OpenForm<TSifarnikAtoma>(Atomi.SifarnikAtoma, caller, [&](TSifarnikAtoma& f) {
                f.Caller = caller;
                f.Pakung = pakung;
                f.Jedinica = jedinica;
            });
        },
        [] { app::EndBusy(); });
}

} // namespace registers
