#pragma once
// Checks a behaviour on every road by which a clerk leaves a control, for every kind of control the forms
// have, in the way tests/support/WritePoints.h checks an operation at every write point: the roads are one
// table (a new road is one line there), each taken with the keys and clicks a clerk uses, and the loop over
// roads and control kinds runs each case under its own trace and reports how many it ran.

#include "fw/ui/Leave.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace fw {
class Control;
class Form;
} // namespace fw

namespace testsupport {

// One way a clerk leaves the control that has the focus: the road it is to the form, and how to take it.
struct LeaveWay {
    fw::Road Road;
    const char* Name;
    // Takes the road on the form; other is where a click goes (another control of the form).
    std::function<void(fw::Form& form, fw::Control* other)> Take;
    // The form closes (or is asked to, by the program's end).
    bool Closes() const { return Road == fw::Road::Close || Road == fw::Road::ProgramEnd; }
};

// Every way, in the roads' order.
const std::vector<LeaveWay>& LeaveWays();
// The ways of the roads given, in the table's order.
std::vector<LeaveWay> WaysOf(std::initializer_list<fw::Road> roads);
// The ways that leave the control for another one of the same form or close it (no Page, no write-back).
std::vector<LeaveWay> WaysAway();

// The kinds of data control, told by their class.
enum class ControlKind { Edit, Lookup, Memo, CheckBox, RadioGroup, Grid, Other };
const char* NameOf(ControlKind kind);
ControlKind KindOf(const fw::Control& control);
// Changes the control's value as a clerk does: types text over the whole text of an edit, a lookup or a
// memo, ticks a check box with Space, clicks a radio group's next item, types into a grid's cell. The focus
// goes there first.
void ChangeValue(fw::Control& control, const std::string& text);

// Runs check for every way, each under its trace; reports the count as a test property ("leave_cases") and
// returns it.
int ForEachWay(const std::vector<LeaveWay>& ways, const std::function<void(const LeaveWay&)>& check);
// The same for every control named and every way (a case may build its form afresh: the controls are named,
// not held).
int ForEachControlAndWay(const std::vector<std::string>& controls, const std::vector<LeaveWay>& ways,
                         const std::function<void(const std::string& control, const LeaveWay&)>& check);

} // namespace testsupport
