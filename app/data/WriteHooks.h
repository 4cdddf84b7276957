#pragma once
// Data derived from a table's rows (a copy made from a row, a total over rows, a flag saying a list made from
// them is current) kept in step where the rows are written. The unit that keeps it registers a hook under the
// table's file name; every post and delete of a row of that table, by any of the program's datasets and
// whatever form or road started it, passes the hook. The hook plans and checks before the row is written (a
// refusal there refuses the write, with nothing changed), and the plan brings the derived data into step once
// the write passed, or gives back what it prepared when the table refused the write after all.
//
// A batch of writes (renumbering an order's items, deleting an order with them) holds the work that only
// needs doing once (a total over all the rows) until its end, so that a batch stays linear in its rows.

#include <functional>
#include <memory>
#include <string>

namespace fw {
enum class TWriteKind;
}

namespace app {

class TMyTableX;

// What one planned write leaves to do.
class WritePlan {
public:
    virtual ~WritePlan() = default;
    // The row was written: the derived data is brought into step. A failure is told to the user by the plan
    // (the row stays written); whatever escapes is told by the caller.
    virtual void Written() = 0;
    // The table refused the write: what the plan did beforehand is given back.
    virtual void Refused() noexcept {}
};

// Called with the dataset on the row (in its edit or insert state, or browsing the row to delete) before the
// write. Returns what is left to do once the write passed (nothing: none); raises to refuse the write.
using WriteHook = std::function<std::unique_ptr<WritePlan>(TMyTableX& table, fw::TWriteKind kind)>;

// Puts the hook of a table ("STAVKERN.DB", any case); an empty hook takes it away.
void SetWriteHook(const std::string& tableFile, WriteHook hook);
// The hook of a table, nullptr when none.
const WriteHook* FindWriteHook(const std::string& tableFile);

// The table's plan for the write about to be made (nullptr: nothing to do), and its completion once the row
// is written (a failure told, never raised). Called by the program's table class around every write.
std::unique_ptr<WritePlan> PlanWrite(TMyTableX& table, fw::TWriteKind kind);
void CompleteWrite(std::unique_ptr<WritePlan> plan);

// While one lives, the work handed to AfterWrites waits for the outermost batch's end.
class WriteBatch {
public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
};
bool InWriteBatch();
// Runs the task now, or at the end of the batch: once per key (the last task handed under a key runs), in
// the order the keys first came. A failing task is told and the others still run.
void AfterWrites(const std::string& key, std::function<void()> task);

} // namespace app
