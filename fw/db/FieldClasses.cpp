/*
 * Converts between the engine::Value stored for a field and the string, integer, float, boolean
 * and date-time views that controls and code read and write. Each Internal getter reads
 * StoredValue and converts it. Each setter checks its input (storable text, format, range) and
 * ends in StoreValue or Clear, raising DatabaseError on bad input. String setters parse the text
 * and forward to the typed setter, so each range check lives in one place. BcdToText and TextToBcd
 * pack and unpack BCD columns, and CreateField picks the field class for a column type.
 */
#include "fw/db/FieldClasses.h"

#include "base/Cp1250.h"
#include "base/CroatianFormat.h"
#include "base/Text.h"
#include "fw/db/DatabaseError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fw {

namespace {

// Milliseconds in a day: time columns hold milliseconds since midnight, and date-time floats hold
// whole milliseconds offset by base::DateTimeEpoch days.
constexpr double MsPerDay = 86400000.0;

// Any stored value as an integer: floats round half away from zero (2.5 gives 3, -2.5 gives -3),
// booleans give 1 or 0, dates give their day number, and null or text give 0.
long long IntOf(const engine::Value& v) {
    if (v.IsInt()) return v.AsInt();
    if (v.IsFloat()) return std::llround(v.AsFloat());
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    if (v.IsDate()) return v.AsDate();
    return 0;
}

// Like IntOf but as a double. Dates, null and text give 0, while a byte value raises, since the
// BCD field decodes its bytes itself first.
double FloatOf(const engine::Value& v) {
    if (v.IsFloat()) return v.AsFloat();
    if (v.IsInt()) return static_cast<double>(v.AsInt());
    if (v.IsBool()) return v.AsBool() ? 1 : 0;
    if (v.IsBytes()) DatabaseError("Vrijednost polja ne može se pročitati kao broj");
    return 0;
}

// Refuses text the tables cannot hold, with the engine-independent message of the code page.
void CheckStorable(const std::string& text) {
    // Text not already in the code page is refused either way: with the converter's own message
    // when it throws, otherwise with the message below.
    if (base::IsCp1250Text(text)) return;
    try {
        base::Utf8ToCp1250(text);
    } catch (const base::Exception& e) {
        DatabaseError(e.Message());
    }
    DatabaseError("Tekst sadrži znak koji se ne može spremiti");
}

// The fractional day as h:mm:ss: 0.75 gives 64800000 ms, shown as "18:00:00". Midnight returns
// empty unless always is set, so a date-time at midnight shows only its date.
std::string TimeText(double dateTime, bool always) {
    double frac = dateTime - std::floor(dateTime);
    long long ms = std::llround(frac * MsPerDay);
    // A fraction that rounds up to a whole day (0.9999999999) wraps to midnight instead of showing
    // "24:00:00".
    if (ms >= static_cast<long long>(MsPerDay)) ms = 0;
    if (ms == 0 && !always) return "";
    long long s = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

// "h:mm" or "h:mm:ss" as a fraction of a day.
std::optional<double> ParseTime(const std::string& text) {
    int h = 0, m = 0, s = 0;
    char extra = 0;
    // n counts the conversions: "8:30" gives 2 and "8:30:15" gives 3. A bare "8" gives 1 and a
    // character after the seconds gives 4; both are rejected.
    int n = std::sscanf(text.c_str(), "%d:%d:%d%c", &h, &m, &s, &extra);
    if (n < 2 || n > 3) return std::nullopt;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    // Example: 8:30 is 30600 seconds, 30600 / 86400 = 0.354166…
    return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

} // namespace

// --------------------------------------------------------------------------------------------- strings

std::string TStringField::InternalGetAsString() const {
    const engine::Value& v = StoredValue();
    return v.IsText() ? v.AsText() : std::string();
}

void TStringField::InternalSetAsString(const std::string& value) {
    CheckStorable(value);
    // A Size of 0 means no limit; otherwise the text is cut by base::CutChars to Size.
    std::string text = Size() > 0 ? base::CutChars(value, static_cast<std::size_t>(Size())) : value;
    // The tables cannot tell an empty text from an empty field.
    StoreValue(text.empty() ? engine::Value() : engine::Value::Text(std::move(text)));
}

long long TStringField::InternalGetAsInteger() const {
    std::string text = base::Trim(InternalGetAsString());
    // Blank text reads as 0, not as an error; the same holds for the float and date getters below.
    if (text.empty()) return 0;
    if (auto v = base::ParseInteger(text)) return *v;
    DatabaseError(Quoted(text) + " nije ispravan cijeli broj");
}

void TStringField::InternalSetAsInteger(long long value) {
    InternalSetAsString(base::FormatInteger(value, false));
}

double TStringField::InternalGetAsFloat() const {
    std::string text = base::Trim(InternalGetAsString());
    if (text.empty()) return 0;
    if (auto v = base::ParseFloat(text)) return *v;
    DatabaseError(Quoted(text) + " nije ispravan broj");
}

void TStringField::InternalSetAsFloat(double value) {
    InternalSetAsString(base::FloatToText(value));
}

bool TStringField::InternalGetAsBoolean() const {
    std::string text = base::UpperCase(base::Trim(InternalGetAsString()));
    if (text.empty()) return false;
    char c = text[0];
    // Only the first character after trimming and upper-casing decides, so "yes", "true" and "da"
    // read as true and "no" as false.
    if (c == 'T' || c == 'Y' || c == 'D') return true;
    if (c == 'F' || c == 'N') return false;
    DatabaseError(Quoted(text) + " nije ispravna logička vrijednost");
}

void TStringField::InternalSetAsBoolean(bool value) {
    // Writes "T" or "F", which InternalGetAsBoolean reads back.
    InternalSetAsString(value ? "T" : "F");
}

double TStringField::InternalGetAsDateTime() const {
    std::string text = base::Trim(InternalGetAsString());
    if (text.empty()) return 0;
    if (auto d = base::ParseDate(text)) return base::ToDateTime(*d);
    DatabaseError(Quoted(text) + " nije ispravan datum");
}

void TStringField::InternalSetAsDateTime(double value) {
    std::string text = base::FormatDate(base::FromDateTime(value));
    std::string time = TimeText(value, false);
    // The time goes after a space only when it is not midnight, so whole-day values store just the
    // date.
    InternalSetAsString(time.empty() ? text : text + " " + time);
}

void TMemoField::InternalSetAsString(const std::string& value) {
    CheckStorable(value);
    // Unlike TStringField, memo text is kept whole with no Size cut.
    StoreValue(value.empty() ? engine::Value() : engine::Value::Text(value));
}

// --------------------------------------------------------------------------------------------- integers

std::string TIntegerField::InternalGetAsString() const {
    const engine::Value& v = StoredValue();
    // A null field shows as empty text, not "0".
    return v.IsNull() ? std::string() : base::FormatInteger(IntOf(v), false);
}

void TIntegerField::InternalSetAsString(const std::string& value) {
    std::string text = base::Trim(value);
    // Blank text clears the field to null instead of storing 0; the float, boolean and date
    // setters do the same.
    if (text.empty()) return Clear();
    auto v = base::ParseInteger(text);
    if (!v) DatabaseError(Quoted(text) + " nije ispravan cijeli broj");
    // Goes through InternalSetAsInteger, so CheckRange also applies to typed text.
    InternalSetAsInteger(*v);
}

long long TIntegerField::InternalGetAsInteger() const {
    return IntOf(StoredValue());
}
double TIntegerField::InternalGetAsFloat() const {
    return static_cast<double>(IntOf(StoredValue()));
}

void TIntegerField::InternalSetAsInteger(long long value) {
    CheckRange(value);
    StoreValue(engine::Value::Int(value));
}

void TIntegerField::InternalSetAsFloat(double value) {
    // The 9.0e18 bound keeps llround inside the long long range (about ±9.22e18); NaN and
    // infinities are refused before rounding.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18)
        DatabaseError("Vrijednost " + base::FloatToText(value) + " nije ispravan cijeli broj");
    InternalSetAsInteger(std::llround(value));
}

std::string TIntegerField::InternalGetText(bool) const {
    return InternalGetAsString();
}

// The type's own limits (typeMin_, typeMax_) always hold. MinValue and MaxValue narrow them only
// when either is nonzero: with 0 and 100 the range becomes 0..100, and with both 0 the full type
// range applies.
void TIntegerField::CheckRange(long long value) const {
    long long lo = typeMin_, hi = typeMax_;
    if (MinValue != 0 || MaxValue != 0) {
        lo = std::max(lo, MinValue);
        hi = std::min(hi, MaxValue);
    }
    if (value < lo || value > hi)
        DatabaseError("Vrijednost " + std::to_string(value) + " nije u rasponu od " + std::to_string(lo) +
                      " do " + std::to_string(hi));
}

void TAutoIncField::InternalSetAsInteger(long long value) {
    // Zero stores null, not the number 0.
    if (value == 0) return Clear();
    TIntegerField::InternalSetAsInteger(value);
}

// --------------------------------------------------------------------------------------------- floats

std::string TFloatField::InternalGetAsString() const {
    return StoredValue().IsNull() ? std::string() : base::FloatToText(InternalGetAsFloat());
}

void TFloatField::InternalSetAsString(const std::string& value) {
    std::string text = base::Trim(value);
    if (text.empty()) return Clear();
    auto v = base::ParseFloat(text);
    if (!v) DatabaseError(Quoted(text) + " nije ispravan broj");
    InternalSetAsFloat(*v);
}

long long TFloatField::InternalGetAsInteger() const {
    double v = InternalGetAsFloat();
    if (std::fabs(v) > 9.0e18)
        DatabaseError("Vrijednost " + base::FloatToText(v) + " je prevelika za cijeli broj");
    // Rounded half away from zero after the size check, so 2.5 reads as 3.
    return std::llround(v);
}

void TFloatField::InternalSetAsInteger(long long value) {
    InternalSetAsFloat(static_cast<double>(value));
}
double TFloatField::InternalGetAsFloat() const {
    return FloatOf(StoredValue());
}

void TFloatField::InternalSetAsFloat(double value) {
    if (!std::isfinite(value)) DatabaseError("Vrijednost nije ispravan broj");
    CheckRange(value);
    // Stores a negative zero as plain 0.0.
    StoreValue(engine::Value::Float(value == 0 ? 0.0 : value));
}

std::string TFloatField::InternalGetText(bool displayText) const {
    if (StoredValue().IsNull()) return "";
    // Currency fields display through FormatFloat with two decimals; the edit text below still
    // keeps the full value.
    if (displayText && Currency) return base::FormatFloat(InternalGetAsFloat(), 2, true);
    if (displayText) {
        // Shown to fifteen significant digits: a sum carries the binary fractions' noise in the digits past
        // them (9900010172,842001 for 9900010172,842). The edit text keeps every digit of the value.
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", InternalGetAsFloat());
        // Parsed back into a double so that FloatToText formats the shortened value.
        return base::FloatToText(std::strtod(buf, nullptr));
    }
    return InternalGetAsString();
}

void TFloatField::CheckRange(double value) const {
    // With both bounds 0 there is no check at all; unlike integers, floats have no type limit.
    if (MinValue == 0 && MaxValue == 0) return;
    if (value < MinValue || value > MaxValue)
        DatabaseError("Vrijednost " + base::FloatToText(value) + " nije u rasponu od " +
                      base::FloatToText(MinValue) + " do " + base::FloatToText(MaxValue));
}

// A BCD value has 17 bytes: a header byte, then 16 bytes holding 32 digits, high nibble first. In
// the header the top bit is clear for negatives and the low six bits give the number of decimals.
// Negative digits are stored as 15 minus the digit. Example: header 0xC2 with digits ending 012345
// gives "123,45". A wrong size, more than 32 decimals or a nibble over 9 gives nullopt.
std::optional<std::string> BcdToText(const std::string& bytes) {
    if (bytes.size() != 17) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    bool negative = (byte(0) & 0x80) == 0;
    int decimals = byte(0) & 0x3F;
    if (decimals > 32) return std::nullopt;
    std::string digits;
    for (std::size_t i = 1; i < 17; ++i)
        for (int nibble : {byte(i) >> 4, byte(i) & 15}) {
            if (negative) nibble = 15 - nibble;
            if (nibble > 9) return std::nullopt;
            digits += static_cast<char>('0' + nibble);
        }
    // Decimals are at most 32, so the split stays within the 32 digits: the last decimals digits
    // form the fraction.
    std::string whole = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
    std::string fraction = digits.substr(whole.size());
    // Leading zeros are stripped, keeping "0" for an empty whole part. Trailing fraction zeros go
    // too, so 1,50 reads "1,5", with a decimal comma.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::string text = fraction.empty() ? whole : whole + "," + fraction;
    // A negative zero shows as plain "0".
    return negative && text != "0" ? "-" + text : text;
}

std::string TextToBcd(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 32);
    if (!std::isfinite(value) || std::fabs(value) >= std::pow(10.0, 32 - decimals))
        DatabaseError("Vrijednost " + base::FloatToText(value) + " ne stane u BCD polje");
    std::vector<char> buf(80);
    // Half away from zero, like the rest of the program's rounding.
    if (decimals <= 15)
        std::snprintf(buf.data(), buf.size(), "%.0f",
                      std::round(std::fabs(value) * std::pow(10.0, decimals)));
    else
        std::snprintf(buf.data(), buf.size(), "%.*f", decimals, std::fabs(value));
    std::string digits;
    // Keeps only the digits, dropping the decimal point; the sign was already removed by fabs.
    for (char c : std::string(buf.data()))
        if (c >= '0' && c <= '9') digits += c;
    // Left-padded with zeros to 32 digits; if longer, only the last 32 digits are kept.
    digits = std::string(32 - std::min<std::size_t>(32, digits.size()), '0') +
             digits.substr(digits.size() > 32 ? digits.size() - 32 : 0);
    // A value that rounds to all zeros is stored as non-negative, so -0.001 with 2 decimals stores
    // plain zero.
    bool negative = value < 0 && digits.find_first_not_of('0') != std::string::npos;
    std::string bytes(17, '\0');
    bytes[0] = static_cast<char>((negative ? 0x40 : 0xC0) | decimals);
    for (std::size_t i = 0; i < 16; ++i) {
        int hi = digits[2 * i] - '0', lo = digits[2 * i + 1] - '0';
        if (negative) hi = 15 - hi, lo = 15 - lo;
        bytes[i + 1] = static_cast<char>(hi << 4 | lo);
    }
    return bytes;
}

std::string TBCDField::InternalGetAsString() const {
    const engine::Value& v = StoredValue();
    // A value that is not bytes (a non-BCD column) is read as a float.
    if (!v.IsBytes()) return TFloatField::InternalGetAsString();
    auto text = BcdToText(v.AsBytes());
    if (!text) DatabaseError("Polje '" + FieldName() + "' ne sadrži ispravan broj");
    return *text;
}

double TBCDField::InternalGetAsFloat() const {
    const engine::Value& v = StoredValue();
    if (!v.IsBytes()) return TFloatField::InternalGetAsFloat();
    // The number is read from the decimal text that BcdToText produced.
    auto number = base::ParseFloat(InternalGetAsString());
    if (!number) DatabaseError("Polje '" + FieldName() + "' ne sadrži ispravan broj");
    return *number;
}

void TBCDField::InternalSetAsFloat(double value) {
    // A BCD column stores packed bytes; ColumnSize gives the number of decimals passed to
    // TextToBcd.
    if (ColumnType() == ftBCD) {
        if (!std::isfinite(value)) DatabaseError("Vrijednost nije ispravan broj");
        CheckRange(value);
        return StoreValue(engine::Value::Bytes(TextToBcd(value, ColumnSize())));
    }
    // Other columns are rounded to four decimals (1.23456 becomes 1.2346), but only below 1e14;
    // larger values are stored as given.
    if (std::isfinite(value) && std::fabs(value) < 1.0e14) value = std::round(value * 1.0e4) / 1.0e4;
    TFloatField::InternalSetAsFloat(value);
}

// --------------------------------------------------------------------------------------------- logicals

void TBooleanField::SetDisplayValues(const std::string& values) {
    // "Yes;No" gives true text "Yes" and false text "No". Without a ';' the whole string is the
    // true text and the false text is empty.
    auto sep = values.find(';');
    trueText_ = values.substr(0, sep);
    falseText_ = sep == std::string::npos ? std::string() : values.substr(sep + 1);
    displayValues_ = values;
}

std::string TBooleanField::InternalGetAsString() const {
    const engine::Value& v = StoredValue();
    if (v.IsNull()) return "";
    return InternalGetAsBoolean() ? trueText_ : falseText_;
}

void TBooleanField::InternalSetAsString(const std::string& value) {
    std::string text = base::Trim(value);
    if (text.empty()) return Clear();
    auto isStartOf = [&](const std::string& full) {
        // Case-insensitive prefix of the display text: with "True;False", "t" gives true and "f"
        // gives false. The false text is tried first.
        return base::SameText(base::CutChars(full, base::CharCount(text)), text);
    };
    if (isStartOf(falseText_)) return InternalSetAsBoolean(false);
    if (isStartOf(trueText_)) return InternalSetAsBoolean(true);
    DatabaseError(Quoted(text) + " nije ispravna logička vrijednost");
}

bool TBooleanField::InternalGetAsBoolean() const {
    const engine::Value& v = StoredValue();
    // Values that are not boolean go through IntOf: any nonzero value is true.
    return v.IsBool() ? v.AsBool() : IntOf(v) != 0;
}

void TBooleanField::InternalSetAsBoolean(bool value) {
    StoreValue(engine::Value::Bool(value));
}

// --------------------------------------------------------------------------------------------- dates

double TDateTimeField::InternalGetAsDateTime() const {
    // Dates are day numbers shifted by base::DateTimeEpoch. Time columns hold milliseconds within
    // the day, and other floats hold milliseconds converted back to days, less the epoch.
    const engine::Value& v = StoredValue();
    if (v.IsDate()) return static_cast<double>(v.AsDate() - base::DateTimeEpoch);
    if (DataType() == ftTime) return FloatOf(v) / MsPerDay;
    if (v.IsFloat()) return v.AsFloat() / MsPerDay - static_cast<double>(base::DateTimeEpoch);
    return 0;
}

void TDateTimeField::InternalSetAsDateTime(double value) {
    if (!std::isfinite(value)) DatabaseError("Vrijednost nije ispravan datum");
    double days = value + static_cast<double>(base::DateTimeEpoch);
    // Date and date-time values must fall between day 1 and day 3652059 counted from the engine
    // epoch; time columns skip this check.
    if (DataType() != ftTime && (days < 1 || days > 3652059.0))
        DatabaseError("Datum je izvan dopuštenog raspona");
    if (DataType() == ftDate)
        return StoreValue(engine::Value::Date(static_cast<std::int32_t>(std::floor(days))));
    if (DataType() == ftTime) {
        // Only the fraction of the day is kept, as whole milliseconds.
        double frac = value - std::floor(value);
        return StoreValue(engine::Value::Int(std::llround(frac * MsPerDay)));
    }
    StoreValue(engine::Value::Float(std::round(days * MsPerDay)));
}

std::string TDateTimeField::InternalGetAsString() const {
    if (StoredValue().IsNull()) return "";
    double dt = InternalGetAsDateTime();
    // A time column always shows its time, 0:00:00 included.
    if (DataType() == ftTime) return TimeText(dt, true);
    std::string date = base::FormatDate(base::FromDateTime(dt));
    if (DataType() == ftDate) return date;
    std::string time = TimeText(dt, false);
    return time.empty() ? date : date + " " + time;
}

void TDateTimeField::InternalSetAsString(const std::string& value) {
    std::string text = base::Trim(value);
    if (text.empty()) return Clear();
    if (DataType() == ftTime) {
        auto t = ParseTime(text);
        if (!t) DatabaseError(Quoted(text) + " nije ispravno vrijeme");
        return InternalSetAsDateTime(*t);
    }
    std::string datePart = text, timePart;
    // Only date-time columns split at the first space; for a date column the whole text goes to
    // ParseDate.
    if (auto sp = text.find(' '); sp != std::string::npos && DataType() == ftDateTime) {
        datePart = text.substr(0, sp);
        timePart = base::Trim(text.substr(sp + 1));
    }
    auto d = base::ParseDate(datePart);
    if (!d) DatabaseError(Quoted(text) + " nije ispravan datum");
    double dt = base::ToDateTime(*d);
    if (!timePart.empty()) {
        auto t = ParseTime(timePart);
        if (!t) DatabaseError(Quoted(text) + " nije ispravan datum");
        // The time moves the value away from zero: on a negative day number it is subtracted.
        dt += dt < 0 ? -*t : *t;
    }
    InternalSetAsDateTime(dt);
}

// --------------------------------------------------------------------------------------------- bytes

std::string TBytesField::InternalGetAsString() const {
    const engine::Value& v = StoredValue();
    if (!v.IsBytes()) return "";
    // Two upper-case hex digits per byte: bytes 0x0A 0xFF give "0AFF"; a value that is not bytes
    // shows as empty.
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : v.AsBytes()) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Picks the field class for a column type. Strings, memos and byte fields take size in their
// constructor and BCD through SetSize; the other types ignore it. An unknown type raises
// DatabaseError.
std::unique_ptr<TField> CreateField(TFieldType type, int size) {
    switch (type) {
    case ftString:
        return std::make_unique<TStringField>(size);
    case ftSmallint:
        return std::make_unique<TSmallintField>();
    case ftInteger:
        return std::make_unique<TIntegerField>();
    case ftWord:
        return std::make_unique<TWordField>();
    case ftBoolean:
        return std::make_unique<TBooleanField>();
    case ftFloat:
        return std::make_unique<TFloatField>();
    case ftCurrency:
        return std::make_unique<TCurrencyField>();
    case ftBCD: {
        auto field = std::make_unique<TBCDField>();
        field->SetSize(size);
        return field;
    }
    case ftDate:
        return std::make_unique<TDateField>();
    case ftTime:
        return std::make_unique<TTimeField>();
    case ftDateTime:
        return std::make_unique<TDateTimeField>();
    case ftAutoInc:
        return std::make_unique<TAutoIncField>();
    case ftMemo:
    case ftFmtMemo:
        return std::make_unique<TMemoField>(size);
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
        return std::make_unique<TBytesField>(type, size);
    default:
        DatabaseError("Nepoznata vrsta polja " + std::to_string(static_cast<int>(type)));
    }
}

} // namespace fw
