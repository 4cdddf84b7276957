// Tables: creation and read-back, index files, the family of files, writes and their rules.
#include "base/FileSystem.h"
#include "engine/codec/Bytes.h"
#include "engine/Engine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <unistd.h>

namespace {

using namespace engine;

// Ten fields, including two memos of sizes 30 and 1. MakeRadniNalog creates the table from them,
// and ReadBackIsExactlyWhatCreationStored compares the table's read-back fields with them.
std::vector<FieldDesc> RadniNalogFields() {
    return {{"Code", FieldType::AutoInc, 0, false},  {"Sifra", FieldType::Alpha, 10, false},
            {"Naziv", FieldType::Alpha, 80, false},  {"Iznos", FieldType::Number, 0, false},
            {"Komada", FieldType::Short, 0, false},  {"Broj", FieldType::Long, 0, false},
            {"Gotov", FieldType::Logical, 0, false}, {"Datum", FieldType::Date, 0, false},
            {"Naputak", FieldType::Memo, 30, false}, {"Opis", FieldType::Memo, 1, false}};
}

// Names are sorted, so the expected file lists below do not depend on the order the directory
// gives.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// AddIndex needs the exclusive open. The IndexDesc values run in this order: name, fields,
// primary, unique, case-insensitive, descending. So "_RadniNalog;Artikl" is a unique,
// case-insensitive index over Broj and Sifra. The last index spells its field names in other cases
// than the fields themselves, and the table accepts them.
std::unique_ptr<Table> MakeRadniNalog(const fs::path& folder) {
    CreateTable(folder, "RADNINAL.DB", RadniNalogFields());
    auto t = Table::Open(folder, "RADNINAL.DB", OpenMode::Exclusive);
    t->AddIndex({"", "Code", true, true, false, false});
    t->AddIndex({"_Sifra", "Sifra", false, false, true, false});
    t->AddIndex({"Broj", "Broj", false, false, false, false});
    t->AddIndex({"_RadniNalog;Artikl", "Broj;Sifra", false, true, true, false});
    t->AddIndex({"PartnerProizvodGrupaSifra", "sifra;NAZIV;Broj", false, false, true, false});
    return t;
}

TEST(TableCreate, ReadBackIsExactlyWhatCreationStored) {
    testsupport::TempFolder tmp;
    MakeRadniNalog(tmp.Path()).reset();
    const TableInfo info = ReadTableInfo(tmp.Path(), "radninal");
    ASSERT_EQ(info.Fields.size(), 10u);
    const auto expected = RadniNalogFields();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(info.Fields[i].Name, expected[i].Name);
        EXPECT_EQ(info.Fields[i].Type, expected[i].Type);
        EXPECT_EQ(info.Fields[i].Size, expected[i].Size);
        EXPECT_FALSE(info.Fields[i].Required);
    }
    ASSERT_EQ(info.Indexes.size(), 5u);
    const IndexDesc& p = info.Indexes[0];
    // The primary index is the one with an empty name.
    EXPECT_TRUE(p.Primary && p.Unique && !p.CaseInsensitive && !p.Descending && p.Name.empty());
    EXPECT_EQ(p.FieldsText, "Code");
    auto same = [](const IndexDesc& a, const IndexDesc& b) {
        return a.Name == b.Name && a.FieldsText == b.FieldsText && a.Primary == b.Primary &&
               a.Unique == b.Unique && a.CaseInsensitive == b.CaseInsensitive && a.Descending == b.Descending;
    };
    EXPECT_TRUE(same(info.Indexes[1], {"_Sifra", "Sifra", false, false, true, false}));
    EXPECT_TRUE(same(info.Indexes[2], {"Broj", "Broj", false, false, false, false}));
    EXPECT_TRUE(same(info.Indexes[3], {"_RadniNalog;Artikl", "Broj;Sifra", false, true, true, false}));
    EXPECT_TRUE(
        same(info.Indexes[4], {"PartnerProizvodGrupaSifra", "sifra;NAZIV;Broj", false, false, true, false}));
    EXPECT_EQ(info.RecordCount, 0);
    // One X and one Y per secondary index, a .PX for the primary, a .MB for the memos; no .VAL.
    EXPECT_EQ(FilesIn(tmp.Path()),
              (std::vector<std::string>{"RADNINAL.DB", "RADNINAL.MB", "RADNINAL.PX", "RADNINAL.X06",
                                        "RADNINAL.XG0", "RADNINAL.XG1", "RADNINAL.XG2", "RADNINAL.Y06",
                                        "RADNINAL.YG0", "RADNINAL.YG1", "RADNINAL.YG2"}));
    // The open table reports the same.
    auto t = Table::Open(tmp.Path(), "RADNINAL.DB", OpenMode::Shared);
    EXPECT_EQ(t->Indexes().size(), 5u);
    EXPECT_EQ(t->KeyFieldCount(), 1);
}

TEST(TableCreate, RefusesWhatCannotBeStored) {
    testsupport::TempFolder tmp;
    // Each create below is refused for one reason: an Alpha of size 0 or 256, a Memo of size 0, a
    // required field, two names that differ only in case, or a Currency field.
    EXPECT_THROW(CreateTable(tmp.Path(), "A.DB", {{"X", FieldType::Alpha, 0, false}}), Error);
    EXPECT_THROW(CreateTable(tmp.Path(), "A.DB", {{"X", FieldType::Alpha, 256, false}}), Error);
    EXPECT_THROW(CreateTable(tmp.Path(), "A.DB", {{"X", FieldType::Memo, 0, false}}), Error);
    EXPECT_THROW(CreateTable(tmp.Path(), "A.DB", {{"X", FieldType::Long, 0, true}}), Error);
    EXPECT_THROW(CreateTable(tmp.Path(), "A.DB",
                             {{"X", FieldType::Long, 0, false}, {"x", FieldType::Short, 0, false}}),
                 Error);
    EXPECT_THROW(CreateTable(tmp.Path(), "A.DB", {{"X", FieldType::Currency, 0, false}}), Error);
    // None of the refused creates left a table behind.
    EXPECT_FALSE(TableExists(tmp.Path(), "A"));
    CreateTable(tmp.Path(), "A.DB", {{"X", FieldType::Long, 0, false}, {"Y", FieldType::Alpha, 5, false}});
    auto t = Table::Open(tmp.Path(), "A", OpenMode::Exclusive);
    EXPECT_THROW(t->AddIndex({"", "Y", true, true, false, false}), Error);       // not the leading field
    EXPECT_THROW(t->AddIndex({"Z", "Nema", false, false, false, false}), Error); // no such field
    t->AddIndex({"Y", "Y", false, false, false, false});
    EXPECT_THROW(t->AddIndex({"y", "X", false, false, false, false}), Error); // name taken
    t.reset();
    auto shared = Table::Open(tmp.Path(), "A", OpenMode::Shared);
    EXPECT_THROW(shared->AddIndex({"W", "X", false, false, false, false}), Error); // needs exclusive
}

TEST(TableCreate, WideTableWithManyFields) {
    testsupport::TempFolder tmp;
    // One Long key and 64 Alpha fields of 18 characters make up 65 fields.
    std::vector<FieldDesc> fields{{"Govor", FieldType::Long, 0, false}};
    for (int i = 1; i < 65; ++i)
        fields.push_back({"Broj" + std::to_string(i), FieldType::Alpha, 18, false});
    CreateTable(tmp.Path(), "BROJKE.DB", fields);
    {
        auto t = Table::Open(tmp.Path(), "BROJKE.DB", OpenMode::Exclusive);
        t->AddIndex({"", "Govor", true, true, false, false});
        auto c = t->OpenCursor();
        for (int g = 1; g <= 40; ++g) {
            Row r{Value::Int(g)};
            for (int i = 1; i < 65; ++i)
                r.push_back(Value::Text(std::to_string(g * i)));
            c->Insert(r);
        }
    }
    auto t = Table::Open(tmp.Path(), "BROJKE.DB", OpenMode::Shared);
    EXPECT_EQ(t->Fields().size(), 65u);
    auto c = t->OpenCursor();
    ASSERT_TRUE(c->FindKey({Value::Int(33)}));
    // Field 64 of row 33 holds 33 * 64, that is "2112".
    EXPECT_EQ(c->Read()[64].AsText(), std::to_string(33 * 64));
}

TEST(TableFamily, DeleteAndRenameTheWholeFamily) {
    testsupport::TempFolder tmp;
    // The 500-character text goes into Naputak, a memo of size 30, so most of it is stored in the
    // .MB file. The rename must therefore carry that file along.
    MakeRadniNalog(tmp.Path())
        ->OpenCursor()
        ->Insert({Value(), Value::Text("S"), Value(), Value(), Value(), Value(), Value(), Value(),
                  Value::Text(std::string(500, 'n')), Value()});
    // The .VAL file belongs to the table's family and goes with a delete. The .PDF, the .XLS and
    // RADNI.DB do not, as the listing after DeleteTable shows.
    tmp.Write("RADNINAL.VAL", "x");
    tmp.Write("RADNINAL.PDF", "not ours");
    tmp.Write("RADNINAL.XLS", "not an index");
    tmp.Write("RADNI.DB", "other table");
    {
        auto open = Table::Open(tmp.Path(), "RADNINAL.DB", OpenMode::Shared);
        // While any open of the table exists, both rename and delete are refused with TableBusy.
        EXPECT_THROW(RenameTable(tmp.Path(), "RADNINAL", "NOVI"), TableBusy);
        EXPECT_THROW(DeleteTable(tmp.Path(), "RADNINAL"), TableBusy);
    }
    // A rename onto a name another table already holds is refused.
    EXPECT_THROW(RenameTable(tmp.Path(), "RADNINAL", "RADNI.DB"), Error);
    // Table names match in any case, with or without .DB.
    RenameTable(tmp.Path(), "radninal.db", "NOVI.DB");
    EXPECT_FALSE(TableExists(tmp.Path(), "RADNINAL"));
    {
        auto t = Table::Open(tmp.Path(), "NOVI", OpenMode::Shared);
        EXPECT_EQ(t->RecordCount(), 1);
        EXPECT_EQ(t->Indexes().size(), 5u);
        auto c = t->OpenCursor();
        c->First();
        EXPECT_EQ(c->Read()[8].AsText(), std::string(500, 'n'));
    }
    DeleteTable(tmp.Path(), "NOVI");
    EXPECT_EQ(FilesIn(tmp.Path()), (std::vector<std::string>{"RADNI.DB", "RADNINAL.PDF", "RADNINAL.XLS"}));
    try {
        DeleteTable(tmp.Path(), "NOVI");
        FAIL();
    } catch (const MissingTable& e) {
        // The message names the table with .DB added, even though the call gave "NOVI".
        EXPECT_STREQ(e.what(), "Tablica NOVI.DB ne postoji");
    }
    EXPECT_THROW(Table::Open(tmp.Path(), "NOVI", OpenMode::Shared), MissingTable);
    EXPECT_THROW(ReadTableInfo(tmp.Path(), "NOVI"), MissingTable);
}

TEST(TableFamily, CreateReplacesAnExistingTable) {
    testsupport::TempFolder tmp;
    MakeRadniNalog(tmp.Path()).reset();
    // Creating over an existing table, even under a name that differs in case, removes its whole
    // family. Only the new .DB file remains, spelled as given.
    CreateTable(tmp.Path(), "radninal.db", {{"Jedino", FieldType::Short, 0, false}});
    EXPECT_EQ(FilesIn(tmp.Path()), (std::vector<std::string>{"radninal.db"}));
    EXPECT_EQ(ReadTableInfo(tmp.Path(), "RADNINAL").Fields.size(), 1u);
}

// Each test starts with an empty RADNINAL table holding its five indexes and one cursor on it. The
// table is open exclusively, as MakeRadniNalog leaves it.
class WriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = MakeRadniNalog(tmp.Path());
        cursor = table->OpenCursor();
    }
    // Builds a row that varies only in code, Sifra and Broj. Both memos are null. Naziv is derived
    // from Sifra.
    Row Nalog(const Value& code, const std::string& sifra, std::int64_t broj) {
        return {code,
                Value::Text(sifra),
                Value::Text("naziv " + sifra),
                Value::Float(1.25),
                Value::Int(3),
                Value::Int(broj),
                Value::Bool(true),
                Value::Date(738945),
                Value(),
                Value()};
    }
    // Concatenates every file's name and contents. Comparing the string before and after a write
    // shows whether any byte was written or any file was added.
    std::string Files() {
        std::string all;
        for (const auto& name : FilesIn(tmp.Path()))
            all += name + ":" + tmp.Read(name) + "|";
        return all;
    }
    testsupport::TempFolder tmp;
    std::unique_ptr<Table> table;
    std::unique_ptr<Cursor> cursor;
};

TEST_F(WriteTest, AutoIncrementRules) {
    cursor->Insert(Nalog(Value(), "A", 1));
    EXPECT_EQ(cursor->Read()[0].AsInt(), 1);
    cursor->Insert(Nalog(Value(), "B", 2));
    cursor->Insert(Nalog(Value(), "C", 3));
    // Never reused after deletes.
    cursor->Delete();
    cursor->Insert(Nalog(Value(), "D", 4));
    EXPECT_EQ(cursor->Read()[0].AsInt(), 4);
    // An explicit value is kept and the counter never falls below it.
    cursor->Insert(Nalog(Value::Int(100), "E", 5));
    EXPECT_EQ(table->LastAutoIncValue(), 100);
    // An explicit value below the counter is accepted as long as no row holds it, and it leaves
    // the counter at 100.
    cursor->Insert(Nalog(Value::Int(50), "F", 6));
    EXPECT_EQ(table->LastAutoIncValue(), 100);
    cursor->Insert(Nalog(Value(), "G", 7));
    EXPECT_EQ(cursor->Read()[0].AsInt(), 101);
    // An edit with a null counter keeps the row's value.
    cursor->Modify(Nalog(Value(), "G2", 7));
    EXPECT_EQ(cursor->Read()[0].AsInt(), 101);
    // Emptying keeps the counter; the counter survives reopening.
    table->Empty();
    EXPECT_EQ(table->RecordCount(), 0);
    cursor.reset();
    table.reset();
    table = Table::Open(tmp.Path(), "RADNINAL.DB", OpenMode::Shared);
    EXPECT_EQ(table->LastAutoIncValue(), 101);
    cursor = table->OpenCursor();
    cursor->Insert(Nalog(Value(), "H", 8));
    EXPECT_EQ(cursor->Read()[0].AsInt(), 102);
}

TEST_F(WriteTest, KeyViolationsChangeNothing) {
    cursor->Insert(Nalog(Value(), "A", 1));
    cursor->Insert(Nalog(Value(), "B", 2));
    const std::string before = Files();
    const auto counter = table->LastAutoIncValue();
    try {
        cursor->Insert(Nalog(Value::Int(1), "X", 9));
        FAIL();
    } catch (const KeyViolation& e) {
        EXPECT_STREQ(e.what(), "Ključ već postoji (RADNINAL.DB)");
    }
    // The unique secondary index "_RadniNalog;Artikl" (Broj;Sifra, case-insensitive).
    EXPECT_THROW(cursor->Insert(Nalog(Value(), "b", 2)), KeyViolation);
    ASSERT_TRUE(cursor->FindKey({Value::Int(1)}));
    // The cursor stands on row 1. Taking key 2 collides on the primary index. Keeping key 1 but
    // taking B and 2 collides on the unique secondary index.
    EXPECT_THROW(cursor->Modify(Nalog(Value::Int(2), "A", 1)), KeyViolation);
    EXPECT_THROW(cursor->Modify(Nalog(Value::Int(1), "B", 2)), KeyViolation);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(table->LastAutoIncValue(), counter);
    EXPECT_EQ(table->RecordCount(), 2);
    // After the failed edits, the cursor still stands on row 1 as it was.
    EXPECT_EQ(cursor->Read()[1].AsText(), "A");
    // A unique index over repeated keys is refused as a whole.
    cursor->Insert(Nalog(Value(), "dup", 7));
    cursor->Insert(Nalog(Value(), "dup2", 7));
    EXPECT_THROW(table->AddIndex({"BrojU", "Broj", false, true, false, false}), KeyViolation);
    EXPECT_EQ(table->Indexes().size(), 5u);
}

TEST_F(WriteTest, ValuesOutsideTheFieldAreRefusedNotChanged) {
    // Short refuses -32768, though 32767 is accepted below. Long refuses 2^31, one past its range.
    EXPECT_THROW(cursor->Insert({Value(), Value::Text("A"), Value(), Value(), Value::Int(-32768), Value(),
                                 Value(), Value(), Value(), Value()}),
                 Error);
    EXPECT_THROW(cursor->Insert({Value(), Value::Text("A"), Value(), Value(), Value(), Value::Int(1LL << 31),
                                 Value(), Value(), Value(), Value()}),
                 Error);
    EXPECT_THROW(cursor->Insert({Value(), Value::Text("€ ok, but 中 not"), Value(), Value(), Value(), Value(),
                                 Value(), Value(), Value(), Value()}),
                 Error);
    // An Int for the Alpha field Sifra is refused. So is a row with one value for ten fields.
    EXPECT_THROW(cursor->Insert({Value(), Value::Int(5), Value(), Value(), Value(), Value(), Value(), Value(),
                                 Value(), Value()}),
                 Error);
    EXPECT_THROW(cursor->Insert({Value()}), Error);
    // None of the refused inserts left a row behind.
    EXPECT_EQ(table->RecordCount(), 0);
    // Text longer than the field is cut on its characters; -0.0 is kept as 0.
    cursor->Insert({Value(), Value::Text("ŠŠŠŠŠčččččžžž"), Value(), Value::Float(-0.0), Value::Int(32767),
                    Value::Int(-2147483647), Value::Bool(false), Value::Date(1), Value(), Value()});
    const Row& r = cursor->Read();
    // Sifra holds 10 characters. The 13-character text keeps 5 "Š" and 5 "č" and loses all three
    // "ž". It is cut by characters, so no multi-byte character is split.
    EXPECT_EQ(r[1].AsText(), "ŠŠŠŠŠččččč");
    EXPECT_EQ(r[3].AsFloat(), 0.0);
    EXPECT_EQ(r[4].AsInt(), 32767);
    EXPECT_EQ(r[5].AsInt(), -2147483647);
    EXPECT_FALSE(r[6].AsBool());
    EXPECT_EQ(r[7].AsDate(), 1);
}

TEST_F(WriteTest, MemosShortAndLongSurviveEditsAndReopen) {
    // Naputak has size 30 and Opis has size 1. The 6-character text fits in Naputak's record part,
    // while 700 characters in Opis and 9000 in Naputak reach the .MB. The big text ends in two
    // multi-byte characters.
    const std::string small = "kratko";
    const std::string mid(700, 'm');
    const std::string big = std::string(9000, 'b') + "ćž";
    Row r = Nalog(Value(), "M", 1);
    r[8] = Value::Text(small);
    r[9] = Value::Text(mid);
    cursor->Insert(r);
    r = Nalog(Value(), "N", 2);
    r[8] = Value::Text(big);
    cursor->Insert(r);
    // Edit: long to short, short to long.
    ASSERT_TRUE(cursor->FindKey({Value::Int(1)}));
    r = cursor->Read();
    r[8] = Value::Text(big + "x");
    r[9] = Value::Text("y");
    cursor->Modify(r);
    ASSERT_TRUE(cursor->FindKey({Value::Int(2)}));
    r = cursor->Read();
    r[8] = Value();
    r[9] = Value::Text(mid + "z");
    cursor->Modify(r);
    cursor.reset();
    table.reset();
    auto t = Table::Open(tmp.Path(), "RADNINAL.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    ASSERT_TRUE(c->FindKey({Value::Int(1)}));
    EXPECT_EQ(c->Read()[8].AsText(), big + "x");
    EXPECT_EQ(c->Read()[9].AsText(), "y");
    ASSERT_TRUE(c->FindKey({Value::Int(2)}));
    EXPECT_TRUE(c->Read()[8].IsNull());
    EXPECT_EQ(c->Read()[9].AsText(), mid + "z");
    // The .MB stays whole 4 KiB units.
    EXPECT_EQ(tmp.Read("RADNINAL.MB").size() % 4096, 0u);
}

// Posting a row as it stands (a key field written back with its own value) writes nothing, while a change
// anywhere, the tail of a long memo included, still reaches the files.
TEST_F(WriteTest, AnEditThatChangesNothingWritesNothing) {
    const std::string big = std::string(5000, 'b');
    Row r = Nalog(Value(), "M", 1);
    r[8] = Value::Text(big);
    r[9] = Value::Text("k");
    cursor->Insert(r);
    cursor->Insert(Nalog(Value(), "N", 2));
    const std::string before = Files();
    for (std::int64_t code : {1, 2}) {
        ASSERT_TRUE(cursor->FindKey({Value::Int(code)}));
        // Each row is posted back exactly as it was read.
        cursor->Modify(cursor->Read());
    }
    EXPECT_EQ(Files(), before);

    ASSERT_TRUE(cursor->FindKey({Value::Int(1)}));
    r = cursor->Read();
    // Only the last character of the 5000-character memo changes. That change must still reach the
    // files.
    r[8] = Value::Text(std::string(4999, 'b') + "c");
    cursor->Modify(r);
    ASSERT_TRUE(cursor->FindKey({Value::Int(2)}));
    Row s = cursor->Read();
    s[9] = Value::Text("d");
    cursor->Modify(s);
    EXPECT_NE(Files(), before);
    cursor.reset();
    table.reset();
    auto t = Table::Open(tmp.Path(), "RADNINAL.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    ASSERT_TRUE(c->FindKey({Value::Int(1)}));
    EXPECT_EQ(c->Read()[8].AsText(), std::string(4999, 'b') + "c");
    ASSERT_TRUE(c->FindKey({Value::Int(2)}));
    EXPECT_EQ(c->Read()[9].AsText(), "d");
}

TEST_F(WriteTest, ManyRowsSplitAndMergeBlocks) {
    // 37 and 600 share no factor, so (i * 37) % 600 + 1 runs through every key from 1 to 600 in
    // scattered order. For example, i = 0, 1 and 2 give 1, 38 and 75. The scattered order makes
    // blocks split in the middle as well as at the end.
    for (int i = 0; i < 600; ++i)
        cursor->Insert(Nalog(Value::Int((i * 37) % 600 + 1), "S" + std::to_string(i), i));
    const auto grown = tmp.Read("RADNINAL.DB").size();
    // The odd keys are deleted, leaving 2, 4, ..., 600. The walk below therefore ends with expect
    // at 602.
    for (int i = 1; i <= 600; i += 2) {
        ASSERT_TRUE(cursor->FindKey({Value::Int(i)}));
        cursor->Delete();
    }
    EXPECT_LE(tmp.Read("RADNINAL.DB").size(), grown);
    std::int64_t expect = 2;
    for (cursor->First(); cursor->OnRow(); cursor->Next(), expect += 2)
        EXPECT_EQ(cursor->Read()[0].AsInt(), expect);
    EXPECT_EQ(expect, 602);
    // The Broj index must count the same 300 rows as the primary order.
    cursor->SetIndex(cursor->FindIndexByName("Broj"));
    EXPECT_EQ(cursor->RecordCount(), 300);
}

// Many rows replaced in one write: the range goes, the new rows come, every index follows; a write that
// fails on any row leaves the files untouched and the open usable.
TEST_F(WriteTest, ReplaceRowsIsOneWriteOfAllOrNothing) {
    for (int i = 1; i <= 600; ++i)
        cursor->Insert(Nalog(Value::Int(i), "S" + std::to_string(i), i));
    std::vector<Row> fresh;
    for (int i = 0; i < 500; ++i) // keys 601..1100 by the counter, then one explicit key inside the range
        fresh.push_back(Nalog(Value(), "N" + std::to_string(i), 5000 + i));
    // An explicit key 250 lies inside the replaced range 100 to 400, so it must come back after
    // the range is removed.
    fresh.push_back(Nalog(Value::Int(250), "M", 250));

    struct Failing {
        const char* What;
        Row Bad;
    };
    const std::string before = Files();
    const auto counter = table->LastAutoIncValue();
    // Each bad row is appended to the fresh rows. 1001 collides with a key the counter gives a
    // fresh row, since fresh rows get 601 to 1100. 50 is outside the range and still exists. "s5"
    // with Broj 5 meets row "S5" with Broj 5, whose key 5 is outside the range. 2^40 does not fit
    // in Long.
    for (const Failing& f : {
             Failing{"key repeated by a new row", Nalog(Value::Int(1001), "X", 1)},
             Failing{"key of a row outside the range", Nalog(Value::Int(50), "Y", 2)},
             Failing{"unique secondary key (case-insensitive)", Nalog(Value(), "s5", 5)},
             Failing{"value the field cannot hold", Nalog(Value(), "Z", 1LL << 40)},
         }) {
        std::vector<Row> rows = fresh;
        rows.push_back(f.Bad);
        EXPECT_THROW(table->ReplaceRows({Value::Int(100)}, {Value::Int(400)}, rows), Error) << f.What;
        EXPECT_EQ(Files(), before) << f.What;
        EXPECT_EQ(table->RecordCount(), 600) << f.What;
        EXPECT_EQ(table->LastAutoIncValue(), counter) << f.What;
        ASSERT_TRUE(cursor->FindKey({Value::Int(300)})) << f.What;
        EXPECT_EQ(cursor->Read()[1].AsText(), "S300") << f.What;
    }

    table->ReplaceRows({Value::Int(100)}, {Value::Int(400)}, fresh);
    // The range 100 to 400 inclusive removes 301 rows, and 500 counter rows plus key 250 add 501.
    // That gives 600 - 301 + 501 = 800.
    EXPECT_EQ(table->RecordCount(), 600 - 301 + 501);
    EXPECT_EQ(table->LastAutoIncValue(), 1100);
    EXPECT_TRUE(cursor->FindKey({Value::Int(250)}));
    EXPECT_FALSE(cursor->FindKey({Value::Int(251)}));
    // What this open sees is what a fresh open reads, in both orders.
    auto keysOf = [](Cursor& c) {
        std::vector<std::int64_t> keys;
        for (c.First(); c.OnRow(); c.Next())
            keys.push_back(c.Read()[0].AsInt());
        return keys;
    };
    cursor->SetIndex(cursor->FindIndexByName("Broj"));
    const auto byBroj = keysOf(*cursor);
    // Index -1 puts the cursor back on the primary order, which the checks below expect to be
    // sorted.
    cursor->SetIndex(-1);
    const auto byKey = keysOf(*cursor);
    ASSERT_EQ(byKey.size(), 800u);
    EXPECT_TRUE(std::is_sorted(byKey.begin(), byKey.end()));
    // Keys 1 to 99 fill positions 0 to 98, 250 comes next, and 401 follows at position 100.
    EXPECT_EQ(byKey[99], 250);
    EXPECT_EQ(byKey[100], 401);
    EXPECT_EQ(byKey.back(), 1100);
    cursor.reset();
    table.reset();
    table = Table::Open(tmp.Path(), "RADNINAL.DB", OpenMode::Shared);
    auto oc = table->OpenCursor();
    EXPECT_EQ(keysOf(*oc), byKey);
    oc->SetIndex(oc->FindIndexByName("Broj"));
    EXPECT_EQ(keysOf(*oc), byBroj);

    // Open ends: everything from 1000 on goes; a range on an unkeyed table is refused.
    table->ReplaceRows({Value::Int(1000)}, {}, {});
    EXPECT_EQ(table->RecordCount(), 699);
    CreateTable(tmp.Path(), "BEZKLJ.DB", {{"A", FieldType::Long, 0, false}});
    auto unkeyed = Table::Open(tmp.Path(), "BEZKLJ.DB", OpenMode::Shared);
    // A table without a key has no range to name. With both bounds empty, every row is replaced,
    // so after the second call only the row holding 3 remains.
    EXPECT_THROW(unkeyed->ReplaceRows({Value::Int(1)}, {}, {{Value::Int(1)}}), Error);
    unkeyed->ReplaceRows({}, {}, {{Value::Int(1)}, {Value::Int(2)}});
    unkeyed->ReplaceRows({}, {}, {{Value::Int(3)}});
    EXPECT_EQ(unkeyed->RecordCount(), 1);
}

} // namespace

namespace {

TEST(UnkeyedTable, KeepsTheStoredOrderAndGetsAPrimaryKeyLater) {
    testsupport::TempFolder tmp;
    CreateTable(tmp.Path(), "KNJIZI.DB",
                {{"Broj", FieldType::Long, 0, false}, {"Tekst", FieldType::Alpha, 100, false}});
    auto t = Table::Open(tmp.Path(), "KNJIZI.DB", OpenMode::Exclusive);
    EXPECT_EQ(t->KeyFieldCount(), 0);
    EXPECT_TRUE(t->Indexes().empty());
    auto c = t->OpenCursor();
    // The rows are inserted in this order, and 3 is repeated, since nothing is unique here.
    for (int i : {5, 3, 9, 1, 7, 3})
        c->Insert({Value::Int(i), Value::Text(std::string(90, static_cast<char>('a' + i)))});
    auto walk = [&] {
        std::vector<std::int64_t> out;
        for (c->First(); c->OnRow(); c->Next())
            out.push_back(c->Read()[0].AsInt());
        return out;
    };
    EXPECT_EQ(walk(), (std::vector<std::int64_t>{5, 3, 9, 1, 7, 3}));
    EXPECT_THROW(c->FindKey({Value::Int(9)}), Error); // the stored order has no key
    // Delete in the middle: the cursor goes to the next stored row.
    c->First();
    c->Next();
    // The cursor stands on the second stored row, 3. After the delete it stands on 9, which is
    // then rewritten as 10.
    c->Delete();
    EXPECT_EQ(c->Read()[0].AsInt(), 9);
    c->Modify({Value::Int(10), Value::Text("deset")});
    EXPECT_EQ(walk(), (std::vector<std::int64_t>{5, 10, 1, 7, 3}));
    // Another cursor deletes our row: we stand on the row after it.
    auto other = t->OpenCursor();
    // Both cursors stand on the second row, 10, and the other one deletes it.
    c->First();
    c->Next();
    other->First();
    other->Next();
    other->Delete();
    EXPECT_EQ(c->Read()[0].AsInt(), 1);
    // A primary key over rows that repeat it is refused and changes nothing.
    c->Insert({Value::Int(7), Value()});
    EXPECT_THROW(t->AddIndex({"", "Broj", true, true, false, false}), KeyViolation);
    EXPECT_EQ(t->KeyFieldCount(), 0);
    // The last stored row is deleted, which leaves Broj with no repeat. The next AddIndex succeeds
    // with the field name in lower case.
    c->Last();
    c->Delete();
    t->AddIndex({"", "broj", true, true, false, false});
    EXPECT_EQ(t->KeyFieldCount(), 1);
    // Once there is a primary index, the walk follows key order and no longer the stored order.
    EXPECT_EQ(walk(), (std::vector<std::int64_t>{1, 3, 5, 7}));
    EXPECT_TRUE(fs::exists(tmp / "KNJIZI.PX"));
    t->AddIndex({"Tekst", "Tekst", false, false, false, false});
    EXPECT_TRUE(fs::exists(tmp / "KNJIZI.X02"));
    // Index names match in any case. Deleting the index again is refused because it no longer
    // exists.
    t->DeleteIndex("TEKST");
    EXPECT_FALSE(fs::exists(tmp / "KNJIZI.X02"));
    EXPECT_FALSE(fs::exists(tmp / "KNJIZI.Y02"));
    EXPECT_THROW(t->DeleteIndex("Tekst"), Error);
    // The empty name deletes the primary index. The rows keep the order the primary index left
    // them in.
    t->DeleteIndex("");
    EXPECT_EQ(t->KeyFieldCount(), 0);
    EXPECT_FALSE(fs::exists(tmp / "KNJIZI.PX"));
    EXPECT_EQ(walk(), (std::vector<std::int64_t>{1, 3, 5, 7}));
}

// Another writer left the blocks of an unkeyed table in another chain order, with an empty block among them:
// the rows read back in the chain's order, not in the order this process first saw them.
TEST(UnkeyedTable, ReadsARechainedFileInItsNewOrder) {
    testsupport::TempFolder tmp;
    CreateTable(tmp.Path(), "KNJIZI.DB",
                {{"Broj", FieldType::Long, 0, false}, {"Tekst", FieldType::Alpha, 200, false}});
    // This shared open stays alive while the file is rewritten beneath it, and Refresh must then
    // pick up the change.
    auto t = Table::Open(tmp.Path(), "KNJIZI.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    const std::string empty = tmp.Read("KNJIZI.DB");
    const auto* h = reinterpret_cast<const unsigned char*>(empty.data());
    // The header words are head size at 2, block size in KiB at byte 5 and record size at 0, as in
    // SalvageTest.
    const std::size_t head = codec::GetU16(h + 2), bs = h[5] * 1024u, size = codec::GetU16(h);
    // Records per block. For example, 2048-byte blocks with 200-byte records give 2042 / 200 = 10.
    const int per = static_cast<int>((bs - 6) / size);
    // Exactly 2 * per rows fill two blocks, as the next assertion checks.
    for (int i = 0; i < 2 * per; ++i)
        c->Insert({Value::Int(i), Value::Text("red")});
    std::string db = tmp.Read("KNJIZI.DB");
    auto* p = reinterpret_cast<unsigned char*>(db.data());
    ASSERT_EQ(codec::GetU16(p + 0x0C), 2); // two full blocks
    // A zeroed third block is appended. It becomes the empty block inside the chain.
    db.append(bs, '\0');
    p = reinterpret_cast<unsigned char*>(db.data());
    // Block headers hold the next link at offset 0 and the previous link at offset 2.
    auto link = [&](int block, int next, int prev) {
        codec::PutU16(p + head + (block - 1) * bs, static_cast<std::uint16_t>(next));
        codec::PutU16(p + head + (block - 1) * bs + 2, static_cast<std::uint16_t>(prev));
    };
    // The new chain runs from block 2 to block 1 to block 3.
    link(2, 1, 0);
    link(1, 3, 2);
    link(3, 0, 1);
    // A last-record offset of minus one record size marks the block as holding no records.
    codec::PutU16(p + head + 2 * bs + 4, static_cast<std::uint16_t>(-static_cast<int>(size))); // empty
    // Offset 0x0C, the block count in SalvageTest, becomes 3. The other header words are rewritten
    // as well.
    for (std::size_t at : {0x0A, 0x0C})
        codec::PutU16(p + at, 3);
    codec::PutU16(p + 0x0E, 2);
    codec::PutU16(p + 0x10, 3);
    {
        // Opening with in and out overwrites the file in place without truncating it, so it stays
        // the file the shared open already holds.
        std::ofstream out(tmp / "KNJIZI.DB", std::ios::binary | std::ios::in | std::ios::out);
        out.write(db.data(), static_cast<std::streamsize>(db.size()));
    }
    // Refresh reports true, which the assertion requires.
    ASSERT_TRUE(t->Refresh());
    std::vector<std::int64_t> order;
    for (c->First(); c->OnRow(); c->Next())
        order.push_back(c->Read()[0].AsInt());
    std::vector<std::int64_t> expected;
    // Block 2's rows come first, then block 1's. For example, per = 10 gives 10 to 19 followed by
    // 0 to 9.
    for (int i = 0; i < 2 * per; ++i)
        expected.push_back((i + per) % (2 * per));
    EXPECT_EQ(order, expected);
}

// A file layer on which the files named may only be read, as a read-only share gives them (permissions do
// not bind the superuser the tests may run as).
class ReadOnlyFiles : public base::FileSystem {
public:
    // The names are compared against the bare file name, whatever folder the path gives.
    explicit ReadOnlyFiles(std::set<std::string> names) : names_(std::move(names)) {}
    // Any open for writing of a listed file fails with EACCES. Every other open goes to the base
    // FileSystem.
    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_ACCMODE) != O_RDONLY && names_.count(fs::path(path).filename().string()) != 0) {
            errno = EACCES;
            return -1;
        }
        return base::FileSystem::Open(path, flags, mode);
    }

private:
    std::set<std::string> names_;
};

// Whichever of a table's files may only be read, the table is read and every change is refused before it
// begins (an edit at its record lock, not at its post), naming that file; nothing is written.
TEST(ReadOnlyTable, ReadsButRefusesWrites) {
    // Each case pairs the file made read-only with the message every refused change must carry.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"LINK.DB", "Tablica LINK.DB je samo za čitanje"},
        {"LINK.MB", "Datoteka LINK.MB tablice LINK.DB je samo za čitanje"},
        {"LINK.PX", "Datoteka LINK.PX tablice LINK.DB je samo za čitanje"}};
    for (const auto& [file, told] : cases) {
        SCOPED_TRACE(file);
        testsupport::TempFolder tmp;
        CreateTable(tmp.Path(), "LINK.DB",
                    {{"Ime", FieldType::Alpha, 10, false}, {"Napomena", FieldType::Memo, 10, false}});
        // 40 characters exceed the memo's size of 10, so the text reaches LINK.MB. The .MB case is
        // refused for that reason.
        const std::string text(40, 'm');
        {
            auto w = Table::Open(tmp.Path(), "LINK.DB", OpenMode::Exclusive);
            w->AddIndex({"", "Ime", true, true, false, false});
            w->OpenCursor()->Insert({Value::Text("jedan"), Value::Text(text)});
        }
        ReadOnlyFiles readOnly({file});
        // The opens below go through readOnly while layer is in scope.
        const base::ScopedFileSystem layer(readOnly);
        auto t = Table::Open(tmp.Path(), "LINK.DB", OpenMode::Shared);
        auto c = t->OpenCursor();
        c->First();
        EXPECT_EQ(c->Read()[0].AsText(), "jedan");
        EXPECT_EQ(c->Read()[1].AsText(), text);
        auto refused = [&](const std::function<void()>& change) {
            try {
                change();
                ADD_FAILURE() << "not refused";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), told);
            }
        };
        // A record lock is refused just as an insert or a delete is.
        refused([&] { c->LockRecord(); });
        refused([&] { c->Insert({Value::Text("dva"), Value::Text("")}); });
        refused([&] { c->Delete(); });
        EXPECT_EQ(t->RecordCount(), 1);
        if (file == "LINK.DB") {
            // With the .DB read-only, an exclusive open is refused with TableBusy.
            EXPECT_THROW(Table::Open(tmp.Path(), "LINK.DB", OpenMode::Exclusive), TableBusy);
        }
        // No journal file was created for any of the refused changes.
        EXPECT_FALSE(fs::exists(tmp / "LINK.JNL"));
    }
}

} // namespace

namespace {

// The table's files deleted or replaced under a running open (another station, a restore): every write
// and the refresh of that open are refused naming the table, nothing goes into the files it still holds,
// and an open made afterwards reads the table the folder holds now.
TEST(TableReplaced, AnOpenWhoseFilesWereDeletedOrReplacedWritesNothingAndSaysSo) {
    const std::string told = "Datoteka tablice GRUPE.DB više ne postoji ili je zamijenjena";
    struct Case {
        const char* Name;
        bool Restored; // false: the files are gone; true: a copy of them took their place
    };
    struct Write {
        const char* Name;
        std::function<void(Cursor&)> Do;
    };
    const std::vector<Write> writes = {
        {"insert", [](Cursor& c) { c.Insert({Value::Text("B")}); }},
        {"modify",
         [](Cursor& c) {
             ASSERT_TRUE(c.FindKey({Value::Text("A")}));
             c.Modify({Value::Text("A2")});
         }},
        {"delete",
         [](Cursor& c) {
             ASSERT_TRUE(c.FindKey({Value::Text("A")}));
             c.Delete();
         }},
    };
    for (const Case& k : {Case{"deleted", false}, Case{"restored", true}}) {
        for (const Write& w : writes) {
            SCOPED_TRACE(std::string(k.Name) + " / " + w.Name);
            testsupport::TempFolder tmp;
            CreateTable(tmp.Path(), "GRUPE.DB", {{"Sifra", FieldType::Alpha, 10, false}});
            // Only four IndexDesc values are given, making a primary index on Sifra. The exclusive
            // open ends with this statement, before the shared open below.
            Table::Open(tmp.Path(), "GRUPE.DB", OpenMode::Exclusive)->AddIndex({"", "Sifra", true, true});
            auto t = Table::Open(tmp.Path(), "GRUPE.DB", OpenMode::Shared);
            auto c = t->OpenCursor();
            c->Insert({Value::Text("A")});
            // Either every file is deleted, or each is replaced by a byte copy renamed over it. In
            // the second case the path names a different file with the same contents.
            for (const std::string& name : FilesIn(tmp.Path())) {
                const fs::path p = tmp.Path() / name;
                if (!k.Restored) {
                    fs::remove(p);
                    continue;
                }
                fs::copy_file(p, tmp.Path() / (name + ".copy"));
                fs::rename(tmp.Path() / (name + ".copy"), p);
            }
            // Each kind of write must fail with the same message, and the open must never reach
            // the old files.
            try {
                w.Do(*c);
                ADD_FAILURE() << "the write went into files that are no longer the table's";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), told);
            }
            // Refresh fails too, rather than quietly reopening the table.
            try {
                t->Refresh();
                ADD_FAILURE() << "the refresh did not see it";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), told);
            }
            if (!k.Restored) {
                // The refused write and refresh created no file anew.
                EXPECT_TRUE(FilesIn(tmp.Path()).empty()) << "nothing made anew";
                continue;
            }
            // While the old open lives on, a new one has the restored table, whole, and writes into it.
            auto fresh = Table::Open(tmp.Path(), "GRUPE.DB", OpenMode::Shared);
            auto fc = fresh->OpenCursor();
            fc->Insert({Value::Text("C")});
            std::vector<std::string> keys;
            for (fc->First(); fc->OnRow(); fc->Next())
                keys.push_back(fc->Read()[0].AsText());
            EXPECT_EQ(keys, (std::vector<std::string>{"A", "C"}));
            // The old open keeps refusing writes while the new one works.
            EXPECT_THROW(c->Insert({Value::Text("D")}), Error);
        }
    }
}

} // namespace
