/*
 * Keeps tables in memory and mirrors their files on disk, so the code under test sees folder
 * effects like a table engine's. A table exists only while both its FakeTableData, keyed by folder
 * and upper-cased name, and its data file are present. Empty files mark indexes: .PX for the
 * primary key and an .XGn/.YGn pair per secondary index. OpenTable returns a FakeTable that counts
 * opens and exclusive use, and its cursors share one row vector, kept in key order when keyed.
 * Public counters and fail settings on the engine let tests count work and force failures, and
 * calls the checks never make throw std::logic_error.
 */
#include "tests/app/tables/FakeTableEngine.h"

#include "base/Files.h"
#include "base/Text.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;
using engine::Row;
using engine::Value;

namespace {

// Returns the name up to the first dot, or the whole name if there is none: "WINGL.DB" gives
// "WINGL".
std::string BaseOf(const std::string& name) {
    return name.substr(0, name.find('.'));
}

// Gives one hex digit for a secondary index file suffix. For example, index 10 gives "A", so its
// files are .XGA and .YGA.
std::string Hex(std::size_t n) {
    return std::string(1, "0123456789ABCDEF"[n % 16]);
}

// Opens the file for appending, so a missing file is created and an existing one keeps its
// content. Nothing is written.
void Touch(const fs::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::app) << "";
}

// Deletes every file matching baseName.* in the folder, that is, the data, memo and index files of
// one table.
void RemoveFamily(const fs::path& folder, const std::string& baseName) {
    for (const auto& file : base::FilesMatching(folder, baseName + ".*"))
        fs::remove(file);
}

// A null sorts before any non-null value, and two nulls are equal. Text compares byte by byte with
// std::string::compare. Any other kind becomes a double, so ints, floats, dates and booleans
// compare as numbers.
int Compare(const Value& a, const Value& b) {
    if (a.IsNull() || b.IsNull()) return int(b.IsNull()) - int(a.IsNull());
    auto number = [](const Value& v) {
        return v.IsInt()     ? double(v.AsInt())
               : v.IsFloat() ? v.AsFloat()
               : v.IsDate()  ? v.AsDate()
                             : v.AsBool();
    };
    if (a.IsText()) return a.AsText().compare(b.AsText());
    const double x = number(a), y = number(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Compares the first keyFields columns in order and returns the first non-zero result, or 0 if all
// are equal.
int CompareKeys(const Row& a, const Row& b, std::size_t keyFields) {
    for (std::size_t i = 0; i < keyFields; ++i)
        if (int c = Compare(a[i], b[i])) return c;
    return 0;
}

// Counts the primary key's fields from its ';'-separated field text: "Sifra;Datum" gives 2. An
// unkeyed table has none.
std::size_t KeyFieldCount(const FakeTableData& d) {
    if (!d.Keyed) return 0;
    return std::size_t(std::count(d.Primary.FieldsText.begin(), d.Primary.FieldsText.end(), ';') + 1);
}

// Marks members the checks never call, so any use of them fails loudly instead of returning a
// made-up result.
[[noreturn]] void Unused() {
    throw std::logic_error("not used by the table checks");
}

} // namespace

// ---------------------------------------------------------------------------------------------- cursor

class FakeCursor : public engine::Cursor {
public:
    // Holds references to the engine and to the table's data, so a row written here is seen at
    // once by every other cursor and table on the same data.
    FakeCursor(FakeTableEngine& owner, const fs::path& folder, FakeTableData& data)
        : owner_(owner), folder_(folder), data_(data) {}

    void SetIndex(int index) override { index_ = index; }
    int Index() const override { return index_; }
    int FindIndexByName(const std::string&) const override { Unused(); }
    // Matches the fields case-insensitively against the indexes in StoredIndexes order, where a
    // keyed table's primary key comes first. So on a keyed table the first secondary index is
    // number 1. Returns -2 when nothing matches.
    int FindIndexByFields(const std::string& fieldsText) const override {
        const auto stored = owner_.StoredIndexes(folder_, data_.Name);
        for (std::size_t i = 0; i < stored.size(); ++i)
            if (base::SameText(stored[i].FieldsText, fieldsText)) return int(i);
        return -2;
    }
    std::vector<int> IndexFields() const override { Unused(); }

    // Position -1 means no row, so on an empty or fully hidden table Bof and Eof are true and
    // OnRow is false.
    void First() override { pos_ = Visible() == 0 ? -1 : 0; }
    void Last() override { Unused(); }
    // Stops at Visible(), one past the last visible row, where Eof holds and OnRow turns false.
    bool Next() override {
        if (pos_ < Visible()) ++pos_;
        return OnRow();
    }
    bool Prior() override { Unused(); }
    // Moves forward only, so a zero or negative distance moves nothing. The count stops short at
    // the end: with two rows after the current one, a distance of 5 returns 2.
    std::int64_t MoveBy(std::int64_t distance) override {
        std::int64_t moved = 0;
        while (moved < distance && Next())
            ++moved;
        return moved;
    }
    bool Bof() const override { return pos_ < 0 || Visible() == 0; }
    bool Eof() const override { return pos_ >= Visible() || Visible() == 0; }
    bool OnRow() const override { return pos_ >= 0 && pos_ < Visible(); }
    // Counts every row, including rows that HiddenRows hides from the cursor.
    std::int64_t RecordCount() const override { return std::int64_t(data_.Rows.size()); }
    std::int64_t RecordNumber() const override { Unused(); }

    // Returns a reference into the shared row vector, so an insert or delete through any cursor
    // can invalidate it.
    const Row& Read() const override {
        if (!OnRow()) throw engine::Error("nema zapisa");
        return data_.Rows[std::size_t(pos_)];
    }
    engine::Bookmark GetBookmark() const override { Unused(); }
    bool GotoBookmark(const engine::Bookmark&) override { Unused(); }
    bool FindKey(const engine::Key&) override { Unused(); }
    void FindNearest(const engine::Key&) override { Unused(); }
    void SetRange(const engine::Key&, const engine::Key&) override { Unused(); }
    void CancelRange() override { Unused(); }
    void SetFilter(std::function<bool(const Row&)>) override { Unused(); }

    void Insert(Row row) override {
        const std::string name = base::UpperCase(data_.Name);
        // FailInsertAfter[name] = n lets n more inserts pass and then fails every later one. The
        // count drops on each insert and throws once it was already zero or below: with n = 1 the
        // first insert passes and the second throws.
        if (auto fail = owner_.FailInsertAfter.find(name); fail != owner_.FailInsertAfter.end())
            if (fail->second-- <= 0) throw engine::Error("upis u " + data_.Name + " nije uspio");
        // KillAfterInserts counts the same way but throws Killed. Its count drops only on inserts
        // that passed the fail check above.
        if (auto kill = owner_.KillAfterInserts.find(name); kill != owner_.KillAfterInserts.end())
            if (kill->second-- <= 0) throw Killed{};
        row.resize(data_.Fields.size());
        // An auto-increment first field fills a null with Counter + 1, and Counter follows the
        // largest value seen. With Counter at 5, a null gets 6, and an explicit 10 raises Counter
        // to 10.
        if (!data_.Fields.empty() && data_.Fields[0].Type == engine::FieldType::AutoInc) {
            if (row[0].IsNull()) row[0] = Value::Int(data_.Counter + 1);
            data_.Counter = std::max(data_.Counter, row[0].AsInt());
        }
        const std::size_t keys = KeyFieldCount(data_);
        auto at = data_.Rows.end();
        if (keys > 0) {
            // Keyed rows go in at the lower bound, which keeps the rows in key order. If the row
            // already there has an equal key, the insert is refused before anything changes.
            // Unkeyed rows go to the end.
            at = std::lower_bound(data_.Rows.begin(), data_.Rows.end(), row,
                                  [&](const Row& a, const Row& b) { return CompareKeys(a, b, keys) < 0; });
            if (at != data_.Rows.end() && CompareKeys(*at, row, keys) == 0)
                throw engine::KeyViolation("dvostruki ključ u " + data_.Name);
        }
        // Leaves the cursor on the inserted row.
        pos_ = at - data_.Rows.begin();
        data_.Rows.insert(at, std::move(row));
        Written();
    }
    // A change of the row in place (the checks never change a key); like every write of a keyed table it
    // writes the primary index file.
    void Modify(Row row) override {
        if (!OnRow()) throw engine::Error("nema zapisa");
        row.resize(data_.Fields.size());
        data_.Rows[std::size_t(pos_)] = std::move(row);
        Written();
    }
    void Delete() override {
        if (!OnRow()) throw engine::Error("nema zapisa");
        // The cursor now rests on the row that followed the deleted one, or at the end.
        data_.Rows.erase(data_.Rows.begin() + pos_);
        Written();
    }
    void LockRecord() override { Unused(); }
    void UnlockRecord() override { Unused(); }

private:
    // Touching after each write of a keyed table brings back a deleted .PX file.
    void Written() {
        if (data_.Keyed) Touch(folder_ / (BaseOf(data_.Name) + ".PX"));
    }
    // HiddenRows[name] hides that many rows from the end, and the result never drops below zero: 3
    // rows with 5 hidden show none.
    std::int64_t Visible() const {
        const auto hidden = owner_.HiddenRows.find(base::UpperCase(data_.Name));
        const std::int64_t count = std::int64_t(data_.Rows.size());
        return hidden == owner_.HiddenRows.end() ? count : std::max<std::int64_t>(0, count - hidden->second);
    }

    FakeTableEngine& owner_;
    fs::path folder_;
    FakeTableData& data_;
    int index_ = -1;
    std::int64_t pos_ = -1;
};

// ---------------------------------------------------------------------------------------------- table

class FakeTable : public engine::Table {
public:
    FakeTable(FakeTableEngine& owner, const fs::path& folder, FakeTableData& data, engine::OpenMode mode)
        : owner_(owner), folder_(folder), data_(data), mode_(mode), path_(folder / data.Name) {
        // Drops secondary indexes whose files were deleted before anything reads the indexes.
        owner_.ForgetDeletedIndexes(folder, data_);
        // A table already open exclusively refuses every open, and an exclusive open is refused
        // while any open is held. Both cases throw TableBusy and leave the counts unchanged.
        if (data_.ExclusiveOpen || (mode == engine::OpenMode::Exclusive && data_.Opens > 0))
            throw engine::TableBusy("tablica " + data_.Name + " je zauzeta");
        ++data_.Opens;
        data_.ExclusiveOpen = mode == engine::OpenMode::Exclusive;
    }
    // Closing releases this open's count and clears any exclusive hold.
    ~FakeTable() override {
        --data_.Opens;
        data_.ExclusiveOpen = false;
    }

    const fs::path& FilePath() const override { return path_; }
    engine::OpenMode Mode() const override { return mode_; }
    const std::vector<engine::FieldDesc>& Fields() const override { return data_.Fields; }
    int KeyFieldCount() const override { return int(testsupport::KeyFieldCount(data_)); }
    std::vector<engine::IndexDesc> Indexes() const override {
        return owner_.StoredIndexes(folder_, data_.Name);
    }
    std::int64_t RecordCount() const override { return std::int64_t(data_.Rows.size()); }
    std::int64_t LastAutoIncValue() const override { return data_.Counter; }

    void AddIndex(const engine::IndexDesc& index) override {
        // The build is counted before the fail check, so failed builds count too.
        ++owner_.IndexBuilds;
        if (owner_.FailAddIndex.count(base::UpperCase(data_.Name)))
            throw engine::Error("indeks tablice " + data_.Name + " nije izgrađen");
        if (index.Primary) {
            // Like the engine: a keyed table takes its own key again (and gets its .PX back), no other.
            if (data_.Keyed && !base::SameText(data_.Primary.FieldsText, index.FieldsText))
                throw engine::Error("Tablica " + data_.Name + " već ima primarni ključ na drugim poljima");
            // Sets the primary key and re-sorts the rows by it. The stable sort leaves rows with
            // equal keys next to each other, so the scan below finds them.
            data_.Primary = index;
            data_.Keyed = true;
            const std::size_t keys = testsupport::KeyFieldCount(data_);
            std::stable_sort(data_.Rows.begin(), data_.Rows.end(),
                             [&](const Row& a, const Row& b) { return CompareKeys(a, b, keys) < 0; });
            // Two equal neighbours mean the rows cannot carry this key, so KeyViolation is thrown.
            for (std::size_t i = 1; i < data_.Rows.size(); ++i)
                if (CompareKeys(data_.Rows[i - 1], data_.Rows[i], keys) == 0)
                    throw engine::KeyViolation("dvostruki ključ u " + data_.Name);
        } else {
            // A secondary index with the same name is replaced. The new one goes last and takes
            // the highest file number.
            auto same = [&](const engine::IndexDesc& d) { return d.Name == index.Name; };
            data_.Secondary.erase(std::remove_if(data_.Secondary.begin(), data_.Secondary.end(), same),
                                  data_.Secondary.end());
            data_.Secondary.push_back(index);
        }
        // Brings the index files in line, including the .PX of a table that has just become keyed.
        owner_.WriteIndexFiles(folder_, data_);
    }
    void DeleteIndex(const std::string&) override { Unused(); }
    void Empty() override { Unused(); }
    void ReplaceRows(const engine::Key&, const engine::Key&, const std::vector<Row>&) override { Unused(); }
    void InsertRows(const std::vector<Row>& rows) override {
        // Each row goes through a cursor insert, so key checks, auto-increment and the fail
        // counters apply row by row. Rows inserted before a failure stay.
        auto cursor = OpenCursor();
        for (const Row& row : rows)
            cursor->Insert(row);
    }
    void LockTable() override { Unused(); }
    void UnlockTable() override { Unused(); }
    // Writes reach memory at once, so there is nothing to save and nothing new to refresh.
    void SaveChanges() override {}
    bool Refresh() override { return false; }
    // Each new cursor starts before the first row.
    std::unique_ptr<engine::Cursor> OpenCursor() override {
        return std::make_unique<FakeCursor>(owner_, folder_, data_);
    }

private:
    FakeTableEngine& owner_;
    fs::path folder_;
    FakeTableData& data_;
    engine::OpenMode mode_;
    fs::path path_;
};

// ---------------------------------------------------------------------------------------------- engine

std::string FakeTableEngine::Key(const fs::path& folder, const std::string& name) const {
    // Upper-cases the name and adds .DB when it has no extension, so "wingl" and "WINGL.DB" in one
    // folder are the same table. For example, "/t/lokal" and "wingl" give "/t/lokal|WINGL.DB".
    const std::string upper = base::UpperCase(name.find('.') == std::string::npos ? name + ".DB" : name);
    return folder.string() + "|" + upper;
}

FakeTableData& FakeTableEngine::Data(const fs::path& folder, const std::string& name) {
    const auto it = tables_.find(Key(folder, name));
    // A record whose data file has been deleted counts as missing, so a test can remove a table by
    // deleting its file.
    if (it == tables_.end() || !base::FindFile(folder, it->second.Name))
        throw engine::MissingTable("nema tablice " + name);
    return it->second;
}

void FakeTableEngine::WriteIndexFiles(const fs::path& folder, FakeTableData& data) {
    const std::string baseName = BaseOf(data.Name);
    // Only creates files. Files of secondary indexes numbered beyond the current count are not
    // removed here.
    if (data.Keyed) Touch(folder / (baseName + ".PX"));
    for (std::size_t i = 0; i < data.Secondary.size(); ++i) {
        Touch(folder / (baseName + ".XG" + Hex(i)));
        Touch(folder / (baseName + ".YG" + Hex(i)));
    }
}

// Secondary indexes whose files were deleted are gone; the rest keep their files under new numbers.
void FakeTableEngine::ForgetDeletedIndexes(const fs::path& folder, FakeTableData& data) {
    // Example: with three secondary indexes and .XG1 deleted, indexes 0 and 2 are kept. All six
    // old files are removed, and the two kept indexes get .XG0/.YG0 and .XG1/.YG1.
    const std::string baseName = BaseOf(data.Name);
    std::vector<engine::IndexDesc> kept;
    for (std::size_t i = 0; i < data.Secondary.size(); ++i)
        if (base::FindFile(folder, baseName + ".XG" + Hex(i))) kept.push_back(data.Secondary[i]);
    // Nothing changes when every .XG file is still present.
    if (kept.size() == data.Secondary.size()) return;
    for (std::size_t i = 0; i < data.Secondary.size(); ++i) {
        fs::remove(folder / (baseName + ".XG" + Hex(i)));
        fs::remove(folder / (baseName + ".YG" + Hex(i)));
    }
    data.Secondary = kept;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        Touch(folder / (baseName + ".XG" + Hex(i)));
        Touch(folder / (baseName + ".YG" + Hex(i)));
    }
}

std::vector<engine::IndexDesc> FakeTableEngine::StoredIndexes(const fs::path& folder,
                                                              const std::string& name) {
    // Throws MissingTable through Data when the table is gone. Otherwise lists the primary key
    // first, then the secondary indexes whose .XG file still exists.
    FakeTableData& data = Data(folder, name);
    std::vector<engine::IndexDesc> stored;
    if (data.Keyed) stored.push_back(data.Primary);
    const std::string baseName = BaseOf(data.Name);
    for (std::size_t i = 0; i < data.Secondary.size(); ++i)
        if (base::FindFile(folder, baseName + ".XG" + Hex(i))) stored.push_back(data.Secondary[i]);
    return stored;
}

bool FakeTableEngine::TableExists(const fs::path& folder, const std::string& name) {
    const auto it = tables_.find(Key(folder, name));
    return it != tables_.end() && base::FindFile(folder, it->second.Name).has_value();
}

void FakeTableEngine::CreateTable(const fs::path& folder, const std::string& name,
                                  const std::vector<engine::FieldDesc>& fields) {
    ++Creates;
    // Old files with the same base name go first, so a recreated table starts with no stale index
    // or memo files. The old record, rows, keys and counter are all replaced.
    RemoveFamily(folder, BaseOf(name));
    FakeTableData data;
    data.Name = name;
    data.Fields = fields;
    tables_[Key(folder, name)] = data;
    Touch(folder / name);
    // A single .MB file is made when any field is a memo.
    for (const auto& f : fields)
        if (f.Type == engine::FieldType::Memo) Touch(folder / (BaseOf(name) + ".MB"));
}

void FakeTableEngine::DeleteTable(const fs::path& folder, const std::string& name) {
    // Names in FailDeleteOf, upper-cased, fail before anything is checked or removed.
    if (FailDeleteOf.count(base::UpperCase(name))) throw engine::Error("brisanje " + name + " nije uspjelo");
    const FakeTableData& data = Data(folder, name);
    // A table still held open by a FakeTable is busy and is not deleted.
    if (data.Opens > 0) throw engine::TableBusy("tablica " + name + " je zauzeta");
    RemoveFamily(folder, BaseOf(data.Name));
    tables_.erase(Key(folder, name));
}

void FakeTableEngine::RenameTable(const fs::path& folder, const std::string& name,
                                  const std::string& newName) {
    ++Renames;
    // FailRenameAt counts down and fails the call that brings it to zero, then stays at zero: with
    // 2, the first rename passes and the second fails. Renames also counts failed calls.
    if (FailRenameAt > 0 && --FailRenameAt == 0)
        throw engine::Error("preimenovanje " + name + " nije uspjelo");
    // Copied rather than referenced, since the map entry is erased below.
    FakeTableData data = Data(folder, name);
    if (TableExists(folder, newName)) throw engine::Error("tablica " + newName + " već postoji");
    const std::string oldBase = BaseOf(data.Name), newBase = BaseOf(newName);
    for (const auto& file : base::FilesMatching(folder, oldBase + ".*")) {
        const std::string fileName = file.filename().string();
        // Each file of the table keeps its suffix under the new base: WINGL.PX becomes NEW.PX when
        // renamed to NEW.DB.
        fs::rename(file, folder / (newBase + fileName.substr(oldBase.size())));
    }
    tables_.erase(Key(folder, name));
    data.Name = newName;
    tables_[Key(folder, newName)] = data;
}

engine::TableInfo FakeTableEngine::ReadTableInfo(const fs::path& folder, const std::string& name) {
    FakeTableData& data = Data(folder, name);
    // Uses the stored index list, so secondary indexes whose files were deleted are left out.
    return engine::TableInfo{data.Fields, StoredIndexes(folder, name), std::int64_t(data.Rows.size())};
}

std::unique_ptr<engine::Table> FakeTableEngine::OpenTable(const fs::path& folder, const std::string& name,
                                                          engine::OpenMode mode) {
    // Data throws MissingTable before a FakeTable is built, so a failed open changes no open
    // count.
    return std::make_unique<FakeTable>(*this, folder, Data(folder, name), mode);
}

// Sets the time of every regular file directly in the folder and leaves subfolders alone.
void StampAll(const fs::path& folder, std::int64_t time) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) base::SetFileTime(entry.path(), time);
}

// Maps each regular file's name to its time, giving a snapshot to compare before and after a step.
std::map<std::string, std::int64_t> FolderState(const fs::path& folder) {
    std::map<std::string, std::int64_t> state;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) state[entry.path().filename().string()] = base::FileTime(entry.path());
    return state;
}

} // namespace testsupport
