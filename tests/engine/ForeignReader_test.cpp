// The tables the engine writes read by another Paradox library (pxlib): its primary-index reader must take
// the engine's .PX of small, two-level and three-level indexes, and every record it then reads through that
// index must be the one the engine stored.
#include "base/FileSystem.h"
#include "Consistency.h"
#include "engine/codec/Bytes.h"
#include "engine/Engine.h"
#include "engine/TableHandle.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifdef PLOM_HAVE_PXLIB
extern "C" {
#include <paradox.h>
}
#include "base/Text.h"
#include "engine/codec/DbHeader.h"

#include <cstring>
#include <iconv.h>
#include <map>
#endif

#ifdef PLOM_HAVE_PXLIB
// pxlib does not free the index it reads; its leaks are not ours (the sanitizer build asks for this).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpx.so\n";
}
#endif

namespace {

namespace fs = std::filesystem;
using namespace engine;
using codec::GetU16;
using codec::PutU16;

struct Shape {
    const char* Name;
    int Rows;
    int KeyText; // 0: the key is a Long; else an Alpha of this size
};

std::string KeyText(int i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", i * 3);
    return std::string("K") + digits;
}

void MakeTable(const fs::path& folder, const Shape& s) {
    base::SetDiskSync(false);
    std::vector<FieldDesc> fields;
    if (s.KeyText > 0)
        fields.push_back({"Kljuc", FieldType::Alpha, s.KeyText, false});
    else
        fields.push_back({"Code", FieldType::Long, 0, false});
    fields.push_back({"Naziv", FieldType::Alpha, 30, false});
    fields.push_back({"Kolicina", FieldType::Long, 0, false});
    CreateTable(folder, s.Name, fields);
    auto t = Table::Open(folder, s.Name, OpenMode::Exclusive);
    t->AddIndex({"", fields[0].Name, true, true, false, false});
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(s.Rows));
    for (int i = 0; i < s.Rows; ++i)
        rows.push_back({s.KeyText > 0 ? Value::Text(KeyText(i)) : Value::Int(i * 3 + 1),
                        Value::Text("Artikl " + std::to_string(i)), Value::Int(i)});
    t->ReplaceRows({}, {}, rows);
    t.reset();
    base::SetDiskSync(true);
}

// The level-1 entries of a .PX, walked down from its root.
std::vector<std::string> Level1Entries(const std::string& px) {
    const auto* h = reinterpret_cast<const unsigned char*>(px.data());
    const int entry = GetU16(h), levels = h[0x20];
    const std::size_t block = std::size_t{h[0x05]} * 1024;
    std::vector<std::string> out;
    std::function<void(int, int)> walk = [&](int b, int level) {
        const auto* p = h + 0x800 + (b - 1) * block;
        const int count = static_cast<std::int16_t>(GetU16(p + 4)) / entry + 1;
        for (int i = 0; i < count; ++i) {
            const auto* e = p + 6 + i * entry;
            if (level == 1)
                out.emplace_back(reinterpret_cast<const char*>(e), entry);
            else
                walk(static_cast<int>(codec::DecodeInt(e + entry - 6, 2)), level - 1);
        }
    };
    walk(GetU16(h + 0x1E), levels);
    return out;
}

// The same index as the engine's older builds laid it out: 2 KiB blocks filled to the last entry, level 1
// first, each level above after it, chained in file order, the root last.
std::string OlderLayout(const std::string& px) {
    const int entry = GetU16(reinterpret_cast<const unsigned char*>(px.data()));
    const int keyBytes = entry - 6;
    const std::size_t per = (2048 - 6) / entry;
    std::vector<std::vector<std::string>> levels = {Level1Entries(px)};
    std::vector<std::string> pages; // every block's entries, in file order
    std::size_t total = 0;
    for (;;) {
        const auto& level = levels.back();
        total += level.size();
        std::vector<std::string> above;
        for (std::size_t i = 0; i < level.size(); i += per) {
            std::string page;
            std::int64_t sum = 0;
            for (std::size_t k = i; k < std::min(level.size(), i + per); ++k) {
                page += level[k];
                sum += codec::DecodeInt(
                    reinterpret_cast<const unsigned char*>(level[k].data()) + keyBytes + 2, 2);
            }
            pages.push_back(page);
            std::string up = level[i].substr(0, static_cast<std::size_t>(keyBytes)) + std::string(6, '\0');
            auto* u = reinterpret_cast<unsigned char*>(up.data()) + keyBytes;
            codec::EncodeInt(static_cast<std::int64_t>(pages.size()), u, 2);
            codec::EncodeInt(sum, u + 2, 2);
            codec::EncodeInt(0, u + 4, 2);
            above.push_back(up);
        }
        if (level.size() <= per) break;
        levels.push_back(above);
    }
    const auto blocks = static_cast<std::uint16_t>(pages.size());
    std::string out = px.substr(0, 0x800) + std::string(blocks * 2048u, '\0');
    auto* h = reinterpret_cast<unsigned char*>(out.data());
    h[0x05] = 2;
    codec::PutU32(h + 0x06, static_cast<std::uint32_t>(total));
    for (const int at : {0x0A, 0x0C, 0x10, 0x1E, 0x3A})
        PutU16(h + at, blocks);
    PutU16(h + 0x0E, 1);
    h[0x20] = static_cast<unsigned char>(levels.size());
    for (std::uint16_t b = 1; b <= blocks; ++b) {
        auto* p = h + 0x800 + (b - 1) * 2048u;
        const std::string& page = pages[b - 1];
        PutU16(p, b < blocks ? b + 1 : 0);
        PutU16(p + 2, b - 1);
        PutU16(p + 4, static_cast<std::uint16_t>(page.size() - entry));
        std::copy(page.begin(), page.end(), p + 6);
    }
    return out;
}

TableImage& ImageOf(Table& t) {
    return dynamic_cast<TableHandle&>(t).Image();
}

// A table whose .PX an older build wrote still opens by its .PX and answers every search; its first write
// lays the .PX out anew, whole and consistent.
TEST(PrimaryIndexLayout, AnOlderBuildsIndexOpensByBlockAndTheFirstWriteLaysItOutAnew) {
    testsupport::TempFolder dir;
    const Shape s{"STARI.DB", 20000, 0};
    MakeTable(dir.Path(), s);
    const std::string px = dir.Read("STARI.PX");
    const std::string older = OlderLayout(px);
    ASSERT_NE(older, px);
    ASSERT_EQ(Level1Entries(older), Level1Entries(px));
    dir.Write("STARI.PX", older);
    EXPECT_EQ(enginetest::CheckConsistency(dir.Path(), s.Name), ".PX chain does not start at the root");

    const std::uint64_t byBlockFrom = ReadByBlockFrom();
    SetReadByBlockFrom(0);
    {
        auto t = Table::Open(dir.Path(), s.Name, OpenMode::Shared);
        EXPECT_FALSE(ImageOf(*t).ReadWhole());
        auto c = t->OpenCursor();
        for (const int i : {0, 1, 7343, 7344, 12345, 19999}) {
            ASSERT_TRUE(c->FindKey({Value::Int(i * 3 + 1)})) << i;
            EXPECT_EQ(c->Read()[2].AsInt(), i);
            EXPECT_FALSE(c->FindKey({Value::Int(i * 3 + 2)})) << i;
        }
        EXPECT_EQ(dir.Read("STARI.PX"), older); // reading leaves the file as it is
        ASSERT_TRUE(c->FindKey({Value::Int(3 * 500 + 1)}));
        c->Modify({Value::Int(3 * 500 + 1), Value::Text("Izmijenjen"), Value::Int(-1)});
        c->Insert({Value::Int(3 * 500 + 2), Value::Text("Novi"), Value::Int(-2)});
    }
    SetReadByBlockFrom(byBlockFrom);
    EXPECT_EQ(enginetest::CheckConsistency(dir.Path(), s.Name), "");
    EXPECT_NE(dir.Read("STARI.PX"), older);
}

// A table with a long key grows, a batch at a time, past what 2 KiB index blocks hold in two levels, and
// shrinks back: each write leaves the .PX consistent, and an open by the .PX finds every row.
TEST(PrimaryIndexLayout, TheBlockSizeFollowsTheTableAsItGrowsAndShrinks) {
    testsupport::TempFolder dir;
    const Shape s{"RASTE.DB", 1000, 120};
    MakeTable(dir.Path(), s);
    const std::uint64_t byBlockFrom = ReadByBlockFrom();
    SetReadByBlockFrom(0);
    std::vector<int> sizes;
    int rows = s.Rows;
    for (const int change : {12000, 12000, 12000, -30000}) {
        {
            auto t = Table::Open(dir.Path(), s.Name, OpenMode::Shared);
            EXPECT_FALSE(ImageOf(*t).ReadWhole());
            std::vector<Row> add;
            for (int i = rows; i < rows + change; ++i)
                add.push_back(
                    {Value::Text(KeyText(i)), Value::Text("Artikl " + std::to_string(i)), Value::Int(i)});
            if (change > 0) {
                t->ReplaceRows({Value::Text(KeyText(rows))}, {}, add);
                rows += change;
            } else {
                rows += change;
                t->DeleteRows({Value::Text(KeyText(rows))}, {});
            }
        }
        EXPECT_EQ(enginetest::CheckConsistency(dir.Path(), s.Name), "") << rows;
        sizes.push_back(static_cast<unsigned char>(dir.Read("RASTE.PX")[0x05]));
        auto t = Table::Open(dir.Path(), s.Name, OpenMode::Shared);
        EXPECT_EQ(t->RecordCount(), rows);
        auto c = t->OpenCursor();
        for (const int i : {0, rows / 3, rows - 1}) {
            ASSERT_TRUE(c->FindKey({Value::Text(KeyText(i))})) << i;
            EXPECT_EQ(c->Read()[2].AsInt(), i);
        }
    }
    SetReadByBlockFrom(byBlockFrom);
    EXPECT_EQ(sizes.front(), 2);
    EXPECT_GT(*std::max_element(sizes.begin(), sizes.end()), 2);
    EXPECT_EQ(sizes.back(), 2);
}

#ifdef PLOM_HAVE_PXLIB

// The messages the library reports, collected so that a refusal says why.
void Collect(pxdoc_t*, int, const char* msg, void* data) {
    static_cast<std::string*>(data)->append(msg).append("; ");
}

// Opens the table with the library, its .PX read by the library's primary-index reader and given to the
// table; then reads the records (every one, or a sample of a large table) and checks them.
void ReadWithPxlib(const fs::path& folder, const Shape& s) {
    SCOPED_TRACE(s.Name);
    const std::string stem = fs::path(s.Name).stem().string();
    std::string dbErrors, pxErrors;
    pxdoc_t* px = PX_new3(Collect, nullptr, nullptr, nullptr, &pxErrors);
    pxdoc_t* db = PX_new3(Collect, nullptr, nullptr, nullptr, &dbErrors);
    ASSERT_TRUE(px && db);
    ASSERT_EQ(PX_open_file(px, (folder / (stem + ".PX")).c_str()), 0) << pxErrors;
    ASSERT_EQ(PX_open_file(db, (folder / s.Name).c_str()), 0) << dbErrors;
    EXPECT_EQ(PX_read_primary_index(px), 0) << pxErrors;
    EXPECT_EQ(PX_add_primary_index(db, px), 0) << dbErrors << pxErrors;
    ASSERT_EQ(PX_get_num_records(db), s.Rows);

    // Level-1 entries, in order, cover every record once, and each block's count is the .DB block's.
    const auto* entries = static_cast<const pxpindex_t*>(px->px_data);
    long covered = 0;
    for (int i = 0; i < px->px_datalen; ++i)
        if (entries[i].level == 1) covered += entries[i].numrecords;
    EXPECT_EQ(covered, s.Rows);

    std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(db)));
    pxfield_t* fields = PX_get_fields(db);
    int wrong = 0;
    const int step = s.Rows > 20000 ? 97 : 1; // a sample of a large table's records
    for (int i = 0; i < s.Rows; i += step) {
        if (!PX_get_record(db, i, record.data())) {
            ADD_FAILURE() << "record " << i << " not read: " << dbErrors;
            return;
        }
        bool same = false;
        if (s.KeyText > 0) {
            char* text = nullptr;
            if (PX_get_data_alpha(db, record.data(), fields[0].px_flen, &text) > 0) {
                same = KeyText(i) == text;
                db->free(db, text);
            }
        } else {
            long value = 0;
            same = PX_get_data_long(db, record.data(), 4, &value) > 0 && value == i * 3 + 1;
        }
        if (!same) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    PX_close(db);
    PX_close(px);
    PX_delete(db);
    PX_delete(px);
}

void MakeAndRead(const std::vector<Shape>& shapes) {
    PX_boot();
    testsupport::TempFolder dir;
    for (const Shape& s : shapes) {
        MakeTable(dir.Path(), s);
        ReadWithPxlib(dir.Path(), s);
        EXPECT_EQ(enginetest::CheckConsistency(dir.Path(), s.Name), "") << s.Name;
        fs::remove(dir / s.Name);
    }
}

// No row, one row, one level (a handful of blocks, and one just short of a second level-1 block), two levels
// (20,000 rows: several level-1 blocks under one root), and a long key (few entries to a 2 KiB block: larger
// blocks keep it to two levels).
TEST(ForeignReader, PrimaryIndexReadsWithPxlib) {
    MakeAndRead({{"PRAZNA.DB", 0, 0},
                 {"JEDAN.DB", 1, 0},
                 {"MALA.DB", 500, 0},
                 {"SITNI.DB", 7400, 0},
                 {"SREDNJA.DB", 20000, 0},
                 {"DUGI.DB", 20000, 120}});
}

// A million rows (some 15 s): run under CI, or with PLOM_LARGE_TESTS=1.
TEST(ForeignReader, MillionRowPrimaryIndexReadsWithPxlib) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "a million rows take minutes under the sanitizers: the normal build reads them";
#endif
    if (!testsupport::InCI() && std::getenv("PLOM_LARGE_TESTS") == nullptr)
        GTEST_SKIP() << "a million rows: set PLOM_LARGE_TESTS=1";
    MakeAndRead({{"MILIJUN.DB", 1000000, 0}});
}

// Text in a code page, converted by the C library on the test's side.
std::string Encoded(const std::string& utf8, int codePage) {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open(name.c_str(), "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = out.data();
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<std::size_t>(-1)) << utf8;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
std::string Decoded(const std::string& bytes, int codePage) {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size(), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// A table another program opened: its Alpha texts (in UTF-8, as the library converts them) and record count.
struct PxTable {
    pxdoc_t* Doc = nullptr;
    std::string Errors;
    explicit PxTable(const fs::path& file, bool utf8 = true) {
        Doc = PX_new3(Collect, nullptr, nullptr, nullptr, &Errors);
        if (PX_open_file(Doc, file.c_str()) < 0) ADD_FAILURE() << file << ": " << Errors;
        if (utf8) PX_set_targetencoding(Doc, "UTF-8");
    }
    ~PxTable() {
        PX_close(Doc);
        PX_delete(Doc);
    }
    PxTable(const PxTable&) = delete;
    PxTable& operator=(const PxTable&) = delete;
    // Every record's Alpha values, "|" between them, "-" for a null.
    std::vector<std::string> AlphaRows() {
        std::vector<std::string> rows;
        std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(Doc)));
        pxfield_t* fields = PX_get_fields(Doc);
        for (int r = 0; r < PX_get_num_records(Doc); ++r) {
            if (!PX_get_record(Doc, r, record.data())) {
                ADD_FAILURE() << "record " << r << ": " << Errors;
                break;
            }
            std::string row;
            int at = 0;
            for (int f = 0; f < PX_get_num_fields(Doc); at += fields[f].px_flen, ++f) {
                if (fields[f].px_ftype != pxfAlpha) continue;
                char* text = nullptr;
                if (PX_get_data_alpha(Doc, record.data() + at, fields[f].px_flen, &text) > 0) {
                    row += text;
                    Doc->free(Doc, text);
                } else {
                    row += "-";
                }
                row += "|";
            }
            rows.push_back(row);
        }
        return rows;
    }
};

std::vector<std::string> EngineAlphaRows(Table& t) {
    std::vector<std::string> rows;
    auto c = t.OpenCursor();
    for (c->First(); c->OnRow(); c->Next()) {
        const Row row = c->Read();
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (t.Fields()[i].Type != FieldType::Alpha) continue;
            text += (row[i].IsNull() ? std::string("-") : row[i].AsText()) + "|";
        }
        rows.push_back(text);
    }
    return rows;
}

// A table in each code page another program may have written, made by the other library: the engine reads
// its field name and its accented value in that code page, writes another one that the other library reads
// back, and refuses a letter the code page lacks, naming it, without changing a row.
TEST(ForeignReader, TablesOfEveryCodePageKeepTheirOwnLetters) {
    PX_boot();
    struct Case {
        int CodePage;
        std::string Field, Value, Other, Refused;
    };
    const std::vector<Case> cases = {
        {437, "Adhérent", "Adhérent ñ", "çà ü", "č"}, {850, "Nième", "Ø é", "õ Ü", "č"},
        {852, "Šifra", "čćžšđ", "ČĆŽŠĐ", "Ж"},        {866, "Имя", "Привет", "ЖЯ", "č"},
        {1250, "Šifra", "čćžšđ", "ČĆŽŠĐ", "Ж"},       {1251, "Имя", "Привет", "ЖЯ", "č"},
        {1252, "Nième", "€ é", "œ Ü", "č"},           {936, "名称", "中文", "汉字", "ŧ"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.CodePage);
        testsupport::TempFolder dir;
        const fs::path file = dir / "STRANA.DB";
        {
            pxdoc_t* px = PX_new();
            auto* fields = static_cast<pxfield_t*>(std::malloc(2 * sizeof(pxfield_t)));
            fields[0] = {strdup(Encoded(k.Field, k.CodePage).c_str()), pxfAlpha, 20, 0};
            fields[1] = {strdup("Id"), pxfLong, 4, 0};
            ASSERT_GE(PX_create_file(px, fields, 2, file.c_str(), pxfFileTypNonIndexDB), 0);
            PX_set_value(px, "codepage", static_cast<float>(k.CodePage));
            char record[24] = {};
            std::string value = Encoded(k.Value, k.CodePage);
            PX_put_data_alpha(px, record, 20, value.data());
            PX_put_data_long(px, record + 20, 4, 1);
            PX_put_record(px, record);
            PX_close(px);
            PX_delete(px);
        }
        {
            auto t = Table::Open(dir.Path(), "STRANA.DB", OpenMode::Shared);
            EXPECT_EQ(t->Fields()[0].Name, k.Field);
            auto c = t->OpenCursor();
            c->First();
            EXPECT_EQ(c->Read()[0], Value::Text(k.Value));
            c->Insert({Value::Text(k.Other), Value::Int(2)});
            try {
                c->Insert({Value::Text("a" + k.Refused), Value::Int(3)});
                ADD_FAILURE() << k.Refused << " was stored";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), "Znak \"" + k.Refused +
                                                     "\" ne može se spremiti (nije u kodnoj stranici " +
                                                     std::to_string(k.CodePage) + ") (STRANA.DB)");
            }
            EXPECT_EQ(t->RecordCount(), 2);
        }
        PxTable px(file);
        EXPECT_EQ(px.AlphaRows(), (std::vector<std::string>{k.Value + "|", k.Other + "|"}));
        EXPECT_EQ(Decoded(PX_get_fields(px.Doc)[0].px_fname, k.CodePage), k.Field);
    }
}

// Another program left its counter behind the numbers its rows hold (the other library writes none): a row
// added with its number left to the table takes the next one after the highest stored, is stored with the
// other program's letters kept, and the counter the file keeps goes on from there after a reopen.
TEST(ForeignReader, ACounterLeftBehindTheStoredNumbersHandsOutTheNextFreeOne) {
    PX_boot();
    testsupport::TempFolder dir;
    {
        pxdoc_t* px = PX_new();
        auto* fields = static_cast<pxfield_t*>(std::malloc(2 * sizeof(pxfield_t)));
        fields[0] = {strdup("Code"), pxfAutoInc, 4, 0};
        fields[1] = {strdup("Naziv"), pxfAlpha, 20, 0};
        ASSERT_GE(PX_create_file(px, fields, 2, (dir / "BOJE.DB").c_str(), pxfFileTypIndexDB), 0);
        PX_set_value(px, "codepage", 852);
        PX_set_value(px, "numprimkeys", 1);
        for (int code = 1; code <= 3; ++code) {
            char record[24] = {};
            PX_put_data_long(px, record, 4, code);
            std::string name = Encoded("Šćžđ " + std::to_string(code), 852);
            PX_put_data_alpha(px, record + 4, 20, name.data());
            PX_put_record(px, record);
        }
        pxdoc_t* index = PX_new();
        ASSERT_GE(PX_create_file(index, nullptr, 0, (dir / "BOJE.PX").c_str(), pxfFileTypPrimIndex), 0);
        ASSERT_EQ(PX_write_primary_index(px, index), 0);
        PX_close(index);
        PX_delete(index);
        PX_close(px);
        PX_delete(px);
    }
    ASSERT_EQ(
        codec::GetU32(reinterpret_cast<const unsigned char*>(testsupport::ReadFile(dir / "BOJE.DB").data()) +
                      0x49),
        0u);
    for (int added = 4; added <= 5; ++added) {
        auto t = Table::Open(dir.Path(), "BOJE.DB", OpenMode::Shared);
        EXPECT_EQ(t->LastAutoIncValue(), added - 1);
        auto c = t->OpenCursor();
        c->Insert({Value(), Value::Text("Čađa " + std::to_string(added))});
        EXPECT_EQ(c->Read()[0], Value::Int(added));
        EXPECT_EQ(t->RecordCount(), added);
    }
    PxTable px(dir / "BOJE.DB");
    EXPECT_EQ(px.AlphaRows(),
              (std::vector<std::string>{"Šćžđ 1|", "Šćžđ 2|", "Šćžđ 3|", "Čađa 4|", "Čađa 5|"}));
    EXPECT_EQ(
        codec::GetU32(reinterpret_cast<const unsigned char*>(testsupport::ReadFile(dir / "BOJE.DB").data()) +
                      0x49),
        5u);
}

fs::path ForeignFixtures() {
    const fs::path shared = testsupport::SharedFixtures();
    return shared.empty() ? fs::path() : shared / "paradox" / "foreign";
}

// Copies a table's family (every file of its stem) into a writable folder.
void CopyFamily(const fs::path& from, const std::string& table, const fs::path& to) {
    const std::string stem = fs::path(table).stem().string();
    for (const auto& e : fs::directory_iterator(from)) {
        if (e.path().stem().string() != stem || e.path().extension() == ".json") continue;
        fs::copy_file(e.path(), to / e.path().filename());
        fs::permissions(to / e.path().filename(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

std::map<std::string, std::string> FolderBytes(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = testsupport::ReadFile(e.path());
    return files;
}

// Every table of the foreign fixtures reads as the other library reads it in its own code page (field names,
// record count, every Alpha value), or is refused for what it is; either way no byte of its files changes.
TEST(ForeignReader, ForeignTablesReadAsTheOtherLibraryReadsThem) {
    const fs::path folder = ForeignFixtures();
    if (folder.empty()) PLOM_SKIP_OUTSIDE_CI("shared fixtures not present");
    PX_boot();
    const std::map<std::string, std::string> refusals = {
        {"EMPLOYEE.DB", "Tablica EMPLOYEE.DB je u starijem obliku Paradoxa (3.0), koji program ne čita"},
        {"encrypted.db", "Tablica encrypted.db je zaštićena lozinkom, a program ne čita zaštićene tablice"}};
    int read = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (base::UpperCase(e.path().extension().string()) != ".DB") continue;
        SCOPED_TRACE(name);
        testsupport::TempFolder dir;
        CopyFamily(folder, name, dir.Path());
        const auto before = FolderBytes(dir.Path());
        try {
            auto t = Table::Open(dir.Path(), name, OpenMode::Shared);
            EXPECT_EQ(refusals.count(name), 0u);
            PxTable px(dir / name);
            const int codePage =
                codec::GetU16(reinterpret_cast<const unsigned char*>(before.at(name).data()) + 0x6A);
            ASSERT_EQ(t->Fields().size(), static_cast<std::size_t>(PX_get_num_fields(px.Doc)));
            for (std::size_t i = 0; i < t->Fields().size(); ++i)
                EXPECT_EQ(t->Fields()[i].Name, Decoded(PX_get_fields(px.Doc)[i].px_fname, codePage));
            std::vector<std::string> ours = EngineAlphaRows(*t), theirs = px.AlphaRows();
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            EXPECT_EQ(ours.size(), theirs.size());
            EXPECT_TRUE(ours == theirs);
            ++read;
        } catch (const Error& e) {
            ASSERT_EQ(refusals.count(name), 1u) << e.what();
            EXPECT_EQ(std::string(e.what()), refusals.at(name));
            EXPECT_EQ(dynamic_cast<const UnreadableTable*>(&e) != nullptr, true);
        }
        EXPECT_TRUE(FolderBytes(dir.Path()) == before);
    }
    EXPECT_GE(read, 3);
}

// A key for a row after every row of a keyed table: a number past the last, an auto-increment left to the
// table, a text after the last in byte order and with letters' case ignored.
Row RowAfter(Table& t, const Row& last, int n) {
    Row row(t.Fields().size());
    for (int i = 0; i < t.KeyFieldCount(); ++i) {
        const FieldDesc& f = t.Fields()[static_cast<std::size_t>(i)];
        if (f.Type == FieldType::Alpha) {
            char digits[16];
            std::snprintf(digits, sizeof digits, "~%04d", n);
            row[static_cast<std::size_t>(i)] =
                Value::Text(std::string(digits).substr(0, static_cast<std::size_t>(f.Size)));
        } else if (f.Type == FieldType::Number || f.Type == FieldType::Currency) {
            row[static_cast<std::size_t>(i)] = Value::Float((last.empty() ? 0 : last[i].AsFloat()) + n);
        } else if (f.Type != FieldType::AutoInc) {
            row[static_cast<std::size_t>(i)] = Value::Int((last.empty() ? 0 : last[i].AsInt()) + n);
        }
    }
    return row;
}

// An insert that adds a block to a copy of each keyed table another program wrote leaves a .PX that the
// other library's index reader takes, and reads every record through it in the engine's key order.
TEST(ForeignReader, ABlockAddingInsertKeepsAForeignIndexReadable) {
    const fs::path shared = testsupport::SharedFixtures();
    if (shared.empty()) PLOM_SKIP_OUTSIDE_CI("shared fixtures not present");
    PX_boot();
    const fs::path foreign = shared / "paradox" / "foreign", real = shared / "paradox" / "real";
    const std::vector<std::pair<fs::path, std::string>> tables = {
        {foreign, "ORDERS.DB"}, {foreign, "ZIPCODES.DB"}, {real, "AREACODES.DB"}, {real, "CUSTOMER.DB"},
        {real, "HERCULES.DB"},  {real, "long.db"},        {real, "memo.db"}};
    for (const auto& [folder, name] : tables) {
        SCOPED_TRACE(name);
        testsupport::TempFolder dir;
        CopyFamily(folder, name, dir.Path());
        const std::string head = testsupport::ReadFile(dir / name).substr(0, 6);
        const int perBlock = (static_cast<unsigned char>(head[5]) * 1024 - 6) /
                             codec::GetU16(reinterpret_cast<const unsigned char*>(head.data()));
        std::vector<Row> keys;
        {
            auto t = Table::Open(dir.Path(), name, OpenMode::Shared);
            auto c = t->OpenCursor();
            c->Last();
            const Row last = c->OnRow() ? c->Read() : Row();
            for (int n = 1; n <= perBlock + 1; ++n)
                c->Insert(RowAfter(*t, last, n));
            for (c->First(); c->OnRow(); c->Next())
                keys.push_back(Row(c->Read().begin(), c->Read().begin() + t->KeyFieldCount()));
        }
        const std::string stem = fs::path(name).stem().string();
        fs::path pxFile;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.path().stem() == stem && base::UpperCase(e.path().extension().string()) == ".PX")
                pxFile = e.path();
        PxTable px(pxFile, false), db(dir / name, false);
        ASSERT_EQ(PX_read_primary_index(px.Doc), 0) << px.Errors;
        ASSERT_EQ(PX_add_primary_index(db.Doc, px.Doc), 0) << db.Errors << px.Errors;
        ASSERT_EQ(PX_get_num_records(db.Doc), static_cast<int>(keys.size()));
        const codec::DbHeader h = codec::ParseDbHeader(testsupport::ReadFile(dir / name).substr(0, 0x800),
                                                       fs::file_size(dir / name), name);
        const codec::CodePage cp(h.CodePage);
        std::vector<char> record(static_cast<std::size_t>(PX_get_recordsize(db.Doc)));
        int wrong = 0;
        for (std::size_t r = 0; r < keys.size(); ++r) {
            ASSERT_TRUE(PX_get_record(db.Doc, static_cast<int>(r), record.data())) << r << db.Errors;
            for (std::size_t k = 0; k < keys[r].size(); ++k) {
                const auto* p = reinterpret_cast<const unsigned char*>(record.data()) + h.Fields[k].Offset;
                if (codec::DecodeField(h.Fields[k], p, cp) != keys[r][k]) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

#else

TEST(ForeignReader, PrimaryIndexReadsWithPxlib) {
    PLOM_SKIP_OUTSIDE_CI("pxlib is not installed");
}

#endif

} // namespace
