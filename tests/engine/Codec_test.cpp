// The byte encodings of the table files.
#include "Json.h"

#include "base/CroatianFormat.h"
#include "engine/codec/CodePage.h"
#include "engine/codec/FieldCodec.h"
#include "engine/Engine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace engine;
using namespace engine::codec;
using enginetest::Json;

// Renders n bytes as uppercase hex, two digits per byte with the high nibble first; for example,
// {0x80, 0x01} becomes "8001".
std::string Hex(const unsigned char* p, int n) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Lays out one field F of table T.DB, encodes v with code page 1250 and returns the field's bytes
// as hex. size matters only for sized types such as Alpha, and the field must fit the 64-byte
// buffer.
std::string Encoded(FieldType type, const Value& v, int size = 0) {
    const FieldLayout f = LayoutForNew({"F", type, size, false}, "T.DB");
    unsigned char buf[64];
    EncodeField(f, v, buf, CodePage(1250), "T.DB");
    return Hex(buf, f.Bytes);
}

TEST(Codec, FieldEncodings) {
    // Integers are stored big-endian with the sign bit flipped. 1 becomes 0x0001 ^ 0x8000 = 8001,
    // and -256 (0xFF00) becomes 7F00.
    EXPECT_EQ(Encoded(FieldType::Short, Value::Int(1)), "8001");
    EXPECT_EQ(Encoded(FieldType::Short, Value::Int(-256)), "7F00");
    EXPECT_EQ(Encoded(FieldType::Short, Value::Int(-32767)), "0001");
    EXPECT_EQ(Encoded(FieldType::Short, Value()), "0000");
    EXPECT_EQ(Encoded(FieldType::Long, Value::Int(0)), "80000000");
    // -7 is FFFFFFF9 over four bytes, and flipping the sign bit gives 7FFFFFF9.
    EXPECT_EQ(Encoded(FieldType::Long, Value::Int(-7)), "7FFFFFF9");
    // 2147483647 is 7FFFFFFF, and flipping the sign bit gives FFFFFFFF.
    EXPECT_EQ(Encoded(FieldType::AutoInc, Value::Int(2147483647)), "FFFFFFFF");
    // Doubles keep their IEEE 754 bits big-endian. A positive value gets its sign bit set, so
    // 4002CCCCCCCCCCCD becomes C002CCCCCCCCCCCD. A negative value has every bit inverted, so -2.5
    // (C004000000000000) becomes 3FFBFFFFFFFFFFFF.
    EXPECT_EQ(Encoded(FieldType::Number, Value::Float(2.35)), "C002CCCCCCCCCCCD");
    EXPECT_EQ(Encoded(FieldType::Number, Value::Float(-2.5)), "3FFBFFFFFFFFFFFF");
    EXPECT_EQ(Encoded(FieldType::Number, Value::Float(0.0)), "8000000000000000");
    // Negative zero encodes like zero, and neither collapses into the all-zero null.
    EXPECT_EQ(Encoded(FieldType::Number, Value::Float(-0.0)), "8000000000000000");
    EXPECT_EQ(Encoded(FieldType::Number, Value::Float(0.1)), "BFB999999999999A");
    EXPECT_EQ(Encoded(FieldType::Logical, Value::Bool(true)), "81");
    EXPECT_EQ(Encoded(FieldType::Logical, Value::Bool(false)), "80");
    EXPECT_EQ(
        Encoded(FieldType::Date, Value::Date(static_cast<std::int32_t>(base::DayNumber({2024, 2, 29})))),
        "800B4681");
    // Each of the eleven characters takes one byte in code page 1250, and the twelfth byte is zero
    // padding.
    EXPECT_EQ(Encoded(FieldType::Alpha, Value::Text("Šifra čćžšđ"), 12), "8A69667261"
                                                                         "20E8E69E9AF000");
    // An empty text gives the same all-zero bytes as a null.
    EXPECT_EQ(Encoded(FieldType::Alpha, Value::Text(""), 3), "000000");
    // Values that would collapse into a null are refused.
    EXPECT_THROW(Encoded(FieldType::Short, Value::Int(-32768)), Error);
    // -32768 is 0x8000 and -2147483648 is 0x80000000; flipping the sign bit would turn either into
    // all zeros.
    EXPECT_THROW(Encoded(FieldType::Long, Value::Int(-2147483648LL)), Error);
    EXPECT_THROW(Encoded(FieldType::Number, Value::Float(std::nan(""))), Error);
    // Logical bytes other than 80/81 read as true; all zeros as null.
    FieldLayout logical = LayoutForNew({"L", FieldType::Logical, 0, false}, "T.DB");
    const unsigned char odd = 0x85;
    EXPECT_TRUE(DecodeField(logical, &odd, CodePage(1250)).AsBool());
}

// Every code page a header may name is read and written in its own bytes (the C library converts all but
// 1250); a character the code page lacks is refused naming that code page, and a code page the library does
// not know is not taken for another.
TEST(Codec, ForeignCodePagesReadAndWriteTheirOwnBytes) {
    // Bytes is Text in the case's code page, and Lower and Upper are bytes of that page.
    struct Case {
        int Number;
        std::string Bytes, Text;
        unsigned char Lower, Upper; // a letter and its capital
    };
    const std::vector<Case> cases = {
        {1250, "\x8A\xE8\xE6\x9E\x9A\xF0", "Ščćžšđ", 0xE8, 0xC8},
        {1252, "\x80\x9C\xE9", "€œé", 0xE9, 0xC9},
        {850, "\x9A\x82", "Üé", 0x82, 0x90},
        {437, "Adh\x82rent", "Adhérent", 0x82, 0x90},
        {852, "\xE6\x9F\x86\xA7\xE7\xD0", "Ščćžšđ", 0x9F, 0xAC},
        {866, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет", 0xAF, 0x8F},
        {1251, "\xC6", "Ж", 0xE6, 0xC6},
        {936,
         "\xD6\xD0"
         "a",
         "中a", 'a', 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Number);
        ASSERT_TRUE(CodePage::Converts(c.Number));
        const CodePage cp(c.Number);
        EXPECT_EQ(cp.ToUtf8(c.Bytes), c.Text);
        EXPECT_EQ(cp.FromUtf8(c.Text), c.Bytes);
        EXPECT_EQ(cp.Upper(c.Lower), c.Upper);
        // ASCII letters are raised in every page.
        EXPECT_EQ(cp.Upper('q'), 'Q');
        // Each page gets a character it lacks: ŧ for 936, č for the Cyrillic pages 1251 and 866,
        // and Ж for the rest.
        const std::string refused = c.Number == 936 ? "ŧ" : c.Number == 1251 || c.Number == 866 ? "č" : "Ж";
        try {
            cp.FromUtf8("a" + refused);
            ADD_FAILURE() << refused << " was stored";
        } catch (const base::Exception& e) {
            // The message must name both the refused character and the code page number.
            EXPECT_EQ(std::string(e.what()), "Znak \"" + refused +
                                                 "\" ne može se spremiti (nije u kodnoj stranici " +
                                                 std::to_string(c.Number) + ")");
        }
        // 0xC3 opens a two-byte UTF-8 sequence that never ends.
        EXPECT_THROW(cp.FromUtf8("a\xC3"), base::Exception); // no UTF-8
    }
    // EF BF BD is U+FFFD, the replacement character.
    EXPECT_EQ(CodePage(1252).ToUtf8("\x81"), "\xEF\xBF\xBD"); // undefined in 1252
    // A text cut to a field's bytes keeps whole characters.
    EXPECT_EQ(CodePage(936).Fit("\xD6\xD0\xD6\xD0", 3), 2u);
    EXPECT_EQ(CodePage(852).Fit("abc", 2), 2u);
    EXPECT_EQ(CodePage(936).ToUtf8("a\xD6"), "a\xEF\xBF\xBD"); // a character cut off by the field's end
    // Each unknown number must be refused by both Converts and the constructor.
    for (const int unknown : {0, 10000, 65001}) {
        EXPECT_FALSE(CodePage::Converts(unknown)) << unknown;
        EXPECT_THROW(CodePage{unknown}, base::Exception) << unknown;
    }
}

// A table written here holds exactly the data blocks the reference writer produced for the same rows.
TEST(Codec, WrittenBlocksMatchTheReferenceFileByteForByte) {
    const auto shared = testsupport::SharedFixtures();
    if (shared.empty()) GTEST_SKIP() << "shared fixtures not present";
    const std::string reference = testsupport::ReadFile(shared / "paradox" / "TIPOVI.DB");
    const Json j = Json::Parse(testsupport::ReadFile(shared / "paradox" / "TIPOVI.json"));
    testsupport::TempFolder tmp;
    // The fields are in the same order as the JSON columns r[0] through r[6].
    CreateTable(tmp.Path(), "TIPOVI.DB",
                {{"Naziv", FieldType::Alpha, 20, false},
                 {"Kolicina", FieldType::Short, 0, false},
                 {"Iznos", FieldType::Long, 0, false},
                 {"Cijena", FieldType::Number, 0, false},
                 {"Aktivan", FieldType::Logical, 0, false},
                 {"Datum", FieldType::Date, 0, false},
                 {"Redni", FieldType::AutoInc, 0, false}});
    {
        auto t = Table::Open(tmp.Path(), "TIPOVI.DB", OpenMode::Shared);
        auto c = t->OpenCursor();
        for (const Json& r : j["rows"].A) {
            Row row;
            row.push_back(r[0].IsNull() ? Value() : Value::Text(r[0].Text));
            row.push_back(r[1].IsNull() ? Value() : Value::Int(r[1].Int()));
            row.push_back(r[2].IsNull() ? Value() : Value::Int(r[2].Int()));
            row.push_back(r[3].IsNull() ? Value() : Value::Float(r[3].N));
            row.push_back(r[4].IsNull() ? Value() : Value::Bool(r[4].B));
            // Dates come as "YYYY-MM-DD"; for example, "2024-02-29" splits at 0-4, 5-2 and 8-2
            // into 2024, 2 and 29.
            const std::string& d = r[5].Text;
            row.push_back(r[5].IsNull() ? Value()
                                        : Value::Date(static_cast<std::int32_t>(base::DayNumber(
                                              {std::stoi(d.substr(0, 4)), std::stoi(d.substr(5, 2)),
                                               std::stoi(d.substr(8, 2))}))));
            row.push_back(Value::Int(r[6].Int()));
            c->Insert(row);
        }
    }
    // The block above has closed the cursor and the table before the bytes are read.
    const std::string ours = tmp.Read("TIPOVI.DB");
    ASSERT_EQ(ours.size(), reference.size());
    // Everything after the 0x800-byte header must be identical.
    EXPECT_EQ(ours.substr(0x800), reference.substr(0x800));
    // Header: the structural values and the field list are the same; pointers, time and language driver
    // differ.
    for (std::size_t off : {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0A, 0x0C, 0x0E,
                            0x10, 0x21, 0x23, 0x25, 0x26, 0x27, 0x28, 0x39, 0x3A, 0x3E, 0x3F,
                            0x49, 0x56, 0x58, 0x59, 0x5A, 0x64, 0x66, 0x6A, 0x6B, 0x6C, 0x6D})
        EXPECT_EQ(ours[off], reference[off]) << std::hex << off;
    EXPECT_EQ(ours.substr(0x78, 14), reference.substr(0x78, 14));
    // 0x78 + 14 + 4 + 28 + 261 = 427, and 48 bytes are compared there.
    const std::size_t names = 0x78 + 14 + 4 + 28 + 261;
    EXPECT_EQ(ours.substr(names, 48), reference.substr(names, 48));
}

} // namespace
