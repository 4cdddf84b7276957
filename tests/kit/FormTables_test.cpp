/*
 * Checks how the kit manages the tables a form owns, through the app's helpers. The cases are the
 * open-table limit parking an idle table, which components count as the form's tables, soft open
 * and close, reading tables again while a detail is being typed, shutdown, and the kit's start-up
 * wiring. The fixture creates three tables in "Global" before each test, and Setup points a kit
 * table at one of them. Each test then checks table states, the idle count and the per-table open
 * counts kept in reg.
 */
#include "tests/kit/KitFixture.h"

#include "app/data/OpenDbRegister.h"

namespace kittest {
namespace {

class FormTablesTest : public KitTest {
protected:
    FormTablesTest() {
        for (const char* name : {"PARTNER.DB", "ROBA.DB", "KUPCI.DB"})
            MakeTable("Global", name);
    }
    // Sets only the database and table name; index, master and other settings are left to the
    // caller.
    static void Setup(kit::TMyTable& t, const char* name) {
        t.SetDatabaseName("Global");
        t.SetTableName(name);
    }
};

// With a limit of one open table: a is soft-closed (idle count 1), b opens, and opening c parks a,
// so the idle count drops to 0. Reopening a reuses its kept cursor, so its registered count stays
// at 1 instead of rising to 2.
TEST_F(FormTablesTest, TheLimitParksTheIdleTableBeforeAnotherOpens) {
    app::DBMine.MaxOpenTables = 1;
    kit::TMyTable a, b, c;
    Setup(a, "PARTNER.DB");
    Setup(b, "ROBA.DB");
    Setup(c, "KUPCI.DB");
    a.Open();
    kit::CloseTable(a); // soft: open underneath and idle
    EXPECT_FALSE(a.Active());
    EXPECT_EQ(app::IdleCount(), 1);
    b.Open();
    c.Open();
    EXPECT_TRUE(a.Parked());
    EXPECT_EQ(app::IdleCount(), 0);
    EXPECT_TRUE(b.Active());
    EXPECT_TRUE(c.Active());
    // Parked, the table is still registered as open; it comes back with its kept cursor.
    EXPECT_EQ(reg.Open["PARTNER.DB"], 1);
    a.Open();
    EXPECT_TRUE(a.Active());
    EXPECT_EQ(reg.Open["PARTNER.DB"], 1);
}

// mixed holds table, edit, table in creation order. Walking back from the end stops at the edit,
// so only last is returned and hidden is not.
TEST_F(FormTablesTest, OnlyTheTrailingRunOfDataComponentsBelongsToTheFormsTables) {
    std::unique_ptr<DataForm> form(fw::CreateForm<DataForm>(nullptr));
    // A control after the table ends the run: the walk from the end meets it first.
    std::unique_ptr<kit::TMyForm> mixed(fw::CreateForm<kit::TMyForm>(nullptr));
    auto* hidden = new kit::TMyTable(mixed.get());
    new fw::Edit(mixed.get(), mixed.get());
    auto* last = new kit::TMyTable(mixed.get());
    const std::vector<app::TMyTableX*> tables = app::FormTables(*mixed);
    EXPECT_EQ(tables, (std::vector<app::TMyTableX*>{last}));
    EXPECT_NE(tables.front(), hidden);
    EXPECT_EQ(app::FormTables(*form), (std::vector<app::TMyTableX*>{form->tPartner}));
}

// After open-then-close, the table reports inactive yet its state is still dsBrowse.
// OpenFormTables brings it back active with its controls enabled.
TEST_F(FormTablesTest, OpenThenCloseLeavesTheTablesIdle) {
    std::unique_ptr<DataForm> form(fw::CreateForm<DataForm>(nullptr));
    EXPECT_TRUE(app::OpenCloseFormTables(form.get()));
    EXPECT_FALSE(form->tPartner->Active());
    EXPECT_EQ(form->tPartner->State(), fw::dsBrowse) << "soft-closed, open underneath";
    EXPECT_TRUE(app::OpenFormTables(form.get()));
    EXPECT_TRUE(form->tPartner->Active());
    EXPECT_FALSE(form->tPartner->ControlsDisabled());
}

// A form shown again reads its tables afresh, but not a table whose detail holds a record being typed: that
// record would be posted or dropped by it.
TEST_F(FormTablesTest, ReadingAgainLeavesARecordBeingTypedAsTyped) {
    // A company with an account table below it; another station renames the company.
    const auto station = [](const char* name, const std::function<void(fw::TTable&)>& act) {
        // Writes through a separate fw::TTable, as another station would. For ZIREKI.DB it creates
        // the table and returns before calling act, which is why nullptr is passed there.
        fw::TTable t;
        t.SetDatabaseName("Global");
        t.SetTableName(name);
        if (std::string(name) == "ZIREKI.DB") {
            t.FieldDefs().Add("Code", fw::ftAutoInc);
            t.FieldDefs().Add("Partner", fw::ftInteger);
            t.FieldDefs().Add("Naziv", fw::ftString, 20);
            t.IndexDefs().Add("", "Code", fw::ixPrimary | fw::ixUnique);
            t.IndexDefs().Add("Partner", "Partner", 0);
            return t.CreateTable();
        }
        t.Open();
        act(t);
    };
    station("ZIREKI.DB", nullptr);
    station("PARTNER.DB", [](fw::TTable& t) {
        t.Append();
        t.FieldByName("Naziv").SetAsString("Alu");
        t.Post();
    });
    fw::TDataSource companiesSource;
    std::unique_ptr<kit::TMyForm> form(fw::CreateForm<kit::TMyForm>(nullptr));
    auto* companies = new kit::TMyTable(form.get());
    Setup(*companies, "PARTNER.DB");
    companiesSource.SetDataSet(companies);
    auto* accounts = new kit::TMyTable(form.get());
    Setup(*accounts, "ZIREKI.DB");
    // Accounts are filtered on Partner, which follows the company's Code through companiesSource.
    accounts->SetIndexFieldNames("Partner");
    accounts->SetMasterSource(&companiesSource);
    accounts->SetMasterFields("Code");
    companies->Open();
    accounts->Open();
    // The appended account stays unposted in dsInsert, which is the record RefreshFormTables must
    // not disturb.
    accounts->Append();
    accounts->FieldByName("Naziv").SetAsString("2340009");
    station("PARTNER.DB", [](fw::TTable& t) {
        t.Edit();
        t.FieldByName("Naziv").SetAsString("Aluprofil");
        t.Post();
    });
    // Companies is skipped while its detail is inserting. After Cancel, the second refresh reads
    // "Aluprofil".
    app::RefreshFormTables(form.get());
    EXPECT_EQ(accounts->State(), fw::dsInsert);
    EXPECT_EQ(accounts->FieldByName("Naziv").AsString(), "2340009");
    EXPECT_EQ(companies->FieldByName("Naziv").AsString(), "Alu") << "not read again over the account";
    accounts->Cancel();
    app::RefreshFormTables(form.get());
    EXPECT_EQ(companies->FieldByName("Naziv").AsString(), "Aluprofil");
}

// other is not on the form, yet CloseAllDatabases also leaves it inactive. The registry counts
// fall to zero and the global database disconnects.
TEST_F(FormTablesTest, ShutdownClosesEveryTableAndDatabase) {
    std::unique_ptr<DataForm> form(fw::CreateForm<DataForm>(nullptr));
    kit::TMyTable other;
    Setup(other, "ROBA.DB");
    other.Open();
    app::OpenFormTables(form.get());
    app::CloseFormTables(form.get());
    app::CloseAllDatabases();
    EXPECT_EQ(form->tPartner->State(), fw::dsInactive);
    EXPECT_FALSE(form->tPartner->HandleKept);
    EXPECT_EQ(other.State(), fw::dsInactive);
    EXPECT_EQ(reg.Open["PARTNER.DB"], 0);
    EXPECT_EQ(reg.Open["ROBA.DB"], 0);
    EXPECT_FALSE(global.Connected());
}

TEST_F(FormTablesTest, TheKitStartsWithItsHooksAndRegisters) {
    ASSERT_NE(kit::Kit.OpenDbGlobal, nullptr);
    EXPECT_EQ(app::OpenDbRegister.OpenDbGlobal, kit::Kit.OpenDbGlobal.get());
    EXPECT_EQ(app::OpenDbRegister.OpenDbLokal, kit::Kit.OpenDbLokal.get());
    EXPECT_EQ(kit::Kit.OpenDbGlobal->TableName(), "OPEN.DB");
    EXPECT_EQ(kit::Kit.OpenDbLokal->DatabaseName(), "Lokal");
    EXPECT_TRUE(kit::Kit.OpenDbGlobal->FreeToModify);
    EXPECT_FALSE(kit::Kit.OpenDbGlobal->Active());
    EXPECT_EQ(kit::Kit.SessionNameA, "Default");
    EXPECT_EQ(kit::Kit.SessionNameB, "Default");
    EXPECT_TRUE(app::FormOpener.FormCreationHook);
    EXPECT_TRUE(app::FormOpener.FormShowingHook);
    // FinalizeKit clears the session name but keeps the register object. InitializeKit then sets
    // the kit up again for the tests that follow.
    kit::FinalizeKit();
    EXPECT_TRUE(kit::Kit.SessionNameA.empty());
    EXPECT_NE(kit::Kit.OpenDbGlobal, nullptr) << "closed, not freed";
    kit::InitializeKit();
}

} // namespace
} // namespace kittest
