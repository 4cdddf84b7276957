// The real program started in a staged program folder: start-up, the main window, shutdown.

#include "app/data/DBMine.h"
#include "app/data/Settings.h"
#include "app/data/WBegin.h"
#include "app/shell/FocusNavigation.h"
#include "app/shell/FormOpener.h"
#include "app/shell/ScriptedDialogs.h"
#include "app/tables/StageFolder.h"
#include "app/tables/TableDefinitions.h"
#include "app/tables/TableFiles.h"
#include "base/Files.h"
#include "base/FileSystem.h"
#include "base/ProgramState.h"
#include "engine/FolderLocks.h"
#include "fw/db/Field.h"
#include "fw/db/Table.h"
#include "fw/ui/Application.h"
#include "fw/ui/Color.h"
#include "fw/ui/Control.h"
#include "fw/ui/StdCtrls.h"
#include "kit/MyForm.h"
#include "kit/O_Plom.h"
#include "program/Startup.h"
#include "program/WinGlavna.h"
#include "registers/Artikli.h"
#include "registers/Grupe.h"
#include "registers/Sif_Boja.h"
#include "tests/support/PretendedMount.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;

class MainWindowTest : public ::testing::Test {
protected:
    ~MainWindowTest() override { base::ResetProgramState(); }

    // Starts the program on the folder; `drive` runs once the main window shows and must close it.
    int Start(const std::function<void(app::TWinGlavna&)>& drive = {}) {
        // Start returns the code app::RunProgram returns for this folder. The tests expect 0 for a
        // run that reached the main window and closed it, 1 when the installation record in
        // "Link.DB" is missing, damaged or empty, and 2 when a data folder or table stops the
        // start. The callback runs only once the main window shows, so ranDrive stays false for
        // every start that ends earlier.
        return app::RunProgram(folder.Path(), [&](app::TWinGlavna& w) {
            // Set before `drive` runs, so a drive that fails an ASSERT and returns early still
            // counts as a start that reached the main window.
            ranDrive = true;
            if (drive) drive(w);
            // The window is closed after every drive, also an empty one, so RunProgram returns
            // instead of waiting for a user; Start() with no drive is a full start followed by a
            // shutdown.
            w.Close();
        });
    }

    // {Open, Changed} of every row of a folder's "OPEN.DB".
    std::map<std::string, std::pair<int, bool>> Register(const std::string& sub) {
        // Keyed by the "File" field, so two rows with the same file name would leave only the
        // later one. An "Open" of 0 is what the tests read as no table held open.
        std::map<std::string, std::pair<int, bool>> rows;
        fw::TTable t;
        // The database is named by its full folder path rather than by "Global" or "Lokal", so the
        // register can be read after the program has closed its own databases.
        t.SetDatabaseName((folder.Path() / sub).string());
        t.SetTableName("OPEN.DB");
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            rows[t.FieldByName("File").AsString()] = {static_cast<int>(t.FieldByName("Open").AsInteger()),
                                                      t.FieldByName("Changed").AsBoolean()};
        return rows;
    }

    // The bytes of every table file but the register's.
    std::map<std::string, std::string> TableFiles() {
        // Keys are "global/NAME" or "lokal/NAME" with the file's bytes. Comparing two snapshots
        // shows whether a start restructured, re-indexed or rewrote any table.
        std::map<std::string, std::string> files;
        for (const char* sub : {"global", "lokal"})
            for (const auto& e : fs::directory_iterator(folder.Path() / sub))
                if (e.path().stem() != "OPEN")
                    files[std::string(sub) + "/" + e.path().filename().string()] =
                        testsupport::ReadFile(e.path());
        return files;
    }

    // A new empty folder for each test; StageProgramFolder fills it, and tests that leave it
    // unstaged see a start with no installation record.
    testsupport::TempFolder folder;
    // The messages the program shows during a start are read back from here through Texts(), and
    // the answers to its questions are queued with Answer(); tests clear Calls before each start
    // they check.
    app::ScriptedDialogs dialogs;
    bool ranDrive = false;
};

// A form opened from the main window: it shows while the main window is hidden.
class TProbe : public kit::TMyForm {
public:
    // Owned by `owner` like any kit form; the openers made in the tests create it through
    // app::OpenForm or fw::CreateForm.
    explicit TProbe(fw::Component* owner) : kit::TMyForm(owner) {
        SetCaption("Probe");
        resize(200, 100);
        // Closes itself once shown modally.
        kit::TMyForm::OnShow = [this](fw::Component&) {
            // Tests that leave this false close the probe themselves, with Escape, once they see
            // it shown.
            if (CloseWhenShown)
                QMetaObject::invokeMethod(
                    this, [this] { SetModalResult(fw::mrCancel); }, Qt::QueuedConnection);
        };
    }
    // Set by the opener's callback before the probe is shown; it is read only in OnShow.
    bool CloseWhenShown = false;
};
// Passed to app::OpenForm as the place for the opened probe; the tests read it during the run, and
// one test expects it to be null again once the program has ended.
TProbe* Probe = nullptr;

// The name is cut at the legal form: the short name is what precedes the blank before the form,
// the form part runs from that blank to the end, and the full name runs to the end of the form.
// For "Lumeno d.o.o., Zagreb" that gives "Lumeno", " d.o.o., Zagreb" and "Lumeno d.o.o.". Capitals
// ("D.D.") and a multi-part form ("s.p.o.") are found the same way.
TEST(SplitCompanyName, SplitsAtTheLegalForm) {
    std::string kratki, oblik, puni;
    app::SplitCompanyName("Lumeno d.o.o., Zagreb", kratki, oblik, puni);
    EXPECT_EQ(kratki, "Lumeno");
    EXPECT_EQ(oblik, " d.o.o., Zagreb");
    EXPECT_EQ(puni, "Lumeno d.o.o.");
    // A form at the very end, as " obrt" here, leaves the full name equal to the whole input.
    app::SplitCompanyName("Stolarija Ivić obrt", kratki, oblik, puni);
    EXPECT_EQ(kratki, "Stolarija Ivić");
    EXPECT_EQ(oblik, " obrt");
    EXPECT_EQ(puni, "Stolarija Ivić obrt");
    app::SplitCompanyName("Čelik D.D. Sisak", kratki, oblik, puni);
    EXPECT_EQ(kratki, "Čelik");
    EXPECT_EQ(oblik, " D.D. Sisak");
    EXPECT_EQ(puni, "Čelik D.D.");
    app::SplitCompanyName("Žarko s.p.o. Split", kratki, oblik, puni);
    EXPECT_EQ(puni, "Žarko s.p.o.");
    EXPECT_EQ(oblik, " s.p.o. Split");
}

// Here the form is either absent or at the start of the input. In both cases the short name keeps
// the whole input and the form part is empty, while the full name is still cut after a form found
// at the start.
TEST(SplitCompanyName, WithoutOrAtTheStartKeepsTheWholeName) {
    // Every output starts as "x", so each expectation also proves that the function writes that
    // output and does not leave it as it was.
    std::string kratki = "x", oblik = "x", puni = "x";
    app::SplitCompanyName("Prozori Šimić", kratki, oblik, puni);
    EXPECT_EQ(kratki, "Prozori Šimić");
    EXPECT_EQ(oblik, "");
    EXPECT_EQ(puni, "Prozori Šimić");
    app::SplitCompanyName(" d.o.o. Zagreb", kratki, oblik, puni);
    EXPECT_EQ(kratki, " d.o.o. Zagreb");
    EXPECT_EQ(oblik, "");
    EXPECT_EQ(puni, " d.o.o.");
    // An empty name empties both names that are checked.
    app::SplitCompanyName("", kratki, oblik, puni);
    EXPECT_EQ(kratki, "");
    EXPECT_EQ(puni, "");
}

// The groups entry opens the own company's article groups over the hidden main window; Esc brings it back.
TEST_F(MainWindowTest, TheGroupsEntryOpensTheArticleGroupsOfTheOwnCompany) {
    // The staged folder holds the own company, whose code is the installation code.
    app::StageProgramFolder(folder.Path());
    std::string caption;
    std::int32_t partner = -1;
    std::string supplier;
    bool mainHidden = false;
    // The groups register shows modally inside Click, and Click returns only when the register has
    // closed. So the drive polls from a timer, which fires inside the modal loop, and reads the
    // register there.
    EXPECT_EQ(Start([&](app::TWinGlavna& w) {
                  ASSERT_TRUE(w.mGrupa->Enabled());
                  QTimer poll;
                  QObject::connect(&poll, &QTimer::timeout, [&] {
                      registers::TSifarnikGrupaArtikli* f = registers::Grupe.SifarnikGrupaArtikli;
                      // Each tick returns until the register exists, is modal and is visible; the
                      // first tick that finds all three stops the timer, so the step runs once.
                      if (!f || !f->Modal() || !f->isVisible()) return;
                      poll.stop();
                      caption = f->Caption().toStdString();
                      partner = f->Partner;
                      supplier =
                          f->tMain->RecordCount() == 1 ? f->tMain->FieldByName("Sifra").AsString() : "";
                      mainHidden = !w.isVisible();
                      // Escape goes to the focused control's widget when there is one, else to the
                      // form itself, so the key reaches whatever handles it on the register.
                      QTest::keyClick(f->ActiveControl() ? &f->ActiveControl()->Widget() : f, Qt::Key_Escape);
                  });
                  poll.start(5);
                  w.mGrupa->Click();
                  // Once Click has returned, the register is closed and the main window has been
                  // shown again.
                  EXPECT_TRUE(w.isVisible());
              }),
              0);
    // Any message during the start or while the register was open fails here, and the first one is
    // printed.
    EXPECT_TRUE(dialogs.Texts().empty()) << dialogs.Texts().front();
    EXPECT_TRUE(mainHidden);
    // The register was opened on the partner that the start found for the installation code.
    EXPECT_EQ(partner, app::WBegin.PodaciPoduzeca.OwnPartner);
    EXPECT_NE(caption.find(" - Šifarnik grupa artikli"), std::string::npos) << caption;
    EXPECT_EQ(supplier, "LUMENO") << "our own company is its own supplier from the start";
}

// The colours entry opens the colours with no supplier or manufacturer given: our own company, which makes
// its colours, is the supplier; the keys alone make a colour with a name in our language.
TEST_F(MainWindowTest, TheColoursEntryMakesAColourWithItsNameByKeys) {
    // The drive first adds the rows the colours register needs: a company row for the own partner
    // and a language that the own company speaks.
    app::StageProgramFolder(folder.Path());
    std::vector<std::string> seen;
    std::vector<std::string> colours, names, codes;
    EXPECT_EQ(Start([&](app::TWinGlavna& w) {
                  ASSERT_TRUE(w.mBoje->Enabled());
                  const std::int32_t own = app::WBegin.PodaciPoduzeca.OwnPartner;
                  {
                      // A "FIRME.DB" row ties the installation code to the own partner, so the own
                      // company can be found as a manufacturer by code.
                      fw::TTable firme;
                      firme.SetDatabaseName("Global");
                      firme.SetTableName("FIRME.DB");
                      firme.Open();
                      firme.Append();
                      firme.FieldByName("Sifra").SetAsString("LUMENO");
                      firme.FieldByName("Partner").SetAsInteger(own);
                      firme.Post();
                      // SaveChanges follows every Post here, so the program's own tables read the
                      // rows while it runs.
                      firme.SaveChanges();
                      // Our company speaks Croatian.
                      fw::TTable govor, sifPart;
                      govor.SetDatabaseName("Global");
                      govor.SetTableName("GOVOR.DB");
                      govor.Open();
                      govor.Append();
                      govor.FieldByName("Sifra").SetAsString("HR");
                      govor.FieldByName("Naziv").SetAsString("Hrvatski");
                      govor.Post();
                      govor.SaveChanges();
                      sifPart.SetDatabaseName("Lokal");
                      sifPart.SetTableName("SIF_PART.DB");
                      sifPart.Open();
                      // Edit works on the record the table opened on. The test takes that record
                      // to be the staged own company's.
                      sifPart.Edit();
                      // "Code" is read after Post, so it is the code the new language row was
                      // given. The same value becomes the company's language in WBegin, which the
                      // colours register labels its names with.
                      sifPart.FieldByName("Govor").SetAsInteger(govor.FieldByName("Code").AsInteger());
                      sifPart.Post();
                      sifPart.SaveChanges();
                      app::WBegin.PodaciPoduzeca.Jezik =
                          static_cast<std::int32_t>(govor.FieldByName("Code").AsInteger());
                  }
                  // Like the groups test, the colours register shows modally inside Click, so
                  // every key is sent from a timer tick inside its modal loop.
                  QTimer poll;
                  QObject::connect(&poll, &QTimer::timeout, [&] {
                      registers::TSifarnikBoja* f = registers::SifBoja.SifarnikBoja;
                      if (!f || !f->Modal() || !f->isVisible()) return;
                      poll.stop();
                      // A key goes to the focused control's widget when there is one, else to the
                      // form.
                      auto key = [f](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                          QTest::keyClick(f->ActiveControl() ? &f->ActiveControl()->Widget() : f, k, m);
                      };
                      // Each character is sent as its Latin-1 key, so only texts made of such
                      // characters can be typed this way; the codes and names typed here are plain
                      // ASCII.
                      auto type = [f](const char* text) {
                          for (const QChar c : QString::fromUtf8(text))
                              QTest::keyClick(&f->ActiveControl()->Widget(), c.toLatin1());
                      };
                      auto active = [f] {
                          return f->ActiveControl() ? f->ActiveControl()->Name() : std::string("-");
                      };
                      // The first two entries record where focus starts and the caption; the
                      // expected vector below lists every entry in order.
                      seen.push_back(active());
                      seen.push_back(f->Caption().toStdString());
                      key(Qt::Key_Tab); // the codes
                      // the save button (the grids come after it): on an empty list it starts the first code
                      key(Qt::Key_End, Qt::ControlModifier);
                      // Ctrl+End takes focus to the save button, and Return there starts a new
                      // code on the still empty list.
                      key(Qt::Key_Return);
                      seen.push_back(active());
                      // The answer is queued before the code is typed, so the question asked when
                      // the code is confirmed is answered yes without a window.
                      dialogs.Answer(true);
                      type("RAL9016");
                      key(Qt::Key_Return);
                      // Focus lands on the name because both codes are closed on a new colour.
                      seen.push_back(active()); // the manufacturer's and our code are closed: the name
                      key(Qt::Key_Return);
                      // The label shows the language the name is entered in: the one set in WBegin
                      // above, named in brackets.
                      seen.push_back(f->GovorLabel->Caption());
                      type("Bijela");
                      key(Qt::Key_Return);
                      // Escape leaves the register; Click then returns and the stored rows are
                      // read below.
                      key(Qt::Key_Escape);
                  });
                  poll.start(5);
                  w.mBoje->Click();
                  // The three colour tables are read after the register has closed, each row
                  // joined by "|" in the order of its field list.
                  for (const auto& [table, index, fields, rows] :
                       {std::tuple{"BOJE.DB", "Code", std::vector<std::string>{"Sifra", "Naziv"}, &colours},
                        std::tuple{"IME_BOJA.DB", "", std::vector<std::string>{"Govor", "Naziv"}, &names},
                        std::tuple{"SIF_BOJA.DB", "", std::vector<std::string>{"Sifra", "Code", "Naziv"},
                                   &codes}}) {
                      fw::TTable t;
                      t.SetDatabaseName("Global");
                      t.SetTableName(table);
                      t.Open();
                      for (t.First(); !t.Eof(); t.Next()) {
                          std::string row;
                          for (const std::string& field : fields)
                              row += (row.empty() ? "" : "|") + t.FieldByName(field).AsString();
                          rows->push_back(row);
                      }
                  }
              }),
              0);
    EXPECT_TRUE(dialogs.Texts().empty()) << dialogs.Texts().front();
    // Focus starts on the companies grid, moves to the code column of the new row, then to the
    // name. The language label names the company's language.
    EXPECT_EQ(seen, (std::vector<std::string>{"gFirme", "Šifarnici boja od dobavljača", "cSifra", "eNaziv",
                                              "(Hrvatski)"}));
    // One colour, with the typed code and name; the manufacturer's code table holds the same code
    // with the colour's code.
    EXPECT_EQ(colours, std::vector<std::string>{"RAL9016|Bijela"});
    // The name row carries the language code read at 543; the expected 1 assumes it is the first
    // language in the staged folder.
    EXPECT_EQ(names, std::vector<std::string>{"1|Bijela"});
    EXPECT_EQ(codes, std::vector<std::string>{"RAL9016|1|Bijela"});
}

// The program makes its code lists at start, hidden, after the main window; the articles entry opens the full
// register on the own company's suppliers, where an article is made by keys with names in two languages.
TEST_F(MainWindowTest, TheArticlesEntryMakesAnArticleWithNamesInTwoLanguages) {
    // Everything before Start writes the staged tables directly by their folder paths, before the
    // program has opened them.
    app::StageProgramFolder(folder.Path());
    auto add = [&](const char* sub, const char* table, const std::vector<std::string>& fields,
                   const std::vector<std::vector<std::string>>& rows) {
        fw::TTable t;
        t.SetDatabaseName((folder.Path() / sub).string());
        t.SetTableName(table);
        t.Open();
        for (const auto& row : rows) {
            t.Append();
            for (std::size_t i = 0; i < fields.size(); ++i)
                t.FieldByName(fields[i]).SetAsString(row[i]);
            t.Post();
        }
        t.SaveChanges();
    };
    // The order of the two appends is the order the expectations at the end rely on: names in
    // language 1 and in language 2.
    add("global", "GOVOR.DB", {"Sifra", "Naziv"}, {{"HR", "hrvatski"}, {"DE", "njemački"}});
    // The own company is a supplier that makes what it sells; it speaks German, the company Croatian.
    std::int64_t own = 0;
    {
        fw::TTable partner;
        partner.SetDatabaseName((folder.Path() / "global").string());
        partner.SetTableName("PARTNER.DB");
        partner.Open();
        partner.Edit();
        partner.FieldByName("Jezik").SetAsInteger(1);
        partner.Post();
        // The own partner's code is read from the edited row, and the article's manufacturer and
        // supplier rows are expected to carry it.
        own = partner.FieldByName("Code").AsInteger();
        partner.SaveChanges();
        fw::TTable sifPart;
        sifPart.SetDatabaseName((folder.Path() / "lokal").string());
        sifPart.SetTableName("SIF_PART.DB");
        sifPart.Open();
        sifPart.Edit();
        sifPart.FieldByName("Govor").SetAsInteger(2);
        sifPart.Post();
        sifPart.SaveChanges();
    }
    // With this row the installation code names a company, which the article typed below gives as
    // its manufacturer.
    add("global", "FIRME.DB", {"Sifra", "Partner"}, {{"LUMENO", std::to_string(own)}});
    // The code-list forms are registered to be made at start. The test checks below that they
    // follow the main window, in order, and stay hidden.
    app::AddStartUpForms();
    std::vector<std::string> made;
    bool sawForm = false;
    // Forms an earlier test left hidden (the progress window is kept for the next job) are not this start's.
    std::vector<fw::Component*> before;
    // A snapshot of the application's components before the start, so the drive counts only forms
    // this start made.
    for (int i = 0; i < fw::Application::Instance().ComponentCount(); ++i)
        before.push_back(fw::Application::Instance().Components(i));
    EXPECT_EQ(Start([&](app::TWinGlavna& w) {
                  fw::Application& a = fw::Application::Instance();
                  // Forms are listed in the application's component order, which is the order they
                  // were made.
                  for (int i = 0; i < a.ComponentCount(); ++i)
                      if (auto* form = dynamic_cast<fw::Form*>(a.Components(i));
                          form && std::find(before.begin(), before.end(), form) == before.end())
                          made.push_back(form->Name());
                  registers::TSifarnikArtikli* f = registers::Artikli.SifarnikArtikli;
                  ASSERT_NE(f, nullptr);
                  // The articles register already exists from the start-up forms but is not yet
                  // shown.
                  EXPECT_FALSE(f->isVisible());
                  auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
                      QTest::keyClick(f->ActiveControl() ? &f->ActiveControl()->Widget() : f, k, m);
                  };
                  auto type = [&](const char* text) {
                      // Each byte is sent as a key, which types only the ASCII texts used here.
                      for (const char* c = text; *c; ++c)
                          QTest::keyClick(&f->ActiveControl()->Widget(), *c);
                  };
                  QTimer poll;
                  QObject::connect(&poll, &QTimer::timeout, [&] {
                      // The drive waits until the register shows modally; the step runs once, then
                      // the timer stops.
                      if (!f->Modal() || !f->isVisible()) return;
                      poll.stop();
                      sawForm = true;
                      EXPECT_FALSE(w.isVisible());
                      EXPECT_EQ(f->Partner, app::WBegin.PodaciPoduzeca.OwnPartner);
                      EXPECT_EQ(f->MainBook->PageIndex(), 0);
                      // Ctrl+End and Return start a new code, and the queued yes answers its
                      // question. The four Return presses then confirm the code, the manufacturer,
                      // and the names in the two languages.
                      key(Qt::Key_End, Qt::ControlModifier);
                      key(Qt::Key_Return);
                      dialogs.Answer(true);
                      type("A100");
                      key(Qt::Key_Return);
                      type("LUMENO");
                      key(Qt::Key_Return);
                      type("Fenster");
                      key(Qt::Key_Return);
                      type("Prozor");
                      key(Qt::Key_Return);
                      key(Qt::Key_Escape);
                  });
                  poll.start(5);
                  // Focus is set on the button before Return, because the key is sent to the
                  // button and the button opens the register.
                  w.SetActiveControl(w.bSifArt);
                  QTest::keyClick(w.bSifArt, Qt::Key_Return);
                  EXPECT_TRUE(w.isVisible());
              }),
              0);
    EXPECT_TRUE(sawForm);
    EXPECT_TRUE(dialogs.Texts().empty()) << dialogs.Texts().front();
    // Checked first, so the slice of the first five names below stays in range.
    ASSERT_GE(made.size(), 5u);
    // The main window comes first, and then the start-up forms in the order AddStartUpForms makes
    // them.
    EXPECT_EQ(std::vector<std::string>(made.begin(), made.begin() + 5),
              (std::vector<std::string>{"WinGlavna", "SifarnikBoja", "SifarnikPartnera", "SifarnikArtikli",
                                        "SifarnikGrupaArtikli"}));
    // Reads every row of a global table with its fields joined by "|", in the table's own order.
    auto rows = [&](const char* table, const std::vector<std::string>& fields) {
        fw::TTable t;
        t.SetDatabaseName((folder.Path() / "global").string());
        t.SetTableName(table);
        t.Open();
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next()) {
            std::string row;
            for (const std::string& f : fields)
                row += (row.empty() ? "" : "|") + t.FieldByName(f).AsString();
            out.push_back(row);
        }
        return out;
    };
    // The article's name is the first name typed; its code 1 is the first one the empty table
    // gives.
    EXPECT_EQ(rows("ROBA.DB", {"Code", "Sifra", "Proizvodi", "Naziv"}),
              std::vector<std::string>{"1|A100|" + std::to_string(own) + "|Fenster"});
    // The name rows are ordered by language: "Prozor" in language 1 and "Fenster" in language 2.
    EXPECT_EQ(rows("IME_ROBE.DB", {"Roba", "Govor", "Naziv"}),
              (std::vector<std::string>{"1|1|Prozor", "1|2|Fenster"}));
    EXPECT_EQ(rows("SIF_ROBE.DB", {"Partner", "Sifra", "Code", "Naziv"}),
              std::vector<std::string>{std::to_string(own) + "|A100|1|Fenster"});
}

// A staged folder is as a setup's run leaves it: the first thorough check finds every index file current.
TEST_F(MainWindowTest, StagingStampsTheTablesFilesWithTheirTablesDate) {
    // For each table of each data folder, the test checks that the file exists and that the
    // thorough scan (third argument true) asks for no re-index.
    app::StageProgramFolder(folder.Path());
    for (const auto& [kind, sub] :
         {std::pair{app::Folder::Global, "global"}, std::pair{app::Folder::Lokal, "lokal"}})
        for (const auto& table : app::TablesOf(kind)) {
            ASSERT_TRUE(base::FindFile(folder / sub, table.FileName)) << table.FileName;
            EXPECT_FALSE(app::ScanIndexFiles(folder / sub, table.FileName, true).Reindex) << table.FileName;
        }
}

// The folders are staged without tables and left empty, so the start must make every table itself.
TEST_F(MainWindowTest, FirstStartMakesTheTablesInTheEmptyDataFolders) {
    app::StageOptions o;
    o.Tables = false;
    app::StageProgramFolder(folder.Path(), o);
    fs::create_directory(folder / "global");
    fs::create_directory(folder / "lokal");
    // The articles opener is replaced by one that opens a probe. The probe ends itself once shown,
    // so the clicks return without any key being sent.
    app::MainWindow.WinGlavnaOpeners.Artikli = [](fw::Form* sender) {
        app::OpenForm<TProbe>(Probe, sender, [](TProbe& p) { p.CloseWhenShown = true; });
    };
    // Coming back from a form shows the main window again without reading the company again.
    EXPECT_EQ(Start([](app::TWinGlavna& w) {
                  // The first click makes the probe and shows it; by the time Click returns, the
                  // probe has closed and the main window shows again.
                  w.mArtikli->Click();
                  ASSERT_NE(Probe, nullptr);
                  EXPECT_FALSE(Probe->isVisible());
                  EXPECT_TRUE(w.isVisible());
                  // A second click shows the same probe again from the main window.
                  w.mArtikli->Click();
              }),
              0);
    EXPECT_TRUE(ranDrive);
    EXPECT_TRUE(fs::is_directory(folder / "global"));
    for (const char* f : {"lokal/OPEN.DB", "lokal/SIF_PART.DB", "lokal/SIF_PART.PX"})
        EXPECT_TRUE(fs::exists(folder / f)) << f;
    // After shutdown the new register lists the own company table with an open count of 0.
    EXPECT_EQ(Register("lokal").at("SIF_PART.DB").first, 0);
    // No row for the installation code: one message, and no partner looked up with 0.
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Nema šifre partnera: \r\nLUMENO !!!"});
    // With no row for the installation code, the own partner stays 0.
    EXPECT_EQ(app::WBegin.PodaciPoduzeca.OwnPartner, 0);
}

TEST_F(MainWindowTest, FindsTheOwnCompanyAndShowsTheCaptions) {
    // The code is staged clean first, so the company's rows are made with it.
    app::StageOptions o;
    o.Sifra = "LUMENO";
    app::StageProgramFolder(folder.Path(), o);
    // The installation code with blanks around it still finds its row.
    fs::remove(folder / "Link.DB");
    o.Sifra = "  LUMENO ";
    app::WriteLinkTable(folder.Path(), o);
    // Cleared so that everything checked after the run comes from this start's reading of the
    // tables.
    app::WBegin.PodaciPoduzeca = {};
    EXPECT_EQ(Start([](app::TWinGlavna& w) {
                  EXPECT_EQ(fw::Application::Instance().Title, "Lumeno");
                  // The caption is the application title, " - ", and the installation's
                  // description; the description here begins with a blank of its own, hence the
                  // two blanks.
                  EXPECT_EQ(w.Caption().toStdString(), "Lumeno -  Radionica Lumeno");
                  EXPECT_EQ(w.mSifarnik->Caption(), "&Šifarnik");
                  std::vector<std::string> captions;
                  // Separators are listed as "-", so the expectation shows both the entries' order
                  // and where the menu is split.
                  for (fw::MenuItem* m : w.mSifarnik->Items())
                      captions.push_back(m->IsSeparator() ? "-" : m->Caption());
                  EXPECT_EQ(captions,
                            (std::vector<std::string>{"&Artikala", "&Sistema", "&Grupa", "Boja", "-",
                                                      "Parametri Artikala", "&Nalozi", "&Tipovi prozora", "-",
                                                      "&Arhiva", "-", "&O programu..."}));
                  EXPECT_EQ(w.bParArt->Caption(), "&Param. Artikala");
                  EXPECT_EQ(w.bSifArt->Caption(), "&Šifarnik Artikala");
                  EXPECT_EQ(w.bNalozi->Caption(), "Radni &Nalozi");
                  EXPECT_EQ(w.bTipovi->Caption(), "Tipovi prozora");
                  EXPECT_EQ(w.bSifSis->Caption(), "Šifarnik &Sistema");
                  EXPECT_TRUE(w.bNalozi->Visible());
                  EXPECT_FALSE(w.mP_Naloga->Visible());
                  // Forms that are not part of the program yet keep their entries, disabled; the articles,
                  // the type list, the window systems and the article parameters are part of it.
                  EXPECT_TRUE(w.mArtikli->Enabled());
                  EXPECT_TRUE(w.bSifArt->Enabled());
                  EXPECT_TRUE(w.bTipovi->Enabled());
                  EXPECT_TRUE(w.mP_Tipova->Enabled());
                  EXPECT_TRUE(w.mSistem->Enabled() && w.bSifSis->Enabled());
                  EXPECT_TRUE(w.mParametriArtikala->Enabled() && w.bParArt->Enabled());
                  EXPECT_EQ(app::Settings.PostavkePrograma.Valuta, "EUR");
                  EXPECT_EQ(app::Settings.CommonSettings.Resources.LoadMode, 1);
                  EXPECT_FALSE(app::Settings.CommonSettings.Safety.AutoCheck);
                  EXPECT_TRUE(app::DBMine.MultiUser);
                  // The folder in WBegin ends in a separator: "/" is appended to the global
                  // database's directory.
                  EXPECT_EQ(app::WBegin.GlobalFolder, (w.Global->Directory() / "").string());
                  EXPECT_TRUE(app::WBegin.LinkFolder.empty());
                  // The clock, the title strip, the picture and the tray icon.
                  EXPECT_EQ(w.Sat->ShowMode(), controls::TShowClock::scAnalog);
                  EXPECT_EQ(w.Sat->geometry().size(), QSize(64, 64));
                  EXPECT_TRUE(w.Sat->isVisible());
                  EXPECT_EQ(w.Backdrop1->geometry(), QRect(0, 0, 480, 31));
                  EXPECT_EQ(w.lNaslov->Caption(), "Lumeno");
                  EXPECT_FALSE(w.PlTrayIcon1->Icon().Empty());
                  // Without a notification area (as here) the icon is left out and nothing is said.
                  EXPECT_EQ(w.PlTrayIcon1->Added(), QSystemTrayIcon::isSystemTrayAvailable());
                  const QString dir = QStringLiteral(PLOM_BINARY_DIR);
                  // Pending events are handled first, so the grabbed image shows the window as
                  // laid out and painted.
                  QApplication::processEvents();
                  // The picture goes to the build folder that PLOM_BINARY_DIR names, and a failed
                  // save fails the test.
                  EXPECT_TRUE(w.grab().save(dir + "/screenshot-main-window.png"));
              }),
              0);
    EXPECT_TRUE(dialogs.Texts().empty()) << dialogs.Texts().front();
    const app::TPodaciPoduzeca& p = app::WBegin.PodaciPoduzeca;
    EXPECT_GT(p.OwnPartner, 0);
    EXPECT_EQ(p.Sifra, "LUMENO");
    // The names match what SplitCompanyName gives for the staged company name.
    EXPECT_EQ(p.NazivKratki, "Lumeno");
    EXPECT_EQ(p.PravniOblik, " d.o.o., Zagreb");
    EXPECT_EQ(p.NazivPuni, "Lumeno d.o.o.");
    EXPECT_EQ(p.Mjesto, "Zagreb");
    EXPECT_EQ(p.UlicaBroj, "Ilica 1");
    EXPECT_EQ(app::WBegin.PodaciInstalacije.Opis, "Radionica Lumeno");
}

TEST_F(MainWindowTest, StartUpWiresTheSettingsIntoTheGuardAndTheLockWait) {
    app::StageProgramFolder(folder.Path(), {});
    // A settings file beside the program folder sets the background priority. The start must hand
    // it to the focus navigation as a callable that returns 6.
    std::ofstream(folder / "QK.INI", std::ios::trunc) << "[Background]\r\nPriority=6\r\n";
    EXPECT_EQ(Start([](app::TWinGlavna&) {
                  // ASSERT first: calling an empty std::function would throw instead of failing
                  // the check.
                  ASSERT_TRUE(app::FocusNavigation.BackgroundPriority);
                  EXPECT_EQ(app::FocusNavigation.BackgroundPriority(), 6);
                  // Both framework hooks are set by the start, before the main window shows.
                  EXPECT_TRUE(static_cast<bool>(fw::Hooks().Creating));
                  EXPECT_TRUE(static_cast<bool>(fw::Hooks().Hidden));
              }),
              0);
    EXPECT_TRUE(ranDrive);
}

TEST_F(MainWindowTest, AMissingPartnerRowIsReportedWithTheInstallationCode) {
    app::StageOptions o;
    // No own company is staged. The own company row added below points at partner 99, which the
    // staged partner table is not given.
    o.OwnCompany = false;
    o.Opis.clear();
    app::StageProgramFolder(folder.Path(), o);
    {
        fw::TTable t;
        t.SetDatabaseName((folder.Path() / "lokal").string());
        t.SetTableName("SIF_PART.DB");
        t.Open();
        t.Append();
        t.FieldByName("Sifra").SetAsString("LUMENO");
        t.FieldByName("Partner").SetAsInteger(99);
        t.Post();
        t.SaveChanges();
    }
    app::WBegin.PodaciPoduzeca = {};
    // A code set before the start; it is still there afterwards, because the start with a missing
    // partner row takes only the partner's code from the own company row.
    app::WBegin.PodaciPoduzeca.Sifra = "PRIJE";
    // Without a description the caption stays "Lumeno".
    EXPECT_EQ(Start([](app::TWinGlavna& w) { EXPECT_EQ(w.Caption().toStdString(), "Lumeno"); }), 0);
    EXPECT_TRUE(ranDrive);
    // The message differs from the one at 763: there the own company row is missing, here the
    // partner that the row names.
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Nema partnera:\r\nLUMENO !!!"});
    EXPECT_EQ(app::WBegin.PodaciPoduzeca.OwnPartner, 99);
    EXPECT_EQ(app::WBegin.PodaciPoduzeca.Sifra, "PRIJE");
}

TEST_F(MainWindowTest, ShutdownClearsTheRegistersAndASecondStartReusesTheTables) {
    app::StageProgramFolder(folder.Path());
    // A start with no drive: the main window shows and closes at once.
    ASSERT_EQ(Start(), 0);
    // Every dataset and the two databases are closed.
    EXPECT_EQ(fw::Session().FindDatabase("Global"), nullptr);
    EXPECT_EQ(fw::Session().FindDatabase("Lokal"), nullptr);
    for (int d = 0; d < fw::Session().DatabaseCount(); ++d)
        EXPECT_EQ(fw::Session().Databases(d).DataSetCount(), 0);
    for (const char* sub : {"global", "lokal"}) {
        // Both registers have rows, and every row's open count is back to 0, so the second start
        // sees no table held open.
        const auto rows = Register(sub);
        EXPECT_FALSE(rows.empty()) << sub;
        for (const auto& [file, row] : rows)
            EXPECT_EQ(row.first, 0) << sub << "/" << file;
    }
    // Taken after the first start, so the second start is compared with a folder the program has
    // already used once.
    const auto before = TableFiles();
    ASSERT_EQ(Start(), 0);
    // Neither restructured nor re-indexed: every table and index file is as it was.
    EXPECT_EQ(TableFiles(), before);
    EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(MainWindowTest, AMissingInstallationRecordEndsWithOneMessage) {
    // The folder is not staged, so "Link.DB" does not exist. The start ends with code 1 before the
    // drive and before any data folder is made.
    EXPECT_EQ(Start(), 1);
    EXPECT_FALSE(ranDrive);
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    // The message names the missing file in double quotes.
    EXPECT_NE(dialogs.Texts()[0].find("\"Link.DB\""), std::string::npos) << dialogs.Texts()[0];
    EXPECT_FALSE(fs::exists(folder / "global"));
    EXPECT_FALSE(fs::exists(folder / "lokal"));

    // A damaged one is reported the same way.
    testsupport::TempFolder other;
    other.Write("Link.DB", "not a table");
    // This run's message is read from `second`, and it is the only message there.
    app::ScriptedDialogs second;
    EXPECT_EQ(app::RunProgram(other.Path()), 1);
    ASSERT_EQ(second.Texts().size(), 1u);
    EXPECT_NE(second.Texts()[0].find("\"Link.DB\""), std::string::npos);

    // One without its row: a message that says so, and the end, before any data folder is made.
    testsupport::TempFolder empty;
    // A valid link table is written and then emptied: the row WriteLinkTable wrote is the one
    // deleted.
    app::WriteLinkTable(empty.Path(), {});
    {
        fw::TTable link;
        link.SetDatabaseName(empty.Path().string());
        link.SetTableName("Link.DB");
        link.Open();
        link.First();
        link.Delete();
        link.SaveChanges();
        link.Close();
    }
    app::ScriptedDialogs third;
    EXPECT_EQ(app::RunProgram(empty.Path()), 1);
    // One message, saying there is no installation record; the streamed text is the last one,
    // shown if there are more.
    ASSERT_EQ(third.Texts().size(), 1u) << third.Texts().back();
    EXPECT_NE(third.Texts()[0].find("nema instalacijskog zapisa"), std::string::npos) << third.Texts()[0];
    // Neither data folder is made for an installation with no record.
    EXPECT_FALSE(fs::exists(empty / "global"));
    EXPECT_FALSE(fs::exists(empty / "lokal"));
}

TEST_F(MainWindowTest, DataFoldersThatCannotBeMadeEndTheProgramUntouched) {
    app::StageOptions o;
    o.Tables = false;
    app::StageProgramFolder(folder.Path(), o);
    // A file named like the global data folder stands where the folder should be made, so making
    // the folder fails.
    folder.Write("global", "a file where the folder should be");
    EXPECT_EQ(Start(), 2);
    // The start ends with code 2 and the program's message for bad parameters.
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{app::BadParametersText});
    // The start stops before the local folder gets its tables or its register.
    EXPECT_FALSE(fs::exists(folder / "lokal" / "SIF_PART.DB"));
    EXPECT_FALSE(fs::exists(folder / "lokal" / "OPEN.DB"));
}

// A data folder moved away or not restored: the program ends at once and makes nothing in its place.
TEST_F(MainWindowTest, AMissingDataFolderEndsTheProgramWithoutMakingIt) {
    app::StageProgramFolder(folder.Path());
    // Only the global folder is removed; the local one stays, with its files snapshotted for the
    // comparison below.
    fs::remove_all(folder / "global");
    const auto lokal = [&] {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder.Path() / "lokal"))
            files[e.path().filename().string()] = testsupport::ReadFile(e.path());
        return files;
    };
    const auto before = lokal();
    EXPECT_EQ(Start(), 2);
    EXPECT_FALSE(ranDrive);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{app::BadParametersText});
    EXPECT_FALSE(fs::exists(folder / "global"));
    // The local folder's files are unchanged: no table there was opened for writing.
    EXPECT_EQ(lokal(), before);
}

// A file layer whose calls on one path fail with an error, as a folder the user may not write, a
// read-only file or a full disk make them.
class RefusingFileSystem : public base::FileSystem {
public:
    // Matched as a substring of the path given to Open. Only opens with O_WRONLY or O_RDWR are
    // matched, so reads of the same file still work.
    std::string PathPart; // the calls on paths containing it fail
    // With OnOpen false the open succeeds, and the returned descriptor is the one whose writes
    // fail.
    bool OnOpen = false;  // the open itself fails; else the first write after it
    bool Short = false; // that write takes half its bytes without an error, the next one fails (a size limit)
    // The errno set on every refused call; each case sets its own.
    int Error = EACCES;
    int Open(const char* path, int flags, mode_t mode) override {
        // O_RDONLY is 0, so an open for reading alone never matches, whatever its path.
        const bool hit =
            std::string(path).find(PathPart) != std::string::npos && (flags & (O_WRONLY | O_RDWR)) != 0;
        if (hit && OnOpen) {
            errno = Error;
            return -1;
        }
        // Every call that is not refused goes to the base file layer.
        const int fd = base::FileSystem::Open(path, flags, mode);
        // Only the latest matching descriptor is kept: a later matching open replaces it.
        if (hit) failing_ = fd;
        return fd;
    }
    // A write on the marked descriptor fails with Error. When Short is set, the first such write
    // passes half its length to the base layer and returns that count, with no error. For 4096
    // bytes that is 2048, and the next write fails.
    ssize_t Write(int fd, const void* data, size_t len) override {
        if (fd >= 0 && fd == failing_) {
            if (Short && !cut_) {
                cut_ = true;
                return base::FileSystem::Write(fd, data, len / 2);
            }
            errno = Error;
            return -1;
        }
        return base::FileSystem::Write(fd, data, len);
    }

private:
    // -1 matches no descriptor, so nothing fails until a matching open succeeds.
    int failing_ = -1;
    // Makes the half write happen once for each instance; each case builds a new instance.
    bool cut_ = false;
};

// Data folders the program cannot write in are told with their cause and their folder, and the program
// ends before any table is opened.
TEST_F(MainWindowTest, AFolderThatCannotBeWrittenOrAFullDiskIsToldByName) {
    // Each case makes one start fail at one place: the check file in a data folder is refused at
    // open or at write, or the local register of open tables cannot be opened for writing.
    app::StageProgramFolder(folder.Path());
    const std::string lokal = (folder.Path() / "lokal").string();
    const std::string global = (folder.Path() / "global").string();
    struct Case {
        std::string PathPart;
        bool OnOpen;
        int Error;
        std::string Start, Folder;
        // Only the last case sets it: a write cut short and then refused, as a size limit makes
        // it.
        bool Short = false;
    };
    // Each case gives the start of the message it expects and the folder that message must name.
    for (const Case& c :
         {Case{"/lokal/.plom-proba", true, EACCES, "Program ne smije pisati u mapu podataka", lokal},
          Case{"/global/.plom-proba", true, EROFS, "Program ne smije pisati u mapu podataka", global},
          Case{"/global/.plom-proba", false, ENOSPC, "Na disku nema mjesta", global},
          Case{"/lokal/OPEN.DB", true, EACCES, "Tablica \"OPEN.DB\" je samo za čitanje", lokal},
          Case{"/global/.plom-proba", false, EFBIG, "Program ne može pisati u mapu podataka", global,
               true}}) {
        SCOPED_TRACE(c.PathPart + " " + std::to_string(c.Error));
        RefusingFileSystem refusing;
        refusing.PathPart = c.PathPart;
        refusing.OnOpen = c.OnOpen;
        refusing.Error = c.Error;
        refusing.Short = c.Short;
        dialogs.Calls.clear();
        ranDrive = false;
        {
            // The refusing layer is in place only for this start. The scope ends inside the block,
            // before `refusing` is destroyed at the end of the iteration.
            base::ScopedFileSystem scope(refusing);
            EXPECT_EQ(Start(), 2);
        }
        EXPECT_FALSE(ranDrive);
        ASSERT_EQ(dialogs.Texts().size(), 1u);
        const std::string text = dialogs.Texts()[0];
        // rfind from 0 returns 0 only when the text begins with the expected start.
        EXPECT_EQ(text.rfind(c.Start, 0), 0u) << text;
        EXPECT_NE(text.find(c.Folder), std::string::npos) << text;
        if (c.Short) {
            EXPECT_NE(text.find("ograničenje veličine datoteke"), std::string::npos) << text;
        }
        // The message names its cause and does not fall back to a general system error.
        EXPECT_EQ(text.find("greška sustava"), std::string::npos) << text;
        // The local register gained no row for the own company table, so the start ended before it
        // opened any table.
        EXPECT_EQ(Register("lokal").count("SIF_PART.DB"), 0u) << "no table was opened";
    }
    // A folder where the register of open tables should be.
    for (const char* name : {"OPEN.DB", "OPEN.PX"}) {
        SCOPED_TRACE(name);
        const fs::path file = folder.Path() / "global" / name;
        const std::string bytes = testsupport::ReadFile(file);
        fs::remove(file);
        fs::create_directory(file);
        dialogs.Calls.clear();
        EXPECT_EQ(Start(), 2);
        ASSERT_EQ(dialogs.Texts().size(), 1u);
        // The message names the file in quotes, says it is a folder and not a file, and names the
        // global data folder.
        EXPECT_NE(dialogs.Texts()[0].find("\"" + std::string(name) + "\" je mapa, a ne datoteka"),
                  std::string::npos)
            << dialogs.Texts()[0];
        EXPECT_NE(dialogs.Texts()[0].find(global), std::string::npos) << dialogs.Texts()[0];
        fs::remove(file);
        folder.Write("global/" + std::string(name), bytes);
    }
    // Nothing left behind: the next start works.
    dialogs.Calls.clear();
    // After all the refused starts, a normal start shows no message.
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(dialogs.Texts().empty());
    for (const char* sub : {"global", "lokal"})
        for (const auto& e : fs::directory_iterator(folder.Path() / sub))
            EXPECT_EQ(e.path().filename().string().find(".plom-proba"), std::string::npos);
}

// A data folder on a file system whose locks stay on this machine is refused at start, naming the file
// system, before any table is opened; a program whose settings say it is the only computer takes it.
TEST_F(MainWindowTest, AFolderWhoseLocksStayOnThisMachineIsRefusedUnlessOneComputerUsesIt) {
    app::StageProgramFolder(folder.Path());
    // The global folder is made to look like a FUSE mount with an sshfs mount line whose locks are
    // listed, a file system whose locks stay on this machine.
    testsupport::PretendedMount mount(folder.Path() / "global", folder.Path());
    mount.Magic = engine::filesystems::Fuse;
    mount.Line = "fuse.sshfs ja@nas:/plom rw,user_id=0";
    mount.LocksListed = true;
    const auto before = TableFiles();
    {
        base::ScopedFileSystem scope(mount);
        // Code 2 before the drive. The message names the file system's kind with its type from the
        // mount line, and the folder.
        EXPECT_EQ(Start(), 2);
    }
    EXPECT_FALSE(ranDrive);
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    const std::string text = dialogs.Texts()[0];
    EXPECT_NE(text.find("FUSE (fuse.sshfs)"), std::string::npos) << text;
    EXPECT_NE(text.find((folder.Path() / "global").string()), std::string::npos) << text;
    // No table file changed, so the refusal came before any table was opened.
    EXPECT_EQ(TableFiles(), before) << "a table was opened";

    const fs::path ini = folder.Path() / "PLOM.INI";
    std::string settings = testsupport::ReadFile(ini);
    const std::size_t at = settings.find("Predmemorija=");
    ASSERT_NE(at, std::string::npos);
    // The line is inserted just before the existing "Predmemorija=" key, so it lands in the
    // section that key is in. The file is written back in binary so its CRLF line ends stay as
    // they are.
    settings.insert(at, "JednoRacunalo=1\r\n");
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << settings;
    dialogs.Calls.clear();
    {
        base::ScopedFileSystem scope(mount);
        // The same mount is now taken with no message, because the settings say only one computer
        // uses the data.
        EXPECT_EQ(Start(), 0);
    }
    EXPECT_TRUE(dialogs.Texts().empty());
}

TEST_F(MainWindowTest, FindsDataFoldersWhateverTheirCase) {
    app::StageProgramFolder(folder.Path());
    // Both data folders are renamed to other cases; the start must find them under those names.
    fs::rename(folder / "global", folder / "Global");
    fs::rename(folder / "lokal", folder / "LOKAL");
    EXPECT_EQ(Start(), 0);
    EXPECT_TRUE(dialogs.Texts().empty());
    // No lower-case folder is made beside them.
    EXPECT_FALSE(fs::exists(folder / "global"));
    // The local folder in WBegin is the folder as found, in its own case, with "/" appended.
    EXPECT_EQ(app::WBegin.LokalFolder, (folder.Path() / "LOKAL").string() + "/");
    EXPECT_GT(app::WBegin.PodaciPoduzeca.OwnPartner, 0);
}

TEST_F(MainWindowTest, MenuAndButtonsOpenTheirFormsOverTheHiddenMainWindow) {
    app::StageProgramFolder(folder.Path());
    std::vector<bool> mainVisibleWhileOpen;
    // All four openers share the probe. The probe never ends itself here: each tick that sees it
    // shown records the main window's visibility and sends Escape.
    app::MainWindow.WinGlavnaOpeners.Artikli = [&](fw::Form* sender) {
        app::OpenForm<TProbe>(Probe, sender);
    };
    app::MainWindow.WinGlavnaOpeners.Sistemi = app::MainWindow.WinGlavnaOpeners.Artikli;
    app::MainWindow.WinGlavnaOpeners.Tipovi = app::MainWindow.WinGlavnaOpeners.Artikli;
    app::MainWindow.WinGlavnaOpeners.ParametriArtikala = app::MainWindow.WinGlavnaOpeners.Artikli;
    int opened = 0;
    EXPECT_EQ(Start([&](app::TWinGlavna& w) {
                  EXPECT_TRUE(w.mArtikli->Enabled());
                  EXPECT_TRUE(w.mGrupa->Enabled()) << "the article groups are part of the program";
                  QTimer poll;
                  auto closeProbeWhenShown = [&] {
                      // Every earlier connection of the timer is dropped first, so a single
                      // handler answers each opening.
                      poll.disconnect();
                      QObject::connect(&poll, &QTimer::timeout, [&] {
                          if (!Probe || !Probe->Modal() || !Probe->isVisible()) return;
                          poll.stop();
                          // Read while the probe is shown, and expected false for all three
                          // openings.
                          mainVisibleWhileOpen.push_back(w.isVisible());
                          ++opened;
                          QTest::keyClick(Probe, Qt::Key_Escape);
                      });
                      poll.start(5);
                  };
                  closeProbeWhenShown();
                  w.mArtikli->Click();
                  EXPECT_TRUE(w.isVisible());
                  EXPECT_FALSE(Probe->isVisible());
                  closeProbeWhenShown();
                  w.bSifSis->Click();
                  EXPECT_TRUE(w.isVisible());

                  // The arrows move between the big buttons; the entered one turns blue.
                  w.activateWindow();
                  (void)QTest::qWaitForWindowActive(&w);
                  w.SetActiveControl(w.bParArt);
                  // The entered button's font turns blue, and it goes back to another colour once
                  // the focus leaves.
                  EXPECT_EQ(w.bParArt->FontColor(), fw::clBlue);
                  // Down moves through the buttons in order: parameters, articles, work orders,
                  // types; Up goes back.
                  QTest::keyClick(w.bParArt, Qt::Key_Down);
                  EXPECT_EQ(w.ActiveControl(), w.bSifArt);
                  EXPECT_EQ(w.bSifArt->FontColor(), fw::clBlue);
                  EXPECT_NE(w.bParArt->FontColor(), fw::clBlue);
                  QTest::keyClick(w.bSifArt, Qt::Key_Down);
                  EXPECT_EQ(w.ActiveControl(), w.bNalozi) << "the work orders are part of the program";
                  QTest::keyClick(w.bNalozi, Qt::Key_Down);
                  EXPECT_EQ(w.ActiveControl(), w.bTipovi);
                  QTest::keyClick(w.bTipovi, Qt::Key_Up);
                  QTest::keyClick(w.bNalozi, Qt::Key_Up);
                  EXPECT_EQ(w.ActiveControl(), w.bSifArt);
                  closeProbeWhenShown();
                  // Return on the focused big button opens its form, the third probe this test
                  // sees.
                  QTest::keyClick(w.bSifArt, Qt::Key_Return);
                  EXPECT_TRUE(w.isVisible());
              }),
              0);
    // Three openings: the menu entry, the systems button and Return on the articles button.
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(mainVisibleWhileOpen, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Probe, nullptr); // freed with the application's forms
}

TEST_F(MainWindowTest, TheStartUpFormsFollowTheMainWindowHidden) {
    app::StageProgramFolder(folder.Path());
    std::vector<std::string> made;
    TProbe* first = nullptr;
    // Replaces the start-up forms with two callbacks that record the order they run in. The first
    // also reports whether the main window was already made, and makes a probe owned by the
    // application.
    app::Startup.StartUpForms = {[&] {
                                     made.push_back(app::MainWindow.WinGlavna ? "after main window"
                                                                              : "before");
                                     first = fw::CreateForm<TProbe>(&fw::Application::Instance());
                                 },
                                 [&] { made.push_back("second"); }};
    EXPECT_EQ(Start([&](app::TWinGlavna&) {
                  ASSERT_NE(first, nullptr);
                  // A form made at start stays hidden while the main window shows.
                  EXPECT_FALSE(first->isVisible());
              }),
              0);
    // Cleared after the run, so no later start runs these callbacks; they capture this test's
    // locals.
    app::Startup.StartUpForms.clear();
    // Both callbacks ran, in their order, and the first ran after the main window was made.
    EXPECT_EQ(made, (std::vector<std::string>{"after main window", "second"}));
}

TEST_F(MainWindowTest, TheAboutBoxAndThePasswordPromptComeFromTheKit) {
    app::StageProgramFolder(folder.Path());
    // The work orders opener is replaced with one that does nothing, so showing the entry opens no
    // form.
    app::MainWindow.WinGlavnaOpeners.RadniNalozi = [](fw::Form*) {};
    bool aboutShown = false, mainHidden = false;
    EXPECT_EQ(Start([&](app::TWinGlavna& w) {
                  ASSERT_TRUE(w.O1->Enabled());
                  QTimer poll;
                  QObject::connect(&poll, &QTimer::timeout, [&] {
                      kit::TO_Programu* about = kit::OPlom.O_Programu;
                      if (!about || !about->Modal() || !about->isVisible()) return;
                      poll.stop();
                      aboutShown = true;
                      mainHidden = !w.isVisible();
                      // Clicking the box's button closes it. The main window was hidden while the
                      // box showed and is visible again once Click returns.
                      about->BitBtn1->Click();
                  });
                  poll.start(5);
                  w.O1->Click();
                  EXPECT_TRUE(w.isVisible());

                  // The prompt answers with the typed text; a wrong one leaves the work orders hidden.
                  w.activateWindow();
                  (void)QTest::qWaitForWindowActive(&w);
                  auto answerPrompt = [&](const char* text) {
                      // The answer is queued with a zero-length timer because the prompt opens
                      // modally inside the key handler below. The timer fires inside the prompt's
                      // own loop, finds the prompt as the active modal widget and types into its
                      // line edit.
                      QTimer::singleShot(0, [text] {
                          QWidget* prompt = QApplication::activeModalWidget();
                          ASSERT_NE(prompt, nullptr);
                          auto* edit = prompt->findChild<QLineEdit*>();
                          ASSERT_NE(edit, nullptr);
                          QTest::keyClicks(edit, text);
                          QTest::keyClick(edit, Qt::Key_Return);
                      });
                  };
                  answerPrompt("krivo");
                  // A wrong answer leaves the work orders entry hidden.
                  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
                  EXPECT_FALSE(w.mP_Naloga->Visible());
                  answerPrompt("");
                  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
                  EXPECT_TRUE(w.mP_Naloga->Visible());
              }),
              0);
    EXPECT_TRUE(aboutShown);
    EXPECT_TRUE(mainHidden);
}

TEST_F(MainWindowTest, CtrlAltSAsksTheWorkOrderPassword) {
    app::StageProgramFolder(folder.Path());
    // The answers are indexed by the count of asks, so the vector must hold one answer for each
    // Ctrl+Alt+S that asks.
    std::vector<bool> answers{false, true};
    int asked = 0;
    app::MainWindow.WinGlavnaOpeners.RadniNalozi = [](fw::Form*) {};
    app::MainWindow.WinGlavnaOpeners.AskWorkOrderPassword = [&] {
        return answers[static_cast<std::size_t>(asked++)];
    };
    EXPECT_EQ(Start([&](app::TWinGlavna& w) {
                  w.activateWindow();
                  (void)QTest::qWaitForWindowActive(&w);
                  // With Shift added the chord asks nothing; only Ctrl+Alt+S does.
                  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
                  EXPECT_EQ(asked, 0);
                  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
                  EXPECT_EQ(asked, 1);
                  // A refused password leaves the work orders entry hidden; an accepted one shows
                  // it and moves the focus to the work orders button.
                  EXPECT_FALSE(w.mP_Naloga->Visible());
                  QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
                  EXPECT_EQ(asked, 2);
                  EXPECT_TRUE(w.mP_Naloga->Visible());
                  EXPECT_EQ(w.ActiveControl(), w.bNalozi);
              }),
              0);
}

} // namespace

namespace {

TEST_F(MainWindowTest, ADamagedTableTheChecksCannotRepairEndsWithOneMessage) {
    app::StageProgramFolder(folder.Path());
    // The local own company table is overwritten with 5000 copies of one byte, which no check can
    // repair.
    folder.Write("lokal/SIF_PART.DB", std::string(5000, '\x7f'));
    EXPECT_EQ(Start(), 2);
    EXPECT_FALSE(ranDrive);
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    // One message, beginning with the error prefix and naming the damaged table.
    EXPECT_EQ(dialogs.Texts()[0].rfind("Greška: ", 0), 0u);
    EXPECT_NE(dialogs.Texts()[0].find("SIF_PART.DB"), std::string::npos) << dialogs.Texts()[0];
    // No table in the local register is left counted as open after the failed start.
    for (const auto& [file, row] : Register("lokal"))
        EXPECT_EQ(row.first, 0) << file;
}

} // namespace

namespace {

// Runs `step` from the event loop once `ready` answers a window (a modal one shows inside a key handler).
void WhenShown(const std::function<QWidget*()>& ready, const std::function<void(QWidget&)>& step) {
    // The timer is made on the heap and captured by value, so it outlives the caller's frame,
    // which returns while a modal window is still to be shown.
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll, ready, step] {
        QWidget* window = ready();
        // It polls every 5 ms until `ready` answers a visible window. It then stops and schedules
        // its own deletion, so `step` runs exactly once.
        if (!window || !window->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        step(*window);
    });
    poll->start(5);
}

QWidget* FocusOr(QWidget* fallback) {
    // The focused widget when there is one, else `fallback`, so keys still reach a window that has
    // nothing focused.
    return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
}

// The horizontal margins left and right of what is drawn in other colours than the background.
std::pair<int, int> InkMargins(const QImage& image, QColor background) {
    // Every pixel is visited, and left and right become the smallest and largest column with a
    // colour other than the background. With ink in columns 10 to 79 of a 100-pixel image, the
    // result is {10, 20}. An image with no ink keeps left = width and right = -1, which gives
    // {width, width}.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The right margin counts the columns after the last inked one: width - 1 - right.
    return {left, image.width() - 1 - right};
}

TEST_F(MainWindowTest, KeysComeBackAfterTheMenuAndWindowsSitWhereTheyBelong) {
    app::StageProgramFolder(folder.Path());
    int groups = 0;
    // The groups opener only counts its calls, so choosing the entry from the menu can be checked
    // without a form.
    app::MainWindow.WinGlavnaOpeners.GrupeArtikala = [&](fw::Form*) { ++groups; };
    bool closedByEsc = false;
    EXPECT_EQ(
        Start([&](app::TWinGlavna& w) {
            // A fixed box in the middle of the screen.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // A fixed size: the minimum and the maximum are equal, and the window is centred on
            // the available screen to within 4 pixels.
            EXPECT_EQ(w.minimumSize(), w.maximumSize());
            EXPECT_LE((w.frameGeometry().center() - screen.center()).manhattanLength(), 4);
            // Asking for 100 more pixels leaves the height at 368 plus the menu bar, because of
            // the fixed size.
            w.resize(w.width(), w.height() + 100);
            EXPECT_EQ(w.height(), 368 + w.MainMenu1->height());
            // The menu bar is seen: nothing lies over it, and everything else fits in the box below it.
            const QRect bar = w.MainMenu1->geometry();
            EXPECT_EQ(bar.top(), 0);
            EXPECT_GT(bar.height(), 0);
            // Only visible direct children other than the menu bar are checked: none overlaps the
            // bar, and each lies inside the window.
            for (QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (child == w.MainMenu1 || !child->isVisible()) continue;
                EXPECT_FALSE(child->geometry().intersects(bar)) << child->objectName().toStdString();
                EXPECT_TRUE(w.rect().contains(child->geometry())) << child->objectName().toStdString();
            }

            // The about box over the main window, its memo centred on the form colour.
            WhenShown([] { return static_cast<QWidget*>(kit::OPlom.O_Programu); },
                      [&](QWidget& box) {
                          // The box is centred on the main window to within 4 pixels.
                          EXPECT_LE((box.geometry().center() - w.geometry().center()).manhattanLength(), 4);
                          fw::Memo* memo = kit::OPlom.O_Programu->Memo1;
                          const QImage inside = memo->viewport()->grab().toImage();
                          const QColor face = fw::ToQColor(fw::clBtnFace);
                          // A pixel near the memo's lower left corner has the button face colour,
                          // so the memo is drawn on the form colour.
                          EXPECT_EQ(inside.pixelColor(2, inside.height() - 2), face);
                          const auto [left, right] = InkMargins(inside, face);
                          EXPECT_GT(left, 4);
                          // The text starts more than 4 pixels from the left, and its two margins
                          // differ by at most 16, so it is centred.
                          EXPECT_LE(std::abs(left - right), 16) << left << " " << right;
                          QTest::keyClick(FocusOr(&box), Qt::Key_Escape);
                      });
            w.O1->Click();
            EXPECT_TRUE(w.isVisible());

            // The menu closed with Esc: the keys are the window's again (Ctrl+Alt+S asks the
            // password, in a prompt over the window).
            w.MainMenu1->setActiveAction(w.mSifarnik->Action());
            ASSERT_TRUE(QApplication::activePopupWidget());
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QApplication::processEvents();
            bool prompted = false;
            // The prompt opens modally inside the key press below, so its check is set up before
            // the key is sent.
            WhenShown(
                [] { return QApplication::activeModalWidget(); },
                [&](QWidget& prompt) {
                    prompted = true;
                    // The prompt is titled "Šifra:" and centred on the main window's frame; Return
                    // sends it as it stands, and the work orders entry then shows.
                    EXPECT_EQ(prompt.windowTitle().toStdString(), "Šifra:");
                    EXPECT_LE(
                        (prompt.frameGeometry().center() - w.frameGeometry().center()).manhattanLength(), 4)
                        << prompt.frameGeometry().x() << "," << prompt.frameGeometry().y() << " "
                        << prompt.width() << "x" << prompt.height() << " over " << w.x() << "," << w.y();
                    QTest::keyClick(FocusOr(&prompt), Qt::Key_Return);
                });
            QTest::keyClick(FocusOr(&w), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
            EXPECT_TRUE(prompted);
            EXPECT_TRUE(w.mP_Naloga->Visible());

            // An entry chosen from the keyboard: Esc then closes the window.
            w.MainMenu1->setActiveAction(w.mSifarnik->Action());
            ASSERT_TRUE(QApplication::activePopupWidget());
            // G picks the "&Grupa" entry of the open menu, which calls the counting groups opener
            // once.
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_G);
            QApplication::processEvents();
            EXPECT_EQ(groups, 1);
            // After an entry chosen from the keyboard, Escape reaches the window again and closes
            // it.
            QTest::keyClick(FocusOr(&w), Qt::Key_Escape);
            closedByEsc = !w.isVisible();
        }),
        0);
    EXPECT_TRUE(closedByEsc);
}

// F10, and Alt pressed and let go alone, open the menu bar's first menu, though the window's buttons take
// Alt letters of their own.
TEST_F(MainWindowTest, F10AndAltAloneOpenTheMenuBar) {
    app::StageProgramFolder(folder.Path());
    bool opened = false;
    EXPECT_EQ(Start([&](app::TWinGlavna& w) {
                  QAction* first = nullptr;
                  // The first visible action on the menu bar that is not a separator: the one F10
                  // and Alt alone must open.
                  for (QAction* a : w.MainMenu1->actions())
                      if (!first && a->isVisible() && !a->isSeparator()) first = a;
                  ASSERT_NE(first, nullptr);
                  QTest::keyClick(FocusOr(&w), Qt::Key_F10);
                  ASSERT_TRUE(QApplication::activePopupWidget());
                  EXPECT_EQ(w.MainMenu1->activeAction(), first);
                  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                  QApplication::processEvents();
                  ASSERT_FALSE(QApplication::activePopupWidget());
                  // Called after each Escape before the next key is sent, so the following Alt
                  // goes to the window and not to the bar.
                  w.MainMenu1->GiveKeysBack();
                  QTest::keyPress(FocusOr(&w), Qt::Key_Alt);
                  // Alt pressed and let go with no key between opens the same first menu as F10.
                  QTest::keyRelease(FocusOr(&w), Qt::Key_Alt, Qt::AltModifier);
                  ASSERT_TRUE(QApplication::activePopupWidget());
                  EXPECT_EQ(w.MainMenu1->activeAction(), first);
                  opened = true;
                  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
                  QApplication::processEvents();
                  w.MainMenu1->GiveKeysBack();
                  // Alt with a letter is no Alt alone.
                  QTest::keyPress(FocusOr(&w), Qt::Key_Alt);
                  // A letter between Alt's press and release makes it no Alt alone, so no menu
                  // opens. The Escape after it then closes the window.
                  QTest::keyClick(FocusOr(&w), Qt::Key_X, Qt::AltModifier);
                  QTest::keyRelease(FocusOr(&w), Qt::Key_Alt, Qt::AltModifier);
                  EXPECT_FALSE(QApplication::activePopupWidget());
                  QTest::keyClick(FocusOr(&w), Qt::Key_Escape);
              }),
              0);
    EXPECT_TRUE(opened);
}

} // namespace
