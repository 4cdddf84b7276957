// Edits on a form while another station deletes or changes the record it shows.
#include "app/data/DataSetServices.h"
#include "base/Text.h"
#include "fw/ui/DBMemo.h"
#include "fw/ui/DBRadioGroup.h"
#include "kit/DBChecker.h"
#include "kit/LookupFields.h"
#include "kit/PercentEdits.h"
#include "kit/RecordMade.h"
#include "tests/kit/CodeListFixture.h"
#include "tests/kit/EveryKindForm.h"
#include "tests/support/LeaveRoads.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <QApplication>
#include <QRadioButton>

namespace kittest {
namespace {

class OtherStationTest : public CodeListTest {
protected:
    OtherStationTest() {
        app::DBMine.MultiUser = true;
        Fill({{"A1", "Prvi"}, {"A3", "N"}, {"A5", "Peti"}});
        Show();
        Type("A3");
        Press(Qt::Key_Return);
    }
    // Another open of the same table, as another station has it.
    template <class F> void OtherStation(F change, const char* code = "A3") {
        fw::TTable t;
        Setup(t, "Global", "SIFRE.DB");
        t.SetIndexFieldNames("Sifra");
        t.Open();
        t.SetKey();
        t.FieldByName("Sifra").SetAsString(code);
        ASSERT_TRUE(t.GotoKey());
        change(t);
    }
    // A new form over the three records, on A3.
    void StartAgainOnA3() {
        form.reset();
        {
            fw::TTable t;
            Setup(t, "Global", "SIFRE.DB");
            t.Open();
            while (!t.IsEmpty())
                t.Delete();
        }
        Fill({{"A1", "Prvi"}, {"A3", "N"}, {"A5", "Peti"}});
        Show();
        Type("A3");
        Press(Qt::Key_Return);
    }
    // A check box on the name: "D" ticked, "N" not.
    kit::TDBChecker* Checker() {
        auto* otkup = new kit::TDBChecker(form.get(), form.get());
        otkup->SetName("cOtkup");
        otkup->SetBounds(10, 100, 150, 24);
        otkup->SetValueChecked("D");
        otkup->SetValueUnchecked("N");
        otkup->SetDataSource(&form->sSifre);
        otkup->SetDataField("Naziv");
        otkup->show();
        return otkup;
    }
};

TEST_F(OtherStationTest, AnEditOfARecordDeletedMeanwhileIsRefusedAndLandsNowhere) {
    ASSERT_EQ(Code(), "A3");
    OtherStation([](fw::TTable& t) { t.Delete(); });
    // A typed value: refused with a word, nothing written into the neighbour.
    form->eNaziv->SetFocus();
    Type("X");
    Press(Qt::Key_Return);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kit::RecordDeletedText}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1=Prvi", "A5=Peti"}));
    // The form shows the record it stands on now.
    EXPECT_EQ(form->eSifra->Text(), Code());
    EXPECT_EQ(form->eNaziv->Text(), T().FieldByName("Naziv").AsString());
    // The dataset's own edit is refused the same way.
    form->eSifra->SetFocus();
    const std::string here = Code();
    OtherStation([](fw::TTable& t) { t.Delete(); }, here.c_str());
    EXPECT_THROW(form->tSifre->Edit(), base::Abort);
    EXPECT_EQ(form->tSifre->State(), fw::dsBrowse);
    EXPECT_NE(Code(), here);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(OtherStationTest, AClickActsOnTheValueTheUserSaw) {
    kit::TDBChecker* otkup = Checker();
    ASSERT_EQ(otkup->State(), fw::CheckBoxState::cbUnchecked);
    // Another station ticks it; this one still shows it unticked and clicks to tick it.
    OtherStation([](fw::TTable& t) {
        t.Edit();
        t.FieldByName("Naziv").SetAsString("D");
        t.Post();
    });
    otkup->SetFocus();
    Press(Qt::Key_Space);
    EXPECT_EQ(Shown(), (std::vector<std::string>{kit::RecordChangedText}));
    EXPECT_EQ(otkup->State(), fw::CheckBoxState::cbChecked) << "the fresh record is shown";
    EXPECT_EQ(form->tSifre->State(), fw::dsBrowse);
    form->eSifra->SetFocus();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1=Prvi", "A3=D", "A5=Peti"})) << "the other tick stays";
    // Clicked again, now on what it shows, the value is set opposite to that.
    QTest::mouseClick(otkup, Qt::LeftButton, {}, QPoint(6, otkup->height() / 2));
    EXPECT_EQ(otkup->State(), fw::CheckBoxState::cbUnchecked);
    form->eNaziv->SetFocus();
    Press(Qt::Key_Escape);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A1=Prvi", "A3=N", "A5=Peti"}));
}

// The last record deleted by another station: the edit says so once in the visit (the set shows no record
// after it, but the user is not told to make one), and nothing lands anywhere.
TEST_F(OtherStationTest, ARecordDeletedMeanwhileIsToldAsDeletedOnceAVisit) {
    for (const char* code : {"A1", "A5"})
        OtherStation([](fw::TTable& t) { t.Delete(); }, code);
    form->tSifre->Refresh();
    ASSERT_EQ(Code(), "A3");
    OtherStation([](fw::TTable& t) { t.Delete(); });
    kit::TDBChecker* otkup = Checker();
    for (fw::Control* control : {static_cast<fw::Control*>(form->eNaziv), static_cast<fw::Control*>(otkup)}) {
        SCOPED_TRACE(control->Name());
        dialogs.Calls.clear();
        control->SetFocus();
        Press(Qt::Key_Space);
        Press(Qt::Key_Space);
        Press(Qt::Key_Return);
        const std::vector<std::string> told =
            control == form->eNaziv ? std::vector<std::string>{kit::RecordDeletedText}
                                    : std::vector<std::string>{kit::NoRecordYetText}; // the set is empty now
        EXPECT_EQ(Shown(), told);
        EXPECT_TRUE(Rows().empty());
    }
}

// Every road that starts an edit or a delete, taken after another station deleted the record shown.
TEST_F(OtherStationTest, NoRoadIntoAnEditLandsOnTheRecordThatMovedUp) {
    struct Road {
        const char* Name;
        std::function<void()> Take;
        bool MayCreate = false; // a new code typed after the refusal may stand; nothing else changes
    };
    const std::vector<Road> roads = {
        {"typed value",
         [&] {
             form->eNaziv->SetFocus();
             Type("X");
             Press(Qt::Key_Return);
         }},
        {"check box",
         [&] {
             Checker()->SetFocus();
             Press(Qt::Key_Space);
         }},
        {"key field rename",
         [&] {
             // The first key is refused with the word; the rest is a code typed over the record shown, and
             // the questions about it name that record: the user declines its rename.
             dialogs.Answer(false); // no new code
             dialogs.Answer(false); // no change of the code shown
             Type("NOVI");
             EXPECT_EQ(form->eSifra->Text(), "OVI") << "the keys after the refusal replace the code shown";
             Press(Qt::Key_Return);
             EXPECT_EQ(Asked().back(), "Staro " + Code() + ">OVI");
             form->eNaziv->SetFocus();
         }},
        {"key field create",
         [&] {
             dialogs.Answer(true);
             Type("NOVI");
             Press(Qt::Key_Return);
             Type("Ime");
             Press(Qt::Key_Return);
         },
         true},
        {"key field Ctrl+Del",
         [&] {
             dialogs.Answer(true);
             Press(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"grid cell",
         [&] {
             form->gSifre->SetOptions(fw::dgEditing | fw::dgTitles | fw::dgIndicator);
             auto& model = form->gSifre->Model();
             model.setData(model.index(model.CurrentRow(), 1), QString("X"), Qt::EditRole);
             form->eSifra->SetFocus();
         }},
        {"grid Ctrl+Del",
         [&] {
             form->gSifre->SetFocus();
             dialogs.Answer(true);
             Press(Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"program's own edit",
         [&] {
             if (app::StartEdit(form->tSifre)) {
                 form->tSifre->FieldByName("Naziv").SetAsString("X");
                 form->tSifre->Post();
             }
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.Name);
        StartAgainOnA3();
        ASSERT_EQ(Code(), "A3");
        form->eSifra->SetFocus();
        OtherStation([](fw::TTable& t) { t.Delete(); });
        dialogs.Calls.clear();
        dialogs.ClearAnswers();
        road.Take();
        std::vector<std::string> shown = Shown();
        std::erase(shown, std::string("Želite li obrisati slog ?"));
        EXPECT_EQ(shown, (std::vector<std::string>{kit::RecordDeletedText}));
        std::vector<std::string> rows = Rows();
        if (road.MayCreate)
            std::erase_if(rows, [](const std::string& r) { return r != "A1=Prvi" && r != "A5=Peti"; });
        EXPECT_EQ(rows, (std::vector<std::string>{"A1=Prvi", "A5=Peti"}));
        // The form shows the record it stands on now, and the user's next try on it is taken and stored.
        EXPECT_EQ(form->eNaziv->Text(), T().FieldByName("Naziv").AsString());
        const std::string fresh = Code();
        EXPECT_EQ(form->eSifra->Text(), fresh);
        dialogs.Calls.clear();
        dialogs.ClearAnswers();
        form->eNaziv->SetFocus();
        Type("Z");
        Press(Qt::Key_Return);
        form->eSifra->SetFocus();
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(T().FieldByName("Naziv").AsString(), "Z");
        if (T().State() == fw::dsEdit) T().Post();
        std::vector<std::string> stored = Rows();
        std::erase(rows, fresh + "=" + (fresh == "A1" ? "Prvi" : "Peti"));
        rows.push_back(fresh + "=Z");
        std::sort(rows.begin(), rows.end());
        if (road.MayCreate)
            std::erase_if(stored, [&](const std::string& r) { return r.starts_with("NOVI="); });
        EXPECT_EQ(stored, rows) << "only the fresh record took the name";
    }
}

// The refresh of another station's delete lands while the user is in the code field (the table moves to a
// neighbour under it): a code typed then is refused, whatever it would have done, and the field starts over
// on the record it shows.
TEST_F(OtherStationTest, ACodeTypedAfterTheRefreshMovedTheFieldsRecordIsRefused) {
    struct Road {
        const char* Name;
        std::vector<bool> Answers; // to "a new code?" and "change the code?", were they asked
        const char* Typed;
    };
    const std::vector<Road> roads = {
        {"rename", {false, true}, "NOVI"},
        {"create", {true}, "NOVI"},
        {"neither", {false, false}, "NOVI"},
        {"another record's code", {}, "A1"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.Name);
        StartAgainOnA3();
        form->eSifra->SetFocus();
        ASSERT_EQ(form->eSifra->Text(), "A3");
        OtherStation([](fw::TTable& t) { t.Delete(); });
        form->tSifre->Refresh();
        const std::string neighbour = Code();
        ASSERT_NE(neighbour, "A3");
        dialogs.Calls.clear();
        dialogs.ClearAnswers();
        for (bool answer : road.Answers)
            dialogs.Answer(answer);
        form->eSifra->SelectAll();
        Type(road.Typed);
        Press(Qt::Key_Return);
        EXPECT_EQ(Asked(), (std::vector<std::string>{std::string("Text ") + kit::RecordDeletedText}))
            << "nothing is asked about the record that is gone";
        EXPECT_EQ(Rows(), (std::vector<std::string>{"A1=Prvi", "A5=Peti"}));
        EXPECT_EQ(Code(), neighbour);
        EXPECT_EQ(form->eSifra->Text(), neighbour);
        // Typed again, now over the record it shows, the code is settled as usual.
        dialogs.Calls.clear();
        dialogs.ClearAnswers();
        dialogs.Answer(false);
        dialogs.Answer(true);
        form->eSifra->SelectAll();
        Type("NOVI");
        Press(Qt::Key_Return);
        form->eNaziv->SetFocus();
        std::vector<std::string> rows = Rows();
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> renamed = {neighbour == "A1" ? "A5=Peti" : "A1=Prvi",
                                            neighbour == "A1" ? "NOVI=Prvi" : "NOVI=Peti"};
        EXPECT_EQ(rows, renamed) << "the record shown was renamed";
        dialogs.ClearAnswers();
    }
}

// The every-kind form among stations.
class HeldRecordTest : public EveryKindTest {
protected:
    HeldRecordTest() {
        app::DBMine.MultiUser = true;
        ShowEveryKind();
    }
    // Another open of the same table, as another station has it.
    template <class F> void OtherStation(F change) {
        fw::TTable t;
        Setup(t, "Global", "SIFRE.DB");
        t.SetIndexFieldNames("Sifra");
        t.Open();
        t.SetKey();
        t.FieldByName("Sifra").SetAsString("A3");
        ASSERT_TRUE(t.GotoKey());
        change(t);
    }
};

// Another station edits the record shown, from before the user enters a control or only after, or the
// table's files are taken away under the open: the first key that would change the record tells the refusal
// once, the keys after it say nothing more, and nothing changes. A lock greys the control and takes no keys;
// files that refuse the write hold no record, and what is typed stays on screen (a check box is not ticked, a
// radio button not chosen).
// Another station that changed the record after the entry: the first key tells so, the visit starts over on
// the fresh record (the next key replaces its value, a leave puts back the fresh value, not the old one).
TEST_F(HeldRecordTest, EveryControlTellsTheLockAtTheFirstRefusedKeyOnce) {
    namespace fs = std::filesystem;
    struct Kind {
        const char* Control;
        QString Keys;            // typed twice; " " ticks a check box; none: a radio button clicked twice
        std::string AfterChange; // shown once Keys were typed over the changed record ("": not an edit)
        const char* StoredAfterChange; // the record once the control is left
        // Changed before the entry, which refuses it: every key typed goes into the fresh record.
        const char* StoredChangedBefore = nullptr; // none: as StoredAfterChange
    };
    const std::vector<Kind> kinds = {
        {"eSifra", "XY", "Y", "A3=Novo/2/PP"},
        {"eIme", "XY", "Y", "A3=Y/2/PP", "A3=XY/2/PP"}, // a name typed is settled by the leave as by Enter
        {"eNaziv", "XY", "Y", "A3=Y/2/PP", "A3=XY/2/PP"},
        {"eGrupaBroj", "13", "3", "A3=Novo/3/PP", "A3=Novo/13/PP"},
        // A lookup's fresh code is selected, so the code typed replaces it.
        {"cGrupa", "G1", "1", "A3=Novo/2/PP", "A3=Novo/1/PP"},
        {"cGrupa2", "G1", "1", "A3=Novo/2/PP", "A3=Novo/1/PP"},
        {"cGrupa3", "G1", "1", "A3=Novo/2/PP", "A3=Novo/1/PP"},
        {"mOpis", "XY", "YPP", "A3=Novo/2/YPP"}, // a memo is entered with the caret at its start
        {"xNaziv", " ", "", "A3=Novo/2/PP"},
        {"rNaziv", "", "", "A3=Novo/2/PP"},
        {"gSifre", "XY", "", "A3=Novo/2/PP"}, // F2 opens the cell editor, the keys go into it
    };
    form->gSifre->SetOptions(fw::dgEditing | fw::dgTitles | fw::dgIndicator);
    enum class Refusal { HeldBefore, HeldAfter, FilesGone };
    const std::vector<std::string> before = Records();
    const std::string lockText = "Slog je zaključan (SIFRE.DB)";
    const std::string goneText = "Datoteka tablice SIFRE.DB više ne postoji ili je zamijenjena";
    const fs::path global = app::WBegin.GlobalFolder;
    const fs::path away = global / "away";
    fs::create_directories(away);
    // Moved away and back: the very files the table has open, gone meanwhile.
    const auto moveFiles = [&](const fs::path& from, const fs::path& to) {
        for (const auto& e : fs::directory_iterator(from))
            if (e.is_regular_file() && base::UpperCase(e.path().filename().string()).rfind("SIFRE.", 0) == 0)
                fs::rename(e.path(), to / e.path().filename());
    };
    // The cell editor is opened as F2 or a double click opens it in a framework grid (F2 in the kit's grids
    // switches the search, and letters typed into them search); the keys go into it, if it opened.
    const auto typeInCell = [&](fw::DBGrid& grid, const QString& keys) {
        static_cast<QAbstractItemView&>(grid).edit(grid.currentIndex());
        if (QApplication::focusWidget() != static_cast<QWidget*>(&grid)) Type(keys);
    };
    for (Refusal refusal : {Refusal::HeldBefore, Refusal::HeldAfter, Refusal::FilesGone}) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.Control) + (refusal == Refusal::HeldAfter ? ", held after the entry"
                                                      : refusal == Refusal::FilesGone ? ", files gone"
                                                                                      : ""));
            fw::Control* any = Named(kind.Control);
            ASSERT_NE(any, nullptr);
            auto* edit = dynamic_cast<fw::Edit*>(any);
            auto* memo = dynamic_cast<fw::Memo*>(any);
            const auto text = [&] { return edit ? edit->Text() : memo ? memo->Text() : std::string(); };
            const auto readOnly = [&] { return edit ? edit->ReadOnly() : memo && memo->ReadOnly(); };
            auto* radio = dynamic_cast<fw::DBRadioGroup*>(any);
            const auto buttons = radio ? radio->findChildren<QRadioButton*>() : QList<QRadioButton*>();
            auto* grid = dynamic_cast<fw::DBGrid*>(any);
            const auto act = [&] {
                if (grid) return typeInCell(*grid, kind.Keys);
                if (!radio) return Type(kind.Keys);
                ASSERT_EQ(buttons.size(), 2);
                buttons[1]->click(); // as a click of the user's: the button checks itself first
            };
            form->eSifra->SetFocus();
            ASSERT_EQ(Code(), "A3");
            dialogs.Calls.clear();
            if (refusal == Refusal::FilesGone) {
                moveFiles(global, away);
                any->SetFocus();
                const std::string entered = text();
                act();
                act();
                std::vector<std::string> told = {goneText};
                EXPECT_EQ(Shown(), told);
                if (edit || memo) {
                    EXPECT_FALSE(readOnly()) << "no other station holds the record";
                    const std::string typed = (kind.Keys + kind.Keys).toStdString();
                    EXPECT_NE(text().find(typed), std::string::npos)
                        << "what is typed stays on screen: " << text() << " (was " << entered << ")";
                    // Typed anew (a lookup's own code, say), Enter tells why again, and the user stays with
                    // what was typed.
                    if (edit) edit->SelectAll();
                    if (memo) memo->selectAll();
                    Type(kind.Keys);
                    Press(Qt::Key_Return);
                    EXPECT_EQ(text(), kind.Keys.toStdString()) << "Enter keeps it";
                    EXPECT_TRUE(any->Focused()) << "Enter does not move on";
                    told.push_back(goneText);
                    EXPECT_EQ(Shown(), told);
                } else if (grid) {
                    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(grid))
                        << "no cell editor opened";
                } else if (radio) {
                    EXPECT_EQ(radio->ItemIndex(), 0) << "a refused choice is not made";
                    EXPECT_FALSE(buttons[1]->isChecked()) << "nor shown";
                } else {
                    EXPECT_EQ(dynamic_cast<kit::TDBChecker*>(any)->State(), fw::CheckBoxState::cbUnchecked)
                        << "a refused toggle does not toggle";
                }
                form->eSifra->SetFocus();
                EXPECT_EQ(Shown(), told) << "leaving says nothing more";
                moveFiles(away, global);
                app::CancelEdit(form->tSifre);
                EXPECT_EQ(Records(), before);
                continue;
            }
            OtherStation([&](fw::TTable& other) {
                if (refusal == Refusal::HeldBefore) other.Edit();
                any->SetFocus();
                if (refusal == Refusal::HeldAfter) other.Edit();
                act();
                act();
                EXPECT_EQ(Shown(), (std::vector<std::string>{lockText}));
                EXPECT_EQ(Records(), before);
                form->eSifra->SetFocus();
                other.Cancel();
            });
            EXPECT_EQ(Shown(), (std::vector<std::string>{lockText})) << "leaving says nothing more";
            EXPECT_EQ(Records(), before);
        }
    }
    for (const bool beforeEntry : {false, true})
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(kind.Control) +
                         (beforeEntry ? ", changed before the entry" : ", changed after the entry"));
            fw::Control* control = Named(kind.Control);
            if (dynamic_cast<fw::DBRadioGroup*>(control)) continue;
            form->eSifra->SetFocus();
            ASSERT_EQ(Code(), "A3");
            dialogs.Calls.clear();
            // What the form shows while the message is up: the record as the other station stored it, in
            // every control, the refused one's own table included.
            struct Watching : app::ScriptedDialogs {
                std::function<void()> OnInfo;
                app::ScriptedDialogs* Record = nullptr;
                void ShowInfo(const std::string& text) override {
                    Record->ShowInfo(text);
                    OnInfo();
                }
            } watching;
            watching.Record = &dialogs;
            std::vector<std::string> whileTold;
            watching.OnInfo = [&] {
                whileTold = {form->eNaziv->Text(), dynamic_cast<fw::Edit&>(*Named("eGrupaBroj")).Text(),
                             dynamic_cast<fw::Memo&>(*Named("mOpis")).Text()};
                for (const char* lookup : {"cGrupa", "cGrupa2", "cGrupa3"})
                    whileTold.push_back(dynamic_cast<fw::Edit&>(*Named(lookup)).Text());
            };
            if (!beforeEntry) control->SetFocus();
            OtherStation([](fw::TTable& other) {
                other.Edit();
                other.FieldByName("Naziv").SetAsString("Novo");
                other.FieldByName("Grupa").SetAsInteger(2);
                other.FieldByName("Opis").SetAsString("PP");
                other.Post();
            });
            if (beforeEntry) control->SetFocus();
            if (auto* grid = dynamic_cast<fw::DBGrid*>(control))
                typeInCell(*grid, kind.Keys);
            else
                Type(kind.Keys);
            EXPECT_EQ(Shown(), (std::vector<std::string>{kit::RecordChangedText}));
            EXPECT_EQ(whileTold, (std::vector<std::string>{"Novo", "2", "PP", "G2", "G2", "G2"}))
                << "the new content is shown";
            // Changed before the entry, the entry itself is refused: the keys go into the fresh record.
            if (!kind.AfterChange.empty() && !beforeEntry) {
                QWidget* typedInto = fwtest::FocusTarget(*form);
                const QString shown =
                    typedInto->property(typedInto->inherits("QPlainTextEdit") ? "plainText" : "text")
                        .toString();
                EXPECT_EQ(shown.toStdString(), kind.AfterChange)
                    << "the key after the refusal replaces the fresh value";
            }
            (control == form->eSifra ? static_cast<fw::Control*>(form->eNaziv) : form->eSifra)->SetFocus();
            if (T().State() == fw::dsEdit)
                T().Post(); // what the leave wrote, stored as the next post stores it
            const char* stored =
                beforeEntry && kind.StoredChangedBefore ? kind.StoredChangedBefore : kind.StoredAfterChange;
            EXPECT_EQ(Records(), (std::vector<std::string>{"A1=Prvi//", stored, "A5=Peti//"}));
            EXPECT_EQ(Shown(), (std::vector<std::string>{kit::RecordChangedText}));
            OtherStation([](fw::TTable& other) {
                other.Edit();
                other.FieldByName("Naziv").SetAsString("N");
                other.FieldByName("Grupa").Clear();
                other.FieldByName("Opis").SetAsString("");
                other.Post();
            });
            form->tSifre->Refresh();
            ASSERT_EQ(Records(), before);
        }
}

// Another station holds the record at the entry, then posts its change and lets it go: the edit that told
// the lock takes the next key without being left, on the record as the other station stored it.
TEST_F(HeldRecordTest, AnEditThatToldTheLockTakesKeysOnceTheRecordIsLetGo) {
    struct Kind {
        const char* Control;
        const char* Stored;
    };
    const std::vector<Kind> kinds = {
        {"eNaziv", "A3=Y/2/"}, {"eIme", "A3=Y/2/"}, {"eGrupaBroj", "A3=Novo/3/"}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.Control);
        auto* edit = dynamic_cast<fw::Edit*>(Named(kind.Control));
        ASSERT_NE(edit, nullptr);
        form->eSifra->SetFocus();
        dialogs.Calls.clear();
        OtherStation([&](fw::TTable& other) {
            other.Edit();
            edit->SetFocus();
            Type("1");
            EXPECT_EQ(Shown(), (std::vector<std::string>{"Slog je zaključan (SIFRE.DB)"}));
            EXPECT_TRUE(edit->ReadOnly());
            other.FieldByName("Naziv").SetAsString("Novo");
            other.FieldByName("Grupa").SetAsInteger(2);
            other.Post();
        });
        Type(kind.Control == std::string("eGrupaBroj") ? "3" : "Y");
        EXPECT_FALSE(edit->ReadOnly());
        EXPECT_EQ(edit->Text(), kind.Control == std::string("eGrupaBroj") ? "3" : "Y");
        form->eSifra->SetFocus();
        if (T().State() == fw::dsEdit) T().Post();
        EXPECT_EQ(Shown(), (std::vector<std::string>{"Slog je zaključan (SIFRE.DB)"}))
            << "nothing more is told";
        EXPECT_EQ(Records(), (std::vector<std::string>{"A1=Prvi//", kind.Stored, "A5=Peti//"}));
        OtherStation([](fw::TTable& other) {
            other.Edit();
            other.FieldByName("Naziv").SetAsString("N");
            other.FieldByName("Grupa").Clear();
            other.Post();
        });
        form->tSifre->Refresh();
    }
}

// Another station changes the record after the user began typing a code into a lookup (the first key found
// the record free): whatever road settles the code, the edit is refused with the word, the code goes
// nowhere, and the lookup shows and keeps the other station's value; Enter leaves the user there to choose
// again on the fresh record.
TEST_F(HeldRecordTest, ACodeTypedAsAnotherStationChangesTheRecordIsRefusedOnEveryRoad) {
    const std::vector<std::string> lookups = {"cGrupa", "cGrupa2", "cGrupa3"};
    const std::vector<testsupport::LeaveWay> ways =
        testsupport::WaysOf({fw::Road::Enter, fw::Road::Tab, fw::Road::Click});
    testsupport::ForEachControlAndWay(
        lookups, ways, [&](const std::string& name, const testsupport::LeaveWay& way) {
            auto* lookup = dynamic_cast<kit::LookupControl*>(Named(name.c_str()));
            ASSERT_NE(lookup, nullptr);
            form->eSifra->SetFocus();
            ASSERT_EQ(Code(), "A3");
            dialogs.Calls.clear();
            lookup->SetFocus();
            lookup->SelectAll();
            Type("G");
            OtherStation([](fw::TTable& other) {
                other.Edit();
                other.FieldByName("Naziv").SetAsString("Novo");
                other.FieldByName("Grupa").SetAsInteger(2);
                other.Post();
            });
            Type("1");
            way.Take(*form, form->eNaziv);
            EXPECT_EQ(Shown(), (std::vector<std::string>{kit::RecordChangedText}));
            if (way.Road == fw::Road::Enter) {
                EXPECT_EQ(form->ActiveControl(), lookup) << "Enter stays to choose again";
                EXPECT_EQ(lookup->Text(), "G2") << "the fresh value is shown";
                form->eSifra->SetFocus();
            }
            EXPECT_EQ(lookup->Text(), "G2");
            if (T().State() == fw::dsEdit) T().Post();
            EXPECT_EQ(Records(), (std::vector<std::string>{"A1=Prvi//", "A3=Novo/2/", "A5=Peti//"}));
            OtherStation([](fw::TTable& other) {
                other.Edit();
                other.FieldByName("Naziv").SetAsString("N");
                other.FieldByName("Grupa").Clear();
                other.Post();
            });
            form->tSifre->Refresh();
        });
}

} // namespace
} // namespace kittest
