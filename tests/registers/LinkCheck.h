/*
 * Finds references in stored tables that no register row holds. StoredRows loads a table into maps
 * keyed by upper-case field name. ValuesOf turns such a row into a field lookup, and ValueText
 * turns a value into report text. DanglingLinks takes each code use and finds its register's link
 * value by name. It then compares the use's rows, group by group, with the register rows that hold
 * the link.
 */
#pragma once
// The references of the stored rows that point at nothing: for every table that holds a link value of a
// register, the rows whose value no row of the register holds.

#include "app/data/CodeUses.h"
#include "app/data/DataSetServices.h"
#include "base/Text.h"
#include "engine/Engine.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace regtest {

using StoredRow = std::map<std::string, engine::Value>;

// Every row of a table, its values by upper-case field name; none when the table does not exist.
inline std::vector<StoredRow> StoredRows(const std::string& database, const std::string& table,
                                         const std::filesystem::path& programFolder) {
    // The "Program" database is read from the given program folder. Every other database is
    // resolved through its folder.
    const bool program = database == "Program";
    const std::string path =
        program ? programFolder.string() : app::FolderPath(*app::FolderOfDatabase(database));
    std::vector<StoredRow> rows;
    if (!engine::TableExists(path, table)) return rows;
    fw::TTable t;
    // A program table is opened by its folder path, any other table by its database name.
    t.SetDatabaseName(program ? path : database);
    t.SetTableName(table);
    t.Open();
    for (t.First(); !t.Eof(); t.Next()) {
        StoredRow row;
        for (int i = 0; i < t.FieldCount(); ++i)
            row[base::UpperCase(t.Fields(i).FieldName())] = t.Fields(i).Value();
        rows.push_back(std::move(row));
    }
    return rows;
}

inline app::RowValues ValuesOf(const StoredRow& row) {
    return [&row](const std::string& f) {
        const auto it = row.find(base::UpperCase(f));
        // A missing field gives a default Value, which DanglingLinks counts as empty.
        return it == row.end() ? engine::Value() : it->second;
    };
}

inline std::string ValueText(const engine::Value& v) {
    if (v.IsText()) return v.AsText();
    if (v.IsInt()) return std::to_string(v.AsInt());
    if (v.IsFloat()) return std::to_string(v.AsFloat());
    // Values that are not text, integer or float print as "-".
    return "-";
}

// "SIF_ROBE.DB Proizvodi;Code = 2;7 -> SIF_ROBE.DB proizvođača" for each reference that finds no row.
inline std::set<std::string> DanglingLinks(const std::filesystem::path& programFolder) {
    std::set<std::string> dangling;
    for (const app::CodeUse& use : app::CodeUses()) {
        const app::LinkValue* link = nullptr;
        for (const app::LinkValue& l : app::LinkValues())
            if (std::string(l.Link) == use.Register) link = &l;
        const std::vector<std::string> key = app::LinkFields(link->Key), held = app::LinkFields(use.Fields);
        const std::vector<StoredRow> owners = StoredRows(link->Database, link->Table, programFolder);
        for (const StoredRow& row : StoredRows(use.Database, use.Table, programFolder)) {
            // Held fields are read in consecutive groups the size of the key. With a two-field key
            // and five held fields, the groups start at 0 and 2, and the fifth field is never
            // checked.
            for (std::size_t group = 0; group + key.size() <= held.size(); group += key.size()) {
                std::vector<engine::Value> value;
                std::string text;
                bool empty = false;
                for (std::size_t i = 0; i < key.size(); ++i) {
                    value.push_back(ValuesOf(row)(held[group + i]));
                    empty = empty || app::SameLinkValue(value.back(), engine::Value());
                    text += (i ? ";" : "") + ValueText(value.back());
                }
                // A group with any empty value refers to nothing and is not reported.
                if (empty) continue;
                bool found = false;
                for (const StoredRow& owner : owners) {
                    // Register rows that do not hold the link cannot satisfy a reference.
                    if (!app::HoldsLink(*link, ValuesOf(owner))) continue;
                    bool same = true;
                    for (std::size_t i = 0; same && i < key.size(); ++i)
                        same = app::SameLinkValue(ValuesOf(owner)(key[i]), value[i]);
                    found = found || same;
                }
                if (!found)
                    dangling.insert(std::string(use.Table) + " " + use.Fields + " = " + text + " -> " +
                                    link->Link);
            }
        }
    }
    return dangling;
}

} // namespace regtest
