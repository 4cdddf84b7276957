// The banks and the manufacturers are stored only with their company: a new code answered "Da" waits,
// written nowhere, until its company is given, and is then stored whole. Every road out of the record or the
// form keeps it waiting and says what it lacks; only the delete of the code drops it.

#include "app/data/DBMine.h"
#include "fw/ui/Application.h"
#include "kit/LookupFields.h"
#include "registers/Banke.h"
#include "registers/Openers.h"
#include "registers/Partner.h"
#include "tests/registers/RegisterFixture.h"

#include <gmock/gmock.h>
#include <QTest>

#include <functional>

namespace regtest {
namespace {

using Strings = std::vector<std::string>;
using registers::TCodeListForm;

constexpr const char* Missing = "Morate unijeti: Poduzeće !!!";

// A register whose new codes wait for their company, and a value of its own record typed before the company.
struct Register {
    const char* Name;
    void (*Open)(fw::Form*);
    TCodeListForm* (*Form)();
    const char* Table;
    const char* Stored; // the code stored before
    const char* Edit;   // the record's own edit, its field, its value in a new record and the one typed
    const char* Field;
    const char* Default;
    const char* Value;
};
const Register Manufacturers{"manufacturers",
                             registers::PrikaziFirme,
                             []() -> TCodeListForm* { return registers::Companies.SifarnikFirmi; },
                             "FIRME.DB",
                             "ZETA",
                             "eBarKodVelicina",
                             "BarKodVelicina",
                             "13",
                             "8"};
const Register Banks{"banks",
                     registers::PrikaziBanke,
                     []() -> TCodeListForm* { return registers::Banke.SifarnikBanaka; },
                     "BANKE.DB",
                     "ZABA",
                     "ePozivP",
                     "PozivP",
                     "5",
                     "11"};

// Single-user, and among stations.
class WaitingCodes : public RegisterTest, public ::testing::WithParamInterface<bool> {
protected:
    WaitingCodes() {
        app::DBMine.MultiUser = GetParam();
        registers::InstallCodeListOpeners();
        Add("Global", "PARTNER.DB", {"Sifra", "Naziv"}, {{"ALU", "Aluprofil"}, {"WEKA", "Weka"}});
        Make("Global", "ZIREKI.DB");
    }
    void StoreOthers() {
        Add("Global", "FIRME.DB", {"Sifra", "Partner"}, {{"ZETA", "2"}});
        Add("Global", "BANKE.DB", {"Sifra", "Partner"}, {{"ZABA", "2"}});
    }
    Strings Stored(const Register& r) { return Rows("Global", r.Table, {"Sifra", "Partner", r.Field}); }
    // The register opened, a new code typed into a new record and answered "Da", a value typed into the
    // record's own edit.
    TCodeListForm* NewCode(const Register& r, const char* code) {
        r.Open(caller.get());
        TCodeListForm* f = Track(r.Form());
        if (!f) return nullptr;
        Press(*f, Qt::Key_End, Qt::ControlModifier);
        Press(*f, Qt::Key_Return);
        EXPECT_EQ(ActiveName(*f), "eSifra");
        dialogs.Answer(true);
        Type(*f, code);
        Press(*f, Qt::Key_Return);
        EXPECT_EQ(Asked(), Strings{"Novo " + std::string(code)});
        TypeOver(*f, r.Edit, r.Value);
        Press(*f, Qt::Key_Tab);
        EXPECT_TRUE(dialogs.Texts().empty()) << dialogs.Texts().front();
        dialogs.Calls.clear();
        return f;
    }
    static bool Waits(TCodeListForm& f, const std::string& code) {
        auto* t = dynamic_cast<kit::TMyTable*>(f.tTable);
        return t && t->Waiting() && t->FieldByName("Sifra").AsString() == code;
    }
    static fw::Control& Control(fw::Form& f, const char* name) {
        return *dynamic_cast<fw::Control*>(f.FindComponent(name));
    }
    static void Click(fw::Control& c) {
        QTest::mouseClick(&c.Widget(), Qt::LeftButton, {}, QPoint(4, c.Height() / 2));
    }
    static void ClickRow(TCodeListForm& f, int row) {
        auto* grid = dynamic_cast<QAbstractItemView*>(&f.gTable->Widget());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }
    void TypeOver(fw::Form& f, const char* control, const char* text) {
        fw::Control& c = Control(f, control);
        c.SetFocus();
        dynamic_cast<fw::Edit&>(c).SelectAll();
        Type(f, text);
    }
    // The code is stored with its company and what was typed before, the form browses it as its current
    // record, and another station edits it at once.
    void ExpectStoredAndFree(TCodeListForm& f, const Register& r, const std::string& code,
                             const std::string& company) {
        EXPECT_FALSE(Waits(f, code));
        EXPECT_EQ(f.tTable->State(), fw::dsBrowse);
        EXPECT_EQ(f.tTable->FieldByName("Sifra").AsString(), code);
        EXPECT_THAT(Stored(r), ::testing::Contains(code + "|" + company + "|" + r.Value));
        fw::TTable other;
        Setup(other, "Global", r.Table);
        other.SetIndexFieldNames("Sifra");
        other.Open();
        other.SetKey();
        other.FieldByName("Sifra").SetAsString(code);
        ASSERT_TRUE(other.GotoKey());
        try {
            other.Edit();
            other.FieldByName(r.Field).SetAsString(r.Default);
            other.Post();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another station could not edit the stored code: " << e.what();
        }
        EXPECT_THAT(Stored(r), ::testing::Contains(code + "|" + company + "|" + r.Default));
    }
    // A key pressed in the key field, or in the grid.
    std::function<void(TCodeListForm&)> KeyInCode(Qt::Key key) {
        return [this, key](TCodeListForm& f) {
            f.eSifra->SetFocus();
            Press(f, key);
        };
    }
    std::function<void(TCodeListForm&)> KeyInGrid(Qt::Key key) {
        return [this, key](TCodeListForm& f) {
            f.gTable->SetFocus();
            Press(f, key);
        };
    }
    // The company typed into its lookup and settled: the waiting record is stored.
    void GiveCompany(TCodeListForm& f, const char* company) {
        TypeOver(f, "cPartner", company);
        Press(f, Qt::Key_Return);
    }
};

// A road out of the record or the form, taken from the waiting record.
struct Road {
    const char* Name;
    std::function<void(TCodeListForm&)> Take;
    bool Leaves = true; // the record or the form is left: the refusal is told
};

TEST_P(WaitingCodes, ANewCodeWaitsForItsCompanyOnEveryRoadAndIsStoredWhole) {
    StoreOthers();
    const std::vector<Road> roads = {
        // Moves within the record keep it as it is.
        {"Enter on", [this](TCodeListForm& f) { Press(f, Qt::Key_Return); }, false},
        {"Tab on", [this](TCodeListForm& f) { Press(f, Qt::Key_Tab); }, false},
        {"Shift+Tab back", [this](TCodeListForm& f) { Press(f, Qt::Key_Backtab, Qt::ShiftModifier); }, false},
        {"a click into the key", [](TCodeListForm& f) { Click(*f.eSifra); }, false},
        {"Enter on the empty company",
         [this](TCodeListForm& f) {
             Control(f, "cPartner").SetFocus();
             Press(f, Qt::Key_Return);
             EXPECT_EQ(ActiveName(f), "cPartner");
         },
         false},
        // The save, a move to another record, the close and the program's end are refused.
        {"the save button by keys",
         [this](TCodeListForm& f) {
             Press(f, Qt::Key_End, Qt::ControlModifier);
             Press(f, Qt::Key_Return);
         }},
        {"a click on the save button", [](TCodeListForm& f) { Click(*f.ZapisiButton); }},
        {"a stored code in the key",
         [this](TCodeListForm& f) {
             TypeOver(f, "eSifra",
                      f.tTable->TableName() == Banks.Table ? Banks.Stored : Manufacturers.Stored);
             Press(f, Qt::Key_Return);
         }},
        {"a stored code in the key, Tab",
         [this](TCodeListForm& f) {
             TypeOver(f, "eSifra",
                      f.tTable->TableName() == Banks.Table ? Banks.Stored : Manufacturers.Stored);
             Press(f, Qt::Key_Tab);
         }},
        {"a new code in the key, \"Da\"",
         [this](TCodeListForm& f) {
             TypeOver(f, "eSifra", "NOVA");
             dialogs.Answer(true);
             Press(f, Qt::Key_Return);
             dialogs.ClearAnswers();
         }},
        {"PgUp in the key", KeyInCode(Qt::Key_PageUp)},
        {"Down in the key", KeyInCode(Qt::Key_Down)},
        {"Insert in the key", KeyInCode(Qt::Key_Insert)},
        {"Up in the grid",
         [this](TCodeListForm& f) {
             Press(f, Qt::Key_Home, Qt::ControlModifier);
             Press(f, Qt::Key_Up);
         }},
        {"a click on a row of the grid", [](TCodeListForm& f) { ClickRow(f, 0); }},
        {"Insert in the grid", KeyInGrid(Qt::Key_Insert)},
        {"a code searched in the grid",
         [this](TCodeListForm& f) {
             f.gTable->SetFocus();
             Type(f, "Z");
         }},
        {"Esc", [this](TCodeListForm& f) { Press(f, Qt::Key_Escape); }},
        {"the close button", [](TCodeListForm& f) { f.close(); }},
        {"Alt+F4", [this](TCodeListForm& f) { Press(f, Qt::Key_F4, Qt::AltModifier); }},
        {"\"Izlaz\"", [](TCodeListForm& f) { QTest::mouseClick(&f.IzlazButton->Widget(), Qt::LeftButton); }},
        {"the program's end",
         [](TCodeListForm&) {
             fw::Application::Instance().Terminate();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
         }},
    };
    for (const Register& r : {Manufacturers, Banks}) {
        SCOPED_TRACE(r.Name);
        const Strings before = Stored(r);
        TCodeListForm* f = NewCode(r, "PBZ");
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(Waits(*f, "PBZ"));
        EXPECT_EQ(Stored(r), before) << "nothing is written before the company";
        for (const Road& road : roads) {
            SCOPED_TRACE(road.Name);
            dialogs.Calls.clear();
            road.Take(*f);
            EXPECT_TRUE(f->isVisible());
            EXPECT_FALSE(fw::Application::Instance().Terminated());
            EXPECT_TRUE(Waits(*f, "PBZ"));
            EXPECT_EQ(f->eSifra->Text(), "PBZ");
            EXPECT_EQ(f->tTable->FieldByName(r.Field).AsString(), r.Value) << "what was typed stays";
            EXPECT_EQ(Stored(r), before);
            if (road.Leaves) {
                EXPECT_EQ(dialogs.Texts(), Strings{Missing});
                EXPECT_EQ(ActiveName(*f), "cPartner");
            }
        }
        // The company given: the code is stored with it and with what was typed before, and the form closes.
        dialogs.Calls.clear();
        GiveCompany(*f, "ALU");
        Strings after = before;
        after.insert(after.begin(), "PBZ|1|" + std::string(r.Value));
        EXPECT_EQ(Stored(r), after);
        Press(*f, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
        EXPECT_TRUE(dialogs.Texts().empty());
    }
}

// The code's delete (Ctrl+Del in the key, or in the grid) drops the waiting record, nothing told. Another
// code typed over it, new or stored, is refused at once, before any question: the key shows the waiting code
// again and the user goes to the company.
TEST_P(WaitingCodes, TheWaitingCodeIsDroppedByItsDeleteAndNoOtherCodeIsTypedOverIt) {
    StoreOthers();
    for (const Register& r : {Manufacturers, Banks}) {
        SCOPED_TRACE(r.Name);
        dialogs.Calls.clear();
        const Strings before = Stored(r);
        TCodeListForm* f = NewCode(r, "PBZ");
        ASSERT_NE(f, nullptr);
        f->eSifra->SetFocus();
        dialogs.Answer(true);
        Press(*f, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(Asked(), Strings{"Brisi PBZ"});
        EXPECT_FALSE(Waits(*f, "PBZ"));
        EXPECT_EQ(f->tTable->State(), fw::dsBrowse);

        // Made again, dropped from the grid.
        Press(*f, Qt::Key_End, Qt::ControlModifier);
        Press(*f, Qt::Key_Return);
        dialogs.Answer(true);
        Type(*f, "PBZ");
        Press(*f, Qt::Key_Return);
        ASSERT_TRUE(Waits(*f, "PBZ"));
        dialogs.Calls.clear();
        f->gTable->SetFocus();
        dialogs.Answer(true);
        Press(*f, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(dialogs.Texts().size(), 1u) << "only the question";
        EXPECT_EQ(f->tTable->State(), fw::dsBrowse);
        EXPECT_EQ(Stored(r), before);

        // Made again; other codes typed over it, the answers that once renamed it ready.
        Press(*f, Qt::Key_End, Qt::ControlModifier);
        Press(*f, Qt::Key_Return);
        dialogs.Answer(true);
        Type(*f, "PBZ");
        Press(*f, Qt::Key_Return);
        ASSERT_TRUE(Waits(*f, "PBZ"));
        const std::pair<const char*, Qt::Key> typings[] = {
            {"PBZ2", Qt::Key_Return}, {"PBZ2", Qt::Key_Tab}, {r.Stored, Qt::Key_Return}};
        for (const auto& [code, key] : typings) {
            SCOPED_TRACE(code);
            dialogs.Calls.clear();
            TypeOver(*f, "eSifra", code);
            dialogs.Answer(false);
            dialogs.Answer(true);
            Press(*f, key);
            dialogs.ClearAnswers();
            EXPECT_EQ(Asked(), Strings{std::string("Text ") + Missing});
            EXPECT_TRUE(Waits(*f, "PBZ"));
            EXPECT_EQ(f->eSifra->Text(), "PBZ");
            EXPECT_EQ(ActiveName(*f), "cPartner");
            EXPECT_EQ(Stored(r), before);
        }
        GiveCompany(*f, "WEKA");
        Strings after = before;
        after.insert(after.begin(), "PBZ|2|" + std::string(r.Default));
        EXPECT_EQ(Stored(r), after);
        Press(*f, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
    }
}

// A program that must end (a signal from the system) asks nobody: the waiting record is not stored, and what
// it lacked is written out.
TEST_P(WaitingCodes, AProgramThatMustEndStoresNoWaitingRecord) {
    for (const Register& r : {Manufacturers, Banks}) {
        SCOPED_TRACE(r.Name);
        TCodeListForm* f = NewCode(r, "PBZ");
        ASSERT_NE(f, nullptr);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(f->StoreBeforeProgramEnds(true));
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr(Missing));
        EXPECT_FALSE(Waits(*f, "PBZ"));
        EXPECT_TRUE(Stored(r).empty());
        f->Close();
    }
}

// The first manufacturer's company picked with F2 from the register of companies goes into the waiting
// record, which is then stored with it.
TEST_P(WaitingCodes, TheCompanyPickedForTheFirstManufacturerStoresIt) {
    TCodeListForm* f = NewCode(Manufacturers, "PBZ");
    ASSERT_NE(f, nullptr);
    Control(*f, "cPartner").SetFocus();
    Press(*f, Qt::Key_F2);
    registers::TSifarnikPoduzeca* companies = Track(registers::Companies.SifarnikPoduzeca);
    ASSERT_NE(companies, nullptr);
    ASSERT_TRUE(companies->isVisible());
    Press(*companies, Qt::Key_Down);
    EXPECT_EQ(companies->tTable->FieldByName("Sifra").AsString(), "WEKA");
    Press(*companies, Qt::Key_Escape);
    ASSERT_FALSE(companies->isVisible());
    EXPECT_EQ(dynamic_cast<fw::Edit&>(Control(*f, "cPartner")).Text(), "WEKA");
    Press(*f, Qt::Key_Return);
    EXPECT_EQ(Stored(Manufacturers), Strings{"PBZ|2|8"});
    EXPECT_FALSE(Waits(*f, "PBZ"));
}

// A click on another row of the grid or a key that would move it there is refused, and the grid shows the
// waiting record as its current one, the form's record and the indicator with it.
TEST_P(WaitingCodes, TheGridStaysOnTheWaitingRecordAfterARefusedMove) {
    StoreOthers();
    const std::vector<Road> moves = {
        {"a click on the first row", [](TCodeListForm& f) { ClickRow(f, 0); }},
        {"a click on the second row", [](TCodeListForm& f) { ClickRow(f, 1); }},
        {"Up in the grid", KeyInGrid(Qt::Key_Up)},
        {"PgUp in the grid", KeyInGrid(Qt::Key_PageUp)},
    };
    for (const Register& r : {Manufacturers, Banks}) {
        Add("Global", r.Table, {"Sifra", "Partner"}, {{"AAA", "1"}, {"ZZZ", "1"}});
        dialogs.Calls.clear();
        TCodeListForm* f = NewCode(r, "PBZ");
        ASSERT_NE(f, nullptr);
        auto* grid = dynamic_cast<QAbstractItemView*>(&f->gTable->Widget());
        ASSERT_NE(grid, nullptr);
        const int waiting = f->gTable->Model().CurrentRow();
        ASSERT_GE(waiting, 0);
        for (const Road& move : moves) {
            SCOPED_TRACE(std::string(r.Name) + ", " + move.Name);
            dialogs.Calls.clear();
            move.Take(*f);
            EXPECT_EQ(dialogs.Texts(), Strings{Missing});
            EXPECT_TRUE(Waits(*f, "PBZ"));
            EXPECT_EQ(f->gTable->Model().CurrentRow(), waiting);
            EXPECT_EQ(grid->currentIndex().row(), waiting);
            std::vector<int> selected;
            for (const QModelIndex& row : grid->selectionModel()->selectedRows())
                selected.push_back(row.row());
            EXPECT_EQ(selected, std::vector<int>{waiting});
            EXPECT_EQ(grid->model()->headerData(waiting, Qt::Vertical).toString(), "*");
        }
        dynamic_cast<kit::TMyTable&>(*f->tTable).DropWaiting();
        f->Close();
    }
}

// However the company is given (typed and settled by Enter, Tab or a click away, made new with "Da", picked
// with F2), the stored code is the table's current record in browse, held by nobody: another station edits it
// at once.
TEST_P(WaitingCodes, TheStoredCodeIsBrowsedAndFreeForAnotherStation) {
    struct Store {
        const char* Name;
        std::function<void(TCodeListForm&)> Give;
        const char* Company; // its code number
    };
    const std::vector<Store> stores = {
        {"typed, Enter", [this](TCodeListForm& f) { GiveCompany(f, "ALU"); }, "1"},
        {"typed, Tab",
         [this](TCodeListForm& f) {
             TypeOver(f, "cPartner", "WEKA");
             Press(f, Qt::Key_Tab);
         },
         "2"},
        {"typed, a click away",
         [this](TCodeListForm& f) {
             TypeOver(f, "cPartner", "ALU");
             // The form opened again over another window: the click goes to a window in front.
             f.activateWindow();
             (void)QTest::qWaitForWindowActive(&f);
             Click(*f.eSifra);
         },
         "1"},
        {"a new company, \"Da\"",
         [this](TCodeListForm& f) {
             dialogs.Answer(true);
             GiveCompany(f, "NOVA");
             dialogs.ClearAnswers();
         },
         "3"},
    };
    int made = 0;
    for (const Register& r : {Manufacturers, Banks}) {
        for (const Store& store : stores) {
            SCOPED_TRACE(std::string(r.Name) + ", " + store.Name);
            const std::string code = "PBZ" + std::to_string(++made);
            TCodeListForm* f = NewCode(r, code.c_str());
            ASSERT_NE(f, nullptr);
            store.Give(*f);
            ExpectStoredAndFree(*f, r, code, store.Company);
            dialogs.Calls.clear();
            Press(*f, Qt::Key_Escape);
            ASSERT_FALSE(f->isVisible());
        }
    }
    // Picked with F2 from the register of companies.
    TCodeListForm* f = NewCode(Manufacturers, "PBZ9");
    ASSERT_NE(f, nullptr);
    Control(*f, "cPartner").SetFocus();
    Press(*f, Qt::Key_F2);
    registers::TSifarnikPoduzeca* companies = Track(registers::Companies.SifarnikPoduzeca);
    ASSERT_NE(companies, nullptr);
    Press(*companies, Qt::Key_Down);
    const std::string picked = companies->tTable->FieldByName("Code").AsString();
    Press(*companies, Qt::Key_Escape);
    Press(*f, Qt::Key_Return);
    ExpectStoredAndFree(*f, Manufacturers, "PBZ9", picked);
}

INSTANTIATE_TEST_SUITE_P(Stations, WaitingCodes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AmongStations" : "Alone"; });

} // namespace
} // namespace regtest
