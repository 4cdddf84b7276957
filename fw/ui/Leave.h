#pragma once
// The roads by which the focus leaves a control, and what the control's settling did with what the user
// typed. The focus moves only through Form::Leave, which first has the control it leaves settle by the road
// taken; each kind of control says in one table what every road does to its text (kit/LeavePolicy.h).

namespace fw {

enum class Road {
    Enter,           // the control's own Enter, and Ctrl+Enter (which goes on to the form's save button)
    Tab,             // Tab, Shift+Tab, a focus shortcut, or the program moving the focus
    Click,           // the mouse put the focus elsewhere
    Arrow,           // an arrow key that leaves the control
    Page,            // PgUp or PgDn: the control stays and its record moves
    Close,           // the form closes: Esc, its close button, "Izlaz", Alt+F4
    ProgramEnd,      // the program quits with the form open
    PickerWriteBack, // a picker wrote its chosen code into the control, which stays
};
inline constexpr Road AllRoads[] = {Road::Enter, Road::Tab,   Road::Click,      Road::Arrow,
                                    Road::Page,  Road::Close, Road::ProgramEnd, Road::PickerWriteBack};

enum class Settled {
    Nothing,   // nothing was typed to settle
    Taken,     // what was typed is in the record, and the form has reacted to it
    TakenBack, // what was typed was undone (a code not made, an emptied code restored)
    Refused,   // refused, with a word: the focus stays, and a click that left goes nowhere
};

constexpr const char* NameOf(Road road) {
    switch (road) {
    case Road::Enter:
        return "Enter";
    case Road::Tab:
        return "Tab";
    case Road::Click:
        return "a click";
    case Road::Arrow:
        return "an arrow";
    case Road::Page:
        return "PgUp/PgDn";
    case Road::Close:
        return "the close";
    case Road::ProgramEnd:
        return "the program's end";
    case Road::PickerWriteBack:
        return "a picker's write-back";
    }
    return "?";
}

constexpr const char* NameOf(Settled settled) {
    switch (settled) {
    case Settled::Nothing:
        return "nothing";
    case Settled::Taken:
        return "taken";
    case Settled::TakenBack:
        return "taken back";
    case Settled::Refused:
        return "refused";
    }
    return "?";
}

} // namespace fw
