/*
 * Checks an article row's bar code. An empty code passes, and a code failing the EAN check is
 * refused. When a manufacturer row with a bar-code base is open, the code must also start with
 * that base and, for a positive length, be exactly that long. WatchArticleBarCode runs this check
 * on every validation of the "BarKod" field.
 */
#include "registers/BarCode.h"

#include "base/Exceptions.h"
#include "fw/db/Field.h"
#include "registers/Ean.h"

namespace registers {

void CheckArticleBarCode(const fw::TDataSet& article, const fw::TDataSet* maker) {
    const std::string code = article.FieldByName("BarKod").AsString();
    if (code.empty()) return;
    if (!IsValidEan(code)) throw base::Exception(BarCodeRefused);
    if (!maker || !maker->Active() || maker->IsEmpty()) return;
    const fw::TField* base = maker->FindField("BarKodOsnova");
    const fw::TField* size = maker->FindField("BarKodVelicina");
    const std::string prefix = base ? base->AsString() : std::string();
    if (prefix.empty()) return;
    const std::int64_t length = size ? size->AsInteger() : 0;
    if (code.compare(0, prefix.size(), prefix) != 0 ||
        (length > 0 && code.size() != static_cast<std::size_t>(length)))
        throw base::Exception(BarCodeNotMakers);
}

void WatchArticleBarCode(fw::TDataSet& article, const fw::TDataSet* maker) {
    if (fw::TField* field = article.FindField("BarKod"))
        field->OnValidate = [&article, maker](fw::TField&) { CheckArticleBarCode(article, maker); };
}

} // namespace registers
