// The table checks on real table files through the table engine.

#include "app/tables/EngineTables.h"
#include "app/tables/TableCheck.h"
#include "app/tables/TableFiles.h"
#include "app/tables/TableSchema.h"
#include "base/Files.h"
#include "base/FileSystem.h"
#include "engine/TableImage.h"
#include "tests/app/tables/FakeTableEngine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace app;
using engine::FieldType;
using engine::Value;
namespace fs = std::filesystem;

namespace {

// Each test gets the file table engine and its own temporary folder. Check runs CheckTables on
// that folder for one table, either quick or thorough.
class TableFilesCheck : public ::testing::Test {
protected:
    void SetUp() override { SetTableEngine(&FileTableEngine()); }
    void TearDown() override { SetTableEngine(nullptr); }

    fs::path Path() const { return folder.Path(); }
    void Check(const std::string& name, bool thorough, Folder f = Folder::Global) {
        CheckTables(f, Path().string(), name, thorough);
    }
    // Passes when the table exists, its stored fields and indexes match its definition, and the
    // number of index files found equals IndexFileCount. SCOPED_TRACE labels any failure with the
    // table name.
    void ExpectAsDefined(const TableDefinition& t, const fs::path& path) {
        SCOPED_TRACE(t.FileName);
        ASSERT_TRUE(engine::TableExists(path, t.FileName));
        const auto info = engine::ReadTableInfo(path, t.FileName);
        EXPECT_TRUE(SameFields(info.Fields, t));
        EXPECT_TRUE(SameIndexes(info.Indexes, t));
        EXPECT_EQ(ScanIndexFiles(path, t.FileName, false).Found, t.IndexFileCount);
    }
    // Dereferences the lookup result unchecked, so the name must be in the folder's list.
    const TableDefinition& Def(const std::string& name, Folder f = Folder::Global) {
        return *FindTableDefinition(TablesOf(f), name);
    }
    // Reads every row in cursor order through a shared open; the table closes when the function
    // returns.
    std::vector<engine::Row> Rows(const std::string& name) {
        auto table = engine::Table::Open(Path(), name, engine::OpenMode::Shared);
        auto cursor = table->OpenCursor();
        std::vector<engine::Row> rows;
        for (cursor->First(); cursor->OnRow(); cursor->Next())
            rows.push_back(cursor->Read());
        return rows;
    }
    // A table of an older layout, keyed on its first field, with rows.
    void OldTable(const fs::path& path, const std::string& name, const std::vector<engine::FieldDesc>& fields,
                  const std::vector<engine::Row>& rows) {
        engine::CreateTable(path, name, fields);
        auto table = engine::Table::Open(path, name, engine::OpenMode::Exclusive);
        // The empty index name and the first field's name make that field the key. The rows are
        // inserted after the index exists.
        table->AddIndex({"", fields[0].Name, true, true, false, false});
        auto cursor = table->OpenCursor();
        for (const auto& row : rows)
            cursor->Insert(row);
    }
    // True while any of the three working files of a restructure is still in the folder; a
    // finished check leaves none of them.
    bool HasWorkingFiles(const fs::path& path) {
        for (const char* name : {NewTableName, OldTableName, SwapJournalName})
            if (base::FindFile(path, name)) return true;
        return false;
    }

    testsupport::TempFolder folder;
};

// Size defaults to 0 for field types that take no size.
engine::FieldDesc F(const std::string& name, FieldType type, int size = 0) {
    return {name, type, size, false};
}

} // namespace

// Each folder list gets its own empty folder, so a name found in two lists (OPEN.DB is in both
// Global and Link) is created once per folder.
TEST_F(TableFilesCheck, AnEmptyFolderGetsEveryTableAsDefined) {
    for (Folder f : {Folder::Global, Folder::Lokal, Folder::Link}) {
        testsupport::TempFolder own;
        CheckTables(f, own.Path().string(), "", false);
        for (const auto& t : TablesOf(f))
            ExpectAsDefined(t, own.Path());
    }
}

// The snapshot is taken after StampAll. If the state is unchanged afterwards, the second, thorough
// check wrote no file.
TEST_F(TableFilesCheck, ASecondThoroughCheckChangesNoFile) {
    for (Folder f : {Folder::Global, Folder::Lokal}) {
        testsupport::TempFolder own;
        CheckTables(f, own.Path().string(), "", false);
        testsupport::StampAll(own.Path());
        const auto before = testsupport::FolderState(own.Path());
        CheckTables(f, own.Path().string(), "", true);
        EXPECT_EQ(testsupport::FolderState(own.Path()), before);
    }
}

TEST_F(TableFilesCheck, MissingExtraAndStaleIndexFilesAreRebuilt) {
    // A quick check creates POSTA.DB; the one inserted row must survive every rebuild below.
    Check("POSTA.DB", false);
    {
        auto table = engine::Table::Open(Path(), "POSTA.DB", engine::OpenMode::Shared);
        table->OpenCursor()->Insert({Value(), Value::Text("Zagreb"), Value::Int(10000), Value::Int(1)});
    }
    // Six secondary index files match the pattern. The first of them and the primary POSTA.PX are
    // removed, and one quick check restores them all.
    const auto indexFiles = base::FilesMatching(Path(), "POSTA.?G?");
    ASSERT_EQ(indexFiles.size(), 6u);
    fs::remove(indexFiles[0]);
    fs::remove(Path() / "POSTA.PX");
    Check("POSTA.DB", false);
    ExpectAsDefined(Def("POSTA.DB"), Path());

    // An extra file named like an index file is deleted by the check.
    folder.Write("POSTA.X1F", "stray");
    Check("POSTA.DB", false);
    EXPECT_FALSE(fs::exists(Path() / "POSTA.X1F"));
    ExpectAsDefined(Def("POSTA.DB"), Path());

    testsupport::StampAll(Path());
    // Gives one index file a time different from the one StampAll set. The thorough check rewrites
    // that file, so its time changes, and the row is kept.
    base::SetFileTime(indexFiles[1], 1'500'000'000'000'000'000);
    Check("POSTA.DB", true);
    ExpectAsDefined(Def("POSTA.DB"), Path());
    EXPECT_NE(base::FileTime(indexFiles[1]), 1'500'000'000'000'000'000);
    ASSERT_EQ(Rows("POSTA.DB").size(), 1u);
    EXPECT_EQ(Rows("POSTA.DB")[0][1], Value::Text("Zagreb"));
}

TEST_F(TableFilesCheck, AReindexKeepsTheRowsTheCounterAndTheKeysIndexFile) {
    Check("ZEMLJA.DB", false);
    {
        auto table = engine::Table::Open(Path(), "ZEMLJA.DB", engine::OpenMode::Shared);
        auto cursor = table->OpenCursor();
        for (const char* sifra : {"HR", "SI", "AT", "DE"})
            cursor->Insert({Value(), Value::Text(sifra), Value()});
        // Deletes the row the cursor is on after the last insert, which leaves three rows.
        cursor->Delete(); // the counter stays at 4
    }
    const auto rows = Rows("ZEMLJA.DB");
    ASSERT_EQ(rows.size(), 3u);
    const std::string px = folder.Read("ZEMLJA.PX");
    auto inode = [&] {
        struct stat st {};
        // Gives 0 when stat fails, so a missing table file shows up as a changed inode.
        return ::stat((Path() / "ZEMLJA.DB").c_str(), &st) == 0 ? st.st_ino : 0;
    };
    // Removes the primary index and one secondary index, then checks. An unchanged inode shows the
    // table file was re-indexed where it is. The auto-increment value stays 4 even though only
    // three rows remain.
    auto reindex = [&] {
        fs::remove(Path() / "ZEMLJA.PX");
        fs::remove(base::FilesMatching(Path(), "ZEMLJA.?G?").at(0));
        const auto table = inode();
        Check("ZEMLJA.DB", false);
        EXPECT_EQ(inode(), table); // re-indexed in place, not restructured into a new file
        ExpectAsDefined(Def("ZEMLJA.DB"), Path());
        EXPECT_EQ(engine::Table::Open(Path(), "ZEMLJA.DB", engine::OpenMode::Shared)->LastAutoIncValue(), 4);
    };
    reindex();
    EXPECT_EQ(Rows("ZEMLJA.DB"), rows);
    // The rebuilt primary index is byte for byte the one it replaced.
    EXPECT_EQ(folder.Read("ZEMLJA.PX"), px);

    // An emptied table too: no row is added to it on the way.
    {
        auto table = engine::Table::Open(Path(), "ZEMLJA.DB", engine::OpenMode::Exclusive);
        table->Empty();
    }
    // Captured after Empty, so the re-index of an empty table is compared with the empty table's
    // own primary index.
    const std::string emptyPx = folder.Read("ZEMLJA.PX");
    reindex();
    EXPECT_TRUE(Rows("ZEMLJA.DB").empty());
    EXPECT_EQ(folder.Read("ZEMLJA.PX"), emptyPx);
}

// A re-index makes the secondary orders that a table read by block keeps in its index files (each .Y file
// holds one after its definition, which is as long as the .X file).
TEST_F(TableFilesCheck, AReindexStoresTheOrdersOfALargeTable) {
    Check("ZEMLJA.DB", false);
    {
        auto table = engine::Table::Open(Path(), "ZEMLJA.DB", engine::OpenMode::Shared);
        auto cursor = table->OpenCursor();
        for (int i = 0; i < 300; ++i)
            cursor->Insert({Value(), Value::Text("Z" + std::to_string(i * 7 % 300)), Value()});
    }
    engine::SetReadByBlockFrom(0);
    // Removing one secondary index file is what makes the quick check re-index.
    fs::remove(base::FilesMatching(Path(), "ZEMLJA.XG?").at(0));
    Check("ZEMLJA.DB", false);
    ExpectAsDefined(Def("ZEMLJA.DB"), Path());
    const auto ys = base::FilesMatching(Path(), "ZEMLJA.Y*");
    ASSERT_FALSE(ys.empty());
    for (const fs::path& y : ys) {
        fs::path x = y;
        // Builds the matching .X name from a .Y file: ".YG0" gives substr(2) = "G0", hence ".XG0".
        x.replace_extension(".X" + y.extension().string().substr(2));
        EXPECT_GT(fs::file_size(y), fs::file_size(x)) << y;
    }
}

TEST_F(TableFilesCheck, AStoredIndexListThatDiffersIsRebuilt) {
    // The table gets its defined fields, but its indexes are added by hand, and the second one is
    // spelled "_sifra". The thorough check below replaces it with the defined "_Sifra".
    engine::CreateTable(Path(), "ZEMLJA.DB", EngineFields(Def("ZEMLJA.DB")));
    {
        auto table = engine::Table::Open(Path(), "ZEMLJA.DB", engine::OpenMode::Exclusive);
        table->AddIndex({"", "Code", true, true, false, false});
        table->AddIndex({"_sifra", "Sifra", false, false, true, false});
    }
    testsupport::StampAll(Path());
    Check("ZEMLJA.DB", false); // the file count is right: a quick check is content
    EXPECT_EQ(engine::ReadTableInfo(Path(), "ZEMLJA.DB").Indexes.at(1).Name, "_sifra");
    Check("ZEMLJA.DB", true);
    EXPECT_EQ(engine::ReadTableInfo(Path(), "ZEMLJA.DB").Indexes.at(1).Name, "_Sifra");
    ExpectAsDefined(Def("ZEMLJA.DB"), Path());
}

TEST_F(TableFilesCheck, RestructureKeepsRowsMemosAndAutoIncrementNumbers) {
    // GRUPE.DB as it once was: Partner a Short, Sifra shorter, an Opis that is gone, no Naziv yet.
    const std::string memo(5000, 'm');
    // Rows with numbers 1, 4, 9 and 12 are written, and row 12 is then deleted.
    OldTable(Path(), "GRUPE.DB",
             {F("Code", FieldType::AutoInc), F("Partner", FieldType::Short), F("Sifra", FieldType::Alpha, 10),
              F("Opis", FieldType::Alpha, 10), F("Deklaracija", FieldType::Memo, 1)},
             {{Value::Int(1), Value::Int(7), Value::Text("PVC"), Value::Text("x"), Value::Text("Izjava č")},
              {Value::Int(4), Value::Int(-3), Value::Text("ALU"), Value(), Value::Text(memo)},
              {Value::Int(9), Value(), Value::Text("Šipka"), Value::Text("y"), Value()},
              {Value::Int(12), Value(), Value::Text("obrisan"), Value(), Value()}});
    {
        auto table = engine::Table::Open(Path(), "GRUPE.DB", engine::OpenMode::Exclusive);
        auto cursor = table->OpenCursor();
        cursor->Last();
        cursor->Delete(); // number 12 was handed out once
    }
    Check("GRUPE.DB", false);
    ExpectAsDefined(Def("GRUPE.DB"), Path());
    EXPECT_FALSE(HasWorkingFiles(Path()));
    const auto rows = Rows("GRUPE.DB");
    ASSERT_EQ(rows.size(), 3u);
    // Opis's values are gone, and the fourth field, which is new, reads as null.
    EXPECT_EQ(rows[0], (engine::Row{Value::Int(1), Value::Int(7), Value::Text("PVC"), Value(),
                                    Value::Text("Izjava č")}));
    EXPECT_EQ(rows[1],
              (engine::Row{Value::Int(4), Value::Int(-3), Value::Text("ALU"), Value(), Value::Text(memo)}));
    EXPECT_EQ(rows[2], (engine::Row{Value::Int(9), Value(), Value::Text("Šipka"), Value(), Value()}));
    auto table = engine::Table::Open(Path(), "GRUPE.DB", engine::OpenMode::Shared);
    auto cursor = table->OpenCursor();
    cursor->Insert({Value(), Value::Int(1), Value::Text("NOVO"), Value(), Value()});
    // The next number is 13, following the deleted 12, so the restructure carries the counter over
    // rather than recounting from the rows.
    EXPECT_EQ(cursor->Read()[0], Value::Int(13));
}

// Counts the syncs of files (not of folders).
class SyncCounter : public base::FileSystem {
public:
    int Syncs = 0;
    // Both kinds of sync add to Syncs and then pass through to the real file system.
    int Sync(int fd) override {
        ++Syncs;
        return FileSystem::Sync(fd);
    }
    int SyncData(int fd) override {
        ++Syncs;
        return FileSystem::SyncData(fd);
    }
};

// A restructure copies the rows into the new table a few megabytes at a time, each batch one write: the
// copy is synced before it replaces the table, not twice for every row.
TEST_F(TableFilesCheck, ARestructureSyncsItsCopyNotEveryRow) {
    std::vector<engine::Row> rows;
    // 3000 rows whose Kolicina is text with a decimal comma, for example "1,5".
    for (int i = 1; i <= 3000; ++i)
        rows.push_back({Value::Int(i), Value::Int(i % 7), Value::Text(std::to_string(i) + ",5")});
    OldTable(Path(), "WROBA_D.DB",
             {F("Code", FieldType::Long), F("Artikl", FieldType::Long), F("Kolicina", FieldType::Alpha, 20)},
             rows);
    SyncCounter counter;
    {
        // The counter serves as the file system only within this block, so the reads after it are
        // not counted.
        base::ScopedFileSystem scope(counter);
        Check("WROBA_D.DB", true);
    }
    ExpectAsDefined(Def("WROBA_D.DB"), Path());
    EXPECT_EQ(Rows("WROBA_D.DB").size(), 3000u);
    // Syncing per row would mean thousands of calls; 40 allows only a handful per batch and per
    // file.
    EXPECT_LT(counter.Syncs, 40);
}

TEST_F(TableFilesCheck, RestructureConvertsRetypedFieldsAndKeepsFloatsExact) {
    // The texts "2,35" and "1.234,5" become 2.35 and 1234.5: the comma is read as the decimal
    // point and the dot as a thousands separator.
    OldTable(Path(), "WROBA_D.DB",
             {F("Code", FieldType::Long), F("Artikl", FieldType::Long), F("Kolicina", FieldType::Alpha, 20)},
             {{Value::Int(1), Value::Int(1), Value::Text("2,35")},
              {Value::Int(2), Value::Int(1), Value::Text("1.234,5")}});
    // USLUGA.DB has only four of its fields, with Cijena holding 0.1+0.2.
    engine::CreateTable(Path(), "USLUGA.DB",
                        {F("Partner", FieldType::Long), F("Vrsta", FieldType::Short),
                         F("Sifra", FieldType::Alpha, 40), F("Cijena", FieldType::Number)});
    {
        auto table = engine::Table::Open(Path(), "USLUGA.DB", engine::OpenMode::Exclusive);
        table->AddIndex({"", "Partner;Vrsta;Sifra", true, true, false, false});
        table->OpenCursor()->Insert(
            {Value::Int(1), Value::Int(2), Value::Text("A"), Value::Float(0.1 + 0.2)});
    }
    Check("WROBA_D.DB", true); // its one index file is there: only a thorough check compares the fields
    Check("USLUGA.DB", false);
    const auto kolicine = Rows("WROBA_D.DB");
    ASSERT_EQ(kolicine.size(), 2u);
    EXPECT_EQ(kolicine[0][2], Value::Float(2.35));
    EXPECT_EQ(kolicine[1][2], Value::Float(1234.5));
    const auto usluge = Rows("USLUGA.DB");
    ASSERT_EQ(usluge.size(), 1u);
    // After the restructure Cijena sits at position 6, and its value is unchanged, not rounded to
    // 0.3.
    EXPECT_EQ(usluge[0][6], Value::Float(0.1 + 0.2));
    ExpectAsDefined(Def("USLUGA.DB"), Path());
}

// Checks "ZEMLJA.DB" in the folder given, after telling the test (one byte on stdout) that it starts.
PLOM_CHILD_ROLE(CheckingZemlja) {
    SetTableEngine(&FileTableEngine());
    // Returns 3 if the start byte cannot be written, so the test's Read fails and the check never
    // starts.
    if (::write(STDOUT_FILENO, "s", 1) != 1) return 3;
    CheckTables(Folder::Global, args.at(0), "ZEMLJA.DB", false);
    return 0;
}

// A restructure killed at any moment leaves every row for the next check, which finishes the job.
TEST_F(TableFilesCheck, AProcessKilledDuringARestructureLosesNoRow) {
    // 1500 rows with keys 2, 4, …, 3000 and Sifra "Z1" to "Z1500", so each row's values can be
    // checked from its position alone.
    constexpr int RowCount = 1500;
    auto prepare = [&](const fs::path& path) {
        std::vector<engine::Row> rows;
        for (int i = 1; i <= RowCount; ++i)
            rows.push_back({Value::Int(i * 2), Value::Text("Z" + std::to_string(i))});
        OldTable(path, "ZEMLJA.DB", {F("Code", FieldType::AutoInc), F("Sifra", FieldType::Alpha, 20)}, rows);
    };
    // Starts the check in another process and waits until it is about to begin.
    auto runChild = [](const fs::path& path) {
        auto child = testsupport::ChildProcess::Role("CheckingZemlja", {path.string()});
        // Blocks until the child writes its start byte.
        EXPECT_TRUE(child->Read(1)) << child->Errors();
        return child;
    };
    // How long an undisturbed restructure takes.
    testsupport::TempFolder timing;
    prepare(timing.Path());
    const auto first = runChild(timing.Path());
    // Timing starts when the child signals and ends when it exits, which covers the whole check.
    const auto start = std::chrono::steady_clock::now();
    const auto undisturbed = first->Wait();
    ASSERT_TRUE(undisturbed && undisturbed->Success()) << first->Errors();
    const auto full = std::chrono::steady_clock::now() - start;

    int interrupted = 0; // runs killed between the copy's start and the end of the swap
    // Kills the child after 0/8, 1/8, … 7/8 of the undisturbed time; step 0 kills it right after
    // it starts.
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        testsupport::TempFolder own;
        prepare(own.Path());
        const auto child = runChild(own.Path());
        std::this_thread::sleep_for(full * step / 8);
        child->Kill();
        // Counts runs that were stopped during the copy or the swap. The count is only recorded,
        // because timing decides how many there are.
        interrupted += HasWorkingFiles(own.Path()) ? 1 : 0;
        // The next check must finish or undo the interrupted work. Every row then reads back in
        // key order.
        CheckTables(Folder::Global, own.Path().string(), "ZEMLJA.DB", false);
        ExpectAsDefined(Def("ZEMLJA.DB"), own.Path());
        EXPECT_FALSE(HasWorkingFiles(own.Path()));
        auto table = engine::Table::Open(own.Path(), "ZEMLJA.DB", engine::OpenMode::Shared);
        auto cursor = table->OpenCursor();
        int i = 0;
        for (cursor->First(); cursor->OnRow(); cursor->Next()) {
            ++i;
            ASSERT_EQ(cursor->Read()[0], Value::Int(i * 2));
            ASSERT_EQ(cursor->Read()[1], Value::Text("Z" + std::to_string(i)));
        }
        EXPECT_EQ(i, RowCount);
    }
    RecordProperty("interrupted", interrupted);
}

TEST_F(TableFilesCheck, ATableHeldOpenElsewhereIsNotTouched) {
    Check("POSTA.DB", false);
    // While this shared open holds the table, both kinds of check throw TableBusy and change no
    // file. After the reset, a quick check restores POSTA.PX.
    auto held = engine::Table::Open(Path(), "POSTA.DB", engine::OpenMode::Shared);
    fs::remove(Path() / "POSTA.PX");
    const auto before = testsupport::FolderState(Path());
    EXPECT_THROW(Check("POSTA.DB", false), engine::TableBusy);
    EXPECT_THROW(Check("POSTA.DB", true), engine::TableBusy);
    EXPECT_EQ(testsupport::FolderState(Path()), before);
    held.reset();
    Check("POSTA.DB", false);
    ExpectAsDefined(Def("POSTA.DB"), Path());
}

TEST_F(TableFilesCheck, AnEmptyFolderPathIsRefused) {
    // An empty folder path throws rather than being taken as the current directory, as the absence
    // of OPEN.DB there shows.
    EXPECT_THROW(CheckTables(Folder::Link, "", "OPEN.DB", false), base::Exception);
    EXPECT_FALSE(fs::exists(fs::current_path() / "OPEN.DB"));
}
