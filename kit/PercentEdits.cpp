/*
 * Percentage edits write their own field and then recompute Field_Res from Field_Base and the new
 * value through their routine. When a refused change is rolled back, the result is computed again
 * from the restored value.
 */
#include "kit/PercentEdits.h"

#include "app/data/DataSetServices.h"
#include "fw/db/DataSet.h"

namespace kit {

void TPercentEdit::Compute() {
    if (!Field_Res || !Field_Base) return;
    const double own = DataSet()->FieldByName(DataField()).AsFloat();
    Field_Res->SetAsFloat(routine_(Field_Base->AsFloat(), own));
}

// Unlike the base edit, the field is written and Field_Res recomputed even when no OnExitChanged
// handler is set.
bool TPercentEdit::ReactToChange() {
    fw::TDataSet* ds = DataSet();
    Kit.ValueUnchanged = EntryText == Text();
    if (Kit.ValueUnchanged && app::StartEdit(ds)) {
        if (!OnExitChanged) return false;
        Kit.OldText = EntryText;
        return ExitChangedUnchanged();
    }
    if (!app::StartEdit(ds)) return false;
    ds->FieldByName(DataField()).SetText(Text());
    Compute();
    if (!OnExitChanged) return false;
    Kit.OldText = EntryText;
    // The restore step recomputes Field_Res after the entry text is put back, so the result
    // matches the restored value before the post.
    return ExitChangedChanged([this] { Compute(); });
}

} // namespace kit
