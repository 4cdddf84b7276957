// Every picker of every form the program opens, as a clerk uses it: the sample workshop staged (with a second
// row in every register), each form opened through the program's own openers, each of its lookups' pickers
// opened by F2 to look, browse back, make and delete a code, or find its list emptied by another station,
// then the picker closed and the form after it (Esc, the close button, "Izlaz", Alt+F4 or the program
// ending). Read back from disk, the field holds what it held. And one row chosen in each picker is stored.

#include "app/shell/CodeListOpeners.h"
#include "app/shell/ScriptedDialogs.h"
#include "app/tables/StageFolder.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "fw/ui/Application.h"
#include "kit/LookupFields.h"
#include "kit/MyDBGrid.h"
#include "program/StageSample.h"
#include "program/Startup.h"
#include "program/WinGlavna.h"
#include "registers/CodeListForm.h"
#include "tests/fw/ui/FormTesting.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>

namespace {

namespace fs = std::filesystem;

enum class Way { Esc, CloseButton, Izlaz, AltF4, ProgramEnds };
const char* NameOf(Way way) {
    static const char* const names[] = {"Esc", "close button", "Izlaz", "Alt+F4", "program end"};
    return names[static_cast<int>(way)];
}
// What the clerk does in the picker before it closes.
enum class Scene { AtOnce, BrowseBack, AfterDelete, EmptyList, Choose };
const char* NameOf(Scene scene) {
    static const char* const names[] = {"closed at once", "browsed back", "a code made and deleted",
                                        "its list emptied", "a row chosen"};
    return names[static_cast<int>(scene)];
}
constexpr Scene NoChoice[] = {Scene::AtOnce, Scene::BrowseBack, Scene::AfterDelete, Scene::EmptyList};

struct Opener {
    std::string Name;
    std::function<void(fw::Form*)> Open;
};

std::vector<Opener> ProgramOpeners() {
    const app::MainWindowOpeners& o = app::MainWindow.WinGlavnaOpeners;
    std::vector<Opener> list = {{"Artikli", o.Artikli},
                                {"Sistemi", o.Sistemi},
                                {"Grupe", o.GrupeArtikala},
                                {"Boje", o.Boje},
                                {"Parametri", o.ParametriArtikala},
                                {"Radni nalozi", o.RadniNalozi},
                                {"Tipovi", o.Tipovi}};
    for (const std::string& table : app::CodeListTables())
        list.push_back({table, app::CodeListOpenerOf(table)});
    if (const char* only = std::getenv("PICKERS_ONLY"))
        std::erase_if(list, [only](const Opener& o) { return o.Name != only; });
    return list;
}

// A picker: the form's lookup whose F2 opens a code list.
struct Picker {
    std::size_t Opener = 0;
    std::string Form;   // the form's class, once for forms that several openers share
    std::string Lookup; // the lookup's name
    std::string Name() const { return ProgramOpeners()[Opener].Name + "." + Lookup; }
};

fs::path FolderOf(const fs::path& program, const std::string& database) {
    const std::string sub = base::UpperCase(database);
    return sub.rfind("GLOBAL", 0) == 0  ? program / "global"
           : sub.rfind("LOKAL", 0) == 0 ? program / "lokal"
                                        : program;
}

// A table of the program folder, opened as another station opens it.
struct Station {
    Station(const fs::path& program, const std::string& database, const std::string& table) {
        t.SetDatabaseName(FolderOf(program, database).string());
        t.SetTableName(table);
        t.Open();
    }
    ~Station() {
        t.SaveChanges();
        t.Close();
    }
    // Changes a field of the row whose field `key` holds `value`.
    void Set(const std::string& key, const std::string& value, const std::string& field,
             const std::string& to) {
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName(key).AsString() == value) {
                t.Edit();
                t.FieldByName(field).SetAsString(to);
                t.Post();
                return;
            }
    }
    // Appends a row of field texts; the new row's "Code".
    std::string Add(const std::map<std::string, std::string>& values) {
        t.Append();
        for (const auto& [field, value] : values)
            t.FieldByName(field).SetAsString(value);
        t.Post();
        fw::TField* code = t.FindField("Code");
        return code ? code->AsString() : std::string();
    }
    fw::TTable t;
};

// The record a lookup edits, to be found on disk again by its primary key.
struct Record {
    std::string Database, Table, Field;
    std::vector<std::pair<std::string, std::string>> Key;
};

Record RecordOf(const kit::LookupControl& c) {
    auto* table = dynamic_cast<fw::TTable*>(c.DataSet());
    Record r{table->DatabaseName(), table->TableName(), c.DataField(), {}};
    table->UpdateIndexDefs();
    for (const fw::TIndexDef& d : table->IndexDefs().List())
        if (d.Options & fw::ixPrimary)
            for (const std::string& f : fw::SplitFieldNames(d.Fields))
                r.Key.emplace_back(f, table->FieldByName(f).AsString());
    return r;
}

// What the clerk saw and what the disk holds.
struct Visit {
    Visit(Picker p, Scene what, Way how) : P(std::move(p)), What(what), How(how) {}
    Picker P;
    Scene What = Scene::AtOnce;
    Way How = Way::Esc;
    Record Rec;
    std::string Before;       // the field's value when F2 was pressed
    std::string Shows;        // the code the field showed
    std::string Chosen;       // the code the clerk chose (Choose)
    std::string ChosenKey;    // its row's key, when the field names rows of the picked table
    std::string OpenedOn;     // the picked row's key when the picker showed
    bool OnCallersRow = true; // the picker opened on the row of the field's value
    bool Shown = false;
    bool Refused = false; // the form refused to close
    std::vector<std::string> Told;
};

class PickersWriteBack : public ::testing::Test {
protected:
    PickersWriteBack() {
        app::StageOptions o;
        o.Sample = app::StageSampleWorkshop;
        app::StageProgramFolder(Program(), o);
        dialogs.DefaultAnswer = true;
        Seed();
        fs::copy(Program(), folder.Path() / "pristine", fs::copy_options::recursive);
    }
    fs::path Program() const { return folder.Path() / "program"; }
    // The program folder as staged and seeded, before any visit.
    void StartAfresh() {
        fs::remove_all(Program());
        fs::copy(folder.Path() / "pristine", Program(), fs::copy_options::recursive);
    }
    ~PickersWriteBack() override { base::ResetProgramState(); }

    // A second row in every register the sample leaves with one or none, a bank, packing modes and a post
    // office of another country.
    void Seed() {
        const fs::path p = Program();
        auto add = [&](const char* table, std::initializer_list<std::map<std::string, std::string>> rows,
                       const char* database = "Global") {
            Station s(p, database, table);
            for (const auto& row : rows)
                s.Add(row);
        };
        add("GOVOR.DB", {{{"Sifra", "EN"}, {"Naziv", "Engleski"}}});
        add("ZEMLJA.DB", {{{"Sifra", "SLOVENIJA"}, {"Govor", "1"}}});
        add("POSTA.DB", {{{"Sifra", "VELIKA GORICA"}, {"Broj", "10410"}, {"Zemlja", "2"}},
                         {{"Sifra", "Split"}, {"Broj", "21000"}, {"Zemlja", "1"}}});
        add("VALUTA.DB", {{{"Sifra", "USD"}, {"Oznaka", "USD"}, {"Naziv", "Dolar"}}});
        for (const char* t : {"DJELATNO.DB", "VRSTE.DB", "GR_AMORT.DB", "GR_REVAL.DB"})
            add(t, {{{"Sifra", "A1"}, {"Naziv", "Prva"}}, {{"Sifra", "B2"}, {"Naziv", "Druga"}}});
        for (const char* t : {"T_POREZA.DB", "T_CARINE.DB"})
            add(t, {{{"Tarifa", "T1"}, {"Naziv", "Prva"}}, {{"Tarifa", "T2"}, {"Naziv", "Druga"}}});
        add("ZIRO_RN.DB", {{{"Sifra", "2340009-1110000001"}}, {{"Sifra", "2402006-1100000002"}}});
        add("KONTA.DB", {{{"Konto", "1000"}, {"Code", "11000"}, {"Naziv", "Blagajna"}},
                         {{"Konto", "2200"}, {"Code", "12200"}, {"Naziv", "Dobavljači"}}});
        std::string banka;
        {
            Station s(p, "Global", "PARTNER.DB");
            banka = s.Add({{"Sifra", "PBZ"}, {"Naziv", "Privredna banka Zagreb"}, {"Zemlja", "1"}});
        }
        add("BANKE.DB", {{{"Sifra", "PBZ"}, {"Partner", banka}}});
        add("PAKUNG.DB", {{{"Jedinica", "2"}, {"Sifra", "SNOP"}},
                          {{"Jedinica", "1"}, {"Sifra", "KUTIJA"}},
                          {{"Jedinica", "1"}, {"Sifra", "PALETA"}},
                          {{"Jedinica", "3"}, {"Sifra", "PLOCA"}},
                          {{"Jedinica", "3"}, {"Sifra", "SANDUK"}}});
        add("ATOMI.DB", {{{"Pakung", "1"}, {"Kolicina", "6"}}});
        add("PODGRUPE.DB", {{{"Partner", "1"}, {"Grupa", "5"}, {"Sifra", "CELIK"}},
                            {{"Partner", "1"}, {"Grupa", "6"}, {"Sifra", "IZO"}}});
        add("WSYSTEM.DB", {{{"Sifra", "PROFILPLAST 82"}, {"Proizvodi", "2"}}}, "Lokal");
        // The order in golden oak (not the first colour) and the first glass in plates (not the first
        // packing).
        Station(p, "Lokal", "RADNINAL.DB").Set("Broj", "1", "Boja", "2");
        Station(p, "Global", "ROBA.DB").Set("Sifra", "IZO-4-16-4", "Pakiranje", "4");
    }

    static bool Ended() { return fw::Application::Instance().Terminated(); }

    // Runs act on the next modal form other than `other` that shows.
    void WhenShown(const std::function<void(fw::Form&)>& act, const fw::Form* other = nullptr) {
        poll.disconnect();
        QObject::connect(&poll, &QTimer::timeout, [this, act, other] {
            fw::Form* f = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = dynamic_cast<fw::Form*>(w); form && form != other && form->isVisible() &&
                                                             form->Modal() &&
                                                             form != app::MainWindow.WinGlavna)
                    f = form;
            if (!f) return;
            poll.stop();
            act(*f);
        });
        poll.start(5);
    }

    void RunOnce(const std::function<void()>& drive) {
        EXPECT_EQ(app::RunProgram(Program(),
                                  [&](app::TWinGlavna& w) {
                                      try {
                                          drive();
                                      } catch (const std::exception& e) {
                                          ADD_FAILURE() << e.what();
                                          fw::Application::Instance().Terminate(true);
                                      }
                                      if (!Ended()) w.Close();
                                  }),
                  0);
    }

    static fw::Button* IzlazOf(fw::Form& form) {
        for (QWidget* w : form.findChildren<QWidget*>())
            if (auto* b = dynamic_cast<fw::Button*>(w); b && b->isVisible() && b->Caption() == "Izlaz")
                return b;
        return nullptr;
    }

    static void CloseBy(fw::Form& form, Way way) {
        QWidget* focus = fwtest::FocusTarget(form);
        switch (way) {
        case Way::Esc:
            // A form on an inner page goes back a page by Esc first.
            for (int i = 0; i < 3 && form.isVisible(); ++i)
                QTest::keyClick(fwtest::FocusTarget(form), Qt::Key_Escape);
            break;
        case Way::CloseButton:
            form.close();
            break;
        case Way::AltF4:
            QTest::keyClick(focus, Qt::Key_F4, Qt::AltModifier);
            break;
        case Way::Izlaz:
            if (fw::Button* b = IzlazOf(form))
                QTest::mouseClick(&b->Widget(), Qt::LeftButton);
            else
                form.close();
            break;
        case Way::ProgramEnds:
            fw::Application::Instance().Terminate();
            break;
        }
    }

    // The lookup on the page a clerk reaches it on, with the focus; null when it cannot take the focus.
    static kit::LookupControl* Reach(fw::Form& form, const std::string& name) {
        auto* c = dynamic_cast<kit::LookupControl*>(form.FindComponent(name));
        if (!c) return nullptr;
        // The header and the items of an order, a system and its colours are a button away from each other.
        for (const char* page : {"bNaZaglavlje", "bZaglavlje", "BitBtn1", "bStavke"})
            if (auto* b = dynamic_cast<fw::Button*>(form.FindComponent(page));
                b && !c->Widget().isVisible() && b->Widget().isVisible())
                b->Click();
        if (!c->Widget().isVisible() || !c->CanFocus() || !c->OnF2Press || !c->Field() ||
            !c->DataSet()->Active() || c->DataSet()->IsEmpty())
            return nullptr;
        c->SetFocus();
        return form.ActiveControl() == c ? c : nullptr;
    }

    // The lookups of the form that a clerk can open a picker from.
    static std::vector<std::string> LookupsOf(fw::Form& form) {
        std::vector<std::string> names;
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* c = dynamic_cast<kit::LookupControl*>(form.Components(i)); c && c->OnF2Press)
                names.push_back(c->Name());
        return names;
    }

    // Every form's pickers: each lookup's F2 that opens a code list.
    std::vector<Picker> Discover() {
        std::vector<Picker> found;
        std::set<std::string> forms;
        RunOnce([&] {
            const std::vector<Opener> all = ProgramOpeners();
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (!all[i].Open) continue;
                WhenShown([&](fw::Form& f) {
                    if (!forms.insert(typeid(f).name()).second) return CloseBy(f, Way::Esc);
                    for (const std::string& name : LookupsOf(f)) {
                        kit::LookupControl* c = Reach(f, name);
                        if (!c) continue;
                        bool picker = false;
                        WhenShown(
                            [&](fw::Form& p) {
                                picker = dynamic_cast<registers::TCodeListForm*>(&p) != nullptr;
                                CloseBy(p, Way::Esc);
                            },
                            &f);
                        QTest::keyClick(&c->Widget(), Qt::Key_F2);
                        poll.stop();
                        const char* only = std::getenv("PICKERS_LOOKUP");
                        if (picker && (!only || ("," + std::string(only) + ",").find("," + name + ",") !=
                                                    std::string::npos))
                            found.push_back({i, typeid(f).name(), name});
                    }
                    CloseBy(f, Way::Esc);
                });
                all[i].Open(app::MainWindow.WinGlavna);
                poll.stop();
            }
        });
        return found;
    }

    static kit::TMyDBGrid* GridOf(registers::TCodeListForm& picker) {
        for (int i = 0; i < picker.ComponentCount(); ++i)
            if (auto* g = dynamic_cast<kit::TMyDBGrid*>(picker.Components(i));
                g && g->DataSource() && g->DataSource()->DataSet() == picker.PickedTable() && g->CanFocus())
                return g;
        return nullptr;
    }
    static std::string KeyOf(const fw::TDataSet* t, const std::string& field) {
        if (!t || t->IsEmpty() || !t->FindField(field)) return {};
        return t->FindField(field)->AsString();
    }
    // The picked row is one of the lookup's list (the post offices of the record's country, say).
    static bool InList(const kit::LookupControl& c, const fw::TDataSet& picked) {
        const fw::TTable* lookup = c.LookupTable();
        const fw::TDataSource* master = lookup ? lookup->MasterSource() : nullptr;
        if (!master || !master->DataSet()) return true;
        const auto from = fw::SplitFieldNames(c.ListMasterFields);
        const auto to = fw::SplitFieldNames(c.ListIndexFields);
        for (std::size_t i = 0; i < std::min(from.size(), to.size()); ++i) {
            const fw::TField* own = master->DataSet()->FindField(from[i]);
            const fw::TField* row = picked.FindField(to[i]);
            if (own && row && own->AsString() != row->AsString()) return false;
        }
        return true;
    }
    bool SameTable(const kit::LookupControl& c, const fw::TDataSet* picked) {
        const auto* p = dynamic_cast<const fw::TTable*>(picked);
        return p && c.LookupTable() &&
               base::UpperCase(p->TableName()) == base::UpperCase(c.LookupTable()->TableName());
    }

    void Play(registers::TCodeListForm& picker, kit::LookupControl& c, Visit& v) {
        fw::TDataSet* picked = picker.PickedTable();
        const std::string field = c.LookupField();
        v.OpenedOn = KeyOf(picked, field);
        // A field showing no code (its row is not in its list) opens the list at its start.
        v.OnCallersRow = v.Shows.empty() || !SameTable(c, picked) || v.OpenedOn == v.Before;
        kit::TMyDBGrid* grid = GridOf(picker);
        auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(fwtest::FocusTarget(picker), k, m);
        };
        switch (v.What) {
        case Scene::AtOnce:
            break;
        case Scene::BrowseBack: {
            // Down past the last row would start a new record.
            if (!grid || picked->IsEmpty() || picked->RecordCount() < 2) break;
            grid->SetFocus();
            const bool last = picked->RecNo() >= picked->RecordCount();
            key(last ? Qt::Key_Up : Qt::Key_Down);
            key(last ? Qt::Key_Down : Qt::Key_Up);
            break;
        }
        case Scene::AfterDelete:
            // A code made in the list and deleted again: the list stands on another row.
            if (kit::TDBKeyField* k = picker.KeyEdit(); k && k->CanFocus()) {
                k->SetFocus();
                k->SelectAll();
                fwtest::Type(&k->Widget(), "7791");
                key(Qt::Key_Return);
                k->SetFocus();
                if (picker.MainTable() && KeyOf(picker.MainTable(), k->DataField()) == "7791")
                    key(Qt::Key_Delete, Qt::ControlModifier);
            }
            break;
        case Scene::EmptyList:
            Empty(picked);
            break;
        case Scene::Choose:
            Choose(picker, c, grid, v);
            break;
        }
    }

    // Down the list (else up) to a row of the field's list other than its value; Enter takes the only row.
    void Choose(registers::TCodeListForm& picker, kit::LookupControl& c, kit::TMyDBGrid* grid, Visit& v) {
        fw::TDataSet* picked = picker.PickedTable();
        if (!grid || !picked || picked->IsEmpty()) return;
        grid->SetFocus();
        const auto fits = [&] {
            return InList(c, *picked) &&
                   (!SameTable(c, picked) || KeyOf(picked, c.LookupField()) != v.Before);
        };
        // Down past the last row would start a new record: the list is walked within its rows.
        const auto atEnd = [&](Qt::Key k) {
            return k == Qt::Key_Down ? picked->RecNo() >= picked->RecordCount() : picked->RecNo() <= 1;
        };
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up})
            for (int step = 0; step < 30 && !(KeyOf(picked, c.LookupField()) != v.OpenedOn && fits());
                 ++step) {
                if (atEnd(k)) break;
                QTest::keyClick(fwtest::FocusTarget(picker), k);
            }
        const auto take = [&] {
            v.Chosen = picker.PickedText();
            if (SameTable(c, picked)) v.ChosenKey = KeyOf(picked, c.LookupField());
        };
        if (KeyOf(picked, c.LookupField()) == v.OpenedOn) {
            if (!fits()) return;
            take();
            // The row shown when the field had none: Enter takes it (and closes the picker).
            QTest::keyClick(fwtest::FocusTarget(picker), Qt::Key_Return);
            return;
        }
        if (fits()) take();
    }

    // Another station empties the picked table; the picker sees it. Put back after the visit.
    void Empty(fw::TDataSet* picked) {
        auto* t = dynamic_cast<fw::TTable*>(picked);
        if (!t) return;
        Station s(Program(), t->DatabaseName(), t->TableName());
        emptied = {t->DatabaseName(), t->TableName(), {}};
        for (s.t.First(); !s.t.Eof(); s.t.Next()) {
            std::vector<engine::Value> row;
            for (int i = 0; i < s.t.FieldCount(); ++i)
                row.push_back(s.t.Fields(i).Value());
            emptied->Rows.push_back(row);
        }
        while (!s.t.IsEmpty()) {
            s.t.First();
            s.t.Delete();
        }
        s.t.SaveChanges();
        t->Refresh();
    }
    void PutBack() {
        if (!emptied) return;
        Station s(Program(), emptied->Database, emptied->Table);
        for (const auto& row : emptied->Rows) {
            s.t.Append();
            for (int i = 0; i < s.t.FieldCount(); ++i)
                s.t.Fields(i).SetValue(row[static_cast<std::size_t>(i)]);
            s.t.Post();
        }
        if (std::getenv("PICKERS_TRACE"))
            std::cerr << "  put back " << emptied->Rows.size() << " rows of " << emptied->Table << ", now "
                      << s.t.RecordCount() << '\n';
        emptied.reset();
    }

    // One visit: the form opened, the picker opened from the lookup, the scene played, the picker and then
    // the form closed the way given.
    void Play(Visit& v) {
        const Opener o = ProgramOpeners()[v.P.Opener];
        if (Ended()) return;
        const std::size_t told = dialogs.Calls.size();
        WhenShown([&](fw::Form& f) {
            kit::LookupControl* c = Reach(f, v.P.Lookup);
            if (!c) return CloseBy(f, Way::Esc);
            v.Rec = RecordOf(*c);
            v.Before = c->Field()->AsString();
            v.Shows = c->Text();
            WhenShown(
                [&](fw::Form& p) {
                    auto* picker = dynamic_cast<registers::TCodeListForm*>(&p);
                    v.Shown = picker != nullptr;
                    if (picker) Play(*picker, *c, v);
                    if (p.isVisible()) CloseBy(p, v.How);
                },
                &f);
            QTest::keyClick(&c->Widget(), Qt::Key_F2);
            poll.stop();
            if (Ended()) return;
            CloseBy(f, v.How);
            QTimer::singleShot(150, &f, [&f, &v, this, visit = ++visits] {
                if (visit != visits || !f.isVisible() || Ended()) return;
                v.Refused = true;
                fw::Application::Instance().Terminate(true);
            });
        });
        o.Open(app::MainWindow.WinGlavna);
        ++visits;
        poll.stop();
        PutBack();
        for (std::size_t i = told; i < dialogs.Calls.size(); ++i)
            if (dialogs.Calls[i].Kind == app::DialogKind::Info) v.Told.push_back(dialogs.Calls[i].Text);
        if (std::getenv("PICKERS_TRACE")) {
            std::cerr << v.P.Name() << " " << NameOf(v.What) << " by " << NameOf(v.How) << ": " << v.Before
                      << " opened on " << v.OpenedOn << (v.Refused ? " REFUSED" : "") << '\n';
            for (std::size_t i = told; i < dialogs.Calls.size(); ++i)
                std::cerr << "   " << int(dialogs.Calls[i].Kind) << " " << dialogs.Calls[i].Text
                          << dialogs.Calls[i].Caption << " " << dialogs.Calls[i].Code << '\n';
        }
    }

    // The field's value on disk, and the code its lookup table shows for it.
    std::string Stored(const Record& r) {
        fw::TTable t;
        t.SetDatabaseName(FolderOf(Program(), r.Database).string());
        t.SetTableName(r.Table);
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            bool same = true;
            for (const auto& [field, value] : r.Key)
                same = same && t.FieldByName(field).AsString() == value;
            if (same) return t.FieldByName(r.Field).AsString();
        }
        return "(no row)";
    }

    void Check(const Visit& v) {
        const std::string what = v.P.Name() + " " + NameOf(v.What) + ", closed by " + NameOf(v.How);
        if (!v.Shown) return faults.push_back(what + ": no picker");
        if (!v.OnCallersRow)
            faults.push_back(what + ": the picker opened on " + v.OpenedOn + ", not on " + v.Before);
        if (v.Refused) faults.push_back(what + ": the form refused to close");
        const std::string after = Stored(v.Rec);
        if (v.What == Scene::Choose && v.Chosen.empty()) return faults.push_back(what + ": no row to choose");
        if (v.What != Scene::Choose) {
            if (after != v.Before)
                faults.push_back(what + ": " + v.Rec.Table + "." + v.Rec.Field + " " + v.Before + " -> " +
                                 after);
            return;
        }
        const bool stored = v.ChosenKey.empty() ? after != v.Before && !after.empty() : after == v.ChosenKey;
        // A choice the form refuses with a word (a type with frames keeps its article) changes nothing.
        if (!stored && after == v.Before && !v.Told.empty())
            return refusedChoices.push_back(what + ": " + v.Told.front());
        if (!stored)
            faults.push_back(what + ": " + v.Chosen + " (" + v.ChosenKey + ") was not stored: " + v.Before +
                             " -> " + after + (v.Told.empty() ? std::string() : " (" + v.Told.front() + ")"));
        else
            ++storedChoices;
    }

    void SweepWithoutChoice(std::initializer_list<Way> ways);
    void ExpectNoFaults();

    testsupport::TempFolder folder;
    app::ScriptedDialogs dialogs;
    QTimer poll;
    struct Emptied {
        std::string Database, Table;
        std::vector<std::vector<engine::Value>> Rows;
    };
    std::optional<Emptied> emptied;
    std::vector<std::string> faults;
    int storedChoices = 0;
    std::vector<std::string> refusedChoices;
    int visits = 0; // a refused close's check belongs to its own visit
};

// Every picker, every scene without a choice, the picker and its form closed the same way.
void PickersWriteBack::SweepWithoutChoice(std::initializer_list<Way> ways) {
    const std::vector<Picker> pickers = Discover();
    EXPECT_GE(pickers.size(), 22u) << "the pickers of the forms the opener knows were reached";
    for (Way way : ways) {
        std::deque<Visit> visits;
        RunOnce([&] {
            for (const Picker& p : pickers)
                for (Scene s : NoChoice) {
                    visits.emplace_back(p, s, way);
                    Play(visits.back());
                }
        });
        for (const Visit& v : visits)
            Check(v);
    }
}

void PickersWriteBack::ExpectNoFaults() {
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
}

TEST_F(PickersWriteBack, APickerClosedWithoutAChoiceByEscOrIzlazChangesNothing) {
    SweepWithoutChoice({Way::Esc, Way::Izlaz});
    ExpectNoFaults();
}

TEST_F(PickersWriteBack, APickerClosedWithoutAChoiceByItsCloseButtonOrAltF4ChangesNothing) {
    SweepWithoutChoice({Way::CloseButton, Way::AltF4});
    ExpectNoFaults();
}

// The program ends while the picker is open: one run a picker, the scenes taken in turn.
TEST_F(PickersWriteBack, APickerOpenWhenTheProgramEndsChangesNothing) {
    const std::vector<Picker> pickers = Discover();
    for (std::size_t i = 0; i < pickers.size(); ++i) {
        Visit v(pickers[i], NoChoice[i % std::size(NoChoice)], Way::ProgramEnds);
        RunOnce([&] { Play(v); });
        Check(v);
    }
    ExpectNoFaults();
}

// One row chosen in each picker (the ways of closing taken in turn) is stored. Each form starts from the
// staged folder: a choice changes what other forms list (another manufacturer of a system has other colours).
TEST_F(PickersWriteBack, ARowChosenInEveryPickerIsStored) {
    const std::vector<Picker> pickers = Discover();
    const Way ways[] = {Way::Esc, Way::CloseButton, Way::Izlaz, Way::AltF4, Way::ProgramEnds};
    std::deque<Visit> visits;
    for (std::size_t first = 0; first < pickers.size();) {
        std::size_t end = first;
        while (end < pickers.size() && pickers[end].Opener == pickers[first].Opener)
            ++end;
        // The form's last field first: a choice may empty the lists of the fields after it (another unit
        // has other packing modes).
        std::vector<Picker> form(pickers.rbegin() + static_cast<long>(pickers.size() - end),
                                 pickers.rbegin() + static_cast<long>(pickers.size() - first));
        StartAfresh();
        for (std::size_t next = 0; next < form.size();) {
            RunOnce([&] {
                for (; next < form.size() && !Ended(); ++next) {
                    visits.emplace_back(form[next], Scene::Choose, ways[visits.size() % std::size(ways)]);
                    Play(visits.back());
                    if (!Ended()) Check(visits.back());
                }
            });
            if (visits.back().How == Way::ProgramEnds) Check(visits.back());
        }
        first = end;
    }
    EXPECT_EQ(storedChoices + refusedChoices.size(), pickers.size());
    EXPECT_LE(refusedChoices.size(), 2u);
    for (const std::string& r : refusedChoices)
        std::cerr << "refused: " << r << '\n';
    ExpectNoFaults();
}

} // namespace
