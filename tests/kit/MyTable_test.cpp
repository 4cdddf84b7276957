/*
 * Tests for kit::TMyTable, the kit's table class, run on a fixture whose MemoryRegister logs
 * register work into reg.Calls and keeps per-file open counts and changed flags. The tests cover:
 * the default switches; how designer handlers interleave with the kit's register, mark, flush and
 * unregister steps; refusals driven by the Free* switches and linked items; account-derived codes
 * on KONTA.DB; session choice; repair of a table that fails to open; and the first user's sweep of
 * the OPEN.DB register. Some of these run against the real file register and a second process.
 */
#include "tests/kit/KitFixture.h"

#include "app/data/DataSetServices.h"
#include "app/tables/EngineTables.h"
#include "app/tables/TableEngine.h"
#include "app/tables/TableFiles.h"
#include "engine/codec/Bytes.h"
#include "engine/Engine.h"
#include "tests/support/ChildProcess.h"

#include <unistd.h>

namespace kittest {
namespace {

class MyTableTest : public KitTest {
protected:
    // Each test starts with a PARTNER.DB in the Global database, which most of the tests below
    // open.
    MyTableTest() { MakeTable("Global", "PARTNER.DB"); }

    // Designer handlers that record their calls into `calls`.
    void Record(kit::TMyTable& t) {
        // The handler factory captures only string literals, so the names outlive the table. Each
        // handler appends its name to reg.Calls, the same list the register writes to, so one
        // vector records the full order of events.
        auto rec = [this](const char* name) {
            return [this, name](fw::TDataSet&) { reg.Calls.push_back(name); };
        };
        t.BeforeOpen = rec("BeforeOpen");
        t.AfterOpen = rec("AfterOpen");
        t.BeforeInsert = rec("BeforeInsert");
        t.OnNewRecord = rec("OnNewRecord");
        t.BeforeEdit = rec("BeforeEdit");
        t.BeforePost = rec("BeforePost");
        t.AfterPost = rec("AfterPost");
        t.BeforeDelete = rec("BeforeDelete");
        t.AfterDelete = rec("AfterDelete");
        t.BeforeClose = rec("BeforeClose");
        t.AfterClose = rec("AfterClose");
        // The flush is routed into reg.Calls as well, keyed by MemoryRegister::Key, so the test
        // can see where the flush falls between BeforeClose and AfterClose.
        app::FormOpener.FlushTableProc = [this](fw::TDataSet& ds) {
            reg.Calls.push_back("flush " + MemoryRegister::Key(ds));
        };
    }
};

TEST_F(MyTableTest, StartsWithTheKitSwitches) {
    kit::TMyTable t;
    EXPECT_TRUE(t.AutoOpen);
    EXPECT_TRUE(t.AutoFlush);
    EXPECT_TRUE(t.FreeToDelete);
    EXPECT_TRUE(t.FreeToInsert);
    EXPECT_FALSE(t.FreeToModify);
}

TEST_F(MyTableTest, ChainsTheDesignersHandlersAroundTheKitsWork) {
    kit::TMyTable t;
    Setup(t, "Global", "PARTNER.DB");
    t.FreeToModify = true;
    Record(t);
    t.Open();
    t.Append();
    t.FieldByName("Naziv").SetAsString("Prvi");
    t.Post();
    t.Delete();
    t.Close();
    // Register work wraps the designer's handlers. Registration comes before BeforeOpen. The mark
    // falls between BeforePost and AfterPost, and the Delete adds no second mark. Flush and
    // unregister fall between BeforeClose and AfterClose.
    const std::vector<std::string> expected{"register PARTNER.DB",   "BeforeOpen",  "AfterOpen",
                                            "BeforeInsert",          "OnNewRecord", "BeforePost",
                                            "mark PARTNER.DB",       "AfterPost",   "BeforeDelete",
                                            "AfterDelete",           "BeforeClose", "flush PARTNER.DB",
                                            "unregister PARTNER.DB", "AfterClose"};
    EXPECT_EQ(reg.Calls, expected);
}

TEST_F(MyTableTest, MarksTheRegisterOncePerOpeningAndClearsOnClose) {
    kit::TMyTable t;
    Setup(t, "Global", "PARTNER.DB");
    t.FreeToModify = true;
    t.Open();
    EXPECT_EQ(reg.Open["PARTNER.DB"], 1);
    EXPECT_FALSE(reg.Changed["PARTNER.DB"]);
    AddRows(t, {{1, "A"}, {2, "B"}});
    t.First();
    t.Delete();
    EXPECT_TRUE(reg.Changed["PARTNER.DB"]);
    // AddRows posted two rows and the Delete made a third write, yet the register was marked only
    // once for this opening.
    EXPECT_EQ(std::count(reg.Calls.begin(), reg.Calls.end(), "mark PARTNER.DB"), 1);
    EXPECT_TRUE(t.Changed);
    t.Close();
    EXPECT_EQ(reg.Open["PARTNER.DB"], 0);
    EXPECT_FALSE(reg.Changed["PARTNER.DB"]);
    EXPECT_FALSE(t.ChangeMarked);
    EXPECT_FALSE(t.Changed);
    // A new opening marks again on its first write.
    t.Open();
    t.First();
    t.Delete();
    EXPECT_EQ(std::count(reg.Calls.begin(), reg.Calls.end(), "mark PARTNER.DB"), 2);
    t.Close();
}

TEST_F(MyTableTest, RefusesInsertsPostsAndDeletesItsSwitchesForbid) {
    kit::TMyTable t;
    Setup(t, "Global", "PARTNER.DB");
    t.FreeToModify = true;
    t.Open();
    AddRows(t, {{1, "A"}});
    t.FreeToInsert = false;
    // The refused Append throws base::Abort and leaves the table in browse rather than insert.
    EXPECT_THROW(t.Append(), base::Abort);
    EXPECT_EQ(t.State(), fw::dsBrowse);
    // With the EnableInsertPost/DisableInsertPost bracket, the program's own Append passes even
    // though FreeToInsert is false.
    app::EnableInsertPost(t);
    t.Append();
    t.Cancel();
    app::DisableInsertPost(t);

    // A user's new row is dropped without a message; an existing row is edited normally.
    t.FreeToInsert = true;
    t.FreeToModify = false;
    t.Append();
    t.FieldByName("Naziv").SetAsString("Novi");
    EXPECT_THROW(t.Post(), base::Abort);
    EXPECT_EQ(t.State(), fw::dsBrowse);
    // The appended row was dropped, so only the existing row "A" remains.
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"A"}));
    t.First();
    t.Edit();
    t.FieldByName("Naziv").SetAsString("B");
    t.Post();
    EXPECT_EQ(Walk(t), (std::vector<std::string>{"B"}));
    // The program's own creation is let through.
    app::EnableInsertPost(t);
    // The bracket also lets a post through with FreeToModify false, which brings the count to 2.
    AddRows(t, {{2, "C"}});
    app::DisableInsertPost(t);
    EXPECT_EQ(t.RecordCount(), 2);

    t.FreeToDelete = false;
    t.First();
    EXPECT_THROW(t.Delete(), base::Abort);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Nije dozvoljeno brisanje."}));
    EXPECT_EQ(t.RecordCount(), 2);

    t.Close();
}

TEST_F(MyTableTest, AParkedTableIsReleasedForGoodWhenFreed) {
    auto t = std::make_unique<kit::TMyTable>();
    Setup(*t, "Global", "PARTNER.DB");
    t->Open();
    // Parking keeps the register count and the open list at 1 while the table is not active. Only
    // destroying the object at reset releases both.
    app::CloseKeepingHandle(*t);
    ASSERT_TRUE(t->Parked());
    EXPECT_EQ(reg.Open["PARTNER.DB"], 1);
    EXPECT_EQ(app::OpenListCount(), 1);
    t.reset();
    EXPECT_EQ(reg.Open["PARTNER.DB"], 0);
    EXPECT_EQ(app::OpenListCount(), 0);
}

TEST_F(MyTableTest, KeepsCodesWithLinkedItems) {
    fw::TTable make;
    make.SetDatabaseName("Global");
    make.SetTableName("ARTIKL.DB");
    make.FieldDefs().Add("Code", fw::ftAutoInc);
    make.FieldDefs().Add("Sifra", fw::ftString, 10);
    make.FieldDefs().Add("Items", fw::ftInteger);
    make.IndexDefs().Add("", "Code", fw::ixPrimary | fw::ixUnique);
    make.CreateTable();
    kit::TMyTable t;
    Setup(t, "Global", "ARTIKL.DB");
    t.FreeToModify = true;
    t.Open();
    ASSERT_NE(t.ItemsField, nullptr);
    // The row with Items 3 is posted first, so First lands on it and its Delete is refused; the
    // row with Items 0 is then deleted.
    for (int items : {3, 0}) {
        t.Append();
        t.FieldByName("Sifra").SetAsString(std::to_string(items));
        t.FieldByName("Items").SetAsInteger(items);
        t.Post();
    }
    t.First();
    EXPECT_THROW(t.Delete(), base::Abort);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Nije dozvoljeno brisanje šifre,\r\njer postoje podaci vezani uz šifru."}));
    t.Next();
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 1);
    t.Close();
}

class KontaTest : public MyTableTest {
protected:
    // KONTA.DB has no auto-increment key: Code is a plain integer that the kit fills from Konto.
    // The table stays open for the whole test and the destructor closes it.
    KontaTest() {
        fw::TTable make;
        make.SetDatabaseName("Global");
        make.SetTableName("KONTA.DB");
        make.FieldDefs().Add("Code", fw::ftInteger);
        make.FieldDefs().Add("Konto", fw::ftString, 10);
        make.FieldDefs().Add("Items", fw::ftInteger);
        make.IndexDefs().Add("", "Code", fw::ixPrimary | fw::ixUnique);
        make.CreateTable();
        Setup(t, "Global", "KONTA.DB");
        t.FreeToModify = true;
        t.Open();
    }
    ~KontaTest() override { t.Close(); }
    void Add(const std::string& konto, int items = 0) {
        t.Append();
        t.FieldByName("Konto").SetAsString(konto);
        t.FieldByName("Items").SetAsInteger(items);
        t.Post();
    }
    kit::TMyTable t;
};

TEST_F(KontaTest, TakesTheCodeFromTheAccount) {
    EXPECT_TRUE(t.IsKontaTable);
    Add("0123");
    EXPECT_EQ(t.FieldByName("Code").AsInteger(), 10123);
    t.Edit();
    t.FieldByName("Konto").SetAsString("44");
    t.Post();
    EXPECT_EQ(t.FieldByName("Code").AsInteger(), 144);
}

TEST_F(KontaTest, RefusesAnAccountChangeWithLinkedData) {
    Add("100");
    t.Edit();
    t.FieldByName("Items").SetAsInteger(2);
    t.Post();
    t.Edit();
    t.FieldByName("Konto").SetAsString("200");
    EXPECT_THROW(t.Post(), base::Abort);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Nije dozvoljena promjena konta,\r\njer postoje podaci vezani uz konto."}));
    t.Cancel();
    // The refused account change is cancelled, so the code still comes from "100".
    EXPECT_EQ(t.FieldByName("Code").AsInteger(), 1100);
}

TEST_F(KontaTest, TheSaveActionDoesNotRetryARefusal) {
    Add("100");
    t.Edit();
    t.FieldByName("Items").SetAsInteger(2);
    t.Post();
    int posts = 0;
    t.BeforePost = [&](fw::TDataSet&) { ++posts; };
    t.Edit();
    t.FieldByName("Konto").SetAsString("200");
    // PostAndAppend sees the refusal once: BeforePost runs once, the refusal text is shown once,
    // and no yes/no question follows.
    EXPECT_ANY_THROW(app::PostAndAppend(&t));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{
                           "Nije dozvoljena promjena konta,\r\njer postoje podaci vezani uz konto."}));
    EXPECT_TRUE(std::none_of(dialogs.Calls.begin(), dialogs.Calls.end(),
                             [](const app::DialogCall& c) { return c.Kind == app::DialogKind::YesNo; }));
    t.BeforePost = nullptr;
}

TEST_F(KontaTest, RefusesAnAccountThatIsNoShortNumber) {
    // Both a ten-digit account and one with a letter are refused with the same text, and each
    // Cancel leaves the table empty.
    for (const char* konto : {"1234567890", "12A"}) {
        dialogs.Calls.clear();
        t.Append();
        t.FieldByName("Konto").SetAsString(konto);
        EXPECT_THROW(t.Post(), base::Abort) << konto;
        EXPECT_EQ(Shown(), (std::vector<std::string>{kit::KontaRefusedText}));
        t.Cancel();
    }
    EXPECT_EQ(t.RecordCount(), 0);
}

TEST_F(MyTableTest, ChoosesTheSessionByDatabaseKind) {
    // GLOBAL2 is connected through a second session, and SessionNameB names that session. Kit is
    // shared state, so the test restores "Default" at the end.
    fw::TSession druga("Druga");
    fw::TDatabase db(&druga);
    Connect(db, "GLOBAL2", folder / "global");
    kit::Kit.SessionNameB = "Druga";
    kit::TMyTable a, b;
    Setup(a, "Global", "PARTNER.DB");
    Setup(b, "GLOBAL2", "PARTNER.DB");
    a.Open();
    b.Open();
    EXPECT_EQ(a.SessionName(), "Default");
    EXPECT_EQ(b.SessionName(), "Druga");
    a.Close();
    b.Close();
    kit::Kit.SessionNameB = "Default";
}

TEST_F(MyTableTest, RepairsATableThatFailedToOpenOnce) {
    int checks = 0;
    // The stub creates the missing table, so the kit's single retry after the check opens it. The
    // designer's BeforeOpen still runs only once across both attempts.
    kit::KitTableServices.CheckTablesOf = [&](const std::string& name, const std::string& db, bool thorough) {
        ++checks;
        EXPECT_TRUE(thorough);
        MakeTable(db, name);
    };
    kit::TMyTable t;
    Setup(t, "Lokal", "NOVA.DB");
    int designerBeforeOpen = 0;
    t.BeforeOpen = [&](fw::TDataSet&) { ++designerBeforeOpen; };
    t.Open();
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(designerBeforeOpen, 1);
    t.Close();
}

TEST_F(MyTableTest, LeavesNoRegistrationWhenTheOpenFailsForGood) {
    // This stub repairs nothing, so the retry fails as well. The failed open must leave no count
    // for NEMA.DB in the register.
    kit::KitTableServices.CheckTablesOf = [](const std::string&, const std::string&, bool) {};
    kit::TMyTable t;
    Setup(t, "Lokal", "NEMA.DB");
    EXPECT_ANY_THROW(t.Open());
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(reg.Open["NEMA.DB"], 0);
}

class RegisterTest : public MyTableTest {
protected:
    // The register starts with three rows: ROBA (open 1, changed), BOJE (open 0, changed) and
    // KUPCI (open 2, unchanged). Only ROBA and BOJE get real tables.
    RegisterTest() {
        fw::TTable make;
        make.SetDatabaseName("Global");
        make.SetTableName("OPEN.DB");
        make.FieldDefs().Add("File", fw::ftString, 20);
        make.FieldDefs().Add("OPEN", fw::ftInteger);
        make.FieldDefs().Add("Changed", fw::ftBoolean);
        make.CreateTable();
        make.Open();
        for (auto [file, open, changed] : {std::tuple{"ROBA.DB", 1, true}, std::tuple{"BOJE.DB", 0, true},
                                           std::tuple{"KUPCI.DB", 2, false}}) {
            make.Append();
            make.FieldByName("File").SetAsString(file);
            make.FieldByName("OPEN").SetAsInteger(open);
            make.FieldByName("Changed").SetAsBoolean(changed);
            make.Post();
        }
        make.Close();
        MakeTable("Global", "ROBA.DB");
        MakeTable("Global", "BOJE.DB");
        kit::KitTableServices.CheckTableQuick = [this](fw::TDataSet&) { reg.Calls.push_back("quick"); };
        kit::KitTableServices.CheckTableFull = [this](fw::TDataSet&) { reg.Calls.push_back("full"); };
    }
    // The tables whose primary index file is gone.
    std::vector<std::string> Deleted() const {
        std::vector<std::string> out;
        for (const char* name : {"ROBA", "BOJE"})
            if (!std::filesystem::exists(folder / "global" / (std::string(name) + ".PX")))
                out.push_back(name);
        return out;
    }
};

TEST_F(RegisterTest, FirstUserEmptiesTheRegisterAndDropsIndexesOfTablesLeftChanged) {
    kit::TMyTable r;
    Setup(r, "Global", "OPEN.DB");
    r.FreeToModify = true;
    r.Open();
    // No other open of OPEN.DB exists, so the exclusive probe succeeds. The register is emptied,
    // only ROBA's index is removed, and one quick check runs. The register itself never appears in
    // reg.Open.
    EXPECT_TRUE(r.ExclusiveProbe);
    EXPECT_EQ(r.RecordCount(), 0);
    EXPECT_EQ(Deleted(), (std::vector<std::string>{"ROBA"}));
    EXPECT_EQ(reg.Calls, (std::vector<std::string>{"quick"}));
    EXPECT_EQ(reg.Open.count("OPEN.DB"), 0u);
    r.Close();
}

TEST_F(RegisterTest, LeavesARegisterAnotherUserHoldsAlone) {
    // This plain open holds OPEN.DB, so the probe fails and the register, the indexes and the
    // checks are all left untouched.
    fw::TTable other;
    other.SetDatabaseName("Global");
    other.SetTableName("OPEN.DB");
    other.Open();
    kit::TMyTable r;
    Setup(r, "Global", "OPEN.DB");
    r.Open();
    EXPECT_FALSE(r.ExclusiveProbe);
    EXPECT_EQ(r.RecordCount(), 3);
    EXPECT_TRUE(Deleted().empty());
    EXPECT_TRUE(reg.Calls.empty());
    r.Close();
    other.Close();
}

// The kit table on the shell's own "OPEN.DB" register.
class RealRegisterTest : public MyTableTest {
protected:
    RealRegisterTest() {
        // These tests use the file engine and the shell's own table sets. The destructor closes
        // the kit's register tables and resets every folder's hooks so that no later test inherits
        // them.
        kit::ResetTableServices();
        app::SetTableEngine(&app::FileTableEngine());
        app::InstallTableSets();
        MakeTable("Global", "TESTNI.DB");
    }
    ~RealRegisterTest() override {
        kit::Kit.OpenDbGlobal->Close();
        kit::Kit.OpenDbLokal->Close();
        for (app::Folder f : {app::Folder::Global, app::Folder::Lokal, app::Folder::Link})
            app::HooksOf(f) = app::FolderHooks();
    }
    // {Open, Changed} of the table's register row as another open of "OPEN.DB" reads it; {-1, false} without.
    std::pair<int, bool> Row(const std::string& file) {
        // A separate open by folder path reads the row as another user would, not through the
        // kit's own register handle.
        fw::TTable t;
        t.SetDatabaseName((folder / "global").string());
        t.SetTableName("OPEN.DB");
        t.Open();
        if (!t.FindKey({engine::Value::Text(file)})) return {-1, false};
        return {static_cast<int>(t.FieldByName("Open").AsInteger()), t.FieldByName("Changed").AsBoolean()};
    }
};

TEST_F(RealRegisterTest, PostsAndDeletesMarkTheRowClosingCountsItOff) {
    kit::TMyTable t;
    Setup(t, "Global", "TESTNI.DB");
    t.FreeToModify = true;
    t.Open();
    // Opening counts the row up and leaves Changed false until the first post marks it.
    EXPECT_EQ(Row("TESTNI.DB"), std::make_pair(1, false));
    AddRows(t, {{1, "A"}, {2, "B"}});
    EXPECT_EQ(Row("TESTNI.DB"), std::make_pair(1, true));
    t.First();
    t.Delete();
    EXPECT_EQ(Row("TESTNI.DB"), std::make_pair(1, true));
    t.Close();
    EXPECT_EQ(Row("TESTNI.DB").first, 0);
    // The next first opener starts the row unchanged.
    t.Open();
    EXPECT_EQ(Row("TESTNI.DB"), std::make_pair(1, false));
    t.Close();
    EXPECT_EQ(Row("TESTNI.DB").first, 0);
}

// A table cut to half its size (a copy taken while it was written): the form's open fails, the repair
// rebuilds it from the rows a salvage reads, and says so with its counts before the table is used.
TEST_F(RealRegisterTest, ARepairThatLosesRowsIsToldBeforeTheTableOpens) {
    app::ScriptedDialogs dialogs;
    app::CheckTablesOf("SIF_ROBE.DB", "Global", false);
    {
        // The scope closes the table before its file is read and cut, so the full file is on disk.
        auto table = engine::Table::Open(folder / "global", "SIF_ROBE.DB", engine::OpenMode::Shared);
        auto cursor = table->OpenCursor();
        for (int i = 1; i <= 42; ++i) {
            engine::Row row(table->Fields().size());
            row[0] = engine::Value::Int(1);
            row[1] = engine::Value::Text("A" + std::to_string(100 + i));
            row[2] = engine::Value::Int(i);
            row[9] = engine::Value::Text("artikl čćž " + std::to_string(i));
            cursor->Insert(row);
        }
    }
    const std::filesystem::path db = folder / "global" / "SIF_ROBE.DB";
    const std::string whole = testsupport::ReadFile(db);
    // Cutting the file to half its size leaves some data blocks whole and removes the rest.
    std::filesystem::resize_file(db, whole.size() / 2);
    // The rows of the blocks the cut leaves whole, and those of the block it cuts into.
    const auto* h = reinterpret_cast<const unsigned char*>(whole.data());
    // Following the code, the record size is read from bytes 0–1, the header size from bytes 2–3,
    // and the block size from byte 5 in units of 1024.
    const std::size_t header = engine::codec::GetU16(h + 2), bs = h[5] * 1024u, rs = engine::codec::GetU16(h);
    std::int64_t kept = 0;
    // The loop walks each block whose 6-byte head lies inside the cut. A negative value at offset
    // 4 counts no rows; otherwise rows 0 to add/rs are counted if they end within the cut. For
    // example, with rs 100 and add 200, three rows are checked, the third ending at at+306.
    for (std::size_t at = header; at + 6 <= whole.size() / 2; at += bs) {
        const auto add = static_cast<std::int16_t>(engine::codec::GetU16(h + at + 4));
        for (int i = 0; add >= 0 && i <= add / static_cast<int>(rs); ++i)
            kept += at + 6 + (i + 1) * rs <= whole.size() / 2 ? 1 : 0;
    }
    // These two checks make sure the cut both loses rows and leaves some, so the dialog text
    // really reports a partial salvage.
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, 42);

    kit::TMyTable t;
    Setup(t, "Global", "SIF_ROBE.DB");
    // The open fails, the repair runs, and the dialog reports the counts before RecordCount is
    // read. The damaged file is kept under a new name.
    t.Open();
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Tablica SIF_ROBE.DB je bila oštećena: spašeno " +
                                                        std::to_string(kept) +
                                                        " od 42 zapisa; oštećena datoteka je spremljena kao "
                                                        "Damaged_SIF_ROBE.DB"});
    EXPECT_EQ(t.RecordCount(), kept);
    EXPECT_TRUE(engine::TableExists(folder / "global", "Damaged_SIF_ROBE.DB"));
    t.Close();
}

// Another program instance holds the register of the folder given open (shared) until its stdin closes; it
// answers 'o' once the register is open, 'x' when it could not open it.
PLOM_CHILD_ROLE(RegisterHolder) {
    // The child process opens OPEN.DB shared and keeps it open until its stdin closes.
    std::unique_ptr<engine::Table> t;
    char answer = 'o';
    try {
        t = engine::Table::Open(args.at(0), "OPEN.DB", engine::OpenMode::Shared);
    } catch (...) {
        answer = 'x';
    }
    char cmd;
    // The read blocks until the parent closes the pipe. It is attempted only if the answer byte
    // was written.
    if (::write(STDOUT_FILENO, &answer, 1) == 1) (void)!::read(STDIN_FILENO, &cmd, 1);
    return 0;
}

class OtherInstance {
public:
    // A failed or empty read becomes "?", which counts as not opened.
    explicit OtherInstance(const std::filesystem::path& folder)
        : child_(testsupport::ChildProcess::Role("RegisterHolder", {folder.string()})),
          opened_(child_->Read(1).value_or("?") == "o") {}
    // Closing stdin ends the child's read. Wait lets it exit and release the register, and Kill is
    // used only if Wait fails.
    ~OtherInstance() {
        child_->CloseInput();
        if (!child_->Wait()) child_->Kill();
    }
    bool Opened() const { return opened_; }

private:
    std::unique_ptr<testsupport::ChildProcess> child_;
    bool opened_;
};

// While the child holds the register, the sweep is skipped. Once the scope ends and the child is
// gone, the next open probes exclusively and empties the register.
TEST_F(RegisterTest, ARegisterInUseByAnotherProcessIsNotSwept) {
    {
        OtherInstance other(folder / "global");
        ASSERT_TRUE(other.Opened());
        kit::TMyTable r;
        Setup(r, "Global", "OPEN.DB");
        r.Open();
        EXPECT_FALSE(r.ExclusiveProbe);
        EXPECT_EQ(r.RecordCount(), 3);
        r.Close();
    }
    kit::TMyTable r;
    Setup(r, "Global", "OPEN.DB");
    r.FreeToModify = true;
    r.Open();
    EXPECT_TRUE(r.ExclusiveProbe);
    EXPECT_EQ(r.RecordCount(), 0);
    r.Close();
}

} // namespace
} // namespace kittest
