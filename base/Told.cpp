/*
 * Keeps one shared record of what the user was shown: a stack of texts on screen, the set told
 * since the last input, and a running count of tellings. Telling pushes in its constructor and
 * pops in its destructor, so Tellings must end in reverse order of creation. InputArrived forgets
 * the told set only while nothing is on screen.
 */
#include "base/Told.h"

#include "base/ProgramState.h"

#include <algorithm>
#include <set>
#include <vector>

namespace base {

namespace {

struct ToldState {
    std::vector<std::string> OnScreen;
    std::set<std::string> Told;
    unsigned long Count = 0;
};

ToldState& told() {
    static ToldState state;
    return state;
}

[[maybe_unused]] const bool stateResetRegistered =
    RegisterStateReset(StateLayer::Base, [] { told() = ToldState(); });

} // namespace

bool ToldSinceInput(const std::string& text) {
    return told().Told.count(text) > 0 || OnScreen(text);
}

bool OnScreen(const std::string& text) {
    const auto& screen = told().OnScreen;
    return std::find(screen.begin(), screen.end(), text) != screen.end();
}

Telling::Telling(const std::string& text) {
    ++told().Count;
    told().Told.insert(text);
    told().OnScreen.push_back(text);
}

Telling::~Telling() {
    told().OnScreen.pop_back();
}

void RememberTold(const std::string& text) {
    ++told().Count;
    told().Told.insert(text);
}

unsigned long ToldCount() {
    return told().Count;
}

void InputArrived() {
    if (told().OnScreen.empty()) told().Told.clear();
}

} // namespace base
