/*
 * Tests for CheckTables, run against a fake table engine inside a temporary folder. The fixture
 * installs the fake engine and resets every folder's options and progress hook before and after
 * each test. Helpers let a test read and alter the stored tables behind the check, or put an older
 * table layout in place. The tests cover creating tables, reindexing, restructuring with row
 * conversion, recovery from failed or killed copies and interrupted swaps, progress text, and
 * refusal of a nested check.
 */
#include "app/tables/TableCheck.h"

#include "app/tables/TableFiles.h"
#include "app/tables/TableSchema.h"
#include "base/Files.h"
#include "tests/app/tables/FakeTableEngine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace app;
using engine::FieldType;
using engine::Value;
namespace fs = std::filesystem;

namespace {

// Records each text it is shown, then calls onShow if set, so a test can run code in the middle of
// a check while it reports progress.
class RecordingLabel : public ProgressText {
public:
    void ShowText(const std::string& text) override {
        shown.push_back(text);
        if (onShow) onShow();
    }
    std::vector<std::string> shown;
    std::function<void()> onShow;
};

class TableCheckTest : public ::testing::Test {
protected:
    // Installs the fake engine, then clears each of the three folders' options and progress label
    // so settings made in one test cannot reach the next.
    void SetUp() override {
        SetTableEngine(&fake);
        for (Folder f : {Folder::Global, Folder::Lokal, Folder::Link}) {
            OptionsOf(f) = FolderOptions();
            HooksOf(f).ProgressLabel = nullptr;
        }
    }
    // Resets the options through SetUp, which installs the fake again, then unsets the engine so
    // no global keeps pointing at this fixture's fake once it is destroyed.
    void TearDown() override {
        SetTableEngine(nullptr);
        SetUp();
        SetTableEngine(nullptr);
    }

    std::string Path() const { return folder.Path().string(); }
    // Checks in the fixture's own temporary folder; an empty name, as the tests below use it,
    // checks every table in the folder's list.
    void Check(const std::string& name, bool thorough, Folder f = Folder::Global) {
        CheckTables(f, Path(), name, thorough);
    }
    // Mutable access to the fake's stored rows, fields, indexes and counter, so a test can change
    // a table behind the check's back.
    testsupport::FakeTableData& Data(const std::string& name) { return fake.Data(folder.Path(), name); }
    bool Has(const std::string& name) const { return base::FindFile(folder.Path(), name).has_value(); }
    // Dereferences the lookup without a check, so it may only be called with a name that is in the
    // folder's table list.
    const TableDefinition& Def(const std::string& name, Folder f = Folder::Global) {
        return *FindTableDefinition(TablesOf(f), name);
    }
    // The table as it is stored matches its definition, index files included.
    void ExpectAsDefined(const std::string& name, Folder f = Folder::Global) {
        SCOPED_TRACE(name);
        const auto info = fake.ReadTableInfo(folder.Path(), name);
        EXPECT_TRUE(SameFields(info.Fields, Def(name, f)));
        EXPECT_TRUE(SameIndexes(info.Indexes, Def(name, f)));
        // The number of index files on disk must equal the definition's count, so both a missing
        // file and an extra file fail here.
        EXPECT_EQ(ScanIndexFiles(folder.Path(), name, false).Found, Def(name, f).IndexFileCount);
    }
    // Puts an older layout of a table in place, unindexed, with rows.
    void OldTable(const std::string& name, std::vector<engine::FieldDesc> fields,
                  std::vector<engine::Row> rows, std::int64_t counter = 0) {
        fake.CreateTable(folder.Path(), name, fields);
        auto& data = Data(name);
        data.Rows = std::move(rows);
        data.Counter = counter;
        // The first field becomes the primary key, so the field list must not be empty.
        data.Primary = engine::IndexDesc{"", fields[0].Name, true, true, false, false};
        data.Keyed = true;
        // An empty primary index file is written next to the table, so the primary's file exists
        // on disk while no secondary index files do.
        folder.Write(TableBaseName(name) + ".PX", "");
    }
    // Lists which of the three working names (new copy, moved-aside old table, swap journal)
    // exist; a finished check should leave none of them.
    std::vector<std::string> WorkingFiles() const {
        std::vector<std::string> found;
        for (const char* name : {NewTableName, OldTableName, SwapJournalName})
            if (Has(name)) found.push_back(name);
        return found;
    }

    testsupport::TempFolder folder;
    testsupport::FakeTableEngine fake;
};

// Builds a field description with the given size (0 by default) and false as its last member.
engine::FieldDesc F(const std::string& name, FieldType type, int size = 0) {
    return {name, type, size, false};
}

} // namespace

// Each folder gets a fresh temporary folder, and checking it with an empty name must create every
// table listed for that folder.
TEST_F(TableCheckTest, CreatesEveryTableOfAnEmptyFolderAsDefined) {
    for (Folder f : {Folder::Global, Folder::Lokal, Folder::Link}) {
        testsupport::TempFolder own;
        CheckTables(f, own.Path().string(), "", false);
        for (const auto& t : TablesOf(f)) {
            SCOPED_TRACE(t.FileName);
            ASSERT_TRUE(fake.TableExists(own.Path(), t.FileName));
            const auto info = fake.ReadTableInfo(own.Path(), t.FileName);
            EXPECT_TRUE(SameFields(info.Fields, t));
            EXPECT_TRUE(SameIndexes(info.Indexes, t));
            EXPECT_EQ(ScanIndexFiles(own.Path(), t.FileName, false).Found, t.IndexFileCount);
        }
    }
    // Exactly one creation per listed table across the three folders; a table created twice would
    // raise the count.
    EXPECT_EQ(fake.Creates, 49 + 22 + 1);
}

// After StampAll, a thorough check must be a no-op: the folder's files are unchanged and no table
// is created and no index is built.
TEST_F(TableCheckTest, ASecondThoroughCheckOfStampedTablesChangesNothing) {
    Check("", false);
    testsupport::StampAll(folder.Path());
    const auto before = testsupport::FolderState(folder.Path());
    const int creates = fake.Creates, builds = fake.IndexBuilds;
    Check("", true);
    EXPECT_EQ(testsupport::FolderState(folder.Path()), before);
    EXPECT_EQ(fake.Creates, creates);
    EXPECT_EQ(fake.IndexBuilds, builds);
}

// Files named after the table's base name are removed before the table is created, so the final
// count of index files matches the definition.
TEST_F(TableCheckTest, CreationDeletesStrayIndexFilesFirst) {
    folder.Write("POSTA.X0A", "stray");
    folder.Write("posta.px", "stray");
    folder.Write("POSTA.VAL", "stray");
    Check("POSTA.DB", false);
    EXPECT_FALSE(Has("POSTA.X0A"));
    EXPECT_FALSE(Has("POSTA.VAL"));
    ExpectAsDefined("POSTA.DB");
}

// A table with no indexes is complete with zero index files, so even a thorough check builds no
// index for it.
TEST_F(TableCheckTest, ATableWithoutIndexesNeedsNoIndexFiles) {
    Check("KNJIZI.DB", false);
    EXPECT_EQ(ScanIndexFiles(folder.Path(), "KNJIZI.DB", false).Found, 0);
    const int builds = fake.IndexBuilds;
    testsupport::StampAll(folder.Path());
    Check("KNJIZI.DB", true);
    EXPECT_EQ(fake.IndexBuilds, builds);
}

// LINK.DB is not in the Global list, and "posta.db" does not match "POSTA.DB", so neither check
// creates anything.
TEST_F(TableCheckTest, NamesOutsideTheListAreLeftAlone) {
    Check("LINK.DB", true);
    Check("posta.db", true); // compared exactly
    EXPECT_TRUE(testsupport::FolderState(folder.Path()).empty());
    EXPECT_EQ(fake.Creates, 0);
}

// Removing one index file rebuilds every defined index rather than only the missing one, and the
// row survives.
TEST_F(TableCheckTest, MissingOrExtraIndexFilesReindexKeepingTheRows) {
    Check("POSTA.DB", false);
    Data("POSTA.DB").Rows = {{Value::Int(1), Value::Text("10000"), Value::Int(10000), Value::Int(1)}};
    fs::remove(folder / "POSTA.YG1");
    const int defined = int(Def("POSTA.DB").Indexes.size());
    int builds = fake.IndexBuilds;
    Check("POSTA.DB", false);
    EXPECT_EQ(fake.IndexBuilds, builds + defined); // the key's own index file is written again too
    ExpectAsDefined("POSTA.DB");
    EXPECT_EQ(Data("POSTA.DB").Rows.size(), 1u);

    // An extra index-like file likewise rebuilds every index and is itself deleted.
    folder.Write("POSTA.X1F", "");
    builds = fake.IndexBuilds;
    Check("POSTA.DB", false);
    EXPECT_EQ(fake.IndexBuilds, builds + defined);
    EXPECT_FALSE(Has("POSTA.X1F"));
    // A foreign file of the same name changes nothing.
    folder.Write("POSTA.PDF", "");
    builds = fake.IndexBuilds;
    Check("POSTA.DB", false);
    EXPECT_EQ(fake.IndexBuilds, builds);
}

// A memo file with an odd time is not treated as a stale index file.
TEST_F(TableCheckTest, AStaleIndexFileReindexesOnlyInAThoroughCheck) {
    Check("ZEMLJA.DB", false);
    folder.Write("ZEMLJA.MB", "");
    testsupport::StampAll(folder.Path());
    base::SetFileTime(folder / "ZEMLJA.MB", 5); // a memo file of another date does not count
    int builds = fake.IndexBuilds;
    Check("ZEMLJA.DB", true);
    EXPECT_EQ(fake.IndexBuilds, builds);
    // Giving one index file a time that differs from its stamp is ignored by a quick check and
    // only triggers a rebuild in a thorough one.
    base::SetFileTime(folder / "ZEMLJA.XG0", 1'600'000'000'000'000'001);
    Check("ZEMLJA.DB", false);
    EXPECT_EQ(fake.IndexBuilds, builds);
    Check("ZEMLJA.DB", true);
    EXPECT_GT(fake.IndexBuilds, builds);
    ExpectAsDefined("ZEMLJA.DB");
}

// An index whose stored name differs only in case counts as different and is rebuilt.
TEST_F(TableCheckTest, AStoredIndexListThatDiffersReindexes) {
    Check("POSTA.DB", false);
    testsupport::StampAll(folder.Path());
    Data("POSTA.DB").Secondary[0].Name = "_sifra"; // names compare exactly
    int builds = fake.IndexBuilds;
    Check("POSTA.DB", true);
    EXPECT_GT(fake.IndexBuilds, builds);
    ExpectAsDefined("POSTA.DB");

    testsupport::StampAll(folder.Path());
    // Flipping the case-insensitive flag of a stored index also forces a rebuild.
    Data("POSTA.DB").Secondary[1].CaseInsensitive = false;
    builds = fake.IndexBuilds;
    Check("POSTA.DB", true);
    EXPECT_GT(fake.IndexBuilds, builds);
    ExpectAsDefined("POSTA.DB");
}

TEST_F(TableCheckTest, RestructureCopiesRowsByNameKeepingNumbersMemosAndCounter) {
    // An older layout: Partner was a Short, Sifra shorter, Naziv missing, an extra field Opis.
    OldTable("GRUPE.DB",
             {F("Code", FieldType::AutoInc), F("Partner", FieldType::Short), F("Sifra", FieldType::Alpha, 10),
              F("Opis", FieldType::Alpha, 10), F("Deklaracija", FieldType::Memo, 1)},
             {{Value::Int(1), Value::Int(7), Value::Text("PVC"), Value::Text("x"),
               Value::Text("Izjava o sukladnosti")},
              {Value::Int(4), Value::Int(-3), Value::Text("ALU"), Value(), Value()},
              {Value::Int(9), Value(), Value::Text("Čelik"), Value::Text("y"), Value::Text("ž")}},
             12);
    // The restructure leaves no working files behind, and each row keeps the value of every field
    // whose name the old and new layouts share.
    Check("GRUPE.DB", false);
    ExpectAsDefined("GRUPE.DB");
    EXPECT_TRUE(WorkingFiles().empty());
    const auto& rows = Data("GRUPE.DB").Rows;
    ASSERT_EQ(rows.size(), 3u);
    // The fourth position is empty in every row, so the old Opis values do not land there, while
    // the memo text is carried over.
    EXPECT_EQ(rows[0], (engine::Row{Value::Int(1), Value::Int(7), Value::Text("PVC"), Value(),
                                    Value::Text("Izjava o sukladnosti")}));
    EXPECT_EQ(rows[1], (engine::Row{Value::Int(4), Value::Int(-3), Value::Text("ALU"), Value(), Value()}));
    EXPECT_EQ(rows[2],
              (engine::Row{Value::Int(9), Value(), Value::Text("Čelik"), Value(), Value::Text("ž")}));
    // Numbers handed out before are not handed out again.
    EXPECT_EQ(Data("GRUPE.DB").Counter, 12);
}

// Text digits convert to whole numbers: "10000" gives 10000, "21.000" gives 21000, and "abc" gives
// an empty value because no default applies to that field.
TEST_F(TableCheckTest, RestructureConvertsRetypedFieldsAndFillsDefaults) {
    // POSTA.DB: Broj was text, Zemlja missing (default "1"); WROBA_D.DB: Kolicina was a whole number.
    OldTable(
        "POSTA.DB",
        {F("Code", FieldType::AutoInc), F("Sifra", FieldType::Alpha, 40), F("Broj", FieldType::Alpha, 10)},
        {{Value::Int(1), Value::Text("Zagreb"), Value::Text("10000")},
         {Value::Int(2), Value::Text("Split"), Value::Text("21.000")},
         {Value::Int(3), Value::Text("Nigdje"), Value::Text("abc")}},
        3);
    Check("POSTA.DB", false);
    const auto& posta = Data("POSTA.DB").Rows;
    ASSERT_EQ(posta.size(), 3u);
    EXPECT_EQ(posta[0][2], Value::Int(10000));
    EXPECT_EQ(posta[1][2], Value::Int(21000));
    EXPECT_EQ(posta[2][2], Value()); // not a number, and no default
    // The field missing from the old layout is filled with its default of 1 in every row.
    for (const auto& row : posta)
        EXPECT_EQ(row[3], Value::Int(1));

    OldTable("WROBA_D.DB",
             {F("Code", FieldType::Long), F("Artikl", FieldType::Long), F("Kolicina", FieldType::Long)},
             {{Value::Int(1), Value::Int(2), Value::Int(3)}});
    // With the primary index file present, a quick check keeps the Long value 3; only the thorough
    // check converts it to Float 3.0.
    Check("WROBA_D.DB", false); // its index file is there: only a thorough check compares the fields
    EXPECT_EQ(Data("WROBA_D.DB").Rows.at(0)[2], Value::Int(3));
    Check("WROBA_D.DB", true);
    EXPECT_EQ(Data("WROBA_D.DB").Rows.at(0)[2], Value::Float(3.0));
}

// The Short field Stari is dropped, leaving three fields, and float values such as 2.35 and 1e-7
// come through exactly.
TEST_F(TableCheckTest, FloatsKeepTheirValueThroughARestructure) {
    OldTable("WROBA_D.DB",
             {F("Code", FieldType::Long), F("Artikl", FieldType::Long), F("Kolicina", FieldType::Number),
              F("Stari", FieldType::Short)},
             {{Value::Int(1), Value::Int(2), Value::Float(2.35)},
              {Value::Int(2), Value::Int(2), Value::Float(1e-7)}});
    Check("WROBA_D.DB", true);
    EXPECT_EQ(Data("WROBA_D.DB").Fields.size(), 3u);
    EXPECT_EQ(Data("WROBA_D.DB").Rows.at(0)[2], Value::Float(2.35));
    EXPECT_EQ(Data("WROBA_D.DB").Rows.at(1)[2], Value::Float(1e-7));
}

// With NoRestructure, a quick check only reindexes, to three index files, and leaves the old
// two-field layout.
TEST_F(TableCheckTest, NoRestructureOnlyReindexes) {
    OldTable("ZEMLJA.DB", {F("Code", FieldType::AutoInc), F("Sifra", FieldType::Alpha, 5)},
             {{Value::Int(1), Value::Text("HR")}}, 1);
    OptionsOf(Folder::Global).NoRestructure = true;
    Check("ZEMLJA.DB", false);
    EXPECT_EQ(Data("ZEMLJA.DB").Fields.size(), 2u);
    EXPECT_EQ(ScanIndexFiles(folder.Path(), "ZEMLJA.DB", false).Found, 3);
    OptionsOf(Folder::Global).NoRestructure = false;
    // Once the index files are in order a quick check stops there, so only the thorough check adds
    // the third field.
    Check("ZEMLJA.DB", false); // the index files are in order now: a quick check looks no further
    EXPECT_EQ(Data("ZEMLJA.DB").Fields.size(), 2u);
    Check("ZEMLJA.DB", true);
    EXPECT_EQ(Data("ZEMLJA.DB").Fields.size(), 3u);
}

// When inserts into the new copy fail after two rows, the partial copy is kept under the
// Restructured_ name, while the old table keeps its rows and its index files, and no new-table
// working file remains.
TEST_F(TableCheckTest, AFailedCopyKeepsTheOldTableAndOnePartialCopy) {
    const std::vector<engine::FieldDesc> old = {F("Sifra", FieldType::Alpha, 20),
                                                F("Naziv", FieldType::Alpha, 40)};
    std::vector<engine::Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({Value::Text("S" + std::to_string(i)), Value::Text("N")});
    OldTable("WINGL.DB", old, rows);
    fake.FailInsertAfter["_NEW_.DB"] = 2;
    const int indexFiles = ScanIndexFiles(folder.Path(), "WINGL.DB", false).Found;
    Check("WINGL.DB", false, Folder::Lokal);
    ASSERT_TRUE(fake.TableExists(folder.Path(), "Restructured_WINGL.DB"));
    EXPECT_EQ(Data("Restructured_WINGL.DB").Rows.size(), 2u);
    EXPECT_EQ(Data("WINGL.DB").Rows, rows); // the old table stays with the index files it had
    EXPECT_EQ(ScanIndexFiles(folder.Path(), "WINGL.DB", false).Found, indexFiles);
    EXPECT_FALSE(Has(NewTableName));

    // A second failed copy, after one row, does not replace the earlier partial copy of two rows.
    fake.FailInsertAfter["_NEW_.DB"] = 1;
    Check("WINGL.DB", false, Folder::Lokal);
    EXPECT_EQ(Data("Restructured_WINGL.DB").Rows.size(), 2u); // the older partial copy stays
    EXPECT_FALSE(Has(NewTableName));
    EXPECT_EQ(Data("WINGL.DB").Rows, rows);

    // With no failure set, the copy succeeds, and the Lokal table ends as defined with all five
    // rows.
    fake.FailInsertAfter.clear();
    Check("WINGL.DB", false, Folder::Lokal);
    ExpectAsDefined("WINGL.DB", Folder::Lokal);
    EXPECT_EQ(Data("WINGL.DB").Rows.size(), 5u);
}

// When the fake hides one row from a walk, the copy comes up short; the check then fails the copy
// instead of swapping, so both rows stay and a partial copy is kept.
TEST_F(TableCheckTest, RowsAWalkCannotReachFailTheCopyInsteadOfBeingDropped) {
    Check("ZEMLJA.DB", false);
    Data("ZEMLJA.DB").Rows = {{Value::Int(1), Value::Text("HR"), Value()},
                              {Value::Int(2), Value::Text("SI"), Value()}};
    fake.HiddenRows["ZEMLJA.DB"] = 1;
    testsupport::StampAll(folder.Path());
    Check("ZEMLJA.DB", true);
    EXPECT_EQ(Data("ZEMLJA.DB").Rows.size(), 2u);
    EXPECT_TRUE(fake.TableExists(folder.Path(), "Restructured_ZEMLJA.DB"));
}

// With NoRestructure, a failed index build leaves the index files as they were.
TEST_F(TableCheckTest, AFailedReindexRestructures) {
    Check("POSTA.DB", false);
    Data("POSTA.DB").Rows = {{Value::Int(1), Value::Text("Zagreb"), Value::Int(10000), Value::Int(1)}};
    fs::remove(folder / "POSTA.PX");
    fake.FailAddIndex.insert("POSTA.DB");
    OptionsOf(Folder::Global).NoRestructure = true;
    const int indexFiles = ScanIndexFiles(folder.Path(), "POSTA.DB", false).Found;
    Check("POSTA.DB", false);
    EXPECT_EQ(ScanIndexFiles(folder.Path(), "POSTA.DB", false).Found, indexFiles); // as they were
    OptionsOf(Folder::Global).NoRestructure = false;
    Check("POSTA.DB", false); // the rebuilt copy is indexed under its working name, then takes the name
    ExpectAsDefined("POSTA.DB");
    EXPECT_EQ(Data("POSTA.DB").Rows.size(), 1u);
}

// A kill thrown mid-copy propagates out of the check; the old table still has both rows, and the
// next check completes and leaves no working files.
TEST_F(TableCheckTest, AKillDuringTheCopyLeavesTheOldRowsForTheNextCheck) {
    OldTable("ZEMLJA.DB", {F("Code", FieldType::AutoInc), F("Sifra", FieldType::Alpha, 5)},
             {{Value::Int(1), Value::Text("HR")}, {Value::Int(2), Value::Text("DE")}}, 2);
    fake.KillAfterInserts["_NEW_.DB"] = 1;
    EXPECT_THROW(Check("ZEMLJA.DB", false), testsupport::Killed);
    fake.KillAfterInserts.clear();
    EXPECT_EQ(Data("ZEMLJA.DB").Rows.size(), 2u);
    Check("ZEMLJA.DB", false);
    ExpectAsDefined("ZEMLJA.DB");
    EXPECT_EQ(Data("ZEMLJA.DB").Rows.size(), 2u);
    EXPECT_TRUE(WorkingFiles().empty());
}

// Each cut point runs in its own temporary folder with a two-field table, so a quick check must
// restructure it.
TEST_F(TableCheckTest, ASwapCutShortIsFinishedAtOnceOrByTheNextCheck) {
    // 1: nothing moved yet, 2: the old table moved aside, 3: the new one in place, the old not yet deleted.
    for (int failAt : {1, 2, 3}) {
        SCOPED_TRACE(failAt);
        testsupport::TempFolder own;
        const auto path = own.Path();
        fake.CreateTable(path, "ZEMLJA.DB", {F("Code", FieldType::AutoInc), F("Sifra", FieldType::Alpha, 5)});
        fake.Data(path, "ZEMLJA.DB").Rows = {{Value::Int(1), Value::Text("HR")},
                                             {Value::Int(2), Value::Text("DE")}};
        // Points 1 and 2 fail a rename; point 3 fails the deletion of the moved-aside old table
        // until the failure is cleared.
        if (failAt < 3)
            fake.FailRenameAt = failAt;
        else
            fake.FailDeleteOf.insert(OldTableName);
        // Exceptions from the cut-short check are swallowed, so only the folder state afterwards
        // is tested.
        try {
            CheckTables(Folder::Global, path.string(), "ZEMLJA.DB", false);
        } catch (const std::exception&) {
        }
        fake.FailRenameAt = 0;
        fake.FailDeleteOf.clear();
        // A step that fails once is finished from the journal at once; one that keeps failing leaves the
        // journal, and any check of the folder finishes the swap first.
        EXPECT_EQ(base::FindFile(path, SwapJournalName).has_value(), failAt == 3);
        // Checking another table in the same folder must first finish the pending swap of
        // ZEMLJA.DB, which then has both rows, three fields and no working files.
        CheckTables(Folder::Global, path.string(), "KNJIZI.DB", false);
        ASSERT_TRUE(fake.TableExists(path, "ZEMLJA.DB"));
        EXPECT_EQ(fake.Data(path, "ZEMLJA.DB").Rows.size(), 2u);
        EXPECT_EQ(fake.Data(path, "ZEMLJA.DB").Fields.size(), 3u);
        for (const char* name : {NewTableName, OldTableName, SwapJournalName})
            EXPECT_FALSE(base::FindFile(path, name)) << name;
    }
}

// A table already under the old-table working name, not made by this check, stops it with
// base::Exception; both tables keep their rows and no journal is written.
TEST_F(TableCheckTest, AnOldTableLeftFromElsewhereIsNeverDeleted) {
    OldTable("ZEMLJA.DB", {F("Code", FieldType::AutoInc), F("Sifra", FieldType::Alpha, 5)},
             {{Value::Int(1), Value::Text("HR")}}, 1);
    fake.CreateTable(folder.Path(), OldTableName, {F("Tko", FieldType::Alpha, 5)});
    Data(OldTableName).Rows = {{Value::Text("zadnja kopija")}};
    EXPECT_THROW(Check("ZEMLJA.DB", false), base::Exception);
    EXPECT_EQ(Data(OldTableName).Rows.size(), 1u);
    EXPECT_EQ(Data("ZEMLJA.DB").Rows.size(), 1u);
    EXPECT_FALSE(Has(SwapJournalName));
}

TEST_F(TableCheckTest, ShowsItsStepsAndRefusesANestedCheckOfTheSameFolder) {
    RecordingLabel label;
    int nestedCreates = -1;
    label.onShow = [&] {
        const int before = fake.Creates;
        CheckTables(Folder::Global, Path(), "ZEMLJA.DB", false);
        nestedCreates = fake.Creates - before;
    };
    HooksOf(Folder::Global).ProgressLabel = &label;
    OptionsOf(Folder::Global).ShowProgress = true;
    Check("POSTA.DB", false);
    // Each step shows its own label and then an empty text.
    EXPECT_EQ(label.shown, (std::vector<std::string>{"- kreiranje -", ""}));
    EXPECT_EQ(nestedCreates, 0);
    EXPECT_FALSE(fake.TableExists(folder.Path(), "ZEMLJA.DB"));

    label.onShow = nullptr;
    label.shown.clear();
    fs::remove(folder / "POSTA.PX");
    Check("POSTA.DB", false);
    EXPECT_EQ(label.shown, (std::vector<std::string>{"- reindeksiranje -", ""}));

    label.shown.clear();
    // Changing a stored field size makes the thorough check restructure and show that label.
    Data("POSTA.DB").Fields[1].Size = 20;
    Check("POSTA.DB", true);
    EXPECT_EQ(label.shown, (std::vector<std::string>{"- restrukturiranje -", ""}));

    label.shown.clear();
    // With ShowProgress off nothing is shown, even though the label is still installed.
    OptionsOf(Folder::Global).ShowProgress = false;
    fs::remove(folder / "POSTA.PX");
    Check("POSTA.DB", false);
    EXPECT_TRUE(label.shown.empty());
}

// After InstallTableSets, the Lokal folder's hook runs the check itself, and the second stored
// index must carry exactly the name given.
TEST_F(TableCheckTest, InstalledHooksRunTheCheck) {
    InstallTableSets();
    HooksOf(Folder::Lokal).CheckTables(Path(), "RNOPTST.DB", false);
    ExpectAsDefined("RNOPTST.DB", Folder::Lokal);
    EXPECT_EQ(fake.ReadTableInfo(folder.Path(), "RNOPTST.DB").Indexes.at(1).Name, "_RadniNalog;Artikl");
}
