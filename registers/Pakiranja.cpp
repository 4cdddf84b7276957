/*
 * Builds the packing-mode list and the label lists that name units, packing modes and quantities
 * per language, along with their openers. Packing modes are shown under the unit chosen in the
 * upper grid. TLabelList builds each label form from a LabelLayout whose Depth decides how many
 * owner grids stand above the labelled rows: none, units, or units and packing modes. A grid of
 * languages calculates each language's label of the chosen row through a second cursor on the
 * label table. The label edit writes through a third cursor whose master is that language grid.
 * For quantities, a posted or deleted row also keeps the packing mode's ImaAtoma flag up to date.
 */
#include "registers/Pakiranja.h"

#include "app/data/DataSetServices.h"
#include "app/shell/FormOpener.h"
#include "base/Finally.h"
#include "base/ProgramState.h"
#include "fw/db/FieldClasses.h"
#include "registers/OwnedKey.h"
#include "registers/PlainRegisters.h"

namespace registers {

// Replaced by a default PakiranjaForms on a forms state reset, through the registration below.
PakiranjaForms Pakiranja;

namespace {

[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { Pakiranja = PakiranjaForms(); });

using engine::Value;

// The units of measure, shown by their code only.
kit::TMyTable* ShowCodeOnly(kit::TMyTable* table) {
    // Replaces any AfterOpen the table had: on each open only the field named "Sifra" stays
    // visible. The table is returned so the call can wrap AddTable.
    table->AfterOpen = [](fw::TDataSet& ds) {
        for (int i = 0; i < ds.FieldCount(); ++i)
            ds.Fields(i).Visible = ds.Fields(i).FieldName() == "Sifra";
    };
    return table;
}

} // namespace

// ------------------------------------------------------------------------------------------ packing modes

TSifarnikPakiranja::TSifarnikPakiranja(fw::Component* owner) : TCodeListForm(owner) {
    SetName("SifarnikPakiranja");
    SetCaption("Šifarnik načina pakiranja proizvoda");
    fw::TDataSource& packing = NewSource(nullptr);
    fw::TDataSource& units = NewSource(nullptr);
    cJedinica = AddEdit<kit::TDBJustKey>(units, "Sifra", "cJedinica", "Jedinica", 10);
    // F2 in the unit edit opens the unit list.
    cJedinica->OnF2Press = [this](fw::Component&) { PrikaziJedinice(this); };
    auto* key = new TOwnedKey(this, this);
    key->NoOwnerText = NoUnitText;
    BuildFrame("Sifra", "Pakiranje", "Pakiranje", 900, 520, key);
    MoveKeyTo(45);
    AddEdit<kit::TDBVar>(packing, "MinKolicina", "eMinKolicina", "Najmanja količina", 80, 100);
    AddEdit<kit::TDBVar>(packing, "Cijene", "eCijene", "Cijene za količinu", 115, 100);
    gMain = AddGrid("gMain", units, 350, 10, 540, 180);
    gTable->SetBounds(350, 200, 540, 270);
    tMain = ShowCodeOnly(AddTable("tMain", "Global", "JEDINICE.DB", "Sifra"));
    key->Owner = tMain;
    units.SetDataSet(tMain);
    // Indexed by Jedinica;Sifra with the unit's Code as master field, so only the packing modes of
    // the unit chosen in gMain are shown.
    tTable = AddTable("tTable", "Global", "PAKUNG.DB", "Jedinica;Sifra");
    tTable->AfterOpen = [](fw::TDataSet& ds) {
        HideHousekeepingFields(ds);
        // Jedinica is hidden because the unit is the row chosen above.
        ds.FieldByName("Jedinica").Visible = false;
    };
    tTable->SetMasterSource(&units);
    tTable->SetMasterFields("Code");
    packing.SetDataSet(tTable);
    SetActiveControl(gTable);
}

std::vector<engine::Value> TSifarnikPakiranja::SearchKey(const std::string& text) const {
    // The search runs within the chosen unit: its Code first, then the typed text.
    return {Value::Int(tMain->FieldByName("Code").AsInteger()), Value::Text(text)};
}

void TSifarnikPakiranja::PositionOnCaller() {
    if (!tMain->Active() || !tTable->Active()) return;
    // Jedinica 0 leaves the unit cursor where it is.
    if (Jedinica != 0) {
        // Controls are disabled while the index is switched twice, and TryFinally re-enables them
        // even when a step throws.
        tMain->DisableControls();
        base::TryFinally(
            [&] {
                std::string remembered;
                // The unit is found by number, then its code is found again under the Sifra index
                // the grid shows. Example: unit 3 with code "KG" is found by Code 3, then by "KG";
                // an unknown number, or a code not found again, moves the cursor to the first
                // unit.
                tMain->SetIndexFieldNames("Code");
                tMain->Refresh();
                if (tMain->FindKey({Value::Int(Jedinica)}))
                    remembered = tMain->FieldByName("Sifra").AsString();
                tMain->SetIndexFieldNames("Sifra");
                tMain->Refresh();
                if (remembered.empty() || !tMain->FindKey({Value::Text(remembered)})) tMain->First();
            },
            [&] { tMain->EnableControls(); });
    }
    TCodeListForm::PositionOnCaller();
}

// ------------------------------------------------------------------------------------------ labels

struct LabelLink {
    const char* Field;      // in the label table (and calculated in the languages)
    const char* OwnerField; // of the labelled row
    bool Float = false;
};
// Describes one label list: its captions, the labelled table with its index and key field, the
// label table, the link fields, how deep the owners go, and the opener F2 calls on the key.
struct LabelLayout {
    const char* Name;
    const char* Caption;
    const char* Noun;
    const char* OwnerTable;
    const char* OwnerIndex;
    const char* OwnerKey;
    const char* OwnerCaption;
    const char* LabelTable;
    std::vector<LabelLink> Links;
    int Depth; // 0: the units themselves, 1: under the units, 2: under the packing modes of a unit
    void (*OwnerOpener)(fw::Form*);
};

namespace {

// Units are labelled directly: the label's Jedinica holds the unit's Code.
const LabelLayout MjeraLayout{
    "SifarnikMjera", "Oznake za jedinice mjera", "Oznaka", "JEDINICE.DB",  "Sifra", "Sifra", "Jedinica",
    "MJERE.DB",      {{"Jedinica", "Code"}},     0,        PrikaziJedinice};
// Packing modes are labelled under their unit; the label's Pakung holds the packing mode's Code,
// and F2 opens the packing list with no unit.
const LabelLayout ImePakLayout{"SifarnikImenaPakiranja",
                               "Oznake za načine pakiranja",
                               "Oznaka",
                               "PAKUNG.DB",
                               "Jedinica;Sifra",
                               "Sifra",
                               "Pakiranje",
                               "IME_PAK.DB",
                               {{"Pakung", "Code"}},
                               1,
                               [](fw::Form* caller) { PrikaziPakiranja(caller, 0); }};
// Quantities are labelled under a packing mode; a label is tied by both Pakung and the floating
// Kolicina.
const LabelLayout ImeAtomLayout{"SifarnikImenaAtoma",
                                "Oznake za načine pakiranja",
                                "Oznaka",
                                "ATOMI.DB",
                                "Pakung;Kolicina",
                                "Kolicina",
                                "Količina",
                                "IME_ATOM.DB",
                                {{"Pakung", "Pakung"}, {"Kolicina", "Kolicina", true}},
                                2,
                                PrikaziImenaPakiranja};

// Joins the link fields with ";" and appends last. For quantities with "Govor" this gives
// "Pakung;Kolicina;Govor".
std::string LinkFields(const LabelLayout& layout, const char* last) {
    std::string fields;
    for (const LabelLink& l : layout.Links)
        fields += std::string(l.Field) + ";";
    return fields + last;
}

} // namespace

TLabelList::TLabelList(fw::Component* owner, const LabelLayout& layout)
    : TCodeListForm(owner), layout_(layout) {
    SetName(layout.Name);
    SetCaption(layout.Caption);
    fw::TDataSource& owners = NewSource(nullptr);
    // The units source exists only from depth 1 and the packing source only at depth 2; both stay
    // null below that.
    fw::TDataSource* units = layout.Depth >= 1 ? &NewSource(nullptr) : nullptr;
    fw::TDataSource* packing = layout.Depth >= 2 ? &NewSource(nullptr) : nullptr;
    fw::TDataSource& languages = NewSource(nullptr);
    fw::TDataSource& labels = NewSource(nullptr);
    // Packing modes belong to a unit, quantities to a packing mode.
    auto* key = new TOwnedKey(this, this);
    // The key's owner is the nearest owner table: packing modes at depth 2, units at depth 1. At
    // depth 0 Owner stays null and no owner check is made.
    key->NoOwnerText = layout.Depth >= 2 ? NoPackingText : NoUnitText;
    BuildFrame(layout.OwnerKey, layout.OwnerCaption, layout.Noun, 900, 600, key);
    void (*opener)(fw::Form*) = layout.OwnerOpener;
    // The opener pointer is copied into the handler, so F2 does not read the layout again.
    eSifra->OnF2Press = [this, opener](fw::Component&) { opener(this); };
    // Another code shown: its labels are read again.
    eSifra->OnChange = [this](fw::Component&) {
        if (tGovor && tGovor->Active()) tGovor->Refresh();
    };
    eNaziv = AddEdit<kit::TDBVar>(labels, "Naziv", "eNaziv", "Oznaka", 45, 200);
    eNaziv->OnExitChanged = [this](fw::Component&) { eNazivExitChanged(); };
    int top = 10;
    // Grids are stacked from top 10, each followed by a 10 gap, and the language grid takes the
    // rest down to 540. Depth 2: gMain 10–120, gPakung 130–240, gTable 250–360, gGovor 370–540.
    // Depth 0: gTable 10–160, gGovor 170–540.
    const int gridHeight = layout.Depth >= 2 ? 110 : 150;
    if (units) {
        gMain = AddGrid("gMain", *units, 350, top, 540, gridHeight);
        top += gridHeight + 10;
    }
    if (packing) {
        gPakung = AddGrid("gPakung", *packing, 350, top, 540, gridHeight);
        top += gridHeight + 10;
    }
    gTable->SetBounds(350, top, 540, gridHeight);
    gGovor = AddGrid("gGovor", languages, 350, top + gridHeight + 10, 540, 530 - top - gridHeight);

    // Labelled rows are limited to the chosen unit at depth 1 and to the chosen packing mode at
    // depth 2; at depth 0 there is no master.
    fw::TDataSource* ownerMaster = units;
    if (units) {
        tMain = ShowCodeOnly(AddTable("tMain", "Global", "JEDINICE.DB", "Sifra"));
        units->SetDataSet(tMain);
        key->Owner = tMain;
    }
    if (packing) {
        tPakung = ShowCodeOnly(AddTable("tPakung", "Global", "PAKUNG.DB", "Jedinica;Sifra"));
        tPakung->SetMasterSource(units);
        tPakung->SetMasterFields("Code");
        packing->SetDataSet(tPakung);
        ownerMaster = packing;
        key->Owner = tPakung;
    }
    tTable = AddTable("tTable", "Global", layout.OwnerTable, layout.OwnerIndex);
    if (ownerMaster) {
        tTable->SetMasterSource(ownerMaster);
        tTable->SetMasterFields("Code");
        // The unit (or packing mode) is the row chosen in the grid above, not a number of its own.
        tTable->AfterOpen = [](fw::TDataSet& ds) { HideHousekeepingFields(ds, {"Jedinica", "Pakung"}); };
    }
    if (packing) {
        // The packing mode knows whether it has quantities.
        tTable->BeforePost = [this](fw::TDataSet& ds) { RefuseQuantityWithoutPacking(*tPakung, ds); };
        tTable->AfterPost = [this](fw::TDataSet&) {
            // After a post the packing mode is marked as having quantities; after a delete that
            // leaves none, the mark is cleared.
            if (app::HasRecords(tTable)) KeepQuantityMark(*tPakung, true);
        };
        tTable->AfterDelete = [this](fw::TDataSet&) {
            if (!app::HasRecords(tTable)) KeepQuantityMark(*tPakung, false);
        };
    }
    owners.SetDataSet(tTable);
    // Labels are read through their own cursor before the languages calculate them.
    tNaziv2 = AddTable("tNaziv2", "Global", layout.LabelTable, LinkFields(layout, "Govor"));
    tGovor = AddTable("tGovor", "Global", "GOVOR.DB", "");
    // tGovor opens with no AfterOpen handler, so the field visibility set below is kept.
    tGovor->AfterOpen = nullptr;
    tGovor->AddField(std::make_unique<fw::TAutoIncField>(), "Code").Visible = false;
    tGovor->AddField(std::make_unique<fw::TStringField>(40), "Sifra");
    tGovor->AddField(std::make_unique<fw::TStringField>(60), "Naziv");
    // One hidden calculated field per link, each carrying the labelled row's value. Floating links
    // get a float field, others an integer field.
    for (const LabelLink& l : layout.Links) {
        fw::TField& f =
            l.Float ? static_cast<fw::TField&>(
                          tGovor->AddField(std::make_unique<fw::TFloatField>(), l.Field, fw::fkCalculated))
                    : tGovor->AddField(std::make_unique<fw::TIntegerField>(), l.Field, fw::fkCalculated);
        f.Visible = false;
    }
    // Oznaka is the calculated label text shown beside each language.
    tGovor->AddField(std::make_unique<fw::TStringField>(60), "Oznaka", fw::fkCalculated);
    tGovor->OnCalcFields = [this](fw::TDataSet& ds) { tGovorCalcFields(ds); };
    languages.SetDataSet(tGovor);
    // The languages carry the labelled row's link, which the label edited hangs on.
    ownerLink_ = std::make_unique<CalculatedLink>(owners, *tGovor);
    tNaziv = AddTable("tNaziv", "Global", layout.LabelTable, LinkFields(layout, "Govor"));
    tNaziv->FreeToModify = true;
    // The master fields are the link fields plus the language's Code, so the label edited is the
    // chosen row's label in the chosen language.
    tNaziv->SetMasterSource(&languages);
    tNaziv->SetMasterFields(LinkFields(layout, "Code"));
    tNaziv->BeforePost = [this](fw::TDataSet& ds) { tNazivBeforePost(ds); };
    labels.SetDataSet(tNaziv);
    eNaziv->OwnerRecord = tTable;
    SetActiveControl(gTable);
}

// Runs for each language row. It copies the labelled row's link values into the calculated fields,
// using 0 when that table is closed or empty. It then looks the label up in tNaziv2 by the links
// plus the language Code. Example for units: unit Code 5 and language Code 2 search (5, 2); no
// match leaves Oznaka empty.
void TLabelList::tGovorCalcFields(fw::TDataSet& ds) {
    const bool owner = tTable->Active() && !tTable->IsEmpty();
    std::vector<Value> key;
    for (const LabelLink& l : layout_.Links) {
        fw::TField& link = ds.FieldByName(l.Field);
        if (l.Float) {
            const double v = owner ? tTable->FieldByName(l.OwnerField).AsFloat() : 0;
            link.SetAsFloat(v);
            key.push_back(Value::Float(v));
        } else {
            const long long v = owner ? tTable->FieldByName(l.OwnerField).AsInteger() : 0;
            link.SetAsInteger(v);
            key.push_back(Value::Int(v));
        }
    }
    key.push_back(Value::Int(ds.FieldByName("Code").AsInteger()));
    std::string label;
    if (owner && tNaziv2->Active() && tNaziv2->FindKey(key)) label = tNaziv2->FieldByName("Naziv").AsString();
    ds.FieldByName("Oznaka").SetAsString(label);
}

void TLabelList::tNazivBeforePost(fw::TDataSet& ds) {
    // A label belongs to a row and a language: without either there is nothing to label. It is the label of
    // the row chosen, never of one whose link is missing or of another row.
    bool labelled = app::HasRecords(tTable) && tGovor->FieldByName("Code").AsInteger() != 0;
    for (const LabelLink& l : layout_.Links) {
        if (!labelled) break;
        const fw::TField& owner = tTable->FieldByName(l.OwnerField);
        const fw::TField& link = ds.FieldByName(l.Field);
        // Integer links must be non-zero and equal to the owner's; floating links need only be
        // equal. Example: a quantity label with Kolicina 0.5 on a row with 0.5 passes, and a label
        // whose Pakung is 0 fails.
        labelled =
            !owner.IsNull() && (l.Float ? link.AsFloat() == owner.AsFloat()
                                        : owner.AsInteger() != 0 && link.AsInteger() == owner.AsInteger());
    }
    if (!labelled) {
        // The edit is cancelled before the throw, so nothing of the refused label stays pending.
        ds.Cancel();
        throw base::Abort();
    }
}

void TLabelList::eNazivExitChanged() {
    // A pending label is posted first. tNaziv2 is then refreshed before tGovor, because the
    // language grid's calculation reads the label through tNaziv2.
    if (app::IsEditing(tNaziv)) tNaziv->Post();
    tNaziv2->Refresh();
    tGovor->Refresh();
}

std::vector<fw::TTable*> TLabelList::PostedTables() const {
    // Only the labelled table, plus the units when they are shown; the packing-mode table is not
    // among them.
    std::vector<fw::TTable*> tables{tTable};
    if (tMain) tables.push_back(tMain);
    return tables;
}

void TLabelList::AfterSave() {
    // A new label is an insert: posted here, where the generic save would drop it.
    app::PostOrCancel(tNaziv);
    // Same order as on exit: the label cursor is refreshed before the languages that read it.
    tNaziv2->Refresh();
    tGovor->Refresh();
    // Moves on to the next language; past the last one, focus goes to the language grid, otherwise
    // to the label edit for that language.
    tGovor->Next();
    if (tGovor->Eof())
        gGovor->SetFocus();
    else
        eNaziv->SetFocus();
}

// The three lists differ only in their layout.
TSifarnikMjera::TSifarnikMjera(fw::Component* owner) : TLabelList(owner, MjeraLayout) {}
TSifarnikImenaPakiranja::TSifarnikImenaPakiranja(fw::Component* owner) : TLabelList(owner, ImePakLayout) {}
TSifarnikImenaAtoma::TSifarnikImenaAtoma(fw::Component* owner) : TLabelList(owner, ImeAtomLayout) {}

// ------------------------------------------------------------------------------------------ openers

void PrikaziPakiranja(fw::Form* caller, std::int32_t jedinica) {
    app::OpenForm<TSifarnikPakiranja>(Pakiranja.SifarnikPakiranja, caller, [&](TSifarnikPakiranja& f) {
        f.Caller = caller;
        // Jedinica 0 leaves the unit cursor where it is.
        f.Jedinica = jedinica;
    });
}

void PrikaziMjere(fw::Form* caller) {
    app::OpenForm<TSifarnikMjera>(Pakiranja.SifarnikMjera, caller, [caller](auto& f) { f.Caller = caller; });
}

void PrikaziImenaPakiranja(fw::Form* caller) {
    // A list to look at, never a picker.
    app::OpenForm<TSifarnikImenaPakiranja>(Pakiranja.SifarnikImenaPakiranja, caller,
                                           [](auto& f) { f.Caller = nullptr; });
}

void PrikaziImenaAtoma(fw::Form* caller) {
    app::OpenForm<TSifarnikImenaAtoma>(Pakiranja.SifarnikImenaAtoma, caller,
                                       [](auto& f) { f.Caller = nullptr; });
}

// A quantity passes only when a packing mode exists, its Pakung is non-zero and its Kolicina is
// not null; otherwise its edit is cancelled and Abort stops the post.
void RefuseQuantityWithoutPacking(fw::TTable& packing, fw::TDataSet& quantity) {
    if (app::HasRecords(&packing) && quantity.FieldByName("Pakung").AsInteger() != 0 &&
        !quantity.FieldByName("Kolicina").IsNull())
        return;
    quantity.Cancel();
    throw base::Abort();
}

void KeepQuantityMark(fw::TTable& packing, bool has) {
    // Nothing is done without a packing row, when the flag already matches, or when the row cannot
    // be put into edit.
    if (!app::HasRecords(&packing)) return;
    fw::TField& flag = packing.FieldByName("ImaAtoma");
    if (flag.AsBoolean() == has || !app::StartEdit(&packing)) return;
    flag.SetAsBoolean(has);
    // Posted at once: a mark left pending would go with the next cancel.
    app::PostEditAutoSave(&packing);
}

} // namespace registers
