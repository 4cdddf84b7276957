/*
 * Converts between Value objects and the fixed-width bytes of table fields, and maps field
 * descriptions to stored type codes and widths. LayoutForNew builds a FieldLayout for a new field,
 * and LayoutFromFile rebuilds one from a stored code and size byte. DecodeField and EncodeField
 * then use the layout's Bytes and Desc.Type. All-zero bytes stand for null in both directions.
 * Numbers are stored so that byte-wise comparison follows numeric order.
 */
#include "engine/codec/FieldCodec.h"

#include "engine/Errors.h"

#include <cmath>
#include <cstring>

namespace engine::codec {
namespace {

// Being [[noreturn]], it lets the branches of EncodeField that call it leave a result unassigned.
[[noreturn]] void BadValue(const FieldLayout& f, const std::string& fileName) {
    throw Error("Neispravna vrijednost polja " + f.Desc.Name + " (" + fileName + ")");
}

} // namespace

// Also true for n of zero or less.
bool IsAllZero(const unsigned char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

bool IsMemoType(std::uint8_t code) {
    return code >= 0x0C && code <= 0x10;
}

// Only Alpha, Memo and the six fixed-width types listed can be created; any other type throws.
// Memo stores Size plus 10 bytes, so Size 50 gives a SizeByte and Bytes of 60, and the cap of 240
// keeps that within one byte.
FieldLayout LayoutForNew(const FieldDesc& desc, const std::string& fileName) {
    FieldLayout f;
    f.Desc = desc;
    auto fixed = [&](std::uint8_t code, int bytes) {
        if (desc.Size != 0) throw Error("Polje " + desc.Name + " ne može imati veličinu (" + fileName + ")");
        f.Code = code;
        f.SizeByte = static_cast<std::uint8_t>(bytes);
        f.Bytes = bytes;
    };
    switch (desc.Type) {
    case FieldType::Alpha:
        if (desc.Size < 1 || desc.Size > 255)
            throw Error("Neispravna veličina polja " + desc.Name + " (" + fileName + ")");
        f.Code = 0x01;
        f.SizeByte = static_cast<std::uint8_t>(desc.Size);
        f.Bytes = desc.Size;
        break;
    case FieldType::Memo:
        if (desc.Size < 1 || desc.Size > 240)
            throw Error("Neispravna veličina polja " + desc.Name + " (" + fileName + ")");
        f.Code = 0x0C;
        f.SizeByte = static_cast<std::uint8_t>(desc.Size + 10);
        f.Bytes = desc.Size + 10;
        break;
    case FieldType::Short:
        fixed(0x03, 2);
        break;
    case FieldType::Long:
        fixed(0x04, 4);
        break;
    case FieldType::Number:
        fixed(0x06, 8);
        break;
    case FieldType::Logical:
        fixed(0x09, 1);
        break;
    case FieldType::Date:
        fixed(0x02, 4);
        break;
    case FieldType::AutoInc:
        fixed(0x16, 4);
        break;
    default:
        throw Error("Tip polja " + desc.Name + " se ne može stvoriti (" + fileName + ")");
    }
    return f;
}

// Returns false for an unknown code or for a size byte that does not fit the code. Even then f is
// partly filled, and Desc.Name is never touched. Code 0x04 with size byte 4 gives Long and true;
// with size byte 2 it gives Long and false.
bool LayoutFromFile(std::uint8_t code, std::uint8_t sizeByte, FieldLayout& f) {
    f.Code = code;
    f.SizeByte = sizeByte;
    f.Desc.Size = 0;
    auto fixed = [&](FieldType t, int bytes) {
        f.Desc.Type = t;
        f.Bytes = bytes;
        return sizeByte == bytes;
    };
    switch (code) {
    case 0x01:
        f.Desc.Type = FieldType::Alpha;
        f.Desc.Size = sizeByte;
        f.Bytes = sizeByte;
        return sizeByte >= 1;
    case 0x02:
        return fixed(FieldType::Date, 4);
    case 0x03:
        return fixed(FieldType::Short, 2);
    case 0x04:
        return fixed(FieldType::Long, 4);
    case 0x05:
        return fixed(FieldType::Currency, 8);
    case 0x06:
        return fixed(FieldType::Number, 8);
    case 0x09:
        return fixed(FieldType::Logical, 1);
    case 0x14:
        return fixed(FieldType::Time, 4);
    case 0x15:
        return fixed(FieldType::Timestamp, 8);
    case 0x16:
        return fixed(FieldType::AutoInc, 4);
    case 0x17:
        // The size byte of a BCD field is its digits after the point; the field always takes 17 bytes.
        f.Desc.Type = FieldType::BCD;
        f.Desc.Size = sizeByte;
        f.Bytes = 17;
        return sizeByte <= 32;
    case 0x18:
        f.Desc.Type = FieldType::Bytes;
        f.Desc.Size = sizeByte;
        f.Bytes = sizeByte;
        return sizeByte >= 1;
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
        f.Desc.Type = code == 0x0C ? FieldType::Memo : FieldType::Blob;
        f.Desc.Size = sizeByte - 10;
        f.Bytes = sizeByte;
        // A Blob may keep no leader bytes in the record (size byte exactly 10), while a Memo needs
        // at least one, matching the minimum Size in LayoutForNew.
        return sizeByte >= 10 && (code != 0x0C || sizeByte > 10);
    default:
        return false;
    }
}

// Reads n big-endian bytes (n from 1 to 8), flips the top bit back and sign-extends. For n = 2,
// bytes 80 05 give 0x8005 and then 5. Bytes 7F FB give 0xFFFB after the flip, which extends to -5.
std::int64_t DecodeInt(const unsigned char* p, int n) {
    std::uint64_t u = 0;
    for (int i = 0; i < n; ++i)
        u = (u << 8) | p[i];
    const std::uint64_t sign = 1ull << (8 * n - 1);
    u ^= sign;
    // Sign-extend the n-byte two's complement value.
    if (n < 8 && (u & sign)) u |= ~((sign << 1) - 1);
    return static_cast<std::int64_t>(u);
}

void EncodeInt(std::int64_t v, unsigned char* p, int n) {
    const std::uint64_t sign = 1ull << (8 * n - 1);
    // The mask keeps the low n bytes; n of 8 is handled apart because shifting a 64-bit value by
    // 64 is undefined. For v = -5 and n = 2, the flip and mask give 0x7FFB, written as 7F FB.
    const std::uint64_t u = (static_cast<std::uint64_t>(v) ^ sign) & (n == 8 ? ~0ull : (1ull << (8 * n)) - 1);
    for (int i = n - 1; i >= 0; --i)
        p[n - 1 - i] = static_cast<unsigned char>(u >> (8 * i));
}

double DecodeFloat(const unsigned char* p) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u = (u << 8) | p[i];
    // A set top bit marks a non-negative value, to which only that bit was added. Otherwise every
    // bit was inverted, and inverting again restores the value.
    if (u & 0x8000000000000000ull)
        u &= 0x7FFFFFFFFFFFFFFFull;
    else
        u = ~u;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

void EncodeFloat(double v, unsigned char* p) {
    // Without this, -0.0 would encode as 7F FF … and sort below +0.0, which encodes as 80 00 ….
    // Neither form is all zeros, so a zero never reads back as null.
    if (v == 0.0) v = 0.0; // -0.0 is kept as +0.0
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    if (u & 0x8000000000000000ull)
        u = ~u;
    else
        u |= 0x8000000000000000ull;
    for (int i = 7; i >= 0; --i)
        p[7 - i] = static_cast<unsigned char>(u >> (8 * i));
}

Value DecodeField(const FieldLayout& f, const unsigned char* p, const CodePage& cp) {
    // All-zero bytes read as null, which is why the encoders keep real values off that pattern:
    // Logical writes 0x80 or 0x81, and Date refuses INT32_MIN.
    if (IsAllZero(p, f.Bytes)) return {};
    switch (f.Desc.Type) {
    case FieldType::Alpha: {
        int n = 0;
        while (n < f.Bytes && p[n] != 0)
            ++n;
        return Value::Text(cp.ToUtf8(std::string_view(reinterpret_cast<const char*>(p), n)));
    }
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Time:
        return Value::Int(DecodeInt(p, f.Bytes));
    case FieldType::Date:
        return Value::Date(static_cast<std::int32_t>(DecodeInt(p, 4)));
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::Timestamp:
        return Value::Float(DecodeFloat(p));
    case FieldType::Logical:
        // Only the low seven bits decide, so 0x80 reads as false and 0x81 as true.
        return Value::Bool((p[0] & 0x7F) != 0);
    default:
        return Value::Bytes(std::string(reinterpret_cast<const char*>(p), f.Bytes));
    }
}

void EncodeField(const FieldLayout& f, const Value& v, unsigned char* p, const CodePage& cp,
                 const std::string& fileName) {
    // Zeroing first makes a null write all zeros and pads text shorter than the field.
    std::memset(p, 0, f.Bytes);
    if (v.IsNull()) return;
    // Accepts an Int, or a Float holding a whole number below 1e18 in magnitude, which keeps the
    // cast in range. For example, 3.0 becomes 3, while 3.5 throws.
    auto integer = [&](std::int64_t lo, std::int64_t hi) {
        std::int64_t i;
        if (v.IsInt()) {
            i = v.AsInt();
        } else if (v.IsFloat() && std::nearbyint(v.AsFloat()) == v.AsFloat() &&
                   std::fabs(v.AsFloat()) < 1e18) {
            i = static_cast<std::int64_t>(v.AsFloat());
        } else {
            BadValue(f, fileName);
        }
        // The lowest value of each width would be stored as all zeros, which reads back as null.
        if (i < lo || i > hi)
            throw Error("Vrijednost polja " + f.Desc.Name + " je izvan raspona (" + fileName + ")");
        EncodeInt(i, p, f.Bytes);
    };
    switch (f.Desc.Type) {
    case FieldType::Alpha: {
        if (!v.IsText()) BadValue(f, fileName);
        std::string bytes;
        try {
            bytes = cp.FromUtf8(v.AsText());
        } catch (const base::Exception& e) {
            throw Error(e.Message() + " (" + fileName + ")");
        }
        // A text longer than the field keeps the whole characters that fit.
        std::memcpy(p, bytes.data(), cp.Fit(bytes, static_cast<std::size_t>(f.Bytes)));
        return;
    }
    case FieldType::Short:
        return integer(-32767, 32767);
    case FieldType::Long:
    case FieldType::AutoInc:
    case FieldType::Time:
        return integer(-2147483647, 2147483647);
    case FieldType::Date:
        if (v.IsDate()) {
            // INT32_MIN would encode as 00 00 00 00 after the sign flip, and so would read back as
            // null.
            if (v.AsDate() == INT32_MIN) BadValue(f, fileName);
            EncodeInt(v.AsDate(), p, 4);
            return;
        }
        return integer(-2147483647, 2147483647);
    case FieldType::Number:
    case FieldType::Currency:
    case FieldType::Timestamp: {
        double d;
        if (v.IsFloat())
            d = v.AsFloat();
        else if (v.IsInt())
            d = static_cast<double>(v.AsInt());
        else
            BadValue(f, fileName);
        if (std::isnan(d)) BadValue(f, fileName);
        EncodeFloat(d, p);
        return;
    }
    case FieldType::Logical:
        if (!v.IsBool()) BadValue(f, fileName);
        p[0] = v.AsBool() ? 0x81 : 0x80;
        return;
    default:
        // Raw types need a Bytes value of exactly the field's width; a shorter or longer value
        // throws rather than being padded or cut.
        if (!v.IsBytes() || v.AsBytes().size() != static_cast<std::size_t>(f.Bytes)) BadValue(f, fileName);
        std::memcpy(p, v.AsBytes().data(), f.Bytes);
        return;
    }
}

// Gives the bytes kept in the memo file: empty for null, the code-page form of the text for Memo,
// and the bytes unchanged for any other type. Code-page failures are rethrown with the file name.
std::string EncodeMemoText(const FieldLayout& f, const Value& v, const CodePage& cp,
                           const std::string& fileName) {
    if (v.IsNull()) return {};
    if (f.Desc.Type == FieldType::Memo) {
        if (!v.IsText()) BadValue(f, fileName);
        try {
            return cp.FromUtf8(v.AsText());
        } catch (const base::Exception& e) {
            throw Error(e.Message() + " (" + fileName + ")");
        }
    }
    if (!v.IsBytes()) BadValue(f, fileName);
    return v.AsBytes();
}

// The inverse of EncodeMemoText. Empty bytes read as null, so once stored, an empty text and null
// cannot be told apart.
Value DecodeMemoText(const FieldLayout& f, const std::string& bytes, const CodePage& cp) {
    if (bytes.empty()) return {};
    if (f.Desc.Type == FieldType::Memo) return Value::Text(cp.ToUtf8(bytes));
    return Value::Bytes(bytes);
}

} // namespace engine::codec
