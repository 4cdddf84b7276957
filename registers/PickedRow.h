#pragma once
// The row a picker's user chose. A move the user makes in the list (by keys, a search, a click, or a new
// code he types) chooses the row it lands on; a move the table makes by itself chooses nothing: the row
// deleted under the cursor (here or by another station), or the list replaced because its master moved.
// The picker writes back only a row so chosen that is still current when it closes. The row it opened on
// (the caller's, or the first when the caller had none) is no choice, browsed back to or not; Enter on it
// takes it, unless it is the caller's own.

#include "fw/db/DataSet.h"
#include "fw/db/DataSource.h"

namespace registers {

class PickedRow {
public:
    PickedRow();
    PickedRow(const PickedRow&) = delete;
    PickedRow& operator=(const PickedRow&) = delete;

    // Starts on the table's current row, which chooses nothing; callersRow: that row is the caller's value.
    void Watch(fw::TDataSet* table, bool callersRow);
    void Stop();
    // The user takes the current row as it stands.
    void Choose();
    // The current row is one the user chose, other than the one the picker opened on.
    bool Chosen() const;

private:
    void Follow();
    fw::TDataSet* Table() const { return source_.DataSet(); }
    // The current row's bookmark; empty off any row.
    fw::TBookmark Current() const;
    // The row the user's last insert made in this opening; empty when there is none.
    fw::TBookmark MadeHere() const;

    fw::TDataSource source_;
    fw::TBookmark opened_, last_, chosen_, madeBefore_;
    bool active_ = false;
    bool openedOnCallersRow_ = false;
    // The row was taken as it stands (Enter), not only moved to.
    bool taken_ = false;
};

} // namespace registers
