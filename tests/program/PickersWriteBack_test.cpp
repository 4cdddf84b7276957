// Every picker of every form the program opens, as a clerk uses it: the sample workshop staged (with a second
// row in every register), each form opened through the program's own openers, each of its lookups' pickers
// opened by F2 to look, browse back, make and delete a code, or find its list emptied by another station,
// then the picker closed and the form after it (Esc, the close button, "Izlaz", Alt+F4 or the program
// ending). Read back from disk, the field holds what it held, also after its drop-down list was opened and
// dismissed. And one row chosen in each picker is stored.

#include "app/shell/CodeListOpeners.h"
#include "kit/LookupFields.h"
#include "kit/MyDBGrid.h"
#include "registers/CodeListForm.h"
#include "tests/program/ProgramDriver.h"

#include <deque>
#include <iostream>
#include <optional>
#include <set>

namespace {

using namespace programtest;

// What the clerk does in the picker before it closes.
// Meanwhile: a row chosen while another station stores a change of the field's record; Deleted: while it
// deletes the record. Unchosen and OwnChosen: another station stores another value while the picker is open,
// and the clerk closes it with Esc or takes the row of the field's own value.
enum class Scene {
    AtOnce,
    BrowseBack,
    AfterDelete,
    EmptyList,
    Choose,
    Foreign,
    Meanwhile,
    Deleted,
    Unchosen,
    OwnChosen
};
const char* NameOf(Scene scene) {
    static const char* const names[] = {"closed at once",
                                        "browsed back",
                                        "a code made and deleted",
                                        "its list emptied",
                                        "a row chosen",
                                        "a row of another list chosen",
                                        "a row chosen as another station changed the record",
                                        "a row chosen as another station deleted the record",
                                        "nothing chosen as another station changed the record",
                                        "the field's own row chosen as another station changed the record"};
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

// How the clerk leaves the field before the form closes: not at all (the form's close leaves it), or by Tab,
// Enter or a click on another control.
enum class FieldLeave { Stays, Tab, Enter, Click };
const char* NameOf(FieldLeave leave) {
    static const char* const names[] = {"", "left by Tab, then ", "left by Enter, then ",
                                        "left by a click, then "};
    return names[static_cast<int>(leave)];
}

// What the clerk saw and what the disk holds.
struct Visit {
    Visit(Picker p, Scene what, Way how) : P(std::move(p)), What(what), How(how) {}
    Picker P;
    Scene What = Scene::AtOnce;
    Way How = Way::Esc;
    FieldLeave Leave = FieldLeave::Stays;
    Record Rec;
    std::string Before;       // the field's value when F2 was pressed
    std::string Shows;        // the code the field showed
    std::string Chosen;       // the code the clerk chose (Choose)
    std::string ChosenKey;    // its row's key, when the field names rows of the picked table
    std::string OpenedOn;     // the picked row's key when the picker showed
    bool OnCallersRow = true; // the picker opened on the row of the field's value
    bool Shown = false;
    bool Refused = false; // the form refused to close
    bool Checked = false;
    bool Asked = false; // the field asked to make a code
    std::optional<std::vector<std::string>>
        Others; // Deleted: the table's other rows, as the station left them
    std::vector<std::string> Told;
    std::vector<std::string> Held; // the form's tables left in edit, the record held, once the field was left
};

class PickersWriteBack : public programtest::ProgramDriver {
protected:
    PickersWriteBack() {
        Seed();
        fs::copy(Program(), folder.Path() / "pristine", fs::copy_options::recursive);
    }
    // The program folder as staged and seeded, before any visit.
    void StartAfresh() {
        fs::remove_all(Program());
        fs::copy(folder.Path() / "pristine", Program(), fs::copy_options::recursive);
    }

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
        case Scene::Foreign:
            ChooseForeign(picker, c, grid, v);
            break;
        case Scene::Meanwhile:
            Choose(picker, c, grid, v);
            // A change the rules under the tables refuse (an article in use keeps its manufacturer) is none.
            if (!v.ChosenKey.empty() && !ChangeElsewhere(v.Rec, v.ChosenKey)) v.ChosenKey.clear();
            break;
        case Scene::Deleted:
            Choose(picker, c, grid, v);
            if (!v.Chosen.empty()) v.Others = DeleteElsewhere(v.Rec);
            break;
        case Scene::Unchosen:
        case Scene::OwnChosen:
            ChangeWithoutChoice(picker, c, grid, v);
            break;
        }
    }

    // Another station stores another row of the field's list into the record while the picker stands on the
    // row of the field's value; the clerk then closes the picker with Esc or takes that row with Enter.
    void ChangeWithoutChoice(registers::TCodeListForm& picker, kit::LookupControl& c, kit::TMyDBGrid* grid,
                             Visit& v) {
        fw::TDataSet* picked = picker.PickedTable();
        if (!grid || !picked || picked->IsEmpty() || !SameTable(c, picked) || v.OpenedOn != v.Before ||
            v.Before.empty())
            return;
        grid->SetFocus();
        const auto key = [&](Qt::Key k) { QTest::keyClick(fwtest::FocusTarget(picker), k); };
        const auto at = [&] { return KeyOf(picked, c.LookupField()); };
        // Another row of the list, looked at and left: the grid goes back to the field's own row.
        std::string other;
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up}) {
            for (int step = 0; step < 30 && other.empty(); ++step) {
                if (k == Qt::Key_Down ? picked->RecNo() >= picked->RecordCount() : picked->RecNo() <= 1)
                    break;
                key(k);
                if (at() != v.Before && InList(c, *picked)) other = at();
            }
            const Qt::Key back = k == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Down;
            for (int step = 0; step < 60 && at() != v.Before; ++step)
                key(back);
            if (!other.empty()) break;
        }
        if (other.empty() || at() != v.Before || !ChangeElsewhere(v.Rec, other)) return;
        v.ChosenKey = other;
        if (v.What == Scene::OwnChosen) key(Qt::Key_Return);
    }

    // The form's tables left in edit or insert, and the record held where another station cannot change it.
    void LookForHeld(fw::Form& f, Visit& v) {
        for (int i = 0; i < f.ComponentCount(); ++i)
            if (auto* t = dynamic_cast<fw::TTable*>(f.Components(i));
                t && t->Active() && t->State() != fw::dsBrowse)
                v.Held.push_back(t->TableName() + " left in " +
                                 (t->State() == fw::dsEdit ? "edit" : "insert"));
        if (const std::string held = HeldElsewhere(v.Rec); !held.empty())
            v.Held.push_back("the record is held: " + held);
    }

    // Whether another station is refused an edit of the record (the refusal's words), or it is free.
    std::string HeldElsewhere(const Record& r) {
        Station s(Program(), r.Database, r.Table);
        for (s.t.First(); !s.t.Eof(); s.t.Next()) {
            bool same = true;
            for (const auto& [field, key] : r.Key)
                same = same && s.t.FieldByName(field).AsString() == key;
            if (!same) continue;
            try {
                s.t.Edit();
                s.t.Cancel();
                return {};
            } catch (const std::exception& e) {
                if (s.t.State() != fw::dsBrowse) s.t.Cancel();
                return e.what();
            }
        }
        return {};
    }

    // Every row of the table, field by field.
    std::vector<std::string> RowsOf(const Record& r) {
        Station s(Program(), r.Database, r.Table);
        std::vector<std::string> rows;
        for (s.t.First(); !s.t.Eof(); s.t.Next()) {
            std::string row;
            for (int i = 0; i < s.t.FieldCount(); ++i)
                row += s.t.Fields(i).AsString() + "|";
            rows.push_back(row);
        }
        return rows;
    }

    // Another station deletes the record; the rows it leaves, none when the rules keep the record.
    std::optional<std::vector<std::string>> DeleteElsewhere(const Record& r) {
        {
            Station s(Program(), r.Database, r.Table);
            bool deleted = false;
            for (s.t.First(); !s.t.Eof() && !deleted; s.t.Next()) {
                bool same = true;
                for (const auto& [field, key] : r.Key)
                    same = same && s.t.FieldByName(field).AsString() == key;
                if (!same) continue;
                try {
                    s.t.Delete();
                    deleted = true;
                } catch (const std::exception&) {
                    return std::nullopt;
                }
            }
            if (!deleted) return std::nullopt;
        }
        return RowsOf(r);
    }

    // Another station stores the value into the field of the record (another program's open of the table).
    bool ChangeElsewhere(const Record& r, const std::string& value) {
        Station s(Program(), r.Database, r.Table);
        for (s.t.First(); !s.t.Eof(); s.t.Next()) {
            bool same = true;
            for (const auto& [field, key] : r.Key)
                same = same && s.t.FieldByName(field).AsString() == key;
            if (!same) continue;
            try {
                s.t.Edit();
                s.t.FieldByName(r.Field).SetAsString(value);
                s.t.Post();
                return true;
            } catch (const std::exception&) {
                if (s.t.State() != fw::dsBrowse) s.t.Cancel();
                return false;
            }
        }
        return false;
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

    // Down the list to a row the field does not list (a post office of another country).
    void ChooseForeign(registers::TCodeListForm& picker, kit::LookupControl& c, kit::TMyDBGrid* grid,
                       Visit& v) {
        fw::TDataSet* picked = picker.PickedTable();
        if (!grid || !picked || picked->IsEmpty() || !SameTable(c, picked)) return;
        grid->SetFocus();
        // A row of another list other than the one the picker opened on (which is no choice).
        const auto foreign = [&] {
            return !InList(c, *picked) && KeyOf(picked, c.LookupField()) != v.OpenedOn;
        };
        const auto walk = [&](Qt::Key k) {
            while (!foreign() &&
                   (k == Qt::Key_Down ? picked->RecNo() < picked->RecordCount() : picked->RecNo() > 1))
                QTest::keyClick(fwtest::FocusTarget(picker), k);
        };
        walk(Qt::Key_Up);
        walk(Qt::Key_Down);
        if (foreign()) {
            v.Chosen = picker.PickedText();
            return;
        }
        // None: back to the row the picker opened on, which chooses nothing.
        while (KeyOf(picked, c.LookupField()) != v.OpenedOn && picked->RecNo() > 1)
            QTest::keyClick(fwtest::FocusTarget(picker), Qt::Key_Up);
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
                    const bool esc = v.What == Scene::Unchosen || v.What == Scene::OwnChosen;
                    if (p.isVisible()) CloseBy(p, esc ? Way::Esc : v.How);
                },
                &f);
            QTest::keyClick(&c->Widget(), Qt::Key_F2);
            poll.stop();
            if (Ended()) return;
            if (v.Leave != FieldLeave::Stays && !v.ChosenKey.empty()) {
                if (v.Leave == FieldLeave::Click) {
                    fw::Control* next = f.FindNextControl(c, true, true);
                    if (next && next != c) QTest::mouseClick(&next->Widget(), Qt::LeftButton);
                } else {
                    QTest::keyClick(&c->Widget(), v.Leave == FieldLeave::Tab ? Qt::Key_Tab : Qt::Key_Return);
                }
                poll.stop();
                if (Ended()) return;
                LookForHeld(f, v);
            }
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
        for (std::size_t i = told; i < dialogs.Calls.size(); ++i) {
            if (dialogs.Calls[i].Kind == app::DialogKind::Info) v.Told.push_back(dialogs.Calls[i].Text);
            v.Asked = v.Asked || dialogs.Calls[i].Kind == app::DialogKind::Novo;
        }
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

    void Check(Visit& v) {
        v.Checked = true;
        const std::string what =
            v.P.Name() + " " + NameOf(v.What) + ", " + NameOf(v.Leave) + "closed by " + NameOf(v.How);
        if (!v.Shown) return faults.push_back(what + ": no picker");
        if (!v.OnCallersRow)
            faults.push_back(what + ": the picker opened on " + v.OpenedOn + ", not on " + v.Before);
        // A choice the form refuses with a word keeps it open with the choice: the clerk mends or drops it.
        if (v.Refused &&
            !((v.What == Scene::Choose || v.What == Scene::Meanwhile || v.What == Scene::Deleted) &&
              !v.Told.empty()))
            faults.push_back(what + ": the form refused to close");
        const std::string after = Stored(v.Rec);
        if (v.What == Scene::Choose && v.Chosen.empty()) return faults.push_back(what + ": no row to choose");
        if (v.What == Scene::Foreign) {
            if (v.Chosen.empty()) return;
            ++foreignRows;
            const bool told = !v.Told.empty() && v.Told.front().rfind("Odabrana šifra " + v.Chosen, 0) == 0;
            if (after != v.Before || !told || v.Asked)
                faults.push_back(what + ": " + v.Chosen + " " + v.Before + " -> " + after +
                                 (told ? "" : ", not told") + (v.Asked ? ", asked to make it" : ""));
            return;
        }
        if (v.What == Scene::Deleted) {
            if (!v.Others) return;
            ++deletedMeanwhile;
            // Told that the record went; the form shows another, and nothing of the visit lands in it: every
            // other row stays as the station left it. (A form that keeps a record of its own for the owner
            // row still shown, an article's for its code, may make it anew with the value chosen.)
            const std::vector<std::string> rows = RowsOf(v.Rec);
            std::string changed;
            for (const std::string& r : *v.Others)
                if (std::find(rows.begin(), rows.end(), r) == rows.end()) changed += " [" + r + "]";
            if (!changed.empty())
                faults.push_back(what + ": the other rows of " + v.Rec.Table + " changed:" + changed);
            return;
        }
        if (v.What == Scene::Unchosen || v.What == Scene::OwnChosen) {
            if (v.ChosenKey.empty()) return;
            ++keptMeanwhile;
            // Nobody chose a value: the other station's stays, and neither the form nor the record is held
            // once the field or the form is left.
            if (after != v.ChosenKey)
                faults.push_back(what + ": " + v.Rec.Table + "." + v.Rec.Field + " " + v.Before +
                                 ", stored by another station as " + v.ChosenKey + ", -> " + after);
            for (const std::string& h : v.Held)
                faults.push_back(what + ": " + h);
            if (const std::string held = HeldElsewhere(v.Rec); !held.empty())
                faults.push_back(what + ": the record is held after the form closed: " + held);
            return;
        }
        if (v.What == Scene::Meanwhile) {
            if (v.ChosenKey.empty()) return;
            ++changedMeanwhile;
            // Told that the record changed and shown afresh; whatever road leaves the field, the other
            // station's value stays: nobody chose the one the field held before.
            if (after != v.ChosenKey)
                faults.push_back(what + ": " + v.Rec.Table + "." + v.Rec.Field + " " + v.Before +
                                 ", stored by another station as " + v.ChosenKey + ", -> " + after);
            return;
        }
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

    // The key fields whose F2 opens the register their code belongs to (a rate's tariff groups, a label's
    // packing modes): every form's, with the opener's index.
    std::vector<Picker> DiscoverOwnerRegisters() {
        std::vector<Picker> found;
        std::set<std::string> forms;
        RunOnce([&] {
            const std::vector<Opener> all = ProgramOpeners();
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (!all[i].Open) continue;
                WhenShown([&](fw::Form& f) {
                    if (forms.insert(typeid(f).name()).second)
                        for (int k = 0; k < f.ComponentCount(); ++k)
                            if (auto* key = dynamic_cast<kit::TDBKeyField*>(f.Components(k));
                                key && key->OnF2Press)
                                found.push_back({i, typeid(f).name(), key->Name()});
                    CloseBy(f, Way::Esc);
                });
                all[i].Open(app::MainWindow.WinGlavna);
                poll.stop();
            }
        });
        return found;
    }

    // The form's grids over the table the register opened from it stored a row in, each against the rows
    // the table holds: a grid that lists fewer than that was not read again.
    void CheckGridsOver(fw::Form& form, const std::string& table, const std::string& what) {
        for (int i = 0; i < form.ComponentCount(); ++i) {
            auto* grid = dynamic_cast<kit::TMyDBGrid*>(form.Components(i));
            auto* shown = grid && grid->DataSource()
                              ? dynamic_cast<fw::TTable*>(grid->DataSource()->DataSet())
                              : nullptr;
            if (!shown || !shown->Active() || base::UpperCase(shown->TableName()) != table) continue;
            ++gridsChecked;
            if (grid->Model().rowCount() != shown->RecordCount())
                faults.push_back(what + ": " + grid->Name() + " lists " +
                                 std::to_string(grid->Model().rowCount()) + " of " +
                                 std::to_string(shown->RecordCount()) + " rows of " + table);
        }
    }

    // The clerk makes a code in the register opened by the key's F2, closes it the way given, and looks at
    // the form he came from.
    void MakeInOwnerRegister(const Picker& p, Way way) {
        const std::string what = p.Name() + ", a code made, closed by " + NameOf(way);
        bool reached = false;
        WhenShown([&](fw::Form& f) {
            auto* key = dynamic_cast<kit::TDBKeyField*>(f.FindComponent(p.Lookup));
            if (key && key->CanFocus()) key->SetFocus();
            if (!key || f.ActiveControl() != key) return CloseBy(f, Way::Esc);
            std::string table;
            WhenShown(
                [&](fw::Form& r) {
                    auto* reg = dynamic_cast<registers::TCodeListForm*>(&r);
                    kit::TDBKeyField* k = reg ? reg->KeyEdit() : nullptr;
                    if (k && k->CanFocus() && reg->MainTable()) {
                        table = base::UpperCase(reg->MainTable()->TableName());
                        k->SetFocus();
                        k->SelectAll();
                        fwtest::Type(&k->Widget(), "7791");
                        QTest::keyClick(fwtest::FocusTarget(r), Qt::Key_Return);
                    }
                    if (r.isVisible()) CloseBy(r, way);
                },
                &f);
            QTest::keyClick(&key->Widget(), Qt::Key_F2);
            poll.stop();
            reached = !table.empty();
            if (reached) CheckGridsOver(f, table, what);
            CloseBy(f, Way::Esc);
        });
        ProgramOpeners()[p.Opener].Open(app::MainWindow.WinGlavna);
        poll.stop();
        if (!reached) faults.push_back(what + ": no register to make a code in");
    }

    // The clerk empties the lookup, opens its list (F4) on the row nearest to nothing, moves in it and
    // closes it with Esc, then closes the form the way given: the field holds what it held.
    void DismissList(const Picker& p, Way way) {
        const std::string what = p.Name() + ", its list dismissed, closed by " + NameOf(way);
        Record rec;
        std::string before, shown;
        const std::size_t told = dialogs.Calls.size();
        WhenShown([&](fw::Form& f) {
            kit::LookupControl* c = Reach(f, p.Lookup);
            if (!c) return CloseBy(f, Way::Esc);
            rec = RecordOf(*c);
            before = c->Field()->AsString();
            c->SelectAll();
            QTest::keyClick(&c->Widget(), Qt::Key_Backspace);
            QTest::keyClick(&c->Widget(), Qt::Key_F4);
            if (c->ListVisible()) {
                QTest::keyClick(&c->List(), Qt::Key_Down);
                QTest::keyClick(&c->List(), Qt::Key_Escape);
            }
            // The window system gives the keys back to the edit as the list goes.
            if (QWidget* w = QApplication::focusWidget(); w && w->window() != &f) w->clearFocus();
            c->Widget().setFocus(Qt::PopupFocusReason);
            shown = c->Text();
            CloseBy(f, way);
        });
        ProgramOpeners()[p.Opener].Open(app::MainWindow.WinGlavna);
        poll.stop();
        if (rec.Table.empty()) return faults.push_back(what + ": not reached");
        if (!shown.empty()) ++listsShown;
        for (std::size_t i = told; i < dialogs.Calls.size(); ++i)
            faults.push_back(what + ": told " + dialogs.Calls[i].Text);
        if (const std::string after = Stored(rec); after != before)
            faults.push_back(what + ": " + rec.Table + "." + rec.Field + " " + before + " -> " + after +
                             " (the list showed " + shown + ")");
    }

    void SweepWithoutChoice(std::initializer_list<Way> ways);
    void ExpectNoFaults();

    struct Emptied {
        std::string Database, Table;
        std::vector<std::vector<engine::Value>> Rows;
    };
    std::optional<Emptied> emptied;
    std::vector<std::string> faults;
    int storedChoices = 0;
    int foreignRows = 0;
    int changedMeanwhile = 0;
    int deletedMeanwhile = 0;
    int keptMeanwhile = 0;
    std::vector<std::string> refusedChoices;
    int visits = 0; // a refused close's check belongs to its own visit
    int gridsChecked = 0;
    int listsShown = 0;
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
        for (Visit& v : visits)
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
            // The visit that ended the run is read once the program is gone.
            if (!visits.back().Checked) Check(visits.back());
        }
        first = end;
    }
    EXPECT_EQ(storedChoices + refusedChoices.size(), pickers.size());
    // A record in use keeps some links (a manufacturer's company, a post office's country), told.
    EXPECT_GE(storedChoices, 22);
    for (const std::string& r : refusedChoices)
        std::cerr << "refused: " << r << '\n';
    ExpectNoFaults();
}

// A row another list holds (a post office of another country for a company's post office) is told and not
// written back: the field never asks to make it again.
TEST_F(PickersWriteBack, ARowOfAnotherListIsToldAndNotWrittenBack) {
    const std::vector<Picker> pickers = Discover();
    std::deque<Visit> visits;
    RunOnce([&] {
        for (const Picker& p : pickers) {
            visits.emplace_back(p, Scene::Foreign, Way::Esc);
            Play(visits.back());
        }
    });
    for (Visit& v : visits)
        Check(v);
    EXPECT_GE(foreignRows, 2) << "the post offices of the partners and of the companies";
    ExpectNoFaults();
}

// Another station changes or deletes the field's record while the clerk chooses a row in the picker: the
// write-back is refused with the record shown afresh (or the one shown after it), and no road that then
// leaves the field or closes the form puts back the value it held before, nor writes it into another record
// (the pickers and ways taken in turn, each form afresh). With nothing chosen (Esc), or the row of the value
// the field held, nothing is refused: the other station's value stays all the same, whether the field is left
// by Tab, Enter or a click or the form closes, and neither the form's tables nor the record are left held.
TEST_F(PickersWriteBack, ARecordChangedOrDeletedElsewhereWhileAPickerIsOpenTakesNothingBack) {
    const std::vector<Picker> pickers = Discover();
    const Way ways[] = {Way::Esc, Way::CloseButton, Way::Izlaz, Way::AltF4, Way::ProgramEnds};
    std::deque<Visit> visits;
    // Form by form from the staged folder, its last field first, as the rows chosen above.
    for (std::size_t first = 0; first < pickers.size();) {
        std::size_t end = first;
        while (end < pickers.size() && pickers[end].Opener == pickers[first].Opener)
            ++end;
        std::vector<Picker> form(pickers.rbegin() + static_cast<long>(pickers.size() - end),
                                 pickers.rbegin() + static_cast<long>(pickers.size() - first));
        StartAfresh();
        for (std::size_t next = 0; next < form.size();) {
            RunOnce([&] {
                for (; next < form.size() && !Ended(); ++next) {
                    visits.emplace_back(form[next], Scene::Meanwhile, ways[visits.size() % std::size(ways)]);
                    Play(visits.back());
                    if (!Ended()) Check(visits.back());
                }
            });
            if (!visits.back().Checked) Check(visits.back());
        }
        first = end;
    }
    // A record deleted takes its form's other fields with it: each picker from the staged folder.
    for (std::size_t i = 0; i < pickers.size(); ++i) {
        StartAfresh();
        visits.emplace_back(pickers[i], Scene::Deleted, ways[i % std::size(ways)]);
        RunOnce([&] { Play(visits.back()); });
        Check(visits.back());
    }
    // Nothing chosen, or the field's own row, as another station stores another value: every road out of
    // the field and the form, each form afresh.
    const std::pair<FieldLeave, Way> leaves[] = {
        {FieldLeave::Tab, Way::Esc},           {FieldLeave::Enter, Way::CloseButton},
        {FieldLeave::Click, Way::Izlaz},       {FieldLeave::Stays, Way::Esc},
        {FieldLeave::Stays, Way::CloseButton}, {FieldLeave::Stays, Way::ProgramEnds}};
    std::size_t kept = 0;
    for (std::size_t first = 0; first < pickers.size();) {
        std::size_t end = first;
        while (end < pickers.size() && pickers[end].Opener == pickers[first].Opener)
            ++end;
        std::vector<Picker> form(pickers.rbegin() + static_cast<long>(pickers.size() - end),
                                 pickers.rbegin() + static_cast<long>(pickers.size() - first));
        StartAfresh();
        for (std::size_t next = 0; next < 2 * form.size();) {
            RunOnce([&] {
                for (; next < 2 * form.size() && !Ended(); ++next, ++kept) {
                    const auto [leave, way] = leaves[kept % std::size(leaves)];
                    visits.emplace_back(form[next / 2], next % 2 ? Scene::OwnChosen : Scene::Unchosen, way);
                    visits.back().Leave = leave;
                    Play(visits.back());
                    if (!Ended()) Check(visits.back());
                }
            });
            if (!visits.back().Checked) Check(visits.back());
        }
        first = end;
    }
    EXPECT_GE(changedMeanwhile, 40);
    EXPECT_GE(deletedMeanwhile, 10);
    EXPECT_GE(keptMeanwhile, 40);
    ExpectNoFaults();
}

// A lookup's list opened and closed with Esc chose nothing: on every form, the field is stored as it was
// whichever way the form closes.
TEST_F(PickersWriteBack, AListDismissedOnEveryFormChangesNothing) {
    const std::vector<Picker> lookups = Discover();
    const Way ways[] = {Way::Esc, Way::CloseButton, Way::Izlaz, Way::AltF4};
    RunOnce([&] {
        for (std::size_t i = 0; i < lookups.size() && !Ended(); ++i)
            DismissList(lookups[i], ways[i % std::size(ways)]);
    });
    EXPECT_GE(listsShown, 22);
    ExpectNoFaults();
}

// A code made in the register a key's F2 opens (a tariff group from the rates, a packing mode from its
// labels) is listed by the form the clerk comes back to, whichever way the register closed.
TEST_F(PickersWriteBack, AFormShownAgainListsWhatTheRegisterItOpenedStored) {
    const std::vector<Picker> keys = DiscoverOwnerRegisters();
    EXPECT_GE(keys.size(), 7u) << "the rates, labels, quantities, packing modes and subgroups";
    const Way ways[] = {Way::Esc, Way::CloseButton, Way::Izlaz, Way::AltF4};
    RunOnce([&] {
        for (std::size_t i = 0; i < keys.size() && !Ended(); ++i)
            MakeInOwnerRegister(keys[i], ways[i % std::size(ways)]);
    });
    EXPECT_GE(gridsChecked, 7);
    ExpectNoFaults();
}

} // namespace
