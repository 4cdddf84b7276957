#include "registers/NameLanguage.h"

#include "app/data/DataSetServices.h"
#include "app/data/Dialogs.h"
#include "fw/db/DataSet.h"
#include "fw/db/Field.h"
#include "kit/Mycombo2.h"

namespace registers {

void NameWithoutLanguage::Refuse(fw::TDataSet* nameTable, bool own) {
    const std::string typed = nameTable->FieldByName("Naziv").AsString();
    app::CancelEditSafe(nameTable);
    if (nameTable == table_ && typed == name_) {
        // Told already: the user leaves the text behind and goes on.
        table_ = nullptr;
        return;
    }
    table_ = nameTable;
    name_ = typed;
    app::ShowInfo(own ? NoOwnLanguageText : NoSupplierLanguageText);
    throw kit::RefusedKeepingText();
}

} // namespace registers
