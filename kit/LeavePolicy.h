#pragma once
// What each kind of kit control does with what the user typed in it, road by road: the form's Leave asks
// the control to settle by the road taken, and the control looks up its kind's row here.
//
// Every road that writes a changed text into the record runs the form's OnExitChanged once, after the
// write-back, as Enter does (a write-back without the form's reaction would store a value whose checks and
// consequences were skipped); a refusal from it rolls the record back and keeps the focus, whatever the
// road. A code is searched on every road as Enter searches it; only Enter, PgUp/PgDn and a picker's
// write-back keep the user in the control when the search refuses the code, the roads that leave take the
// refused code back. A leave never makes a code the user did not ask for: the key that makes its new codes
// unasked on Enter asks first on every other road.

#include "fw/ui/Leave.h"

#include <cstddef>

namespace kit {

enum class OnLeave {
    // The text goes into the field, then OnExitChanged; a refusal rolls back and stays.
    WriteBack,
    // The code is searched as Enter searches it (found, or made or renamed after the questions); a code the
    // search refuses keeps the user in the control.
    SearchStaying,
    // The same, but a code the search refuses is taken back and the leave goes on.
    SearchTakingBack,
    // The code is searched, and a new one made without a question.
    SearchMakingUnasked,
    // The code is searched, a new one made only after the question; refused, it is taken back.
    SearchAskingFirst,
    // Not a leave: the control moves its table a record and stays (a typed code is dropped).
    Step,
};

struct LeaveRule {
    fw::Road Road;
    OnLeave Does;
};
using LeavePolicy = LeaveRule[std::size(fw::AllRoads)];

// The plain, name, number and percentage edits.
inline constexpr LeavePolicy EditPolicy = {
    {fw::Road::Enter, OnLeave::WriteBack},      {fw::Road::Tab, OnLeave::WriteBack},
    {fw::Road::Click, OnLeave::WriteBack},      {fw::Road::Arrow, OnLeave::WriteBack},
    {fw::Road::Page, OnLeave::WriteBack},       {fw::Road::Close, OnLeave::WriteBack},
    {fw::Road::ProgramEnd, OnLeave::WriteBack}, {fw::Road::PickerWriteBack, OnLeave::WriteBack},
};

// The key field of a register (and the one that only positions its table): Up, Down, PgUp and PgDn step
// the table.
inline constexpr LeavePolicy KeyFieldPolicy = {
    {fw::Road::Enter, OnLeave::SearchStaying},
    {fw::Road::Tab, OnLeave::SearchTakingBack},
    {fw::Road::Click, OnLeave::SearchTakingBack},
    {fw::Road::Arrow, OnLeave::SearchTakingBack},
    {fw::Road::Page, OnLeave::Step},
    {fw::Road::Close, OnLeave::SearchTakingBack},
    {fw::Road::ProgramEnd, OnLeave::SearchTakingBack},
    {fw::Road::PickerWriteBack, OnLeave::SearchStaying},
};

// The key that makes a new code without asking on Enter (a work order's item number).
inline constexpr LeavePolicy MakingKeyPolicy = {
    {fw::Road::Enter, OnLeave::SearchMakingUnasked},
    {fw::Road::Tab, OnLeave::SearchAskingFirst},
    {fw::Road::Click, OnLeave::SearchAskingFirst},
    {fw::Road::Arrow, OnLeave::SearchAskingFirst},
    {fw::Road::Page, OnLeave::Step},
    {fw::Road::Close, OnLeave::SearchAskingFirst},
    {fw::Road::ProgramEnd, OnLeave::SearchAskingFirst},
    {fw::Road::PickerWriteBack, OnLeave::SearchStaying},
};

// The name fields (a value unique within its master) and the lookups: PgUp and PgDn settle the value and
// move the form's table, the control staying.
inline constexpr LeavePolicy CodePolicy = {
    {fw::Road::Enter, OnLeave::SearchStaying},         {fw::Road::Tab, OnLeave::SearchTakingBack},
    {fw::Road::Click, OnLeave::SearchTakingBack},      {fw::Road::Arrow, OnLeave::SearchTakingBack},
    {fw::Road::Page, OnLeave::SearchStaying},          {fw::Road::Close, OnLeave::SearchTakingBack},
    {fw::Road::ProgramEnd, OnLeave::SearchTakingBack}, {fw::Road::PickerWriteBack, OnLeave::SearchStaying},
};

constexpr bool CoversEveryRoadInOrder(const LeavePolicy& policy) {
    for (std::size_t i = 0; i < std::size(fw::AllRoads); ++i)
        if (policy[i].Road != fw::AllRoads[i]) return false;
    return true;
}
static_assert(CoversEveryRoadInOrder(EditPolicy) && CoversEveryRoadInOrder(KeyFieldPolicy) &&
              CoversEveryRoadInOrder(MakingKeyPolicy) && CoversEveryRoadInOrder(CodePolicy));

constexpr OnLeave Does(const LeavePolicy& policy, fw::Road road) {
    return policy[static_cast<std::size_t>(road)].Does;
}

// Whether the road searches the code whatever was typed (Enter takes an untouched code as it is, and asks
// again about a code it refused before); the roads that leave settle only a code typed since the last
// search.
constexpr bool SearchesUntouched(fw::Road road) {
    return road == fw::Road::Enter || road == fw::Road::Page || road == fw::Road::PickerWriteBack;
}

} // namespace kit
