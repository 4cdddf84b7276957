/*
 * Refuses a typed key when its owner table has no record, or when a number field receives text
 * that does not parse; it shows a message and returns Refused. Any other text goes to
 * kit::TDBKeyField::SettleCode.
 */
#include "registers/OwnedKey.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "base/CroatianFormat.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"

namespace registers {

std::string NotANumberText(const std::string& displayName) {
    return displayName + " mora biti broj.";
}

auto TOwnedKey::SettleCode(fw::TTable& table, bool wasEditing, SearchRules rules,
                           const std::function<void()>& enableControls) -> Outcome {
    // Text that was not edited, or is empty, goes straight to the base check.
    if (TextEdited && !Text().empty()) {
        if (Owner && !app::HasRecords(Owner)) {
            app::ShowInfo(NoOwnerText);
            return SetOutcome(Outcome::Refused);
        }
        const fw::TField* f = Field();
        const bool number = f && (f->DataType() == fw::ftFloat || f->DataType() == fw::ftInteger ||
                                  f->DataType() == fw::ftSmallint);
        if (number && !base::ParseFloat(Text())) {
            // DisplayName, when set, names the field in the message; otherwise the field's display
            // label does.
            app::ShowInfo(NotANumberText(DisplayName.empty() ? f->DisplayLabel() : DisplayName));
            return SetOutcome(Outcome::Refused);
        }
    }
    return kit::TDBKeyField::SettleCode(table, wasEditing, rules, enableControls);
}

} // namespace registers
