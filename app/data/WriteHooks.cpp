/*
 * Keeps one write hook per table, keyed by TableFileKey of the table's file name, plus a queue of
 * keyed follow-up work for batches of writes. PlanWrite asks the table's hook for a plan before a
 * row is written, and CompleteWrite runs the plan's Written afterwards, showing a failure instead
 * of raising it. WriteBatch objects nest through a shared depth counter. While any batch is alive,
 * AfterWrites queues one task per key, and the outermost batch's destructor drains the queue. All
 * of this state is reinitialised with the program's app-layer state.
 */
#include "app/data/WriteHooks.h"

#include "app/data/DataSetServices.h"
#include "app/data/DBMine.h"
#include "app/data/Dialogs.h"
#include "base/Exceptions.h"
#include "base/ProgramState.h"
#include "fw/db/DataSet.h"

#include <map>
#include <utility>
#include <vector>

namespace app {

namespace {

struct WriteHooksState {
    std::map<std::string, WriteHook> Hooks;
    int BatchDepth = 0;
    std::vector<std::pair<std::string, std::function<void()>>> Pending;
};
WriteHooksState state;

// Registers the reset at static initialisation, so hooks, depth and pending work start empty again
// whenever the app-layer state is reset.
[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::App, [] { base::Reinitialise(state); });

// Derived work runs after the row is stored: whatever it fails with is told, never taken for the write's.
void RunTold(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        if (!base::IsSilent(e)) ShowInfo(e.what());
    }
}

} // namespace

void SetWriteHook(const std::string& tableFile, WriteHook hook) {
    const std::string key = TableFileKey(tableFile);
    if (hook)
        state.Hooks[key] = std::move(hook);
    else
        state.Hooks.erase(key);
}

const WriteHook* FindWriteHook(const std::string& tableFile) {
    // Skips building the key when no hook is registered at all.
    if (state.Hooks.empty()) return nullptr;
    const auto it = state.Hooks.find(TableFileKey(tableFile));
    return it == state.Hooks.end() ? nullptr : &it->second;
}

WriteBatch::WriteBatch() {
    ++state.BatchDepth;
}

WriteBatch::~WriteBatch() {
    // Only the outermost batch drains; inner batches just step the depth back down.
    if (--state.BatchDepth > 0) return;
    // A task may write again (and so hand on more work): taken until none is left.
    while (!state.Pending.empty()) {
        // The list is moved out before its tasks run, so a task that queues work writes into an
        // emptied list rather than the one being iterated; the outer loop then runs whatever was
        // added.
        auto pending = std::move(state.Pending);
        // A moved-from vector is only guaranteed valid, not empty, hence the explicit clear.
        state.Pending.clear();
        for (auto& [key, task] : pending)
            RunTold(task);
    }
}

bool InWriteBatch() {
    return state.BatchDepth > 0;
}

void AfterWrites(const std::string& key, std::function<void()> task) {
    // With no batch alive the task runs at once, and its failure is told here.
    if (state.BatchDepth == 0) return RunTold(task);
    // A repeated key replaces the task in place and keeps its first position: keys A, B, A run the
    // second A task, then B.
    for (auto& [k, t] : state.Pending)
        if (k == key) {
            t = std::move(task);
            return;
        }
    state.Pending.emplace_back(key, std::move(task));
}

std::unique_ptr<WritePlan> PlanWrite(TMyTableX& table, fw::TWriteKind kind) {
    const WriteHook* hook = FindWriteHook(table.TableName());
    // A hook that throws refuses the write; the exception reaches PlanWrite's caller.
    return hook ? (*hook)(table, kind) : nullptr;
}

void CompleteWrite(std::unique_ptr<WritePlan> plan) {
    if (plan) RunTold([&] { plan->Written(); });
}

} // namespace app
