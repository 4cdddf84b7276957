// The work-order form of the staged sample walked at random as clerks walk it: keys and text in the fields
// of both pages left by Enter, Tab, Shift+Tab, Esc or a click, clicks on the grids' rows, the buttons, new
// and deleted items, the pages switched and the form closed by every road; between the steps another
// station's datasets on the same folder change, add, renumber, hold and delete items, add and delete orders
// and change their colours (also while a copy is in the designer). After every step the tables are read back
// from disk: every copy is its item's and cut from its colour's profiles, every total its items' sum,
// "Optimizacija" stands only over what its run was made from, the items are numbered 1..n after the page is
// left, an item another station holds is never changed (nor its copy, by the designer's "Promjena tipa"),
// nothing lacks its required values once the form is closed, and the form can always be closed.

#include "app/data/DataSetServices.h"
#include "app/data/Settings.h"
#include "app/shell/ScriptedDialogs.h"
#include "app/tables/StageFolder.h"
#include "base/FileSystem.h"
#include "base/ProgramState.h"
#include "fw/ui/Application.h"
#include "kit/MyTable.h"
#include "orders/optima/RadniNalog.h"
#include "orders/workorder/WRadNal.h"
#include "program/SampleWorkshop.h"
#include "program/StageSample.h"
#include "program/Startup.h"
#include "program/WinGlavna.h"
#include "tests/fw/ui/FormTesting.h"
#include "tests/orders/OrderInvariants.h"
#include "tests/support/RandomWalk.h"
#include "tests/support/TempFolder.h"
#include "windows/designer/EditWindow.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using engine::Value;
using testsupport::RandomWalk;
using Rng = RandomWalk::Rng;

int Draw(Rng& rng, int n) {
    return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng));
}
template <class T> const T& Any(Rng& rng, const std::vector<T>& v) {
    return v[static_cast<std::size_t>(Draw(rng, static_cast<int>(v.size())))];
}

// Another station's datasets on the folder's items and orders.
class Stanica {
public:
    Stanica() {
        for (auto [t, ime, indeks] :
             {std::tuple{&stavke, "STAVKERN.DB", "BrojRN;Stavka"}, std::tuple{&nalozi, "RADNINAL.DB", "Code"},
              std::tuple{&sustavi, "WSYSTEM.DB", "Code"}}) {
            t->SetDatabaseName("Lokal");
            t->SetTableName(ime);
            t->SetIndexFieldNames(indeks);
            t->FreeToInsert = t->FreeToModify = t->FreeToDelete = true;
            t->Open();
        }
    }
    ~Stanica() { Pusti(); }

    // What the station did, in words; a refusal of the tables is part of it.
    // `uFormi`: the item the form shows on its items page, which a hold or a delete prefers (one clerk types
    // into the item the other is about to delete).
    std::string Radi(Rng& rng, const fs::path& root,
                     std::optional<std::pair<std::int64_t, std::int64_t>> uFormi) {
        const ordertables::StoredOrders s(root);
        const auto orders = s.Orders();
        if (orders.empty() || Draw(rng, 40) == 0) return NoviNalog(rng);
        auto o = orders.begin();
        std::advance(o, Draw(rng, static_cast<int>(orders.size())));
        std::int64_t rn = o->first;
        const std::vector<std::int64_t> items = s.Items(rn);
        const int what = Draw(rng, 38);
        try {
            if (what == 0) return ObrisiNalog(rn);
            if (what < 5 || items.empty()) return NovaStavka(rng, rn, items.empty() ? 1 : items.back() + 1);
            if (what < 7) return NedovrsenaStavka(rng, rn, items.back() + 1);
            if (what < 9) return PromijeniSustav();
            if (what < 11) return PromijeniBoju(rn);
            std::int64_t n = Any(rng, items);
            if (what < 22 && uFormi && Draw(rng, 2)) std::tie(rn, n) = *uFormi;
            if (what < 14) return ObrisiStavku(rn, n);
            if (what < 17) return Prenumeriraj(rn);
            if (what < 22) return Drzi(rn, n);
            return Promijeni(rng, rn, n);
        } catch (const std::exception& e) {
            Odustani();
            return std::string("refused: ") + e.what();
        }
    }

    // The station holds or changes the item this form's clerk works on, as a clerk there does.
    std::string NaStavci(Rng& rng, const fs::path& root, std::int64_t rn, std::int64_t n) {
        try {
            if (Draw(rng, 2)) return Promijeni(rng, rn, n);
            std::string opis = Drzi(rn, n);
            if (Drzana) DrzanaSlika = StavkaSKopijom(root, rn, n);
            return opis;
        } catch (const std::exception& e) {
            Odustani();
            return std::string("refused: ") + e.what();
        }
    }

    // An item's row and its copy's, as stored: what a hold of the item keeps.
    static std::string StavkaSKopijom(const fs::path& root, std::int64_t rn, std::int64_t n) {
        std::string s = ordertables::ItemRow(root, rn, n);
        for (const std::string& k :
             ordertables::RowsOfAll(root, "NWINGL.DB", {"RN", "RNS", "Code", "MaxRight", "MaxBottom"}))
            if (k.rfind(std::to_string(rn) + " " + std::to_string(n) + " ", 0) == 0) s += " copy " + k;
        return s;
    }

    // The item held (in edit) and its row as it was, while the station holds one.
    std::optional<std::pair<std::int64_t, std::int64_t>> Drzana;
    std::string DrzanaSlika;
    void Pusti() {
        Odustani();
        Drzana.reset();
    }

    // The items this station posted with a type and a quantity and is still sizing (its clerk's cursor in
    // "Širina"), by order and price: nobody else's leave may take them away.
    std::map<std::int64_t, std::set<double>> Nedovrsene;
    // Those still stored as the station left them (another station's own change or delete ends the watch).
    // An item gone from an order that kept its count had only a new price typed over the one it is known by.
    std::vector<std::string> NestaleNedovrsene(const fs::path& root, bool zaboravi) {
        std::vector<std::string> f;
        const auto cijene = ordertables::RowsOfAll(root, "STAVKERN.DB", {"BrojRN", "Cijena"});
        const ordertables::StoredOrders s(root);
        for (auto& [rn, skup] : Nedovrsene) {
            const std::size_t broj = s.Items(rn).size();
            for (auto it = skup.begin(); it != skup.end();) {
                const std::string red = std::to_string(rn) + " " + std::to_string(*it);
                if (std::find(cijene.begin(), cijene.end(), red) != cijene.end()) {
                    ++it;
                    continue;
                }
                if (!zaboravi && broj < brojStavki_[rn])
                    f.push_back("order " + std::to_string(rn) + ": another station's item being sized (" +
                                std::to_string(*it) + ") was deleted");
                it = skup.erase(it);
            }
            brojStavki_[rn] = broj;
        }
        return f;
    }

private:
    void Odustani() {
        for (kit::TMyTable* t : {&stavke, &nalozi, &sustavi})
            if (t->State() == fw::dsEdit || t->State() == fw::dsInsert) t->Cancel();
    }
    bool Nadji(std::int64_t rn, std::int64_t n) {
        stavke.Refresh();
        return stavke.FindKey({Value::Int(rn), Value::Int(n)});
    }
    static void Mjere(fw::TDataSet& t, Rng& rng) {
        t.FieldByName("Tip").SetAsInteger(app::sample::TipFix + Draw(rng, 6));
        t.FieldByName("Kolicina").SetAsInteger(1 + Draw(rng, 3));
        t.FieldByName("Sirina").SetAsInteger(700 + 100 * Draw(rng, 10));
        t.FieldByName("Visina").SetAsInteger(900 + 100 * Draw(rng, 12));
        t.FieldByName("Cijena").SetAsFloat(100 + 10 * Draw(rng, 50));
    }
    std::string NovaStavka(Rng& rng, std::int64_t rn, std::int64_t n) {
        stavke.Refresh();
        stavke.Append();
        stavke.FieldByName("BrojRN").SetAsInteger(rn);
        stavke.FieldByName("Stavka").SetAsInteger(n);
        Mjere(stavke, rng);
        // Mostly with its glass; an item without one is not cut whole.
        if (Draw(rng, 8)) stavke.FieldByName("Staklo").SetAsInteger(app::sample::Staklo4164 + Draw(rng, 2));
        stavke.Post();
        return "item " + std::to_string(n) + " added to order " + std::to_string(rn);
    }
    // An item posted with its type and quantity, its sizes still to come.
    std::string NedovrsenaStavka(Rng& rng, std::int64_t rn, std::int64_t n) {
        stavke.Refresh();
        stavke.Append();
        stavke.FieldByName("BrojRN").SetAsInteger(rn);
        stavke.FieldByName("Stavka").SetAsInteger(n);
        stavke.FieldByName("Tip").SetAsInteger(app::sample::TipFix + Draw(rng, 6));
        stavke.FieldByName("Kolicina").SetAsInteger(1);
        const double cijena = 9000 + ++nedovrsenih_;
        stavke.FieldByName("Cijena").SetAsFloat(cijena);
        stavke.Post();
        Nedovrsene[rn].insert(cijena);
        return "item " + std::to_string(n) + " of order " + std::to_string(rn) + " posted without sizes";
    }
    // The buyer changes the sample system's glass deduction in the systems register: every run of its orders
    // is out of date.
    std::string PromijeniSustav() {
        sustavi.Refresh();
        if (!sustavi.FindKey({Value::Int(app::sample::Sistem)})) return "system gone";
        sustavi.Edit();
        fw::TField& f = sustavi.FieldByName("SmanjenjeStakla");
        const long long bilo = f.IsNull() ? 0 : f.AsInteger();
        f.SetAsInteger(bilo == 15 ? 5 : 15);
        sustavi.Post();
        return "system's SmanjenjeStakla " + std::to_string(bilo) + " -> " + f.AsString();
    }

public:
    // The order's colour changed over (white and golden oak are both the sample system's): every copy
    // follows it, and its run is out of date.
    std::string PromijeniBoju(std::int64_t rn) try {
        nalozi.Refresh();
        if (!nalozi.FindKey({Value::Int(rn)})) return "order gone";
        // A colour is changed over, not given to an order still being set up.
        if (nalozi.FieldByName("Sistem").IsNull() || nalozi.FieldByName("Boja").IsNull())
            return "order " + std::to_string(rn) + " has no system or colour yet";
        nalozi.Edit();
        fw::TField& f = nalozi.FieldByName("Boja");
        f.SetAsInteger(!f.IsNull() && f.AsInteger() == app::sample::Bijela ? app::sample::ZlatniHrast
                                                                           : app::sample::Bijela);
        nalozi.Post();
        return "order " + std::to_string(rn) + "'s colour -> " + f.AsString();
    } catch (const std::exception& e) {
        Odustani();
        return std::string("colour refused: ") + e.what();
    }

private:
    std::string Promijeni(Rng& rng, std::int64_t rn, std::int64_t n) {
        if (!Nadji(rn, n)) return "item gone";
        stavke.Edit();
        const char* polje =
            Any(rng, std::vector<const char*>{"Sirina", "Visina", "Cijena", "Kolicina", "Tip", "Staklo"});
        Mjere(stavke, rng);
        stavke.FieldByName("Staklo").SetAsInteger(app::sample::Staklo4164 + Draw(rng, 2));
        for (const char* ostalo : {"Tip", "Kolicina", "Sirina", "Visina", "Cijena", "Staklo"})
            if (std::string(ostalo) != polje)
                stavke.FieldByName(ostalo).SetValue(stavke.FieldByName(ostalo).OldValue());
        // The station's form stores no item without its type.
        if (stavke.FieldByName("Tip").IsNull()) stavke.FieldByName("Tip").SetAsInteger(app::sample::TipFix);
        stavke.Post();
        return std::string("item ") + std::to_string(n) + " of order " + std::to_string(rn) + ": " + polje;
    }
    std::string ObrisiStavku(std::int64_t rn, std::int64_t n) {
        if (!Nadji(rn, n)) return "item gone";
        stavke.Delete();
        return "item " + std::to_string(n) + " of order " + std::to_string(rn) + " deleted";
    }
    // The station's own leave of an order's items: numbered 1..n.
    std::string Prenumeriraj(std::int64_t rn) {
        stavke.Refresh();
        std::int64_t n = 1;
        stavke.SetRange({Value::Int(rn)}, {Value::Int(rn)});
        for (stavke.First(); !stavke.Eof(); ++n) {
            if (stavke.FieldByName("Stavka").AsInteger() != n) {
                stavke.Edit();
                stavke.FieldByName("Stavka").SetAsInteger(n);
                stavke.Post();
            }
            stavke.Next();
        }
        stavke.CancelRange();
        return "items of order " + std::to_string(rn) + " renumbered";
    }
    std::string Drzi(std::int64_t rn, std::int64_t n) {
        if (!Nadji(rn, n)) return "item gone";
        stavke.Edit();
        Drzana = {rn, n};
        return "holds item " + std::to_string(n) + " of order " + std::to_string(rn);
    }
    std::string NoviNalog(Rng& rng) {
        nalozi.Refresh();
        nalozi.Append();
        nalozi.FieldByName("Broj").SetAsInteger(100 + Draw(rng, 100000));
        nalozi.FieldByName("Sistem").SetAsInteger(app::sample::Sistem);
        nalozi.FieldByName("Boja").SetAsInteger(app::sample::Bijela);
        nalozi.Post();
        const std::int64_t rn = nalozi.FieldByName("Code").AsInteger();
        for (int n = 1; n <= 1 + Draw(rng, 3); ++n)
            NovaStavka(rng, rn, n);
        return "order " + std::to_string(rn) + " added with items";
    }
    std::string ObrisiNalog(std::int64_t rn) {
        nalozi.Refresh();
        if (!nalozi.FindKey({Value::Int(rn)})) return "order gone";
        nalozi.Delete();
        return "order " + std::to_string(rn) + " deleted";
    }

    kit::TMyTable stavke, nalozi, sustavi;
    int nedovrsenih_ = 0;
    std::map<std::int64_t, std::size_t> brojStavki_;
};

// The answers of one step: "Da" as drawn, but a question asked again and again (a post tried over and over)
// gets "Ne" after a few, as a clerk stops at last.
class Odgovori : public app::ScriptedDialogs {
public:
    int Preostalo = 4;
    bool AskYesNo(const std::string& text) override {
        const bool da = app::ScriptedDialogs::AskYesNo(text);
        return da && --Preostalo >= 0;
    }
};

class WorkOrderWalk : public ::testing::Test {
protected:
    WorkOrderWalk() {
        if (const char* h = std::getenv("HOME")) oldHome = h;
        setenv("HOME", home.Path().c_str(), 1);
        base::SetDiskSync(false);
    }
    ~WorkOrderWalk() override {
        base::SetDiskSync(true);
        if (oldHome)
            setenv("HOME", oldHome->c_str(), 1);
        else
            unsetenv("HOME");
        base::ResetProgramState();
    }

    orders::TWRadniNalozi* F() const { return orders::RadniNaloziForm.WRadniNalozi; }
    QWidget* Fokus() { return fwtest::FocusTarget(*F()); }
    bool Otvorena() const { return F() && F()->isVisible(); }
    void Otvori(app::TWinGlavna& w) {
        if (Otvorena()) return;
        orders::PrikaziRadneNaloge(&w);
        if (F()) static_cast<void>(QTest::qWaitForWindowActive(F()));
    }
    std::string Odgovor(Rng& rng) {
        dialogs.DefaultAnswer = Draw(rng, 3) != 0;
        dialogs.Preostalo = 4;
        return dialogs.DefaultAnswer ? "(Da) " : "(Ne) ";
    }
    int Stranica() const { return F()->Book->PageIndex(); }

    // Text typed into a field of the page shown, left by a key or a click.
    std::string Tipkaj(Rng& rng) {
        orders::TWRadniNalozi& f = *F();
        struct Polje {
            fw::Control* C;
            std::vector<std::string> Vrijednosti;
        };
        const std::vector<std::string> mjere{"750", "1200",  "800", "-5",  "0",
                                             "",    "99999", "40",  "abc", "2400"};
        const std::vector<Polje> polja =
            Stranica() == 0 ? std::vector<Polje>{{f.eSifra, {"1/2026", "A-7", ""}},
                                                 {f.eNarucioc, {"Horvat", "Kupac d.o.o.", ""}},
                                                 {f.eBoja, {"BI", "ZH", "XX", ""}}}
                            : std::vector<Polje>{{f.eTip, {"FIX", "K1", "K2P", "K2", "BVN", "K1R", "XX", ""}},
                                                 {f.eStaklo, {"IZO-4-16-4", "IZO-4-16-4LE", "XX", ""}},
                                                 {f.eKolicina, {"1", "2", "0", "-1", ""}},
                                                 {f.eSirina, mjere},
                                                 {f.eVisina, mjere},
                                                 {f.eCijena, {"310", "1e308", "12,5", "-3", ""}},
                                                 {f.eStavka, {"1", "2", "9", "30"}}};
        if (Stranica() == 2) return KlikNaRedak(rng);
        const Polje& p = Any(rng, polja);
        if (!p.C->CanFocus()) return p.C->Name() + " cannot take the focus";
        QTest::mouseClick(&p.C->Widget(), Qt::LeftButton);
        // The keys go where the focus is, which a refused leave may have kept elsewhere.
        const std::string u = f.ActiveControl() ? f.ActiveControl()->Name() : std::string("nothing");
        QTest::keyClick(Fokus(), Qt::Key_A, Qt::ControlModifier);
        const std::string v = Any(rng, p.Vrijednosti);
        if (v.empty())
            QTest::keyClick(Fokus(), Qt::Key_Delete);
        else
            fwtest::Type(Fokus(), QString::fromStdString(v));
        const std::string kraj =
            Any(rng, std::vector<std::string>{"Enter", "Tab", "Shift+Tab", "Esc", "click", ""});
        if (kraj == "Enter") QTest::keyClick(Fokus(), Qt::Key_Return);
        if (kraj == "Tab") QTest::keyClick(Fokus(), Qt::Key_Tab);
        if (kraj == "Shift+Tab") QTest::keyClick(Fokus(), Qt::Key_Backtab, Qt::ShiftModifier);
        if (kraj == "Esc") QTest::keyClick(Fokus(), Qt::Key_Escape);
        if (kraj == "click") KlikNaRedak(rng);
        return p.C->Name() + (u == p.C->Name() ? "" : " (in " + u + ")") + " \"" + v + "\" " + kraj;
    }

    // "Promjena tipa" on the item shown: the copy redrawn in the designer, often to another width, and the
    // designer closed saving or not; a save the form refuses keeps the designer open, and it is then closed
    // without saving.
    std::string PromjenaTipa(Rng& rng, Stanica& druga) {
        if (Stranica() != 1) return KlikNaRedak(rng);
        orders::TWRadniNalozi& f = *F();
        // Mostly on a stored item (one with a type and a copy), sometimes on the one being typed.
        std::string opis = Draw(rng, 2) ? KlikNaRedak(rng) + ", " : "";
        if (!Otvorena() || Stranica() != 1) return opis;
        // The other station's clerk at the same item meanwhile.
        if (Draw(rng, 3) == 0 && !druga.Drzana && !f.tStavkeRN->IsEmpty() &&
            f.tStavkeRN->State() == fw::dsBrowse)
            opis += druga.NaStavci(rng, folder.Path(), f.tRadniNal->FieldByName("Code").AsInteger(),
                                   f.tStavkeRN->FieldByName("Stavka").AsInteger()) +
                    ", ";
        if (!f.cPromjena->CanFocus()) return opis + "cPromjena cannot take the focus";
        const std::string sirina = Any(rng, std::vector<std::string>{"", "1000", "1500", "2100", "600"});
        const bool spremi = Draw(rng, 4) != 0;
        // Now and then another station changes the order's colour while the copy is in the designer.
        const std::int64_t bojaUsred =
            Draw(rng, 4) == 0 && !druga.Drzana ? f.tRadniNal->FieldByName("Code").AsInteger() : 0;
        opis += "Promjena tipa";
        // The program shows its forms modally (only the walk keeps the work orders beside the main window).
        const std::uint8_t nacin = app::Settings.CommonSettings.Resources.LoadMode;
        app::Settings.CommonSettings.Resources.LoadMode = app::LoadModeModalKept;
        // The designer runs modally: driven from inside its loop, once it shows, and again while it stays.
        int vidjen = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            windows::TEditWindow* d = windows::EditWindowForm.EditWindow;
            if (!d || !d->isVisible() || !d->isActiveWindow()) return;
            if (++vidjen > 3) {
                walk->Fault("the designer cannot be closed");
                return poll.stop();
            }
            if (vidjen == 1 && bojaUsred) opis += " (" + druga.PromijeniBoju(bojaUsred) + ")";
            if (vidjen == 1 && !sirina.empty()) {
                d->eWidth->SetFocus();
                QWidget* u = fwtest::FocusTarget(*d);
                QTest::keyClick(u, Qt::Key_A, Qt::ControlModifier);
                fwtest::Type(u, QString::fromStdString(sirina));
                QTest::keyClick(u, Qt::Key_Return);
            }
            if (vidjen == 1) opis += " " + d->eWidth->Text() + (spremi ? " saved" : " dropped");
            if (vidjen > 1) opis += ", kept open, dropped";
            dialogs.DefaultAnswer = spremi && vidjen == 1;
            dialogs.Preostalo = 4;
            d->Close();
        });
        poll.start(10);
        if (Draw(rng, 2)) {
            f.cPromjena->SetFocus();
            QTest::keyClick(Fokus(), Qt::Key_Space);
        } else {
            QTest::mouseClick(&f.cPromjena->Widget(), Qt::LeftButton);
        }
        poll.stop();
        app::Settings.CommonSettings.Resources.LoadMode = nacin;
        return opis;
    }

    std::string KlikNaRedak(Rng& rng) {
        if (!Otvorena()) return "form closed";
        kit::TMyDBGrid* g = Stranica() == 0   ? F()->gRadniNal
                            : Stranica() == 1 ? F()->gStavkeRN
                                              : F()->gRNOptima;
        const int redova = g->model()->rowCount();
        if (redova == 0) return "empty grid";
        const int red = Draw(rng, std::min(redova, 12));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                          g->visualRect(g->model()->index(red, 0)).center());
        return "row " + std::to_string(red + 1);
    }

    std::string Gumb(Rng& rng, app::TWinGlavna& w) {
        orders::TWRadniNalozi& f = *F();
        const int s = Stranica();
        const int k = Draw(rng, 8);
        if (s == 0 && k < 3) {
            QTest::keyClick(Fokus(), Qt::Key_Return, Qt::ControlModifier);
            return "Ctrl+Enter (items)";
        }
        if (s == 0 && k == 3) {
            QTest::mouseClick(&f.Optimizacija->Widget(), Qt::LeftButton);
            const std::int64_t rn = f.tRadniNal->Active() ? f.tRadniNal->FieldByName("Code").AsInteger() : 0;
            return std::string("OPTIMIZACIJA I (") +
                   (orders::Optimiziran(static_cast<std::int32_t>(rn)) ? "Da)" : "Ne)");
        }
        if (s == 0 && k == 4) {
            f.cPregledIspisa->SetChecked(false);
            f.PregledIspisa = false;
            kit::TMyBitBtn* b = Draw(rng, 2) ? f.bPonuda : f.bIspisNaloga;
            if (!b->Enabled()) return "print button off";
            b->SetFocus();
            QTest::keyClick(Fokus(), Qt::Key_Space);
            return b->Name();
        }
        if (s == 1 && k < 4) {
            QTest::mouseClick(&f.bNovaStavka->Widget(), Qt::LeftButton);
            return "Nova stavka";
        }
        if (s == 1 && k < 6) {
            f.gStavkeRN->SetFocus();
            QTest::keyClick(Fokus(), Qt::Key_Delete, Qt::ControlModifier);
            Odgovor(rng); // drawn as the recorded seeds have it; the next step draws its own
            return "Ctrl+Del";
        }
        if (k == 6) {
            QTest::keyClick(Fokus(), Qt::Key_F5);
            return "F5";
        }
        if (s != 0 && k == 7) {
            QTest::keyClick(Fokus(), Qt::Key_Escape);
            return "Esc";
        }
        if (s != 0) {
            QTest::mouseClick(&(s == 1 ? f.bNaZaglavlje : f.BitBtn2)->Widget(), Qt::LeftButton);
            return "Na zaglavlje";
        }
        return KlikNaRedak(rng) + (w.isVisible() ? "" : "");
    }

    // The form closed by one of its roads; a close it refuses is tried again with every question answered
    // "Da", and then it must close.
    std::string Zatvori(Rng& rng) {
        const int nacin = Draw(rng, 4);
        const std::string rijeci[] = {"close button", "Alt+F4", "Esc (and Esc)", "program end"};
        if (nacin == 0) F()->close();
        if (nacin == 1) QTest::keyClick(Fokus(), Qt::Key_F4, Qt::AltModifier);
        if (nacin == 2) {
            QTest::keyClick(Fokus(), Qt::Key_Escape);
            if (Otvorena() && Stranica() == 0) QTest::keyClick(Fokus(), Qt::Key_Escape);
        }
        // The program's end stores as a close does; the program would then go, here the form does.
        if (nacin == 3 && F()->StoreBeforeProgramEnds(false)) F()->close();
        std::string opis = rijeci[nacin];
        // A refused close is taken as a clerk takes it: every question answered "Da" and what it says is
        // missing typed in (one value at a time; another station's change told meanwhile costs a try).
        for (int pokusaj = 0; pokusaj < 5 && Otvorena(); ++pokusaj) {
            dialogs.DefaultAnswer = true;
            dialogs.Preostalo = 4;
            const std::string rekao = dialogs.Calls.empty() ? std::string() : dialogs.Calls.back().Text;
            // A value the field cannot take keeps the form open on it: taken back.
            if (rekao.find("Morate unijeti") == std::string::npos && F()->ActiveControl()) {
                QTest::keyClick(Fokus(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(Fokus(), Qt::Key_Delete);
                opis += ", " + F()->ActiveControl()->Name() + " emptied";
            }
            for (const auto& [nedostaje, c, v] :
                 {std::tuple{"Sistem", F()->eSistem, "PROFILPLAST 70"}, std::tuple{"Boja", F()->eBoja, "BI"},
                  std::tuple{"Tip prozora", F()->eTip, "FIX"}})
                if (rekao.find(std::string("Morate unijeti: ") + nedostaje) != std::string::npos &&
                    c->CanFocus()) {
                    c->SetFocus();
                    fwtest::Type(Fokus(), v);
                    QTest::keyClick(Fokus(), Qt::Key_Return);
                    opis += std::string(", ") + nedostaje + " typed";
                }
            F()->close();
            opis += ", closed again";
        }
        if (Otvorena()) {
            std::string stavke;
            for (const std::string& r :
                 ordertables::RowsOfAll(folder.Path(), "STAVKERN.DB",
                                        {"BrojRN", "Stavka", "Tip", "Kolicina", "Sirina", "Visina"}))
                stavke += "\n    " + r;
            walk->Fault("the form cannot be closed; page " + std::to_string(Stranica()) +
                        ", items:" + stavke);
        }
        // Nothing lacks its required values once the form is closed.
        if (!Otvorena()) zatvorena = true;
        return opis;
    }

    // The item's required values: its number and its type (a size may wait); another station's item being
    // filled is that station's.
    std::vector<std::string> Nepotpune(const Stanica& druga) {
        std::vector<std::string> f;
        if (!zatvorena) return f;
        zatvorena = false;
        for (const std::string& r :
             ordertables::RowsOfAll(folder.Path(), "STAVKERN.DB", {"BrojRN", "Cijena", "Stavka", "Tip"})) {
            std::istringstream polja(r);
            std::string rn, cijena, stavka, tip;
            polja >> rn >> cijena >> stavka >> tip;
            const auto n = druga.Nedovrsene.find(std::atoll(rn.c_str()));
            if (n != druga.Nedovrsene.end() && n->second.count(std::atof(cijena.c_str()))) continue;
            if (drzaneNepotpune.count(std::atoll(rn.c_str()))) continue;
            if (stavka == "-" || stavka == "0" || tip == "-" || tip == "0")
                f.push_back("after the close, an item lacks its number or type: " + r);
        }
        // Nor an order its system or colour, which its copies are made in.
        for (const std::string& r :
             ordertables::RowsOfAll(folder.Path(), "RADNINAL.DB", {"Code", "Sistem", "Boja"}))
            if (r.find(" -") != std::string::npos || r.find(" 0") != std::string::npos)
                f.push_back("after the close, an order lacks its system or colour: " + r);
        return f;
    }

    testsupport::TempFolder folder, home;
    std::optional<std::string> oldHome;
    Odgovori dialogs;
    ordertables::RunWatch runs;
    RandomWalk* walk = nullptr;
    bool zatvorena = false;
    // Orders where the form's leave left an item it could not delete, the other station holding it.
    std::set<std::int64_t> drzaneNepotpune;
    // The items page was opened and not yet left (the lists page shown from it included).
    bool posjet = false;

    void Hodaj(std::uint64_t sjeme, int koraka);
};

// The walk's seed, a second one whose clerks change an order's colour while another station holds one of its
// items (and take the colour away as they close), and a third whose other station changes it while the copy
// is in this one's designer.
TEST_F(WorkOrderWalk, RandomClerksLeaveEveryOrderWhole) {
    Hodaj(20260163, 1200);
}
TEST_F(WorkOrderWalk, RandomClerksChangeColoursOfHeldItems) {
    Hodaj(201, 1600);
}
TEST_F(WorkOrderWalk, RandomClerksChangeColoursUnderTheDesigner) {
    Hodaj(82, 2000);
}

void WorkOrderWalk::Hodaj(std::uint64_t sjeme, int koraka) {
    app::StageOptions o;
    o.Sample = app::StageSampleWorkshop;
    app::StageProgramFolder(folder.Path(), o);
    bool walked = false;
    const int code = app::RunProgram(folder.Path(), [&](app::TWinGlavna& w) {
        // The form beside the main window, so that the walk goes on while it is shown.
        app::Settings.CommonSettings.Resources.LoadMode = app::LoadModeModeless;
        RandomWalk rw(sjeme, koraka);
        walk = &rw;
        Stanica druga;
        const fs::path root = folder.Path();
        const auto forma = [&](auto&& korak) {
            return [&, korak](Rng& rng) -> std::string {
                Otvori(w);
                if (!Otvorena()) {
                    rw.Fault("the form did not open");
                    return std::string("the form did not open");
                }
                // The keys and clicks go to the form, as to the window the clerk works in.
                if (!F()->isActiveWindow()) {
                    F()->activateWindow();
                    static_cast<void>(QTest::qWaitForWindowActive(F()));
                }
                if (Stranica() == 0) posjet = false;
                if (Stranica() == 1) posjet = true;
                const bool naStavkama = posjet;
                const std::int64_t rn =
                    F()->tRadniNal->IsEmpty() ? 0 : F()->tRadniNal->FieldByName("Code").AsInteger();
                const std::size_t rekao = dialogs.Calls.size();
                const auto glave = [&] {
                    return ordertables::RowsOfAll(root, "RADNINAL.DB", {"Code", "Sistem", "Boja"});
                };
                const std::vector<std::string> glavePrije =
                    druga.Drzana ? glave() : std::vector<std::string>{};
                // The step runs on the answer drawn after the step before; the next one's is drawn after it
                // (the order the walk's seeds were recorded in), and the step is labelled with its own.
                std::string opis = dialogs.DefaultAnswer ? "(Da) " : "(Ne) ";
                opis += korak(rng);
                Odgovor(rng);
                if (Otvorena())
                    opis += " {page " + std::to_string(Stranica()) + ", items " +
                            std::to_string(static_cast<int>(F()->tStavkeRN->State())) + "}";
                // A leave of the items page that nobody stopped numbers them 1..n.
                bool odbijeno = druga.Drzana.has_value();
                for (std::size_t i = rekao; i < dialogs.Calls.size(); ++i) {
                    const app::DialogCall& c = dialogs.Calls[i];
                    odbijeno = odbijeno || c.Text.find("Slog je") != std::string::npos;
                    // This visit's unfilled item the other station took hold of stays its (told).
                    if (druga.Drzana && c.Text.find("Slog je zaključan") != std::string::npos)
                        drzaneNepotpune.insert(druga.Drzana->first);
                    static const char* const vrste[] = {"", "", "Nema ", "Staro ", "Novo ", "Brisi "};
                    opis += " [" +
                            (c.Text.empty() ? vrste[static_cast<int>(c.Kind)] + c.Caption + " " + c.Code
                                            : c.Text) +
                            "]";
                }
                if (naStavkama && (!Otvorena() || Stranica() == 0)) posjet = false;
                if (naStavkama && !posjet && !odbijeno) {
                    const std::vector<std::int64_t> items = ordertables::StoredOrders(root).Items(rn);
                    for (std::size_t i = 0; i < items.size(); ++i)
                        if (items[i] != static_cast<std::int64_t>(i + 1)) {
                            rw.Fault("the items of order " + std::to_string(rn) +
                                     " are not 1..n after the leave");
                            break;
                        }
                }
                // Another station's item being sized is kept by every road but the user's own delete of it
                // (or a price typed over the one it is known by).
                const bool svoj =
                    opis.find("Ctrl+Del") != std::string::npos || opis.find("eCijena") != std::string::npos;
                for (std::string& f : druga.NestaleNedovrsene(root, svoj))
                    rw.Fault(f);
                // The station's hold ends after the form's step, which could not change the item. A new
                // system or colour of the order takes every copy with it, the held item's too (the holding
                // station's post fits its item in the order as stored).
                if (druga.Drzana) {
                    const auto [rn, n] = *druga.Drzana;
                    const bool prebojeno = glave() != glavePrije;
                    const std::string sada =
                        prebojeno ? ordertables::ItemRow(root, rn, n) : Stanica::StavkaSKopijom(root, rn, n);
                    if (sada != (prebojeno ? druga.DrzanaSlika.substr(0, druga.DrzanaSlika.find(" copy "))
                                           : druga.DrzanaSlika))
                        rw.Fault("the item another station holds changed: " + sada + "; held as " +
                                 druga.DrzanaSlika);
                    druga.Pusti();
                }
                return opis;
            };
        };
        rw.Add("type", 40, forma([&](Rng& rng) { return Tipkaj(rng); }));
        rw.Add("click a row", 10, forma([&](Rng& rng) { return KlikNaRedak(rng); }));
        rw.Add("button", 24, forma([&](Rng& rng) { return Gumb(rng, w); }));
        rw.Add("close", 5, forma([&](Rng& rng) { return Zatvori(rng); }));
        rw.Add("designer", 6, forma([&](Rng& rng) { return PromjenaTipa(rng, druga); }));
        rw.Add("other station", 14, [&](Rng& rng) {
            druga.Pusti();
            std::optional<std::pair<std::int64_t, std::int64_t>> uFormi;
            if (Otvorena() && Stranica() == 1 && !F()->tRadniNal->IsEmpty() && !F()->tStavkeRN->IsEmpty())
                uFormi = {F()->tRadniNal->FieldByName("Code").AsInteger(),
                          F()->tStavkeRN->FieldByName("Stavka").AsInteger()};
            std::string opis = druga.Radi(rng, root, uFormi);
            druga.NestaleNedovrsene(root, true);
            if (druga.Drzana)
                druga.DrzanaSlika = Stanica::StavkaSKopijom(root, druga.Drzana->first, druga.Drzana->second);
            return opis;
        });
        rw.Check([&] { return ordertables::StoredOrders(root).Faults(false); });
        // A run whose input changed stands only while its lists are refused (the registers' changes).
        rw.Check([&] {
            return runs.Check(root, [](std::int64_t rn) {
                return orders::ZastarjeleListe(static_cast<std::int32_t>(rn)) != nullptr;
            });
        });
        rw.Check([&] { return Nepotpune(druga); });
        walked = rw.Run();
        druga.Pusti();
        if (Otvorena()) {
            dialogs.DefaultAnswer = true;
            F()->close();
        }
        // A walk that broke may leave the form refusing its close: the program then must end.
        if (Otvorena())
            fw::Application::Instance().Terminate(true);
        else
            w.Close();
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(walked);
}

} // namespace
