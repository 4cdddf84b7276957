// The key field over a new code that waits, unposted, for the values its record must hold
// (TMyTable::NewRecordWaits): the record is never left for another one until it is whole, nor given another
// code, so another code typed over it is refused before anything is searched or asked.

#include "base/Text.h"
#include "kit/KeyFields.h"
#include "kit/MyTable.h"
#include "kit/RequiredFields.h"

namespace kit {

TDBKeyField::Outcome TDBKeyField::SettleOverWaiting(const std::string& code,
                                                    const std::function<void()>& enableControls) {
    enableControls();
    // The waiting code itself, in any case, is shown as it stands.
    if (base::UpperCase(code) == base::UpperCase(OldCode)) {
        ShowCode(OldCode);
        return Outcome::Accepted;
    }
    // A question about another code (made, renamed to) would only end in the same refusal.
    return Outcome::Incomplete;
}

bool TDBKeyField::RefusedWhileWaiting(fw::TTable& table) {
    auto* mine = dynamic_cast<TMyTable*>(&table);
    if (!mine || !mine->Waiting()) return false;
    RefuseWaitingRecord(*mine);
    return true;
}

} // namespace kit
