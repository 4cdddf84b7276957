// Salvage reads of damaged tables: every row of the blocks that still hold together, with its values, and
// nothing else; never a crash, a hang or a read out of bounds, whatever the bytes.
#include "engine/codec/Bytes.h"
#include "engine/codec/FieldCodec.h"
#include "engine/Engine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

using namespace engine;

// Number of rows SetUp writes. Their memo texts run from a few characters to several hundred, and
// SetUp asserts that the rows fill at least four data blocks. The tests depend on that, because
// they damage blocks 2 and 3 and the last block while expecting the other blocks to survive.
constexpr int Rows = 150;

// Each test starts from an intact table. SetUp keeps every row by its auto-increment number, a
// byte copy of the .DB and the header values read from that copy. A test damages a copy of db,
// writes it back through Put, and compares what SalvageTable returns against original.
class SalvageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Opis is a memo of size 6. MemosFallBackToTheTextTheRecordKeeps depends on the record
        // itself holding the first 6 characters of each memo text.
        CreateTable(tmp.Path(), "NALOG.DB",
                    {{"Code", FieldType::AutoInc, 0, false},
                     {"Naziv", FieldType::Alpha, 20, false},
                     {"Iznos", FieldType::Number, 0, false},
                     {"Datum", FieldType::Date, 0, false},
                     {"Hitno", FieldType::Logical, 0, false},
                     {"Opis", FieldType::Memo, 6, false}});
        auto t = Table::Open(tmp.Path(), "NALOG.DB", OpenMode::Exclusive);
        t->AddIndex({"", "Code", true, true, false, false});
        auto c = t->OpenCursor();
        // Code is passed as null, so the counter numbers the rows 1 to 150. Every seventh row gets
        // a null date. The memo is i*37 % 700 'm' characters plus "!". For example, i = 1 gives 38
        // characters, while i = 19 gives 703 % 700 = 3, so "mmm!" fits within the 6 characters the
        // record keeps.
        for (int i = 1; i <= Rows; ++i)
            c->Insert({Value(), Value::Text("nalog čšž " + std::to_string(i)), Value::Float(i * 1.25),
                       i % 7 == 0 ? Value() : Value::Date(738000 + i), Value::Bool(i % 2 == 0),
                       Value::Text(std::string(static_cast<std::size_t>(i * 37 % 700), 'm') + "!")});
        // Rows are read back rather than taken from the inserted values, so original holds the
        // numbers the counter actually gave.
        for (c->First(); c->OnRow(); c->Next())
            original[c->Read()[0].AsInt()] = c->Read();
        // The cursor is released before the table it came from, and both are released before the
        // file's bytes are taken.
        c.reset();
        t.reset();
        db = tmp.Read("NALOG.DB");
        // Header words as this fixture reads them: record size at 0x00, header size at 0x02, block
        // size in KiB in byte 0x05, and block count at 0x0C. For example, a byte value of 2 at
        // 0x05 gives 2048-byte blocks.
        recordSize = codec::GetU16(Bytes() + 0x00);
        headerSize = codec::GetU16(Bytes() + 0x02);
        blockSize = Bytes()[0x05] * 1024;
        fileBlocks = codec::GetU16(Bytes() + 0x0C);
        ASSERT_GE(fileBlocks, 4);
    }
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(db.data()); }
    // Blocks are numbered from 1 and follow the header. For example, block 3 starts at headerSize
    // + 2 * blockSize.
    std::size_t BlockStart(int block) const { return headerSize + std::size_t(block - 1) * blockSize; }
    // The auto-increment numbers of the rows stored in a block of the undamaged file.
    std::set<std::int64_t> KeysIn(int block) const {
        // Each block opens with a 6-byte block header, and its records follow it.
        const auto* p = Bytes() + BlockStart(block);
        // Bytes 4 and 5 of the block header hold the signed offset of the last record. For
        // example, 2 * recordSize means three records, and a negative value means the block is
        // empty, so the loop adds no keys.
        const auto add = static_cast<std::int16_t>(codec::GetU16(p + 4));
        std::set<std::int64_t> keys;
        for (int i = 0; add >= 0 && i <= add / recordSize; ++i)
            keys.insert(codec::DecodeInt(p + 6 + i * recordSize, 4));
        return keys;
    }
    // A block number that does not exist, such as 0, excludes nothing, so AllKeysBut(0) is every
    // key in the file.
    std::set<std::int64_t> AllKeysBut(int block) const {
        std::set<std::int64_t> keys;
        for (int b = 1; b <= fileBlocks; ++b)
            if (b != block) keys.merge(KeysIn(b));
        return keys;
    }
    void Put(const std::string& bytes) {
        // The old file is removed before the damaged bytes are written under the same name.
        fs::remove(tmp / "NALOG.DB");
        tmp.Write("NALOG.DB", bytes);
    }
    // The normal open must refuse each damaged file. This proves the rows that follow come from
    // the salvage path and not from an ordinary read.
    void ExpectDamaged() { EXPECT_THROW(Table::Open(tmp.Path(), "NALOG.DB", OpenMode::Shared), DamagedFile); }
    // Every salvaged row is the original row of its number, and exactly these numbers were kept.
    void ExpectRows(const SalvagedTable& s, const std::set<std::int64_t>& keys) {
        std::set<std::int64_t> got;
        for (const auto& row : s.Rows) {
            ASSERT_EQ(row.size(), 6u);
            const auto key = row[0].AsInt();
            EXPECT_TRUE(got.insert(key).second) << key;
            ASSERT_TRUE(original.count(key)) << key;
            EXPECT_EQ(row, original.at(key)) << key;
        }
        EXPECT_EQ(got, keys);
        EXPECT_EQ(s.Report.RowsKept, static_cast<std::int64_t>(s.Rows.size()));
    }

    testsupport::TempFolder tmp;
    std::string db;
    std::map<std::int64_t, Row> original;
    int recordSize = 0, headerSize = 0, blockSize = 0, fileBlocks = 0;
};

TEST_F(SalvageTest, ALoopingChainLosesNoRow) {
    std::string bad = db;
    // The first two bytes of a block header link to the next block. Pointing block 3 back to block
    // 1 closes the chain into a loop. Every row must still be kept, and no block may be dropped.
    codec::PutU16(reinterpret_cast<unsigned char*>(bad.data()) + BlockStart(3), 1);
    Put(bad);
    ExpectDamaged();
    // The salvage accepts a lower-case table name without its extension.
    const SalvagedTable s = SalvageTable(tmp.Path(), "nalog");
    EXPECT_EQ(s.Fields.size(), 6u);
    EXPECT_EQ(s.KeyFieldCount, 1);
    EXPECT_EQ(s.LastAutoIncValue, Rows);
    ExpectRows(s, AllKeysBut(0));
    EXPECT_EQ(s.Report.BlocksDropped, 0);
    EXPECT_EQ(s.Report.RowsDropped + s.Report.DuplicateKeys + s.Report.MemosFromLeader, 0);
}

TEST_F(SalvageTest, ABlockWhoseCountCannotFitIsDropped) {
    std::string bad = db;
    // (blockSize - 6) / recordSize records fit in a block, so an offset of tooMany * recordSize
    // claims one record more. For example, with 2048-byte blocks and 100-byte records, 20 fit, and
    // an offset of 2000 claims 21.
    const int tooMany = (blockSize - 6) / recordSize; // one more record than the block holds
    codec::PutU16(reinterpret_cast<unsigned char*>(bad.data()) + BlockStart(2) + 4,
                  static_cast<std::uint16_t>(tooMany * recordSize));
    Put(bad);
    ExpectDamaged();
    const SalvagedTable s = SalvageTable(tmp.Path(), "NALOG.DB");
    ExpectRows(s, AllKeysBut(2));
    EXPECT_EQ(s.Report.BlocksDropped, 1);
}

TEST_F(SalvageTest, GarbageInOneBlockKeepsTheOthers) {
    std::string bad = db;
    std::mt19937 random(7);
    // Every byte of block 2 is overwritten from a fixed seed, so the garbage is the same on every
    // run.
    for (std::size_t i = BlockStart(2); i < BlockStart(3); ++i)
        bad[i] = static_cast<char>(random());
    Put(bad);
    ExpectDamaged();
    ExpectRows(SalvageTable(tmp.Path(), "NALOG.DB"), AllKeysBut(2));
}

TEST_F(SalvageTest, ATruncatedLastBlockKeepsItsWholeRecords) {
    const int wholeRecords = 3;
    // The file ends inside the last block, after its block header, three whole records and half of
    // the fourth record.
    Put(db.substr(0, BlockStart(fileBlocks) + 6 + wholeRecords * recordSize + recordSize / 2));
    ExpectDamaged();
    const SalvagedTable s = SalvageTable(tmp.Path(), "NALOG.DB");
    auto keys = AllKeysBut(fileBlocks);
    auto last = KeysIn(fileBlocks);
    ASSERT_GT(last.size(), std::size_t(wholeRecords));
    // The first three keys of the sorted set are taken as the first three records stored, because
    // the primary index keeps the records of a block in key order.
    keys.insert(last.begin(), std::next(last.begin(), wholeRecords));
    ExpectRows(s, keys);
    // Every record the cut lost counts as dropped, the half record included.
    EXPECT_EQ(s.Report.RowsDropped, static_cast<std::int64_t>(last.size()) - wholeRecords);
}

TEST_F(SalvageTest, DuplicateKeysKeepTheFirstAndBadValuesDropTheRow) {
    std::string bad = db;
    auto* p = reinterpret_cast<unsigned char*>(bad.data());
    // The first record of block 1 starts right after its 6-byte block header.
    const std::size_t first = BlockStart(1) + 6;
    // The second record of block 1 takes the first one's number; the third gets an impossible logical.
    std::memcpy(p + first + recordSize, p + first, 4);
    // Record 2 is offset past Code (4), Naziv (20), Iznos (8) and Datum (4), which lands on the
    // first byte of Hitno.
    p[first + 2 * recordSize + 4 + 20 + 8 + 4] = 0x42;
    codec::PutU16(p + BlockStart(2), 2000); // and the chain leads out of the file
    Put(bad);
    ExpectDamaged();
    const SalvagedTable s = SalvageTable(tmp.Path(), "NALOG.DB");
    // The duplicate keeps the first record, so the second record's original key disappears. The
    // third record is dropped for its bad value, so its key goes too. All other keys stay,
    // although block 2's link now points past the end of the file.
    const auto block1 = KeysIn(1);
    auto keys = AllKeysBut(0);
    keys.erase(*std::next(block1.begin(), 1));
    keys.erase(*std::next(block1.begin(), 2));
    ExpectRows(s, keys);
    EXPECT_EQ(s.Report.DuplicateKeys, 1);
    EXPECT_EQ(s.Report.RowsDropped, 1);
}

// Values another program may store, which the normal read delivers (a date before year 1, a number that is
// no number, a text with control characters), are kept by the salvage too.
TEST_F(SalvageTest, WhatTheNormalReadKeepsTheSalvageKeeps) {
    std::string odd = db;
    // The pointer is set to the first record of block 1. Iznos sits at +24, Datum at +32, and p[4]
    // is the first byte of Naziv, which gets a control character.
    auto* p = reinterpret_cast<unsigned char*>(odd.data()) + BlockStart(1) + 6;
    codec::EncodeFloat(std::nan(""), p + 24);
    codec::EncodeInt(-5, p + 32, 4);
    p[4] = 0x01;
    Put(odd);
    Row expected;
    {
        auto t = Table::Open(tmp.Path(), "NALOG.DB", OpenMode::Shared);
        auto c = t->OpenCursor();
        c->First();
        expected = c->Read();
    }
    ASSERT_TRUE(std::isnan(expected[2].AsFloat()));
    ASSERT_EQ(expected[3], Value::Date(-5));
    // Only the looped chain makes the normal open refuse the file. The odd values alone were read
    // without complaint just above.
    codec::PutU16(reinterpret_cast<unsigned char*>(odd.data()) + BlockStart(3), 1); // and the chain loops
    Put(odd);
    ExpectDamaged();
    const SalvagedTable s = SalvageTable(tmp.Path(), "NALOG.DB");
    // None of the odd values costs a row: the count matches the intact table.
    ASSERT_EQ(s.Rows.size(), original.size());
    const auto first =
        std::find_if(s.Rows.begin(), s.Rows.end(), [&](const Row& r) { return r[0] == expected[0]; });
    ASSERT_NE(first, s.Rows.end());
    EXPECT_TRUE(std::isnan((*first)[2].AsFloat()));
    EXPECT_EQ((*first)[1], expected[1]);
    EXPECT_EQ((*first)[3], expected[3]);
    EXPECT_EQ(s.Report.RowsDropped, 0);
}

TEST_F(SalvageTest, MemosFallBackToTheTextTheRecordKeeps) {
    // Without the .MB file, the salvage can only return what each record stores of its memo.
    fs::remove(tmp / "NALOG.MB");
    std::string bad = db;
    codec::PutU16(reinterpret_cast<unsigned char*>(bad.data()) + BlockStart(2), 1);
    Put(bad);
    const SalvagedTable s = SalvageTable(tmp.Path(), "NALOG.DB");
    ASSERT_EQ(s.Rows.size(), original.size());
    std::int64_t fromMb = 0;
    for (const auto& row : s.Rows) {
        const std::string& full = original.at(row[0].AsInt())[5].AsText();
        // Only memos longer than the 6 stored characters needed the .MB file. For example, row 1
        // with 38 characters counts, while row 19 with "mmm!" does not. MemosFromLeader must equal
        // that count exactly.
        if (full.size() > 6) ++fromMb;
        EXPECT_EQ(row[5].AsText(), full.substr(0, 6));
    }
    EXPECT_EQ(s.Report.MemosFromLeader, fromMb);
}

TEST_F(SalvageTest, AnUnreadableHeaderIsStillAnError) {
    // A file cut to 100 bytes still fails with DamagedFile, and a name with no table behind it
    // fails with MissingTable. The salvage turns neither case into an empty result.
    Put(db.substr(0, 100));
    EXPECT_THROW(SalvageTable(tmp.Path(), "NALOG.DB"), DamagedFile);
    EXPECT_THROW(SalvageTable(tmp.Path(), "NEMA.DB"), MissingTable);
}

// Bounded and deterministic: byte changes anywhere and cuts at any length either salvage or raise the
// engine's error; the rows kept have valid numbers, each primary key once, none above the counter.
TEST_F(SalvageTest, MutationsNeverCrashOrHang) {
    // The fixed seed makes the 300 runs the same on every execution.
    std::mt19937 random(20261208);
    for (int run = 0; run < 300; ++run) {
        std::string bad = db;
        const int changes = 1 + int(random() % 8);
        for (int i = 0; i < changes; ++i) {
            // Half of the changes hit the first 0x80 bytes, where the counts and pointers are.
            const std::size_t at = random() % 2 ? random() % 0x80 : random() % bad.size();
            bad[at] = static_cast<char>(random());
        }
        // Every fifth run also cuts the file to a random length shorter than its size.
        if (run % 5 == 0) bad.resize(random() % bad.size());
        Put(bad);
        try {
            const SalvagedTable s = SalvageTable(tmp.Path(), "NALOG.DB");
            std::set<std::int64_t> keys;
            for (const auto& row : s.Rows) {
                ASSERT_EQ(row.size(), s.Fields.size());
                // The damage may change the first field's type. Only when that field is still
                // auto-increment are its values checked against the counter.
                if (s.Fields[0].Type != FieldType::AutoInc) continue;
                ASSERT_TRUE(row[0].IsInt());
                EXPECT_GT(row[0].AsInt(), 0);
                EXPECT_LE(row[0].AsInt(), s.LastAutoIncValue);
                // Uniqueness is checked only when the key is that single field.
                if (s.KeyFieldCount == 1) {
                    EXPECT_TRUE(keys.insert(row[0].AsInt()).second);
                }
            }
            EXPECT_EQ(s.Report.RowsKept, static_cast<std::int64_t>(s.Rows.size()));
        } catch (const Error&) {
        }
    }
}

} // namespace
