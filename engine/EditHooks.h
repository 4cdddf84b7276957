#pragma once
// A point inside an edit where a test puts a step of its own, so that another station's post between two
// steps of this one happens every time rather than by chance. Nothing runs there unless it is set.

#include <functional>

namespace engine {

// Runs in an edit's record lock after the row was found and before the lock is taken.
void SetBeforeRecordLock(std::function<void()> step);
void RunBeforeRecordLock();

} // namespace engine
