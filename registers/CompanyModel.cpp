/*
 * Validates a company row's model number against its reference through CheckPaymentModel and hooks
 * that check to both fields' OnValidate. It also clears a dependent rebate flag whenever the flag
 * it hangs on is off.
 */
#include "registers/CompanyModel.h"

#include "base/Exceptions.h"
#include "fw/db/Field.h"
#include "registers/Model.h"

namespace registers {

void CheckCompanyModel(const fw::TDataSet& company) {
    const std::int64_t model = company.FieldByName("Poziv").AsInteger();
    if (model < 0 || model > 255) return;
    if (!CheckPaymentModel(static_cast<std::uint8_t>(model), company.FieldByName("Model").AsString()))
        throw base::Exception(ModelRefused);
}

void WatchCompanyModel(fw::TDataSet& company) {
    for (const char* name : {"Poziv", "Model"})
        if (fw::TField* field = company.FindField(name))
            field->OnValidate = [&company](fw::TField&) { CheckCompanyModel(company); };
}

void KeepRebatesInStep(fw::TDataSet& company) {
    fw::TField& more = company.FieldByName("Rabat2Kolicina");
    if (!company.FieldByName("Rabat2").AsBoolean() && more.AsBoolean()) more.SetAsBoolean(false);
}

void KeepLargerQuantitiesInStep(fw::TDataSet& partner, const fw::TDataSet& company) {
    // A closed or empty company table counts as giving no larger quantities, so the partner's flag
    // is cleared.
    const bool larger = company.Active() && !company.IsEmpty() && company.FieldByName("Rabat2").AsBoolean() &&
                        company.FieldByName("Rabat2Kolicina").AsBoolean();
    fw::TField& takes = partner.FieldByName("VeceKolicine");
    if (!larger && takes.AsBoolean()) takes.SetAsBoolean(false);
}

} // namespace registers
