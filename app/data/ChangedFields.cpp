/*
 * A set of field hooks, installed once by InstallChangedFieldLayer, that changes how values are
 * written into and read from dataset fields. Each setter sends empty, zero or false input to
 * Clear, so these values are stored as null. Float and currency values are rounded by the field's
 * Tag and checked to be finite. Typed text in float fields may be an expression. Integer and BCD
 * values are range-checked before the zero test. Anything the layer does not handle goes on to
 * fw::TFieldHooks.
 */
#include "app/data/ChangedFields.h"

#include "app/data/DBMine.h"
#include "app/data/Dialogs.h"
#include "app/data/Useful.h"
#include "base/CroatianFormat.h"
#include "fw/db/DatabaseError.h"
#include "fw/db/FieldClasses.h"

#include <cmath>
#include <optional>

namespace app {

namespace {

bool IsText(const fw::TField& f) {
    return f.DataType() == fw::ftString;
}
// Float fields that round by Tag and read typed text as an expression (not the fixed-point BCD field).
bool IsRoundedFloat(const fw::TField& f) {
    return f.DataType() == fw::ftFloat || f.DataType() == fw::ftCurrency;
}
bool IsFloat(const fw::TField& f) {
    return IsRoundedFloat(f) || f.DataType() == fw::ftBCD;
}
bool IsInteger(const fw::TField& f) {
    // The test uses the field's class, not its DataType, so every integer kind that derives from
    // TIntegerField counts.
    return dynamic_cast<const fw::TIntegerField*>(&f) != nullptr;
}
bool IsDateTime(const fw::TField& f) {
    return f.DataType() == fw::ftDate || f.DataType() == fw::ftTime || f.DataType() == fw::ftDateTime;
}

// The part of a date-time value that the field stores: the day, the time or both.
bool StoredFormIsZero(const fw::TField& f, double value) {
    // Date fields test the whole days and time fields test the fraction. For example, 0.5 counts
    // as zero for ftDate, 3.0 counts as zero for ftTime, and ftDateTime needs exactly 0.
    switch (f.DataType()) {
    case fw::ftDate:
        return std::trunc(value) == 0;
    case fw::ftTime:
        return value - std::floor(value) == 0;
    default:
        return value == 0;
    }
}

double ExpressionValue(const std::string& text) {
    // EvaluateExpression gives a long double, which is narrowed to double here.
    long double v = EvaluateExpression(text);
    return static_cast<double>(v);
}

// The value of typed text. The very text a float field shows stands for exactly its value: the expression
// reader would read an exponent's letter as a separator and round a long fraction twice. A number written
// with an exponent ("1e3") is that number, not the product of its two parts.
double TypedFloat(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    const std::optional<double> broj = base::ParseFloat(trimmed);
    // If the trimmed text parses and formats back to exactly the same text, the parsed value is
    // used as it is.
    if (broj && base::FloatToText(*broj) == trimmed) return *broj;
    // A parsed number is also used when its text holds an exponent letter. Any other text, for
    // example "2*3", goes to the expression reader.
    const double v = broj && trimmed.find_first_of("eE") != std::string::npos ? *broj : ExpressionValue(text);
    // Past this no amount, length or quantity is typed, and cents no longer add up.
    if (std::fabs(v) >= 1e15) fw::DatabaseError("'" + trimmed + "' je prevelik broj");
    return v;
}

} // namespace

double RoundByTag(int tag, double value) {
    // The sign of the tag is ignored, so -2, 2 and 12 all use RoundSlot2. Tag 0 rounds with
    // RoundTo9, and other tags such as 5 or 20 use RoundTo7.
    switch (tag < 0 ? -tag : tag) {
    case 0:
        return RoundTo9(value);
    case 1:
    case 11:
        return Useful.RoundSlot1(value);
    case 2:
    case 12:
        return Useful.RoundSlot2(value);
    case 3:
    case 13:
        return Useful.RoundSlot3(value);
    case 4:
    case 14:
        return Useful.RoundSlot4(value);
    default:
        return RoundTo7(value);
    }
}

void ChangedFieldLayer::SetAsString(fw::TField& field, const std::string& value) {
    // Integer fields are left out here because they trim first, so a text of only blanks also
    // clears them.
    if (value.empty() && (IsText(field) || IsFloat(field) || IsDateTime(field))) return field.Clear();
    // Going through SetAsFloat means typed text gets the same zero-to-null rule and the same Tag
    // rounding as a number set directly.
    if (IsRoundedFloat(field)) return SetAsFloat(field, TypedFloat(value));
    if (field.DataType() == fw::ftDate) return SetAsDateTime(field, CheckDate(value));
    if (IsDateTime(field)) {
        field.InternalSetAsString(value);
        // The field parses time and date-time text itself. A value whose stored part is zero, such
        // as midnight in a time field, is then stored as null.
        if (!field.IsNull() && StoredFormIsZero(field, field.InternalGetAsDateTime())) field.Clear();
        return;
    }
    if (IsInteger(field)) {
        const std::string text = TrimBlanks(value);
        if (text.empty()) return field.Clear();
        auto number = base::ParseInteger(text);
        if (!number) fw::DatabaseError("'" + text + "' nije ispravan cijeli broj");
        return SetAsInteger(field, *number);
    }
    if (field.DataType() == fw::ftBoolean) {
        field.InternalSetAsString(value);
        // Only true is kept; false is stored as null, just as in SetAsBoolean.
        if (!field.IsNull() && !field.InternalGetAsBoolean()) field.Clear();
        return;
    }
    fw::TFieldHooks::SetAsString(field, value);
}

void ChangedFieldLayer::SetText(fw::TField& field, const std::string& text) {
    SetAsString(field, text);
}

void ChangedFieldLayer::SetAsInteger(fw::TField& field, long long value) {
    if (IsInteger(field)) {
        // The field's range is checked also for 0.
        static_cast<fw::TIntegerField&>(field).CheckRange(value);
        // The range check runs first, so a 0 outside the field's range is still refused before it
        // would become null.
        if (value == 0) return field.Clear();
        return field.InternalSetAsInteger(value);
    }
    // An integer written into a float field goes through SetAsFloat, so it gets the same rounding
    // and the same zero rule.
    if (IsFloat(field)) return SetAsFloat(field, static_cast<double>(value));
    if (value == 0 && IsText(field)) return field.Clear();
    fw::TFieldHooks::SetAsInteger(field, value);
}

void ChangedFieldLayer::SetAsFloat(fw::TField& field, double value) {
    // BCD is range-checked but not rounded by Tag, unlike float and currency fields.
    if (field.DataType() == fw::ftBCD) {
        static_cast<fw::TFloatField&>(field).CheckRange(value);
        if (value == 0) return field.Clear();
        return field.InternalSetAsFloat(value);
    }
    if (value == 0 && (IsRoundedFloat(field) || IsInteger(field) || IsText(field))) return field.Clear();
    if (IsRoundedFloat(field)) {
        // NaN and infinity are passed to fw::DatabaseError before any rounding.
        if (!std::isfinite(value)) fw::DatabaseError("Vrijednost nije ispravan broj");
        return field.InternalSetAsFloat(RoundByTag(field.Tag, value));
    }
    // A fraction is first rounded to a whole number, then range-checked by SetAsInteger.
    if (IsInteger(field)) return SetAsInteger(field, RoundToInteger(value));
    fw::TFieldHooks::SetAsFloat(field, value);
}

void ChangedFieldLayer::SetAsBoolean(fw::TField& field, bool value) {
    if (!value && field.DataType() == fw::ftBoolean) return field.Clear();
    fw::TFieldHooks::SetAsBoolean(field, value);
}

void ChangedFieldLayer::SetAsDateTime(fw::TField& field, double value) {
    if (IsDateTime(field) && StoredFormIsZero(field, value)) return field.Clear();
    if (value == 0 && IsText(field)) return field.Clear();
    fw::TFieldHooks::SetAsDateTime(field, value);
}

long long ChangedFieldLayer::GetAsInteger(const fw::TField& field) {
    // Float, currency and BCD values are rounded, not truncated.
    if (IsFloat(field)) return RoundToInteger(field.InternalGetAsFloat());
    return fw::TFieldHooks::GetAsInteger(field);
}

double ChangedFieldLayer::GetAsFloat(const fw::TField& field) {
    // A text field read as a number is evaluated as an expression.
    if (IsText(field)) return ExpressionValue(field.InternalGetAsString());
    return fw::TFieldHooks::GetAsFloat(field);
}

void ChangedFieldLayer::Assign(fw::TField& field, const fw::TField* source) {
    // A null source clears the field instead of going to the framework's copy.
    if (!source) return field.Clear();
    fw::TFieldHooks::Assign(field, source);
}

void ChangedFieldLayer::CloseDataSetOfField(fw::TDataSet& dataSet) {
    CloseQuietly(dataSet);
}

void InstallChangedFieldLayer() {
    // The layer is a function-local static, so every call installs the same one instance.
    static ChangedFieldLayer layer;
    fw::InstallFieldHooks(&layer);
}

bool ConfirmGridDelete(bool confirmDelete) {
    // The question is asked only when confirmation is requested; otherwise the delete is allowed
    // at once.
    return !confirmDelete || AskYesNo("Želite li obrisati slog ?");
}

} // namespace app
