// The key fields of every register the program opens, driven by keys as a clerk enters new codes.

#include "kit/KeyFields.h"
#include "kit/MyTable.h"
#include "kit/RecordMade.h"
#include "orders/workorder/WRadNal.h"
#include "registers/Artikli.h"
#include "registers/Atomi.h"
#include "registers/Banke.h"
#include "registers/Gkonta.h"
#include "registers/Grupe.h"
#include "registers/Konta.h"
#include "registers/Pakiranja.h"
#include "registers/Partner.h"
#include "registers/PlainRegisters.h"
#include "registers/Sif_Boja.h"
#include "registers/Sif_Part.h"
#include "registers/Stope.h"
#include "tests/registers/RegisterFixture.h"
#include "windows/systems/P_art.h"
#include "windows/systems/WSistem.h"
#include "windows/typelist/PEWin.h"
#include <gmock/gmock.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <set>

namespace {
using namespace registers;
struct Case {
    const char* Name;
    void (*Open)(fw::Form*);
    fw::Form* (*Form)();
    const char* Code;
    const char* Next;               // the control the focus reaches after the new code
    const char* Key = nullptr;      // the key field typed into, when it is not the first of the tab order
    bool Saves = true;              // Ctrl+End reaches a save button (the systems' goes on to the colours)
    const char* Renamed = nullptr;  // what the code is renamed to, when not the code and "1"
    const char* Existing = nullptr; // a stored code renamed instead of the new one (its links set)
};
using F = fw::Form*;
const Case Cases[] = {
    {"govori", PrikaziGovore, []() -> F { return PlainForms.SifarnikGovora; }, "N1", "eNaziv"},
    {"zemlje", PrikaziZemlje, []() -> F { return PlainForms.SifarnikZemalja; }, "N2", "cGovor"},
    {"poste", PrikaziPoste, []() -> F { return PlainForms.SifarnikPosti; }, "N3", "eBroj"},
    {"djelatnosti", PrikaziDjelatnosti, []() -> F { return PlainForms.SifarnikDjelatnosti; }, "N4", "eNaziv"},
    {"vrste", PrikaziVrsteArtikala, []() -> F { return PlainForms.SifarnikVrstaArtikli; }, "N5", "eNaziv"},
    {"amortizacija", PrikaziGrupeAmortizacije, []() -> F { return PlainForms.SifarnikGrupaAmortizacije; },
     "N6", "eNaziv"},
    {"revalorizacija", PrikaziGrupeRevalorizacije,
     []() -> F { return PlainForms.SifarnikGrupaRevalorizacije; }, "N7", "eNaziv"},
    {"jedinice", PrikaziJedinice, []() -> F { return PlainForms.SifarnikJedinica; }, "N8", "ZapisiButton"},
    {"ziro", PrikaziZiroRacune, []() -> F { return PlainForms.SifarnikZiroRn; }, "N9", "eNaziv"},
    {"valute", PrikaziValute, []() -> F { return PlainForms.SifarnikValuta; }, "V1", "eOznaka"},
    {"porezi", PrikaziGrupePoreza, []() -> F { return PlainForms.SifarnikGrupaPoreza; }, "V2", "eNaziv"},
    {"carine", PrikaziGrupeCarine, []() -> F { return PlainForms.SifarnikGrupaCarine; }, "V3", "eNaziv"},
    {"gkonta", PrikaziGKontniPlan, []() -> F { return Gkonta.GKontniPlan; }, "4", "eNaziv"},
    {"banke", PrikaziBanke, []() -> F { return Banke.SifarnikBanaka; }, "V4", "cPartner"},
    {"mjere", PrikaziMjere, []() -> F { return Pakiranja.SifarnikMjera; }, "V7", "eNaziv"},
    {"imenapak", PrikaziImenaPakiranja, []() -> F { return Pakiranja.SifarnikImenaPakiranja; }, "V8",
     "eNaziv"},
    {"imenaatom", PrikaziImenaAtoma, []() -> F { return Pakiranja.SifarnikImenaAtoma; }, "5", "eNaziv"},
    {"poduzeca", PrikaziPoduzeca, []() -> F { return Companies.SifarnikPoduzeca; }, "V9", "eNaziv"},
    {"firme", PrikaziFirme, []() -> F { return Companies.SifarnikFirmi; }, "P1", "eBarKodVelicina"},
    {"partneri", PrikaziPartnere, []() -> F { return SifPart.SifarnikPartnera; }, "P2", "cKraciNaziv"},
    {"grupe", [](F c) { PrikaziGrupeArtikala(c, 0); }, []() -> F { return Grupe.SifarnikGrupaArtikli; }, "P3",
     "eNaziv"},
    {"podgrupe", [](F c) { PrikaziPodGrupeArtikala(c, 0, 0); },
     []() -> F { return Grupe.SifarnikPodGrupaArtikli; }, "P4", "eNaziv2"},
    {"pakiranja", [](F c) { PrikaziPakiranja(c, 0); }, []() -> F { return Pakiranja.SifarnikPakiranja; },
     "P5", "eMinKolicina"},
    {"atomi", [](F c) { PrikaziAtome(c, 0); }, []() -> F { return Atomi.SifarnikAtoma; }, "6",
     "ZapisiButton"},
    {"boje", [](F c) { PrikaziBoje(c, 0, 0); }, []() -> F { return SifBoja.SifarnikBoja; }, "P6", "eNaziv"},
    {"tipovi", windows::PrikaziTipove, []() -> F { return windows::PEditWindowForm.PEditWindow; }, "P7",
     "eNaziv", nullptr, true, nullptr, "K2"},
    {"sistemi", windows::PrikaziSisteme, []() -> F { return windows::WSistemForm.WSistem; }, "S1",
     "eProizvodi", nullptr, false},
    {"radni nalozi", orders::PrikaziRadneNaloge, []() -> F { return orders::RadniNaloziForm.WRadniNalozi; },
     "9", "eSifra"},
    {"stope poreza", PrikaziStopePoreza, []() -> F { return Stope.SifarnikStopaPoreza; }, "01.01.2027",
     "eStopaRoba", "cDatum", true, "2.1.2027"},
    {"stope carine", PrikaziStopeCarine, []() -> F { return Stope.SifarnikStopaCarine; }, "01.01.2027",
     "eStopaCarine", "cDatum", true, "2.1.2027"},
};

class KeyFieldsEveryForm : public regtest::RegisterTest {
protected:
    static std::set<fw::Form*> Forms() {
        std::set<fw::Form*> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<fw::Form*>(w)) forms.insert(form);
        return forms;
    }
    static std::string Text(fw::Control& c) {
        if (auto* edit = dynamic_cast<QLineEdit*>(&c.Widget())) return edit->text().toStdString();
        if (auto* combo = dynamic_cast<QComboBox*>(&c.Widget())) return combo->currentText().toStdString();
        return {};
    }
    // Drops what the case left unposted (a new code still waiting for its company is dropped on purpose).
    static void DropPending(fw::Form& f) {
        for (int i = 0; i < f.ComponentCount(); ++i) {
            auto* t = dynamic_cast<fw::TTable*>(f.Components(i));
            if (!t || !t->Active()) continue;
            if (auto* mine = dynamic_cast<kit::TMyTable*>(t)) mine->DropWaiting();
            t->Cancel();
        }
    }
    KeyFieldsEveryForm() {
        app::WBegin.PodaciPoduzeca.OwnPartner = 1;
        app::WBegin.PodaciPoduzeca.Jezik = 1;
        Add("Global", "GOVOR.DB", {"Sifra", "Naziv"}, {{"HR", "hrvatski"}, {"DE", "njemački"}});
        Add("Lokal", "SIF_PART.DB", {"Sifra", "Dobavljac", "Drzava", "Partner", "Govor"},
            {{"LUMENO", "D", "J", "1", "1"}, {"WEKA", "D", "S", "2", "2"}});
        Add("Global", "PARTNER.DB", {"Sifra"}, {{"LUMENO"}, {"WEKA"}});
        Add("Global", "FIRME.DB", {"Sifra", "Partner"}, {{"LUMENO", "1"}, {"WEKA", "2"}});
        Add("Global", "JEDINICE.DB", {"Sifra"}, {{"KOM"}});
        Add("Global", "PAKUNG.DB", {"Jedinica", "Sifra"}, {{"1", "KUTIJA"}});
        Add("Global", "GRUPE.DB", {"Partner", "Sifra", "Naziv"}, {{"1", "G1", "Prva"}});
        Add("Global", "T_POREZA.DB", {"Tarifa", "Naziv"}, {{"1", "Opća"}});
        Add("Global", "T_CARINE.DB", {"Tarifa", "Naziv"}, {{"1", "Opća"}});
        // A window type sold as an article.
        Add("Lokal", "WINGL.DB", {"Sifra", "Naziv", "Code"}, {{"K2", "Dvokrilni prozor", "18"}});
    }
};

// Every register with a key field, on the new record the save leaves: its next field takes nothing typed
// before the code and says why, so nothing is dropped when the code is made. A new code made with "Da" then
// sends the focus to the record's own next field, past the edits of the records it belongs to (the unit of a
// packing mode, the group of a subgroup, the packing mode of a quantity), and into a name the new record
// leaves open.
TEST_F(KeyFieldsEveryForm, ANewCodeGoesOnToItsRecordsNextField) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const std::set<fw::Form*> before = Forms();
        c.Open(caller.get());
        fw::Form* f = c.Form();
        ASSERT_NE(f, nullptr);
        // The register and every form it made for itself (the quantities' data module) go with the test.
        for (fw::Form* made : Forms())
            if (!before.count(made)) Track(made);
        // The key field leads the record's tab order.
        std::vector<fw::Control*> order;
        f->GetTabOrderList(order);
        kit::TDBKeyField* key = nullptr;
        for (fw::Control* x : order)
            if (!key && x->TabStop() && x->CanFocus() && (!c.Key || x->Name() == c.Key))
                key = dynamic_cast<kit::TDBKeyField*>(x);
        if (!key) {
            ADD_FAILURE() << "no key field";
            f->Close();
            continue;
        }
        // The save button leaves a new record, the focus in its key (the label lists go on to the label).
        // The systems make theirs from the code of the system shown.
        if (c.Saves) {
            Press(*f, Qt::Key_End, Qt::ControlModifier);
            Press(*f, Qt::Key_Return);
        }
        key->SetFocus();
        auto* next = dynamic_cast<fw::Control*>(f->FindComponent(c.Next));
        if (!next) {
            ADD_FAILURE() << "no " << c.Next << "; " << ActiveName(*f) << " has the focus";
            f->Close();
            continue;
        }
        if (auto* data = dynamic_cast<fw::DataControl*>(next); data && data->DataSet()) {
            dialogs.Calls.clear();
            next->SetFocus();
            // The key left empty drops the new record: the edit is then on the record shown, if any.
            fw::TTable& record = *key->Table();
            const bool made = record.State() != fw::dsInsert && !record.IsEmpty();
            Type(*f, "12");
            if (made) {
                EXPECT_TRUE(Shown().empty());
            } else {
                EXPECT_EQ(Shown(), std::vector<std::string>{kit::NoRecordYetText});
                EXPECT_TRUE(Text(*next).empty()) << Text(*next);
            }
            data->DataSet()->Cancel();
            key->SetFocus();
        }
        dialogs.Calls.clear();
        dialogs.Answer(true);
        Type(*f, c.Code);
        Press(*f, Qt::Key_Return);
        EXPECT_THAT(Asked(), ::testing::Contains("Novo " + std::string(c.Code)));
        EXPECT_EQ(ActiveName(*f), c.Next);
        DropPending(*f);
        f->Close();
    }
}

// Every key field's rename question answered "Da" renames the code, or says why it does not: the record of
// the new code holds the new code and no record keeps the old, else a message was shown. Never a silent "Da".
// A new code still waiting for its record's values is renamed by no question: another code is refused.
TEST_F(KeyFieldsEveryForm, RenamingACodeRenamesItOrSaysWhyNot) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        const std::set<fw::Form*> before = Forms();
        c.Open(caller.get());
        fw::Form* f = c.Form();
        ASSERT_NE(f, nullptr);
        for (fw::Form* made : Forms())
            if (!before.count(made)) Track(made);
        auto* key = dynamic_cast<kit::TDBKeyField*>(f->FindComponent(c.Key ? c.Key : "eSifra"));
        if (!key) {
            std::vector<fw::Control*> order;
            f->GetTabOrderList(order);
            for (fw::Control* x : order)
                if (!key && x->TabStop() && x->CanFocus()) key = dynamic_cast<kit::TDBKeyField*>(x);
        }
        ASSERT_NE(key, nullptr);
        if (c.Saves) {
            Press(*f, Qt::Key_End, Qt::ControlModifier);
            Press(*f, Qt::Key_Return);
        }
        key->SetFocus();
        if (!c.Existing) dialogs.Answer(true);
        Type(*f, c.Existing ? c.Existing : c.Code);
        Press(*f, Qt::Key_Return);
        key->SetFocus();
        // The code as the field shows it (a date in its own form).
        const std::string made = key->Text();
        ASSERT_FALSE(made.empty());
        const std::string renamed = c.Renamed ? c.Renamed : made + "1";
        fw::TTable& t = *key->Table();
        const auto* mine = dynamic_cast<kit::TMyTable*>(&t);
        const bool waiting = mine && mine->Waiting();
        dialogs.Calls.clear();
        dialogs.Answer(false);
        dialogs.Answer(true);
        Type(*f, QString::fromStdString(renamed));
        Press(*f, Qt::Key_Return);
        dialogs.ClearAnswers();
        std::vector<std::string> codes;
        for (const std::string& row : Rows(t.DatabaseName(), t.TableName(), {key->DataField()}))
            codes.push_back(row);
        if (waiting) {
            // A new code that waits for its record's values (a bank's company) takes no other code: nothing
            // is asked, the refusal says what it waits for, and it waits on, stored under neither code.
            EXPECT_THAT(Asked(), ::testing::ElementsAre(::testing::StartsWith("Text Morate unijeti:")));
            EXPECT_TRUE(mine->Waiting());
            EXPECT_EQ(t.FieldByName(key->DataField()).AsString(), made);
            EXPECT_EQ(std::count(codes.begin(), codes.end(), renamed) +
                          std::count(codes.begin(), codes.end(), made),
                      0)
                << ::testing::PrintToString(codes);
        } else {
            EXPECT_THAT(Asked(), ::testing::Contains(::testing::HasSubstr(renamed)));
            const bool didRename = std::count(codes.begin(), codes.end(), renamed) == 1 &&
                                   std::count(codes.begin(), codes.end(), made) == 0 &&
                                   t.FieldByName(key->DataField()).AsString() == renamed;
            EXPECT_TRUE(didRename || !Shown().empty()) << ::testing::PrintToString(codes);
        }
        DropPending(*f);
        f->Close();
    }
}

} // namespace

namespace {

// A code stored in small letters ("m" for metres) is found by its capitals as typed and kept as stored: the
// record is not rewritten, and the edit shows the code as it is.
TEST_F(KeyFieldsEveryForm, AFoundCodeKeepsItsStoredCase) {
    Add("Global", "JEDINICE.DB", {"Sifra"}, {{"m"}});
    PrikaziJedinice(caller.get());
    fw::Form* f = Track(PlainForms.SifarnikJedinica);
    ASSERT_NE(f, nullptr);
    auto* key = dynamic_cast<kit::TDBKeyField*>(f->FindComponent("eSifra"));
    ASSERT_NE(key, nullptr);
    key->SetFocus();
    Type(*f, "m");
    Press(*f, Qt::Key_Return);
    EXPECT_TRUE(Asked().empty()) << ::testing::PrintToString(Asked());
    EXPECT_EQ(key->Text(), "m");
    f->Close();
    EXPECT_EQ(Rows("Global", "JEDINICE.DB", {"Sifra"}), (std::vector<std::string>{"KOM", "m"}));
}

} // namespace
