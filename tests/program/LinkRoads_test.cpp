// The sample workshop's registers as a clerk and an accountant change them: every road by which a value
// that other rows hold would be renamed, changed or deleted is refused with what uses it, and afterwards
// every article, colour, system, tariff group, type and order still finds what it found.

#include "app/tables/TableDefinitions.h"
#include "kit/KeyFields.h"
#include "kit/LookupFields.h"
#include "orders/optima/UskladjenjeNaloga.h"
#include "orders/workorder/WRadNal.h"
#include "registers/Artikli.h"
#include "registers/Atomi.h"
#include "registers/Banke.h"
#include "registers/Gkonta.h"
#include "registers/Partner.h"
#include "registers/PartnerKinds.h"
#include "registers/PlainRegisters.h"
#include "registers/Sif_Boja.h"
#include "registers/Sif_Part.h"
#include "tests/program/SampleRegisterTest.h"
#include "tests/registers/LinkCheck.h"
#include "windows/typelist/PEWin.h"

#include <gmock/gmock.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace registers;
using ::testing::HasSubstr;
using Strings = std::vector<std::string>;
using F = fw::Form*;

constexpr std::int32_t Own = 1, Profilplast = 2, StakloKvarner = 3, GradnjaHorvat = 4, Pbz = 5;

// NewCode: a code the control's register lacks, made on the user's "Da" for the change it serves.
enum class Act { Rename, Change, NewCode, Delete };

// One road: the form, the row the user stands on (typed into the key), and what he does there.
struct Road {
    const char* Name;
    std::function<void(F)> Open;
    F (*Form)();
    const char* Key;  // the key field
    const char* Code; // the row's code
    Act What;
    const char* Control = ""; // the control changed, and the value typed into it
    const char* Value = "";
    const char* Told = ""; // what the refusal says
};

const Road Roads[] = {
    {"konto", PrikaziGKontniPlan, []() -> F { return Gkonta.GKontniPlan; }, "eKonto", "2600", Act::Rename, "",
     "2700", "Nije dozvoljena promjena konta,\r\njer postoje podaci vezani uz konto."},
    {"konto", PrikaziGKontniPlan, []() -> F { return Gkonta.GKontniPlan; }, "eKonto", "2600", Act::Delete, "",
     "", "2 tarifne grupe poreza (PDV10, PDV25)"},
    {"količina", [](F c) { PrikaziAtome(c, 0); }, []() -> F { return Atomi.SifarnikAtoma; }, "cSifra", "6",
     Act::Rename, "", "8", "Nije dozvoljena promjena količine 6,\r\njer je koriste: 1 naziv."},
    {"količina", [](F c) { PrikaziAtome(c, 0); }, []() -> F { return Atomi.SifarnikAtoma; }, "cSifra", "6",
     Act::Delete, "", "", "1 naziv"},
    {"own partner", PrikaziPartnere, []() -> F { return SifPart.SifarnikPartnera; }, "cSifra", "LUMENO",
     Act::Rename, "", "LUMENO-X",
     "Nije dozvoljena promjena šifre LUMENO,\r\njer je koriste: 1 instalacija programa (Radionica Lumeno)."},
    {"manufacturer's code", [](F c) { PrikaziArtikle(c, true, Profilplast); },
     []() -> F { return Artikli.SifarnikArtikli; }, "cSifra", "PP-1001", Act::Delete, "", "",
     "1 šifra artikla (PP70-S-BI)"},
    {"manufacturer's code", [](F c) { PrikaziArtikle(c, true, Profilplast); },
     []() -> F { return Artikli.SifarnikArtikli; }, "cSifra", "PP-1001", Act::Change, "cProizvodi",
     "STAKLO-KVARNER",
     "Nije dozvoljena promjena proizvođača za šifru PP-1001,\r\njer je koriste: 1 šifra artikla"},
    {"manufacturer's colour", [](F c) { PrikaziBoje(c, Profilplast, Profilplast); },
     []() -> F { return SifBoja.SifarnikBoja; }, "cSifra", "BI", Act::Delete, "", "", "1 boja (BI)"},
    {"manufacturer's company", PrikaziFirme, []() -> F { return Companies.SifarnikFirmi; }, "eSifra",
     "PROFILPLAST", Act::Change, "cPartner", "LUMENO",
     "Nije dozvoljena promjena poduzeća za šifru PROFILPLAST,\r\njer je koriste: 42 artikla"},
    {"bank's company", PrikaziBanke, []() -> F { return Banke.SifarnikBanaka; }, "eSifra", "PBZ", Act::Change,
     "cPartner", "LUMENO", "Nije dozvoljena promjena poduzeća za šifru PBZ,\r\njer je koriste: 2 poduzeća"},
    {"partner's company", PrikaziPartnere, []() -> F { return SifPart.SifarnikPartnera; }, "cSifra",
     "GRADNJA-HORVAT", Act::Change, "cKraciNaziv", "LUMENO",
     "Nije dozvoljena promjena poduzeća za šifru GRADNJA-HORVAT,\r\njer je koriste: 1 radni nalog (1/2026)."},
    {"article's manufacturer code", [](F c) { PrikaziArtikle(c, true, Own); },
     []() -> F { return Artikli.SifarnikArtikli; }, "cSifra", "PP70-S-BI", Act::NewCode, "cOznaka", "PP-NOVI",
     "Nije dozvoljena promjena artikla za šifru PP70-S-BI,\r\njer je koriste:"},
    // The systems and the orders find an article by its manufacturer and group too.
    {"system profile's group", [](F c) { PrikaziArtikle(c, true, Own); },
     []() -> F { return Artikli.SifarnikArtikli; }, "cSifra", "PP70-S-BI", Act::Change, "cGrupa", "KRILO",
     "Nije dozvoljena promjena artikla za šifru PP70-S-BI,\r\njer je koriste: 1 sistem (PROFILPLAST 70), 6 "
     "tipova"},
    {"system profile's manufacturer", [](F c) { PrikaziArtikle(c, true, Own); },
     []() -> F { return Artikli.SifarnikArtikli; }, "cSifra", "PP70-S-BI", Act::Change, "cProizvodi",
     "STAKLO-KVARNER",
     "Nije dozvoljena promjena artikla za šifru PP70-S-BI,\r\njer je koriste: 1 sistem (PROFILPLAST 70)."},
    {"item glass's group", [](F c) { PrikaziArtikle(c, true, Own); },
     []() -> F { return Artikli.SifarnikArtikli; }, "cSifra", "IZO-4-16-4", Act::Change, "cGrupa", "KRILO",
     "Nije dozvoljena promjena artikla za šifru IZO-4-16-4,\r\njer je koriste: 3 stavke naloga"},
    {"type article's group", [](F c) { PrikaziArtikle(c, true, Own); },
     []() -> F { return Artikli.SifarnikArtikli; }, "cSifra", "PR-FIX", Act::Change, "cGrupa", "STOK",
     "Nije dozvoljena promjena artikla za šifru PR-FIX,\r\njer je koriste: 1 tip prozora (FIX)."},
    // An order's colour is one of its system's, and its items' types are types of its system.
    {"order's system without its colour", orders::PrikaziRadneNaloge,
     []() -> F { return orders::RadniNaloziForm.WRadniNalozi; }, "eBroj", "1", Act::Change, "eSistem",
     "ALU 60", orders::BojaNijeUSistemu},
    {"order's system without its types", orders::PrikaziRadneNaloge,
     []() -> F { return orders::RadniNaloziForm.WRadniNalozi; }, "eBroj", "1", Act::Change, "eSistem",
     "PVC 80",
     "Nije dozvoljena promjena sistema naloga,\r\njer tipovi prozora stavki (1, 2, 3, ...) nisu tipovi tog "
     "sistema."},
    {"colour's manufacturer code", [](F c) { PrikaziBoje(c, 0, 0); },
     []() -> F { return SifBoja.SifarnikBoja; }, "cSifra", "BI", Act::NewCode, "cOznaka", "BI-NOVI",
     "Nije dozvoljena promjena boje za šifru BI,\r\njer je koriste:"},
    {"manufacturer's new company", PrikaziFirme, []() -> F { return Companies.SifarnikFirmi; }, "eSifra",
     "PROFILPLAST", Act::NewCode, "cPartner", "NOVA-FIRMA",
     "Nije dozvoljena promjena poduzeća za šifru PROFILPLAST,\r\njer je koriste: 42 artikla"},
    {"bank's new company", PrikaziBanke, []() -> F { return Banke.SifarnikBanaka; }, "eSifra", "PBZ",
     Act::NewCode, "cPartner", "NOVA-BANKA",
     "Nije dozvoljena promjena poduzeća za šifru PBZ,\r\njer je koriste: 2 poduzeća"},
    {"partner's new company", PrikaziPartnere, []() -> F { return SifPart.SifarnikPartnera; }, "cSifra",
     "GRADNJA-HORVAT", Act::NewCode, "cKraciNaziv", "NOVO-PODUZECE",
     "Nije dozvoljena promjena poduzeća za šifru GRADNJA-HORVAT,\r\njer je koriste: 1 radni nalog (1/2026)."},
};

class LinkRoads : public programtest::SampleRegisterTest {
protected:
    LinkRoads() {
        app::WBegin.PodaciPoduzeca.OwnPartner = Own;
        app::WBegin.PodaciPoduzeca.Jezik = 1;
        app::WBegin.PodaciPoduzeca.Zemlja = 1;
        app::WBegin.PodaciPoduzeca.Sifra = "LUMENO";
        StageSample(Own, true);
        // What the sample leaves out: an account of two tariff groups, a bank of two companies, a packing
        // quantity with its label.
        Add("Global", "KONTA.DB", {"Konto", "Code", "Naziv"}, {{"2600", "12600", "Konto robe"}});
        Add("Global", "T_POREZA.DB", {"Tarifa", "Naziv", "KontoRoba"},
            {{"PDV25", "Opća stopa", "12600"}, {"PDV10", "Snižena stopa", "12600"}});
        Add("Global", "PARTNER.DB", {"Sifra", "Naziv"}, {{"PBZ", "Privredna banka Zagreb d.d."}});
        Add("Global", "BANKE.DB", {"Sifra", "Partner"}, {{"PBZ", std::to_string(Pbz)}});
        for (int partner : {Profilplast, StakloKvarner}) {
            fw::TTable t;
            Setup(t, "Global", "PARTNER.DB");
            t.SetIndexFieldNames("Code");
            t.Open();
            EXPECT_TRUE(t.FindKey({engine::Value::Int(partner)}));
            t.Edit();
            t.FieldByName("Banka").SetAsInteger(Pbz);
            t.Post();
        }
        // Two more systems of the manufacturer: one without colours, one in white without types.
        Add("Lokal", "WSYSTEM.DB", {"Sifra", "Proizvodi"},
            {{"ALU 60", std::to_string(Profilplast)}, {"PVC 80", std::to_string(Profilplast)}});
        Add("Lokal", "WSYSBOJE.DB", {"Sistem", "Boja"}, {{"3", "1"}});
        Add("Global", "PAKUNG.DB", {"Jedinica", "Sifra", "ImaAtoma"}, {{"1", "SNOP", "True"}});
        Add("Global", "ATOMI.DB", {"Pakung", "Kolicina"}, {{"1", "6"}});
        Add("Global", "IME_ATOM.DB", {"Pakung", "Kolicina", "Govor", "Naziv"},
            {{"1", "6", "1", "snop od 6 komada"}});
    }
    // Every table as stored, field by field.
    std::map<std::string, Strings> AllRows() {
        std::map<std::string, Strings> all;
        for (const auto& [database, tables] :
             {std::pair{"Global", &app::GlobalTables()}, std::pair{"Lokal", &app::LokalTables()}})
            for (const app::TableDefinition& d : *tables) {
                Strings rows;
                for (const regtest::StoredRow& r : regtest::StoredRows(database, d.FileName, folder.Path())) {
                    std::string line;
                    for (const auto& [f, v] : r)
                        line += f + "=" + regtest::ValueText(v) + ";";
                    rows.push_back(line);
                }
                all[d.FileName] = rows;
            }
        return all;
    }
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
    fw::Control* Control(fw::Form& f, const std::string& name) {
        return dynamic_cast<fw::Control*>(f.FindComponent(name));
    }
    void Enter(fw::Form& f, const std::string& control, const std::string& text) {
        fw::Control* c = Control(f, control);
        ASSERT_NE(c, nullptr) << control;
        c->SetFocus();
        Type(f, QString::fromStdString(text));
        Press(f, Qt::Key_Return);
    }
};

TEST_F(LinkRoads, AValueOthersHoldIsNeitherRenamedNorChangedNorDeletedUnderThem) {
    ASSERT_EQ(regtest::DanglingLinks(folder.Path()), std::set<std::string>{});
    for (const Road& r : Roads) {
        SCOPED_TRACE(std::string(r.Name) + (r.What == Act::Rename    ? " rename"
                                            : r.What == Act::Change  ? " change"
                                            : r.What == Act::NewCode ? " new code"
                                                                     : " delete"));
        const std::map<std::string, Strings> before = AllRows();
        std::set<fw::Form*> forms = Forms();
        r.Open(caller.get());
        fw::Form* f = r.Form();
        ASSERT_NE(f, nullptr);
        // The register and every form it made for itself go with the test.
        for (fw::Form* made : Forms())
            if (!forms.count(made) && std::find(opened.begin(), opened.end(), made) == opened.end())
                Track(made);
        Enter(*f, r.Key, r.Code);
        ASSERT_EQ(dynamic_cast<kit::TDBKeyField*>(Control(*f, r.Key))->Text(), r.Code);
        dialogs.Calls.clear();
        const bool control = r.What == Act::Change || r.What == Act::NewCode;
        fw::Control* changed = Control(*f, control ? r.Control : r.Key);
        const std::string shown = Text(*changed);
        switch (r.What) {
        case Act::Rename:
            dialogs.Answer(false);
            dialogs.Answer(true);
            Enter(*f, r.Key, r.Value);
            break;
        case Act::Change:
            Enter(*f, r.Control, r.Value);
            break;
        case Act::NewCode:
            dialogs.Answer(true);
            Enter(*f, r.Control, r.Value);
            break;
        case Act::Delete:
            Control(*f, r.Key)->SetFocus();
            dialogs.Answer(true);
            Press(*f, Qt::Key_Delete, Qt::ControlModifier);
            break;
        }
        EXPECT_THAT(Shown(), ::testing::Contains(HasSubstr(r.Told))) << ::testing::PrintToString(Shown());
        EXPECT_EQ(Text(*changed), shown) << "the refused value is not left shown";
        // A refusal holds no record: another station may edit it at once.
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto* t = dynamic_cast<fw::TTable*>(f->Components(i));
                t && t->Active() && t->State() == fw::dsEdit)
                ADD_FAILURE() << t->TableName() << " left in edit";
        // Whatever the form does next, nothing it posts or closes writes the refused value.
        for (int i = 0; i < f->ComponentCount(); ++i)
            if (auto* t = dynamic_cast<fw::TTable*>(f->Components(i));
                t && t->Active() && t->State() != fw::dsBrowse)
                fw::Guarded([&] { t->Post(); });
        f->Close();
        const std::map<std::string, Strings> after = AllRows();
        for (const auto& [table, rows] : before)
            EXPECT_EQ(after.at(table), rows) << table;
        EXPECT_EQ(regtest::DanglingLinks(folder.Path()), std::set<std::string>{});
    }
}

// The company has no language yet: "Naš naziv" of a colour is refused aloud when left, its text kept for the
// user to correct; given again it is left behind and the cursor goes on. Nothing is stored in no language.
TEST_F(LinkRoads, AColoursNameInTheCompanysMissingLanguageIsToldAndKept) {
    app::WBegin.PodaciPoduzeca.Jezik = 0;
    PrikaziBoje(caller.get(), 0, 0);
    auto* f = Track(SifBoja.SifarnikBoja);
    ASSERT_NE(f, nullptr);
    const Strings names = Rows("Global", "IME_BOJA.DB", {"Boja", "Govor", "Naziv"});
    f->eNaziv3->SetFocus();
    dialogs.Calls.clear();
    fwtest::Type(f->eNaziv3, "Crna");
    QTest::keyClick(f->eNaziv3, Qt::Key_Tab);
    EXPECT_EQ(dialogs.Texts(), Strings{NoOwnLanguageText});
    EXPECT_EQ(f->ActiveControl(), f->eNaziv3);
    EXPECT_EQ(f->eNaziv3->Text(), "Crna") << "kept for the user to correct or leave";
    QTest::keyClick(f->eNaziv3, Qt::Key_Tab);
    EXPECT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_NE(f->ActiveControl(), f->eNaziv3);
    EXPECT_EQ(Rows("Global", "IME_BOJA.DB", {"Boja", "Govor", "Naziv"}), names);
}

// A partner's kind letter follows its company's country on whichever register the country changes, and
// whether the country is confirmed with Enter or left typed as the register closes: our country makes "T",
// another "I". The partner register that sets it itself goes on without a word.
TEST_F(LinkRoads, APartnersKindFollowsItsCompanysCountryFromEveryRegister) {
    registers::InstallPartnerKinds();
    Add("Global", "ZEMLJA.DB", {"Sifra", "Govor"}, {{"Slovenija", "1"}});
    struct Way {
        const char* Name;
        void (*Open)(F);
        F (*Form)();
        const char* Key;
        bool Confirmed;
    };
    const Way ways[] = {
        {"company register", PrikaziPoduzeca, []() -> F { return Companies.SifarnikPoduzeca; }, "eSifra",
         true},
        {"company register closed", PrikaziPoduzeca, []() -> F { return Companies.SifarnikPoduzeca; },
         "eSifra", false},
        {"partner register", PrikaziPartnere, []() -> F { return SifPart.SifarnikPartnera; }, "cSifra", true},
    };
    const auto kind = [this] {
        for (const std::string& r : Rows("Lokal", "SIF_PART.DB", {"Sifra", "Drzava"}))
            if (r.rfind("GRADNJA-HORVAT|", 0) == 0) return r.substr(r.find('|') + 1);
        return std::string();
    };
    ASSERT_EQ(kind(), "T");
    for (const Way& w : ways)
        for (const char* country : {"Slovenija", "Hrvatska"}) {
            SCOPED_TRACE(std::string(w.Name) + " " + country);
            const std::set<fw::Form*> forms = Forms();
            w.Open(caller.get());
            fw::Form* f = w.Form();
            ASSERT_NE(f, nullptr);
            for (fw::Form* made : Forms())
                if (!forms.count(made) && std::find(opened.begin(), opened.end(), made) == opened.end())
                    Track(made);
            Enter(*f, w.Key, "GRADNJA-HORVAT");
            dialogs.Calls.clear();
            if (w.Confirmed) {
                Enter(*f, "cZemlja", country);
            } else {
                Control(*f, "cZemlja")->SetFocus();
                Type(*f, country);
            }
            f->Close();
            EXPECT_EQ(Shown(), Strings{});
            EXPECT_EQ(kind(), std::string(country) == "Slovenija" ? "I" : "T");
        }
}

} // namespace
