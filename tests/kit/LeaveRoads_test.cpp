// Every road by which a clerk leaves a control, for every kind of control the kit makes over a record: the
// value is in the record when the form reacts, the form reacts once, and a refusal keeps the user on the
// control with the record as it was, as after Enter.

#include "kit/RecordMade.h"
#include "tests/kit/EveryKindForm.h"
#include "tests/support/LeaveRoads.h"

namespace kittest {
namespace {

using fw::Road;
using testsupport::LeaveWay;

// A value changed in one control of record A3 ("A3=N//"), and what its field holds afterwards.
struct Change {
    const char* Control;
    const char* Typed; // a check box is ticked and a radio group's next item clicked instead
    const char* Field;
    const char* Stored;
    const char* Code = "A3"; // the record that holds it
};

const Change changes[] = {
    {"eNaziv", "Novo", "Naziv", "Novo"}, {"eIme", "Drugo", "Naziv", "Drugo"},
    {"eGrupaBroj", "7", "Grupa", "7"},   {"cGrupa", "G2", "Grupa", "2"},
    {"cGrupa2", "G2", "Grupa", "2"},     {"cGrupa3", "G2", "Grupa", "2"},
    {"mOpis", "Opis", "Opis", "Opis"},   {"xNaziv", "", "Naziv", "D"},
    {"rNaziv", "", "Naziv", "D"},        {"eSifra", "NOVI", "Sifra", "NOVI", "NOVI"},
};

class LeaveRoadsTest : public EveryKindTest {
protected:
    LeaveRoadsTest() { dialogs.DefaultAnswer = true; }
    // The program's end asked in a case goes no further than the forms.
    ~LeaveRoadsTest() override { fw::Application::Instance().CancelTerminate(); }

    // The form's reaction to a left control: OnExitChanged where the control has one, else OnExit.
    static bool HasExitChanged(fw::Control& c) {
        return dynamic_cast<kit::TKitEdit*>(&c) || dynamic_cast<kit::LookupControl*>(&c) ||
               dynamic_cast<kit::TDBKeyField*>(&c);
    }
    static void React(fw::Control& c, const fw::NotifyEvent& handler) {
        if (auto* edit = dynamic_cast<kit::TKitEdit*>(&c))
            edit->OnExitChanged = handler;
        else if (auto* lookup = dynamic_cast<kit::LookupControl*>(&c))
            lookup->OnExitChanged = handler;
        else if (auto* key = dynamic_cast<kit::TDBKeyField*>(&c))
            key->OnExitChanged = handler;
        else
            c.OnExit = handler;
    }
    // The roads a control is left by: Down leaves the edits (it steps a key field's table and moves a memo's
    // caret), PgDn every code and edit, a picker writes into a lookup, and Enter breaks a memo's line.
    static bool Takes(fw::Control& c, const LeaveWay& way) {
        const bool edit = dynamic_cast<kit::TKitEdit*>(&c) || dynamic_cast<kit::TDBField*>(&c);
        const bool lookup = dynamic_cast<kit::LookupControl*>(&c) != nullptr;
        switch (way.Road) {
        case Road::Arrow:
            return edit;
        case Road::Page:
            return edit || lookup;
        case Road::PickerWriteBack:
            return lookup;
        case Road::Enter:
            return !dynamic_cast<fw::DBMemo*>(&c);
        default:
            return true;
        }
    }
    // Each case on the three records as they were, on a new form.
    void StartAgain() {
        fw::Application::Instance().CancelTerminate();
        form.reset();
        {
            fw::TTable t;
            Setup(t, "Global", "SIFRE.DB");
            t.Open();
            while (!t.IsEmpty())
                t.Delete();
        }
        Fill({{"A1", "Prvi"}, {"A3", "N"}, {"A5", "Peti"}});
        ShowEveryKind();
        form->BrowseTable = form->tSifre;
    }
    std::string Stored(const char* code, const char* field) {
        for (const std::string& row : Rows({field}))
            if (row.rfind(std::string(code) + "=", 0) == 0) return row.substr(row.rfind('/') + 1);
        return "(no row)";
    }
    // What a form left open still holds in edit is stored as its next post stores it.
    void PostWhatIsLeft() {
        if (form->isVisible() && (T().State() == fw::dsEdit || T().State() == fw::dsInsert)) T().Post();
    }
    // A lookup posts the value it settles: once left, by any road, it holds no edit of the record (one the
    // form's reaction needed included), and another station may edit the record at once.
    void LeftNoEditOpen(fw::Control& c) {
        if (!dynamic_cast<kit::LookupControl*>(&c)) return;
        if (form->isVisible()) {
            EXPECT_NE(T().State(), fw::dsEdit) << "no edit the user did not start is left open";
            EXPECT_FALSE(form->tSifre->ControlsDisabled());
        }
        fw::TTable other;
        Setup(other, "Global", "SIFRE.DB");
        other.SetIndexFieldNames("Sifra");
        other.Open();
        other.SetKey();
        other.FieldByName("Sifra").SetAsString("A3");
        ASSERT_TRUE(other.GotoKey());
        std::string refusal;
        try {
            other.Edit();
            other.Cancel();
        } catch (const std::exception& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, "") << "another station edits the record";
    }
    std::vector<std::string> Controls() {
        std::vector<std::string> list;
        for (const Change& c : changes)
            list.push_back(c.Control);
        return list;
    }
    const Change& ChangeOf(const std::string& name) {
        for (const Change& change : changes)
            if (name == change.Control) return change;
        throw std::logic_error("no change for " + name);
    }
};

TEST_F(LeaveRoadsTest, EveryRoadRunsTheFormsReactionOnceWithTheValueInTheRecord) {
    ShowEveryKind();
    const int cases = testsupport::ForEachControlAndWay(
        Controls(), testsupport::LeaveWays(), [&](const std::string& name, const LeaveWay& way) {
            StartAgain();
            fw::Control& c = *Named(name.c_str());
            if (!Takes(c, way)) return;
            const Change& change = ChangeOf(name);
            int runs = 0;
            std::string seen;
            React(c, [&](fw::Component&) {
                ++runs;
                seen = T().FieldByName(change.Field).AsString();
            });
            testsupport::ChangeValue(c, change.Typed);
            way.Take(*form, form->eNaziv == &c ? Named("eIme") : form->eNaziv);
            EXPECT_EQ(runs, 1) << "the form reacts once";
            EXPECT_EQ(seen, change.Stored) << "to the value in the record";
            EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
            LeftNoEditOpen(c);
            PostWhatIsLeft();
            EXPECT_EQ(Stored(change.Code, change.Field), change.Stored);
        });
    EXPECT_GE(cases, 100);
    // A lookup's code emptied: the field is cleared, and the form reacts to that once; what its reaction
    // writes into the record is stored with it.
    std::vector<std::string> lookups;
    for (const std::string& name : Controls())
        if (dynamic_cast<kit::LookupControl*>(Named(name.c_str()))) lookups.push_back(name);
    ASSERT_EQ(lookups.size(), 3u);
    const auto emptied = [&](const std::string& name, const LeaveWay& way) {
        StartAgain();
        fw::Control& c = *Named(name.c_str());
        if (!Takes(c, way)) return;
        T().Edit();
        T().FieldByName("Grupa").SetAsInteger(2);
        T().Post();
        ASSERT_EQ(Stored("A3", "Grupa"), "2");
        int runs = 0;
        std::string seen = "(not run)";
        React(c, [&](fw::Component&) {
            ++runs;
            seen = T().FieldByName("Grupa").AsString();
            T().FieldByName("Naziv").SetAsString("Bez grupe");
        });
        testsupport::ChangeValue(c, "");
        QTest::keyClick(&c.Widget(), Qt::Key_Backspace);
        ASSERT_EQ(dynamic_cast<fw::Edit&>(c).Text(), "");
        way.Take(*form, form->eNaziv);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seen, "");
        EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
        LeftNoEditOpen(c);
        PostWhatIsLeft();
        EXPECT_EQ(Stored("A3", "Grupa"), "");
        EXPECT_EQ(Stored("A3", "Naziv"), "Bez grupe");
    };
    testsupport::ForEachControlAndWay(lookups, testsupport::LeaveWays(), emptied);
}

TEST_F(LeaveRoadsTest, ARefusalKeepsTheUserOnTheValueWithTheRecordAsItWasOnEveryRoad) {
    ShowEveryKind();
    const std::vector<std::string> before = Records();
    std::vector<std::string> controls = Controls();
    // The key's refusal goes back to the code the visit began with: covered with its own protocol.
    std::erase_if(controls, [this](const std::string& c) {
        return !HasExitChanged(*Named(c.c_str())) || c == "eSifra";
    });
    testsupport::ForEachControlAndWay(
        controls, testsupport::LeaveWays(), [&](const std::string& name, const LeaveWay& way) {
            StartAgain();
            fw::Control& c = *Named(name.c_str());
            if (!Takes(c, way)) return;
            const Change& change = ChangeOf(name);
            int runs = 0;
            React(c, [&](fw::Component&) {
                ++runs;
                throw base::Exception("ne");
            });
            testsupport::ChangeValue(c, change.Typed);
            way.Take(*form, form->eNaziv == &c ? Named("eIme") : form->eNaziv);
            EXPECT_EQ(runs, 1);
            EXPECT_TRUE(form->isVisible()) << "the form stays open";
            EXPECT_EQ(form->ActiveControl(), &c) << "the user stays on the value";
            EXPECT_EQ(Code(), "A3") << "on the record";
            EXPECT_EQ(Records(), before) << "which is as it was";
            EXPECT_FALSE(T().Modified()) << "with nothing of the refused value pending";
        });
}

// A lookup's list (F4) opens on the row nearest to the text and shows that row's code in the edit. Dismissed
// without a pick (Esc, F4 again, a click on another field), it chose nothing: every road that leaves puts the
// value back, however the text was left. A row taken in the list with Enter, also the one it opened on, is
// the user's choice and is stored on every road.
TEST_F(LeaveRoadsTest, AListDismissedWithoutAPickChoosesNothingOnAnyRoad) {
    ShowEveryKind();
    std::vector<std::string> lookups;
    for (const std::string& name : Controls())
        if (dynamic_cast<kit::LookupControl*>(Named(name.c_str()))) lookups.push_back(name);
    ASSERT_EQ(lookups.size(), 3u);
    std::vector<LeaveWay> ways = testsupport::WaysAway();
    // Enter confirms the code shown, as typed.
    std::erase_if(ways, [](const LeaveWay& w) { return w.Road == Road::Enter || w.Road == Road::Arrow; });
    struct Dismissal {
        const char* Name;
        std::function<void(kit::LookupControl&)> Do;
        bool Picks;
    };
    const auto key = [](kit::LookupControl& c, Qt::Key k) { QTest::keyClick(&c.List(), k); };
    const Dismissal dismissals[] = {
        {"Esc", [&](kit::LookupControl& c) { key(c, Qt::Key_Escape); }, false},
        {"F4", [&](kit::LookupControl& c) { key(c, Qt::Key_F4); }, false},
        {"a move and Esc",
         [&](kit::LookupControl& c) {
             key(c, Qt::Key_Down);
             key(c, Qt::Key_Escape);
         },
         false},
        {"a click on another field, and back",
         [&](kit::LookupControl& c) {
             QTest::mouseClick(&form->eNaziv->Widget(), Qt::LeftButton);
             QTest::mouseClick(&c.Widget(), Qt::LeftButton, {}, QPoint(4, c.Height() / 2));
         },
         false},
        {"Enter on the row it opened on", [&](kit::LookupControl& c) { key(c, Qt::Key_Return); }, true},
    };
    int cases = 0;
    for (const Dismissal& d : dismissals)
        cases += testsupport::ForEachControlAndWay(
            lookups, ways, [&](const std::string& name, const LeaveWay& way) {
                SCOPED_TRACE(d.Name);
                StartAgain();
                auto& c = *dynamic_cast<kit::LookupControl*>(Named(name.c_str()));
                const std::string before = Stored("A3", "Grupa");
                ASSERT_EQ(before, "");
                c.SetFocus();
                QTest::keyClick(&c.Widget(), Qt::Key_F4);
                ASSERT_TRUE(c.ListVisible());
                ASSERT_EQ(c.Text(), "G1") << "the nearest row is shown";
                d.Do(c);
                ASSERT_FALSE(c.ListVisible());
                ASSERT_EQ(form->ActiveControl(), &c);
                way.Take(*form, form->eNaziv);
                EXPECT_TRUE(Shown().empty()) << ::testing::PrintToString(Shown());
                PostWhatIsLeft();
                EXPECT_EQ(Stored("A3", "Grupa"), d.Picks ? "1" : before);
                if (!d.Picks && form->isVisible()) {
                    EXPECT_EQ(c.Text(), "") << "the value is shown again";
                }
            });
    EXPECT_GE(cases, 60);
}

// A new record whose code is not typed yet: every control of it takes nothing typed, ticked or chosen, and
// says why once; whatever road then leaves it, nothing is stored.
TEST_F(LeaveRoadsTest, NothingGoesIntoARecordNotMadeYetByAnyControlOrRoad) {
    std::vector<std::string> controls = Controls();
    // The codes make the record.
    std::erase_if(controls, [](const std::string& c) { return c == "eSifra" || c == "eIme"; });
    // A new record begun while the grid has the focus (as its Insert begins one): left without a code, the
    // key field would drop it.
    const auto made = [&] {
        StartAgain();
        form->gSifre->SetFocus();
        T().Append();
        dialogs.Calls.clear();
    };
    made();
    const std::vector<std::string> before = Records();
    testsupport::ForEachControlAndWay(controls, testsupport::WaysAway(),
                                      [&](const std::string& name, const LeaveWay& way) {
                                          made();
                                          fw::Control& c = *Named(name.c_str());
                                          if (!Takes(c, way)) return;
                                          testsupport::ChangeValue(c, ChangeOf(name).Typed);
                                          EXPECT_EQ(Shown(), std::vector<std::string>{kit::NoRecordYetText});
                                          way.Take(*form, form->eSifra);
                                          EXPECT_EQ(Records(), before);
                                          EXPECT_FALSE(T().Modified()) << "nothing of it is pending either";
                                      });
}

} // namespace
} // namespace kittest
