// Every check a form makes when it closes, met on every road of the close (Esc, its close button, "Izlaz",
// Alt+F4, the program asked to end): the refusal is told once, the form stays open with what was typed, and
// once the clerk mends the cause the close stores it. Driven in the whole program on the sample workshop.

#include "orders/workorder/WRadNal.h"
#include "tests/program/ProgramDriver.h"

#include <iostream>

namespace {

using namespace programtest;

constexpr const char* CustomerGone =
    "Kupac kojeg ste izabrali više ne postoji u šifarniku partnera!!!\r\n\r\nPonovite odabir kupca!!!";
constexpr const char* SystemGone =
    "Sistem koji ste izabrali više ne postoji!!!\r\n\r\nPonovite odabir sistema!!!";

// A check met at the close: what the clerk types, what another station does meanwhile, what the check
// tells, and how the clerk mends it.
struct Check {
    const char* Name;
    std::function<void(orders::TWRadniNalozi&, const fs::path&)> Type;
    std::string Told; // how the text told begins
    std::function<void(orders::TWRadniNalozi&)> Mend;
    // What was typed, still on the form.
    std::function<bool(orders::TWRadniNalozi&)> Kept;
};

class CloseRefusals : public ProgramDriver {
protected:
    CloseRefusals() { Station(Program(), "Lokal", "WSYSBOJE.DB").Add({{"Sistem", "71"}, {"Boja", "1"}}); }
    // Another station adds the register's row.
    void Add(const char* table, const std::map<std::string, std::string>& row) {
        Station(Program(), "Lokal", table).Add(row);
    }

    static void Key(fw::Form& f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(fwtest::FocusTarget(f), key, mods);
    }
    // Types over the control's text and leaves it with Enter (or not).
    static void Fill(fw::Form& f, fw::Control& c, const char* text, bool enter = true) {
        c.SetFocus();
        if (auto* e = dynamic_cast<fw::Edit*>(&c)) e->SelectAll();
        fwtest::Type(fwtest::FocusTarget(f), QString::fromUtf8(text));
        if (enter) Key(f, Qt::Key_Return);
    }
    // A new order's header typed from the order list: customer, system and colour settled, the orderer typed.
    static void NewOrder(orders::TWRadniNalozi& f, const char* kupac, const char* sistem,
                         const char* narucioc) {
        f.gRadniNal->SetFocus();
        Key(f, Qt::Key_Insert);
        Fill(f, *f.eKupac, kupac);
        Fill(f, *f.eSistem, sistem);
        Fill(f, *f.eBoja, "BI");
        Fill(f, *f.eNarucioc, narucioc, false);
    }
    // Another station deletes the register's row whose field holds the value.
    void Delete(const char* database, const char* table, const char* field, const char* value) {
        Station s(Program(), database, table);
        for (s.t.First(); !s.t.Eof(); s.t.Next())
            if (s.t.FieldByName(field).AsString() == value) return s.t.Delete();
        ADD_FAILURE() << value << " not in " << table;
    }
    std::vector<std::string> Orders(const char* narucioc) {
        Station s(Program(), "Lokal", "RADNINAL.DB");
        std::vector<std::string> rows;
        for (s.t.First(); !s.t.Eof(); s.t.Next())
            if (s.t.FieldByName("Narucioc").AsString() == narucioc)
                rows.push_back(s.t.FieldByName("Kupac").AsString() + "/" +
                               s.t.FieldByName("Sistem").AsString());
        return rows;
    }

    int visits = 0;

    std::vector<Check> Checks() {
        return {
            {"a customer another station deleted",
             [this](orders::TWRadniNalozi& f, const fs::path&) {
                 Add("SIF_PART.DB", {{"Sifra", "KUPAC-Z"}, {"Partner", "77"}, {"Dobavljac", "K"}});
                 NewOrder(f, "KUPAC-Z", "PROFILPLAST 70", "Narudžba Z");
                 Delete("Lokal", "SIF_PART.DB", "Sifra", "KUPAC-Z");
             },
             CustomerGone, [](orders::TWRadniNalozi& f) { Fill(f, *f.eKupac, "GRADNJA-HORVAT"); },
             [](orders::TWRadniNalozi& f) {
                 return f.tRadniNal->State() == fw::dsInsert && f.eNarucioc->Text() == "Narudžba Z";
             }},
            {"a system another station deleted",
             [this](orders::TWRadniNalozi& f, const fs::path&) {
                 Add("WSYSTEM.DB", {{"Sifra", "PROFILPLAST 71"}, {"Code", "71"}, {"Proizvodi", "2"}});
                 NewOrder(f, "GRADNJA-HORVAT", "PROFILPLAST 71", "Narudžba S");
                 Delete("Lokal", "WSYSTEM.DB", "Sifra", "PROFILPLAST 71");
             },
             SystemGone, [](orders::TWRadniNalozi& f) { Fill(f, *f.eSistem, "PROFILPLAST 70"); },
             [](orders::TWRadniNalozi& f) {
                 return f.tRadniNal->State() == fw::dsInsert && f.eNarucioc->Text() == "Narudžba S";
             }},
        };
    }

    // The check met on the road: told once, the form open with what was typed; mended, the close stores.
    // A modal form closes once the step that asked returns to its loop: what follows is looked at from there.
    void Meet(const Check& c, Way way, std::vector<std::string>& faults) {
        const std::string what = std::string(c.Name) + " by " + NameOf(way);
        const std::size_t told = dialogs.Calls.size();
        bool shown = false;
        // The form is kept between visits: a step left waiting belongs to its own visit only.
        const int visit = ++visits;
        WhenShown([&](fw::Form& form) {
            auto* f = dynamic_cast<orders::TWRadniNalozi*>(&form);
            if (!f) {
                form.close();
                return;
            }
            shown = true;
            c.Type(*f, Program());
            CloseBy(*f, way);
            QTimer::singleShot(50, f, [&, f, visit] {
                if (visit != visits) return;
                std::vector<std::string> texts;
                for (std::size_t i = told; i < dialogs.Calls.size(); ++i)
                    texts.push_back(dialogs.Calls[i].Text);
                if (!f->isVisible()) faults.push_back(what + ": the form closed");
                if (Ended()) faults.push_back(what + ": the program ended");
                if (texts.size() != 1 || texts.front().rfind(c.Told, 0) != 0)
                    faults.push_back(what + ": told " + std::to_string(texts.size()) + " texts" +
                                     (texts.empty() ? "" : ", the first: " + texts.front()));
                if (!f->isVisible() || Ended()) return;
                if (!c.Kept(*f)) faults.push_back(what + ": what was typed is gone");
                // The clerk clicks back into the form.
                f->activateWindow();
                (void)QTest::qWaitForWindowActive(f);
                c.Mend(*f);
                CloseBy(*f, Way::Esc);
                QTimer::singleShot(50, f, [this, f, what, &faults, visit] {
                    if (visit != visits || !f->isVisible()) return;
                    faults.push_back(what + ": mended, the form still does not close");
                    fw::Application::Instance().Terminate(true);
                });
            });
        });
        app::MainWindow.WinGlavnaOpeners.RadniNalozi(app::MainWindow.WinGlavna);
        ++visits;
        poll.stop();
        if (!shown) faults.push_back(what + ": the form did not open");
    }
};

TEST_F(CloseRefusals, ACloseRefusedWithAWordKeepsTheFormOpenWithWhatWasTyped) {
    std::vector<std::string> faults;
    const Way ways[] = {Way::Esc, Way::CloseButton, Way::Izlaz, Way::AltF4, Way::ProgramEnds};
    RunOnce([&] {
        for (const Check& c : Checks())
            for (Way way : ways)
                if (!Ended()) Meet(c, way, faults);
    });
    EXPECT_TRUE(faults.empty());
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    // Each mended order was stored once, with the customer and system it was mended to.
    EXPECT_EQ(Orders("Narudžba Z"), std::vector<std::string>(std::size(ways), "4/1"));
    EXPECT_EQ(Orders("Narudžba S"), std::vector<std::string>(std::size(ways), "4/1"));
}

} // namespace
