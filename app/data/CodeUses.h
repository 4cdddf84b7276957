#pragma once
// Where the codes of the registers are used. The link values: for each register, the fields of its rows that
// other rows hold. The uses: for each link value, the tables that hold it. A row whose link value other rows
// hold is not deleted, and that value is not changed under them; the refusal says what uses it.

#include "engine/Engine.h"

#include <functional>
#include <string>
#include <vector>

namespace fw {
class TDataSet;
}

namespace app {

// A Croatian noun in the three forms that follow a number (1, 2-4, 5 and more).
struct CountedNoun {
    const char* One;
    const char* Few;
    const char* Many;
};

// Which rows of a register hold its link value.
enum class LinkRows {
    All,
    Own,  // only the own company's rows (field "Partner")
    Maker // only a manufacturer's own rows ("Partner" = "Proizvodi"), through which other partners reach it
};

// A value of a register's rows that other rows hold.
struct LinkValue {
    const char* Link;     // the name its uses give: the register's table file, or that and what else it is
    const char* Table;    // "SIF_BOJA.DB"
    const char* Database; // "Global" or "Lokal"
    const char* Key;      // the ";"-separated fields whose values others hold ("Code", "Pakung;Kolicina")
    // Other rows with the same value and these fields keep the value in use ("" when the value is unique);
    // rows of the same table with these fields are the register's own rows, never its users.
    const char* Scope = "";
    LinkRows Rows = LinkRows::All;
    // What a change of the value is to the user, before the row's code: "poduzeća za šifru", "šifre".
    const char* Change = "šifre";
    // The register's own text for a refused change ("" for the usual one naming the uses).
    const char* Refusal = "";
    // Other fields of the row its users read through it: a change of them changes what the value names.
    const char* Also = "";
};

// One table holding a link value. For a value of one field, each of Fields holds it (a row counts once);
// for a value of n fields, Fields is n fields holding it together, or several such groups one after another.
struct CodeUse {
    const char* Register;  // the link value's name ("GRUPE.DB")
    const char* Database;  // of the using table: "Global", "Lokal" or "Program" (the program's own folder)
    const char* Table;     // the using table ("SIF_ROBE.DB")
    const char* Fields;    // ";"-separated fields holding the value
    CountedNoun What;      // what one of its rows is to the user
    const char* NameField; // the using row's field that names it ("" when none)
    // A name taken from another table of the same database (the row's NameField is its key there).
    const char* NameTable = "";
    const char* NameTableKey = "";
    const char* NameTableField = "";
    // A number of the using row told after its name ("1/2026 stavka 5"): each row is then a user of its own.
    const char* ItemField = "";
    const char* ItemLabel = "";
    // Other fields of the register's row that this user finds it by (its list offers only the rows of that
    // group and manufacturer): changed, they lose the row to it as a changed value would.
    const char* FindsBy = "";
};

const std::vector<LinkValue>& LinkValues();
const std::vector<CodeUse>& CodeUses();

// A row's values by field name.
using RowValues = std::function<engine::Value(const std::string& field)>;

// The fields of a ";" list, in order.
std::vector<std::string> LinkFields(const std::string& list);
// Whether two stored values are the same link value (texts without their blanks and case).
bool SameLinkValue(const engine::Value& a, const engine::Value& b);
// Whether the row holds the link value: one of the register's rows that hold it, its fields all set.
bool HoldsLink(const LinkValue& link, const RowValues& row);

// What uses the link values of a register row, one text per using table ("3 artikla", "1 sistem (ALU70)");
// empty when nothing does.
std::vector<std::string> UsesOfRow(const std::string& tableName, const std::string& databaseName,
                                   const RowValues& field);

// The number and noun: "1 artikl", "3 artikla", "12 artikala".
std::string CountedText(long long count, const CountedNoun& noun);

// Tells the user what uses the key of the dataset's current row; false (and nothing shown) when nothing does.
bool TellUsesOfRow(fw::TDataSet& dataSet);
// Refuses deleting the dataset's current row when other rows use its key: tells the user what uses it and
// raises the silent Abort.
void RefuseDeletingUsedRow(fw::TDataSet& dataSet);
// Refuses posting an edit of the dataset's current row that changes a link value other rows hold: tells the
// user what uses it and raises the silent Abort. The row as stored is the one the edit started from.
void RefuseChangingUsedLink(fw::TDataSet& dataSet);

} // namespace app
