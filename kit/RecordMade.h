#pragma once
// Whether the record a control writes into exists yet: a value typed, ticked or chosen for a record whose
// code is not made, or whose master record is not stored, would be dropped when the code is made or stored
// under no record. Such a control takes nothing and says why, once a visit.

#include <cstdint>

namespace fw {
class Control;
class TDataSet;
} // namespace fw

namespace kit {

inline constexpr const char* NoRecordYetText = "Zapis još ne postoji: prvo unesite njegovu šifru.";

// Whether a control's record can take a value: made, not made yet (a new record, or none shown), or gone
// (another station deleted the record shown, or one it belongs to, since it was read).
enum class RecordState { Made, NotMade, Gone };

// Every record the data set's current record belongs to (its master, the master's master) is stored.
bool OwnersStored(const fw::TDataSet* dataSet);
// The owners are stored, and a new record the form's code control is making has its code.
bool RecordMade(const fw::Control& edit, const fw::TDataSet* dataSet);
RecordState StateOfRecord(const fw::Control& edit, const fw::TDataSet* dataSet);

// A character that changes an edit's text: printable, Backspace, Ctrl+V, Ctrl+X.
constexpr bool ChangesText(std::uint8_t key) {
    return key >= 32 || key == 8 || key == 22 || key == 24;
}

// The rule every data control of the program follows (fw::RecordReadyHook): a control takes no key, tick or
// choice for a record that is not made, and says why at the first (a beep after it, in the same visit).
void InstallRecordMadeRule();

} // namespace kit
