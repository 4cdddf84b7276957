#pragma once
// A code list whose record "SIFRE.DB" (Sifra, Naziv, Grupa, Opis) has a control of every kind the kit makes
// over a record: the key field, a plain edit, a name field, a percentage edit, the three lookups on the
// group register "GRUPE.DB" (G1, G2), a memo, a check box and a radio group, with its grid and save button.

#include "fw/ui/DBMemo.h"
#include "fw/ui/DBRadioGroup.h"
#include "kit/DBChecker.h"
#include "kit/LookupFields.h"
#include "kit/PercentEdits.h"
#include "tests/kit/CodeListFixture.h"

#include <deque>

namespace kittest {

class EveryKindTest : public CodeListTest {
protected:
    EveryKindTest() {
        {
            fw::TTable t;
            Setup(t, "Global", "SIFRE.DB");
            t.FieldDefs().Add("Sifra", fw::ftString, 6);
            t.FieldDefs().Add("Naziv", fw::ftString, 20);
            t.FieldDefs().Add("Grupa", fw::ftInteger);
            t.FieldDefs().Add("Opis", fw::ftMemo, 10);
            t.IndexDefs().Add("", "Sifra", fw::ixPrimary | fw::ixUnique);
            t.IndexDefs().Add("NAZIV", "Naziv", fw::ixCaseInsensitive);
            t.CreateTable();
            fw::TTable g;
            Setup(g, "Global", "GRUPE.DB");
            g.FieldDefs().Add("Code", fw::ftAutoInc);
            g.FieldDefs().Add("Sifra", fw::ftString, 4);
            g.IndexDefs().Add("", "Code", fw::ixPrimary | fw::ixUnique);
            g.IndexDefs().Add("SIFRA", "Sifra", fw::ixCaseInsensitive);
            g.CreateTable();
            g.Open();
            for (const char* code : {"G1", "G2"}) {
                g.Append();
                g.FieldByName("Sifra").SetAsString(code);
                g.Post();
            }
        }
        Fill({{"A1", "Prvi"}, {"A3", "N"}, {"A5", "Peti"}});
    }
    ~EveryKindTest() override { form.reset(); }

    // The form shown on A3, the focus in the key field.
    void ShowEveryKind() {
        form.reset();
        sources.clear();
        form.reset(fw::CreateForm<CodeListForm>(nullptr, [this](CodeListForm& f) { AddEveryKind(f); }));
        fwtest::ShowActive(*form);
        for (fw::TDataSource& source : sources)
            if (!source.DataSet()->Active()) source.DataSet()->Open();
        form->eSifra->SetFocus();
        Type("A3");
        Press(Qt::Key_Return);
    }
    fw::Control* Named(const char* name) { return dynamic_cast<fw::Control*>(form->FindComponent(name)); }
    // "SIFRA=NAZIV/GRUPA/OPIS" of every record.
    std::vector<std::string> Records() { return Rows({"Grupa", "Opis"}); }

    std::deque<fw::TDataSource> sources;

private:
    void AddEveryKind(CodeListForm& f) {
        int y = 90;
        auto place = [&](auto* c, const char* name, const char* field) {
            c->SetName(name);
            c->SetBounds(10, y, 150, 24);
            y += 30;
            c->SetDataSource(&f.sSifre);
            c->SetDataField(field);
            return c;
        };
        place(new kit::TDBField(&f, &f), "eIme", "Naziv")->Capitalize = false;
        place(new kit::TDBVarP(&f, &f), "eGrupaBroj", "Grupa");
        auto lookup = [&](auto* c, const char* name) {
            place(c, name, "Grupa");
            fw::TDataSource* source = &sources.emplace_back();
            auto* t = new kit::TMyTable(&f);
            t->SetDatabaseName("Global");
            t->SetTableName("GRUPE.DB");
            t->SetIndexFieldNames("Code");
            t->FreeToModify = true;
            source->SetDataSet(t);
            c->SetLookupSource(source);
            c->SetLookupField("Code");
            c->SetLookupDisplay("Sifra");
            c->DisplayName = "Grupa";
        };
        lookup(new kit::TDBLookupField(&f, &f), "cGrupa");
        lookup(new kit::TDBJustLookup(&f, &f), "cGrupa2");
        lookup(new kit::TDBLookup(&f, &f), "cGrupa3");
        auto* memo = place(new fw::DBMemo(&f, &f), "mOpis", "Opis");
        memo->SetBounds(10, y, 150, 40);
        y += 20;
        auto* check = place(new kit::TDBChecker(&f, &f), "xNaziv", "Naziv");
        check->SetValueChecked("D");
        check->SetValueUnchecked("N");
        auto* radio = place(new fw::DBRadioGroup(&f, &f), "rNaziv", "Naziv");
        radio->SetBounds(10, y, 150, 80);
        radio->SetItems({"N", "D"});
        radio->SetValues({"N", "D"});
    }
};

} // namespace kittest
