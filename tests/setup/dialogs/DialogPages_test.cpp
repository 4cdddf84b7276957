// The wizard pages driven with keys under the offscreen platform.

#include "setup/dialogs/DriveSpace.h"
#include "setup/dialogs/FileGroupsPage.h"
#include "setup/dialogs/ProgressPages.h"
#include "setup/dialogs/SelectFolderPage.h"
#include "setup/dialogs/WizardPages.h"
#include "setup/install/InstallUi.h"
#include "setup/kit/KitExceptions.h"
#include "setup/links/ShellLinks.h"
#include "tests/setup/kit/KitTestEnv.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace setup;

namespace {

// Once the next modal window is up, runs the steps on it.
void WhenShown(std::function<void(TBaseFormContainer&)> steps) {
    // QTimer::singleShot with 0 queues the steps for the event loop. They run only after the
    // caller has entered the modal loop of the window it is about to show. Run directly, they
    // would find no active modal widget yet.
    QTimer::singleShot(0, [steps] {
        // gtest's fatal assertions return from the enclosing void function. ASSERT_NE therefore
        // ends this lambda when the active modal window is not a wizard host, and the test body
        // goes on.
        auto* host = dynamic_cast<TBaseFormContainer*>(QApplication::activeModalWidget());
        ASSERT_NE(host, nullptr);
        (void)QTest::qWaitForWindowActive(host);
        steps(*host);
    });
}

// Keys go to the focused widget, as a user's keystrokes would; with no focus widget they go to the
// modal window itself.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeModalWidget();
    QTest::keyClick(target, key, modifiers);
}

// The ways out of a window that are not its forward button: Esc, its close button (the window manager's
// close), Alt+F4 when no window manager takes it, and "Opoziv" when the window shows it.
struct WayOut {
    // Shown in SCOPED_TRACE, so a failing case names the way out that was taken.
    const char* Name;
    // Performs the exit on the given window; the cancel button may be null, and only the "Opoziv"
    // way looks at it.
    std::function<void(fw::Form& window, fw::Button* cancel)> Take;
};
// The function-local static builds the four ways once, on first use, and each test loop walks them
// in the same order.
const std::vector<WayOut>& WaysOut() {
    static const std::vector<WayOut> ways{
        {"Esc", [](fw::Form&, fw::Button*) { Key(Qt::Key_Escape); }},
        {"close button", [](fw::Form& window, fw::Button*) { window.close(); }},
        {"Alt+F4", [](fw::Form&, fw::Button*) { Key(Qt::Key_F4, Qt::AltModifier); }},
        {"Opoziv",
         [](fw::Form& window, fw::Button* cancel) {
             // The button is clicked only when it would show within the window. Otherwise the way
             // falls back to Esc, so on windows without a visible cancel it acts exactly like the
             // first entry.
             if (cancel && cancel->isVisibleTo(&window))
                 QTest::mouseClick(cancel, Qt::LeftButton);
             else
                 Key(Qt::Key_Escape);
         }},
    };
    return ways;
}

// Runs the step once the wizard's loop has settled what the last key or close asked (a close is answered
// when the loop comes round, not inside the call that asked it).
void WhenSettled(fw::Form& host, std::function<void()> step) {
    // Parented to the host, the timer is destroyed with the window even if its step never runs.
    auto* timer = new QTimer(&host);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &host, step] {
        // A result other than mrNone means the requested close is still pending. The step waits
        // until the loop has answered it and the result is back to mrNone, which is the state a
        // refused cancel leaves.
        if (host.ModalResult() != fw::mrNone) return;
        // Stopped before the step runs, so the step is taken exactly once even if it spins the
        // event loop itself.
        timer->stop();
        // deleteLater, because deleting the timer inside its own timeout slot would destroy the
        // sender while it is still emitting.
        timer->deleteLater();
        step();
    });
    // Polls every 5 ms until the pending result has cleared.
    timer->start(5);
}

// Presses Return until the wizard shows a page of that form (the pages the kit enters for itself come
// first); nullptr when none comes.
template <class PageForm> PageForm* GoTo(TBaseFormContainer& host) {
    // The current page is checked before any key, so a wizard already on the wanted page is not
    // moved past it.
    auto* form = dynamic_cast<PageForm*>(host.CurrentPage());
    // At most six Returns are sent. If the form has not appeared by then, nullptr comes back and
    // the callers' ASSERT_NE stops their steps.
    for (int i = 0; i < 6 && !form; ++i) {
        Key(Qt::Key_Return);
        form = dynamic_cast<PageForm*>(host.CurrentPage());
    }
    return form;
}

// Snapshot of what the user sees on the current page: the window caption, whether Back would show,
// and the label of the focused push button.
struct Seen {
    std::string Caption;
    bool BackVisible;
    std::string Focused;
};

// BackVisible is false when the host has no current page; Focused is empty when focus is not on a
// QPushButton.
Seen Look(TBaseFormContainer& host) {
    TBaseInstallForm* page = host.CurrentPage();
    auto* focused = dynamic_cast<QPushButton*>(QApplication::focusWidget());
    // isVisibleTo(page) judges the button against its page, so the answer does not depend on
    // whether the whole window is mapped at that moment.
    return {host.Caption().toStdString(), page && page->BackBtn->isVisibleTo(page),
            focused ? focused->text().toStdString() : std::string()};
}

// Each test gets a fresh TInstall whose destination is Path("app"). Managers and dialogs made
// through the helpers are owned here, so their references stay valid until TearDown.
class Pages : public setuptest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        install = std::make_unique<TInstall>();
        install->SetDestDirType(nullptr);
        install->SetDestDir(Path("app"));
    }
    void TearDown() override {
        // Dialogs and managers hold install as their container, so they are released before
        // install is reset. The reboot flag is reset because it lives outside the fixture and
        // would otherwise carry over into the next test.
        dialogs.clear();
        managers.clear();
        install.reset();
        SetRebootNeeded(false);
        KitTest::TearDown();
    }
    TDialogManager& Manager(TManagerType type) {
        // Names come from the position in the list: the first manager is "DialogManager1", the
        // second "DialogManager2".
        managers.push_back(
            std::make_unique<TDialogManager>("DialogManager" + std::to_string(managers.size() + 1), type));
        managers.back()->SetContainer(install.get());
        return *managers.back();
    }
    template <class Dlg> Dlg& Dialog() {
        // The dialog is stored as a TBroadcastReceiver so the fixture owns it. The reference
        // handed back stays valid because the unique_ptr keeps the object at a fixed address.
        auto d = std::make_unique<Dlg>();
        Dlg& ref = *d;
        ref.SetContainer(install.get());
        dialogs.push_back(std::move(d));
        return ref;
    }
    std::unique_ptr<TInstall> install;
    std::vector<std::unique_ptr<TDialogManager>> managers;
    std::vector<std::unique_ptr<TBroadcastReceiver>> dialogs;
};

TEST_F(Pages, TheBeforeInstallWizardShowsEachPageOnceInOrderAndCancelAbortsTheRun) {
    TDialogManager& before = Manager(dmBeforeInstall);
    // made out of order: the wizard sorts them
    Dialog<TInstallFileGroupsDlg>();
    Dialog<TReadmeDlg>().ReadmeText = {"Readme first line", "second line"};
    Dialog<TLicenseDlg>().LicenseAgreement = {"The licence"};
    Dialog<TWelcomeDlg>();
    std::vector<Seen> seen;
    std::string licence;
    WhenShown([&](TBaseFormContainer& host) {
        // The loop records each page and then presses Return, stopping once a modal result is set.
        // With four pages the fourth Return closes the wizard, so exactly four snapshots are
        // expected.
        for (int i = 0; i < 6 && host.ModalResult() == fw::mrNone; ++i) {
            seen.push_back(Look(host));
            if (auto* page = dynamic_cast<TLicenseForm*>(host.CurrentPage()))
                licence = page->Agreement->toPlainText().toStdString();
            Key(Qt::Key_Return);
        }
    });
    // The broadcast returns only after the wizard has closed, because the WhenShown steps run
    // inside its modal loop; seen is complete by the next line.
    install->Broadcast(install.get(), -980, nullptr);
    ASSERT_EQ(seen.size(), 4u);
    const std::vector<std::string> captions{"Dobro došli",
                                            "Uvjeti dozvole korištenja aplikacije (licence agreement)",
                                            "Informacija", "Odabir komponenata instalacije"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].Caption, captions[i]);
        EXPECT_EQ(seen[i].Focused, "Dalje >");
    }
    EXPECT_FALSE(seen[0].BackVisible);
    EXPECT_TRUE(seen[1].BackVisible);
    EXPECT_TRUE(seen[2].BackVisible);
    EXPECT_EQ(licence, "The licence");

    // Esc asks the install; a no keeps the wizard, a yes ends the run as a user abort
    bool answer = false;
    int asked = 0;
    // Every cancel reaches this hook: asked counts the questions, and answer decides whether the
    // run quits.
    install->OnUserAbort = [&](TCustomInstall&, bool& quit) {
        ++asked;
        quit = answer;
    };
    std::string stayedOn;
    WhenShown([&](TBaseFormContainer& host) {
        // Return moves to the licence page. The first Esc is answered no, so the caption is read
        // there; the second Esc is answered yes.
        Key(Qt::Key_Return);
        Key(Qt::Key_Escape);
        stayedOn = Look(host).Caption;
        answer = true;
        Key(Qt::Key_Escape);
    });
    EXPECT_THROW(before.ShowDialogs(), EAIUserAbort);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stayedOn, captions[1]);
    // The manager is no longer current even though ShowDialogs left by an exception.
    EXPECT_EQ(CurrentDialogManager(), nullptr);
}

// Every way out of a page before the copy is its cancel: the install is asked; no keeps the page, yes
// ends the run as a user abort. Nothing but the forward button goes on.
TEST_F(Pages, EveryWayOutOfAPageBeforeTheCopyIsItsCancel) {
    TDialogManager& before = Manager(dmBeforeInstall);
    Dialog<TWelcomeDlg>();
    Dialog<TLicenseDlg>().LicenseAgreement = {"The licence"};
    Dialog<TReadmeDlg>().ReadmeText = {"Readme"};
    Dialog<TInstallFileGroupsDlg>();
    TSelectFolderDlg& folder = Dialog<TSelectFolderDlg>();
    TMainLinkGroup group;
    group.SetContainer(install.get());
    folder.SetContainer(&group);
    bool answer = false;
    int asked = 0;
    install->OnUserAbort = [&](TCustomInstall&, bool& quit) {
        ++asked;
        quit = answer;
    };
    const std::vector<std::string> captions{
        "Dobro došli", "Uvjeti dozvole korištenja aplikacije (licence agreement)", "Informacija",
        "Odabir komponenata instalacije", "Odabir kataloga za meni pokretanja aplikacije"};
    // Five pages times four ways makes twenty runs, each starting a fresh wizard and ending in
    // EAIUserAbort.
    for (std::size_t page = 0; page < captions.size(); ++page) {
        for (const WayOut& way : WaysOut()) {
            SCOPED_TRACE(captions[page] + " / " + way.Name);
            asked = 0;
            Seen kept{};
            int keptResult = -1;
            WhenShown([&](TBaseFormContainer& host) {
                // Pressing Return page times reaches the page at that index, counted from the
                // welcome page.
                for (std::size_t i = 0; i < page; ++i)
                    Key(Qt::Key_Return);
                answer = false;
                // The first exit is answered no; the wizard must stay on the same page with no
                // modal result.
                way.Take(host, host.CurrentPage()->CancelBtn);
                // The snapshot waits until the refused close has settled, so it shows the page as
                // left after the "no", not while the result is pending.
                WhenSettled(host, [&] {
                    kept = Look(host);
                    keptResult = host.ModalResult();
                    answer = true;
                    way.Take(host, host.CurrentPage()->CancelBtn);
                });
            });
            EXPECT_THROW(before.ShowDialogs(), EAIUserAbort);
            // Two questions: one for the refused exit and one for the accepted exit.
            EXPECT_EQ(asked, 2);
            EXPECT_EQ(kept.Caption, captions[page]);
            EXPECT_EQ(keptResult, fw::mrNone);
        }
    }
    // The dialog is handed back to install before the local group is destroyed, since the dialog
    // itself lives on until TearDown.
    folder.SetContainer(install.get());
    group.SetContainer(nullptr);
}

TEST_F(Pages, APageShownAloneHidesBackAndClosesWithProceed) {
    TWelcomeDlg& welcome = Dialog<TWelcomeDlg>();
    // With no manager, the dialog executes as a lone page rather than as part of a wizard.
    ASSERT_EQ(welcome.DialogManager(), nullptr);
    Seen seen{};
    WhenShown([&](TBaseFormContainer& host) {
        seen = Look(host);
        Key(Qt::Key_Return);
    });
    int executed = 0;
    welcome.OnAfterExecute = [&](TCustomBaseInstallDlg&) { ++executed; };
    install->Broadcast(install.get(), -982, nullptr);
    // OnAfterExecute fires once for the single Return that closed the page.
    EXPECT_EQ(executed, 1);
    EXPECT_EQ(seen.Caption, "Dobro došli");
    EXPECT_FALSE(seen.BackVisible);
    WhenShown([](TBaseFormContainer&) { Key(Qt::Key_Escape); });
    EXPECT_THROW(install->Broadcast(install.get(), -982, nullptr), EAIUserAbort);
    // an ending page alone shows Finish, not Proceed
    TGoodInstallationDlg& good = Dialog<TGoodInstallationDlg>();
    WhenShown([&](TBaseFormContainer& host) {
        seen = Look(host);
        Key(Qt::Key_Return);
    });
    // Execute returns true when the forward button closes the page.
    EXPECT_TRUE(good.Execute());
    EXPECT_EQ(seen.Focused, "Kraj");
    // a manager that no page belongs to shows nothing
    EXPECT_NO_THROW(Manager(dmDuringCopyFiles).ShowDialogs());
}

TEST_F(Pages, UntickingAGroupLowersTheSpaceItsFileSystemNeeds) {
    TInstallFile program("Program");
    program.SetContainer(install.get());
    // Worked sizes: Program 1000 and Table 5000 go under app, Page 300 under app/Help. All share
    // one file system, so that row needs 6300. Other's 7 bytes go to a relative folder, which
    // gives no row.
    program.FileSize = 1000;
    TInstallFileGroup data("Data", install.get()), help("Help", install.get()),
        elsewhere("Elsewhere", install.get());
    data.GroupName = "Podaci";
    data.Description = {"Tablice aplikacije."};
    for (TInstallFileGroup* g : {&data, &help}) {
        g->SetDestDirType(nullptr);
        g->SetDestDir(Path("app/" + g->Name()));
    }
    elsewhere.SetDestDirType(nullptr);
    elsewhere.SetDestDir("relative/folder"); // not a place on this system: no row
    TInstallFile table("Table"), page("Page"), other("Other");
    table.SetContainer(&data);
    table.FileSize = 5000;
    page.SetContainer(&help);
    page.FileSize = 300;
    other.SetContainer(&elsewhere);
    other.FileSize = 7;
    std::vector<DriveRow> rows = DriveSpace(*install);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Required, 6300u);
    EXPECT_GT(rows[0].Available, 0u);
    // Thousands are grouped with dots; a number under 1000 is left as it is.
    EXPECT_EQ(GroupedNumber(1234567), "1.234.567");
    EXPECT_EQ(GroupedNumber(999), "999");

    Manager(dmBeforeInstall);
    Dialog<TInstallFileGroupsDlg>();
    std::string required, details, mountTip;
    bool mountFits = false;
    // Data is moved to a long path after the rows were taken. Its size stays on the same file
    // system, while the label now has a path too long to fit.
    data.SetDestDir(Path("app/" + std::string(60, 'd') + "/Data"));
    WhenShown([&](TBaseFormContainer& host) {
        auto* form = GoTo<TFileGroupSelectForm>(host);
        ASSERT_NE(form, nullptr);
        QTreeWidget* tree = form->GroupTree;
        tree->setFocus();
        // The first child of the first top row is the Data group, shown by its GroupName "Podaci".
        QTreeWidgetItem* dataRow = tree->topLevelItem(0)->child(0);
        EXPECT_EQ(dataRow->text(0).toStdString(), "Podaci");
        tree->setCurrentItem(dataRow);
        // a long path is cut to the label and whole in its tip
        const TTranslateLabel& folder = *form->DirectoryLabel;
        const std::string tip = folder.toolTip().toStdString();
        // The tip is used when the label was shortened, the caption otherwise, so the full path is
        // compared either way.
        details =
            (tip.empty() ? folder.Caption() : tip) + "|" + form->DescriptionMemo->toPlainText().toStdString();
        EXPECT_LE(folder.fontMetrics().horizontalAdvance(QString::fromStdString(folder.Caption())),
                  folder.width());
        const QTreeWidgetItem* drive = form->DriveList->topLevelItem(0);
        mountTip = drive->toolTip(0).toStdString();
        mountFits = form->DriveList->fontMetrics().horizontalAdvance(drive->text(0)) <=
                    form->DriveList->columnWidth(0);
        // With the tree focused, Space toggles the check of its current item.
        Key(Qt::Key_Space); // untick the data
        // Read after unticking: 6300 minus Data's 5000 leaves 1300, shown grouped as "1.300
        // Bytes".
        required = form->DriveList->topLevelItem(0)->text(1).toStdString();
        form->NextBtn->Click();
    });
    install->Broadcast(install.get(), -980, nullptr);
    EXPECT_FALSE(data.Include);
    EXPECT_EQ(details, Path("app/" + std::string(60, 'd') + "/Data") + "|Tablice aplikacije.");
    EXPECT_EQ(mountTip, rows[0].MountPoint);
    EXPECT_TRUE(mountFits) << mountTip;
    EXPECT_EQ(required, "1.300 Bytes"); // the row stays with the data's size taken off
}

TEST_F(Pages, TheGroupsPageGoesOnOnlyWhileTheChosenGroupsFit) {
    TInstallFileGroup data("Data", install.get());
    data.SetDestDirType(nullptr);
    data.SetDestDir(Path("app/Data"));
    // tables of 4 GiB each, one more than the disk they go to holds
    const std::uint64_t free = ProbeFileSystem(Path("app")).Available;
    std::vector<std::unique_ptr<TInstallFile>> tables;
    // The table count is free / 0xFFFFFFFF + 1. For example, free = 10737418240 gives n = 0..2,
    // three tables totalling 12884901885 bytes, which is more than free.
    for (std::uint64_t n = 0; n <= free / 0xFFFFFFFFu; ++n) {
        tables.push_back(std::make_unique<TInstallFile>("Table" + std::to_string(n)));
        tables.back()->SetContainer(&data);
        tables.back()->FileSize = 0xFFFFFFFFu;
    }
    std::vector<std::string> told;
    // Messages are captured instead of shown, so the refusal's text can be checked and no window
    // blocks the steps.
    Ui().ShowMessage = [&](const std::string& text) { told.push_back(text); };
    Manager(dmBeforeInstall);
    Dialog<TInstallFileGroupsDlg>();
    bool stayed = false, wentOn = false;
    WhenShown([&](TBaseFormContainer& host) {
        auto* form = GoTo<TFileGroupSelectForm>(host);
        ASSERT_NE(form, nullptr);
        form->NextBtn->setFocus();
        Key(Qt::Key_Return);
        // The first Return is refused: the result stays 0 and the groups page stays current.
        stayed = host.ModalResult() == 0 && host.CurrentPage() == form;
        // unticked, the rest fits
        QTreeWidget* tree = form->GroupTree;
        tree->setFocus();
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        Key(Qt::Key_Space);
        form->NextBtn->setFocus();
        Key(Qt::Key_Return);
        wentOn = host.ModalResult() == fw::mrOk;
    });
    install->Broadcast(install.get(), -980, nullptr);
    // The default UI is restored, and the tables are detached from data before these locals are
    // destroyed.
    Ui() = InstallUi();
    for (auto& t : tables)
        t->SetContainer(nullptr);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(wentOn);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("nema dovoljno mjesta za odabrane dijelove"), std::string::npos) << told[0];
}

TEST_F(Pages, TheEndingsOfferNoCancelAndEscFinishes) {
    int asked = 0;
    install->OnUserAbort = [&](TCustomInstall&, bool& quit) {
        ++asked;
        quit = true;
    };
    struct Ending {
        TManagerType kind;
        int code;
        std::function<void()> make;
    };
    // Each ending is a manager type, the broadcast code used with it, and the dialog to make for
    // it.
    const Ending endings[] = {
        {dmAfterGoodInstall, -979, [&] { Dialog<TGoodInstallationDlg>(); }},
        {dmAfterBadInstall, -978, [&] { Dialog<TBadInstallationDlg>(); }},
        {dmReboot, -987, [&] { Dialog<TRebootDlg>(); }},
    };
    for (const Ending& e : endings) {
        Manager(e.kind);
        e.make();
        for (const WayOut& way : WaysOut()) {
            SCOPED_TRACE(std::to_string(e.code) + " / " + way.Name);
            bool cancelShown = true;
            std::string focused;
            WhenShown([&](TBaseFormContainer& host) {
                TBaseInstallForm* page = host.CurrentPage();
                // Read against the page, so a hidden cancel is reported even while the window is
                // still settling.
                cancelShown = page->CancelBtn->isVisibleTo(page);
                focused = Look(host).Focused;
                way.Take(host, page->CancelBtn);
            });
            // Any end but Kraj's would be an abort.
            EXPECT_NO_THROW(install->Broadcast(install.get(), e.code, nullptr));
            EXPECT_FALSE(cancelShown);
            EXPECT_EQ(focused, "Kraj");
        }
    }
    // No way out of any ending reached the abort hook.
    EXPECT_EQ(asked, 0);
}

TEST_F(Pages, TheRebootChoiceAndTheFlagAgree) {
    Manager(dmReboot);
    Dialog<TRebootDlg>();
    for (bool wanted : {true, false}) {
        SCOPED_TRACE(wanted);
        SetRebootNeeded(wanted);
        // Starts at -2 so a page that never appeared fails the check below.
        int shownItem = -2;
        WhenShown([&](TBaseFormContainer& host) {
            auto* form = dynamic_cast<TRebootForm*>(host.CurrentPage());
            // The page opens on item 0 when a reboot is wanted and on item 1 otherwise. The steps
            // then click the opposite choice and press Return, so the flag must flip.
            shownItem = form->ItemIndex();
            (wanted ? form->No : form->Yes)->click();
            Key(Qt::Key_Return);
        });
        install->Broadcast(install.get(), -987, nullptr);
        EXPECT_EQ(shownItem, wanted ? 0 : 1);
        EXPECT_EQ(RebootNeeded(), !wanted);
    }
}

TEST_F(Pages, TheFolderPageTakesOnlyANameInsideTheMenu) {
    EXPECT_TRUE(ValidMenuFolder("Lumeno"));
    // Refused: empty and blank names, the dot entries, and names with either kind of separator.
    for (const char* bad : {"", "  ", ".", "..", "a/b", "..\\x"})
        EXPECT_FALSE(ValidMenuFolder(bad)) << bad;
    // without a shortcut group the page is passed over
    Manager(dmBeforeInstall);
    TSelectFolderDlg& folder = Dialog<TSelectFolderDlg>();
    // Without a shortcut group as container the page is not shown.
    EXPECT_FALSE(folder.ShouldShow());
    // Assigning properties with no page form throws base::Exception instead of working on a null
    // form.
    EXPECT_THROW(
        {
            folder.SetPageForm(nullptr);
            folder.AssignDialogProperties();
        },
        base::Exception);

    // with one: Return in the name goes on; a name leaving the menu is refused with a word
    TMainLinkGroup group;
    group.SetContainer(install.get());
    folder.SetContainer(&group);
    std::vector<std::string> told;
    Ui().ShowMessage = [&](const std::string& text) { told.push_back(text); };
    bool stayed = false, wentOn = false;
    WhenShown([&](TBaseFormContainer& host) {
        auto* form = GoTo<TSelectFolderForm>(host);
        ASSERT_NE(form, nullptr);
        form->FolderEdit->SetFocus();
        // A name that climbs out of the menu is refused with one message, and focus stays in the
        // edit.
        form->FolderEdit->SetText("../../../evil");
        Key(Qt::Key_Return);
        stayed = host.ModalResult() == fw::mrNone && QApplication::focusWidget() == form->FolderEdit;
        form->FolderEdit->SetText("Radionica");
        Key(Qt::Key_Return);
        wentOn = host.ModalResult() == fw::mrOk;
    });
    install->Broadcast(install.get(), -980, nullptr);
    Ui() = InstallUi();
    folder.SetContainer(install.get());
    group.SetContainer(nullptr);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(wentOn);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("<../../../evil>"), std::string::npos) << told[0];
    // The accepted name is stored with a leading backslash.
    EXPECT_EQ(group.DestDir(), "\\Radionica");
}

TEST_F(Pages, TheCopyWindowIsPlacedAndKeepsBothEndsOfALongPath) {
    // A fixed 1280×1024 screen makes the expected position below independent of the test machine.
    SetScreenMetricsHook([] { return ScreenMetrics{1280, 1024, 20}; });
    TDialogManager& copying = Manager(dmDuringCopyFiles);
    TFileStatusParameter status;
    status.FileName = "/home/radionica/.local/share/Lumeno/" + std::string(40, 'x') + "/Global/Sif_robe.db";
    status.Percent = 50;
    // A file-status message to the copying manager is what puts the copy form up here. It is then
    // found among the top-level widgets.
    copying.Receive(install.get(), -998, &status);
    TCopyFileForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TCopyFileForm*>(w); f && f->isVisible()) form = f;
    ASSERT_NE(form, nullptr);
    // The expected position comes from the same PlaceOnScreen with centre placement, so only the
    // form's own size varies.
    const ScreenPlace centre = PlaceOnScreen(ddpCenter, 1280, 1024, form->width(), form->height(), 0, 0, 20);
    EXPECT_EQ(form->pos(), QPoint(centre.Left, centre.Top));
    const std::string shown = form->lblCopyingFile->Caption();
    // rfind with position 0 succeeds only on a prefix, so this checks that the shown text starts
    // with "/home/".
    EXPECT_EQ(shown.rfind("/home/", 0), 0u) << shown;
    // The last 11 characters are exactly "Sif_robe.db", so the file name survives the shortening.
    EXPECT_EQ(shown.substr(shown.size() - 11), "Sif_robe.db") << shown;
    EXPECT_LE(form->lblCopyingFile->fontMetrics().horizontalAdvance(QString::fromStdString(shown)),
              form->lblCopyingFile->width());
    EXPECT_EQ(form->lblCopyingFile->toolTip().toStdString(), status.FileName);

    // Every way out of it asks as "Opoziv" does: no goes on copying, yes stops the copy; the window stays
    // until the copy ends.
    bool answer = false;
    int asked = 0;
    install->OnUserAbort = [&](TCustomInstall&, bool& quit) {
        ++asked;
        quit = answer;
    };
    for (const WayOut& way : WaysOut()) {
        SCOPED_TRACE(way.Name);
        for (bool yes : {false, true}) {
            // Abort is reset before each pass so each answer is judged on its own.
            SharedCompressor().Abort = false;
            answer = yes;
            asked = 0;
            form->activateWindow();
            form->CancelBtn->setFocus();
            // The copy form is not modal, so the question is asked at once and answered before
            // Take returns; the form stays up either way.
            way.Take(*form, form->CancelBtn);
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(SharedCompressor().Abort, yes);
            EXPECT_TRUE(form->isVisible());
        }
    }
    SharedCompressor().Abort = false;
    copying.Receive(install.get(), -996, nullptr);
    // The screen hook is cleared so later tests see the real screen again.
    SetScreenMetricsHook(nullptr);

    // The setup's own window closed while the installation runs is the copy's cancel too; outside a run
    // it closes.
    EXPECT_TRUE(SetupWindowMayClose());
    std::vector<std::pair<bool, bool>> closed; // may close, copy stopped
    // During a run each close is a cancel question: the answer no keeps copying, yes sets Abort,
    // and in both cases the window may not close. The throw ends the run.
    install->OnStartInstall = [&](TCustomInstall&) {
        for (bool yes : {false, true}) {
            answer = yes;
            closed.emplace_back(SetupWindowMayClose(), SharedCompressor().Abort);
        }
        throw EAIUserAbort();
    };
    install->Execute({});
    EXPECT_EQ(closed, (std::vector<std::pair<bool, bool>>{{false, false}, {false, true}}));
    SharedCompressor().Abort = false;
}

// The request for the next disk goes on only by "Prosljedi"; every other way out asks as "Opoziv" does.
TEST_F(Pages, TheNextDiskRequestGoesOnOnlyByItsButton) {
    TDialogManager& disks = Manager(dmChangeDisk);
    TInstallFile file("Plom");
    file.SetContainer(install.get());
    bool answer = false;
    int asked = 0;
    install->OnUserAbort = [&](TCustomInstall&, bool& quit) {
        ++asked;
        quit = answer;
    };
    // Like WhenShown, but for the disk request, which is its own modal form rather than a wizard
    // host.
    const auto whenAsked = [](std::function<void(TChangeDiskForm&)> steps) {
        QTimer::singleShot(0, [steps] {
            auto* form = dynamic_cast<TChangeDiskForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            (void)QTest::qWaitForWindowActive(form);
            steps(*form);
        });
    };
    for (const WayOut& way : WaysOut()) {
        SCOPED_TRACE(way.Name);
        TDiskParameter disk;
        disk.Disk = 2;
        asked = 0;
        whenAsked([&](TChangeDiskForm& form) {
            answer = false;
            way.Take(form, form.CancelBtn);
            // Same two-step exit as in the wizard test: no first, then yes once the refusal has
            // settled.
            WhenSettled(form, [&] {
                answer = true;
                way.Take(form, form.CancelBtn);
            });
        });
        EXPECT_THROW(disks.ShowChangeDisk(&file, &disk), EAIUserAbort);
        EXPECT_EQ(asked, 2);
        // An abandoned request leaves the disk unhandled.
        EXPECT_FALSE(disk.Handled);
    }
    TDiskParameter disk;
    disk.Disk = 2;
    // Return on the request presses its forward button, which marks the disk handled.
    whenAsked([](TChangeDiskForm&) { Key(Qt::Key_Return); });
    EXPECT_NO_THROW(disks.ShowChangeDisk(&file, &disk));
    EXPECT_TRUE(disk.Handled);
    file.SetContainer(nullptr);
}

TEST_F(Pages, TheStatusLineShowsTheTopOfItsStack) {
    TInstallStatusDlg& status = Dialog<TInstallStatusDlg>();
    install->ShowStatus("Kopiram datoteke");
    install->ShowStatus("Pripremam bazu podataka koja ima dugačko ime");
    const int wide = status.Form()->width();
    // Popping the top message shows the one beneath it, and the form shrinks back to that text's
    // width.
    install->HideStatus();
    ASSERT_TRUE(status.Form()->isVisible());
    EXPECT_EQ(status.Form()->lblMessage->Caption(), "Kopiram datoteke");
    EXPECT_LT(status.Form()->width(), wide); // sized to its text, not widened for good
    install->HideStatus();
    EXPECT_FALSE(status.Form()->isVisible());
    TMessageParameter text("x");
    TFileStatusParameter wrong;
    // Message -974 with no parameter, or with a parameter of the wrong type, is rejected with
    // IException.
    EXPECT_THROW(status.Receive(install.get(), -974, nullptr), IException);
    EXPECT_THROW(status.Receive(install.get(), -974, &wrong), IException);
}

TEST_F(Pages, PagesTakeTheTranslatorsTextsAndFonts) {
    TTranslator translator;
    // Strings are "id;text" pairs. German supplies the forward label, the welcome caption and the
    // cancel label; English supplies the Informacija caption.
    translator.lgEnglish().SetStrings({"5;Dalje >", "900;Dobro došli", "901;Informacija"});
    translator.lgGerman().SetStrings({"5;Weiter >", "900;Willkommen", "6;Abbrechen"});
    translator.SetTranslateIntoLanguage(dlGerman);
    TWelcomeDlg& welcome = Dialog<TWelcomeDlg>();
    Seen seen{};
    std::string cancel;
    int pointSize = 0;
    WhenShown([&](TBaseFormContainer& host) {
        seen = Look(host);
        cancel = host.CurrentPage()->CancelBtn->Caption();
        pointSize = host.CurrentPage()->NextBtn->font().pointSize();
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(welcome.Execute());
    EXPECT_EQ(seen.Caption, "Willkommen");
    EXPECT_EQ(seen.Focused, "Weiter >");
    EXPECT_EQ(cancel, "Abbrechen");
    // The button font is at least 8 points after translation.
    EXPECT_GE(pointSize, 8);
    EXPECT_EQ(welcome.TextLanguage, dlGerman);

    // without texts in the target the page keeps its own
    translator.SetTranslateIntoLanguage(dlFrench);
    TReadmeDlg& readme = Dialog<TReadmeDlg>();
    WhenShown([&](TBaseFormContainer& host) {
        seen = Look(host);
        Key(Qt::Key_Return);
    });
    EXPECT_TRUE(readme.Execute());
    EXPECT_EQ(seen.Caption, "Informacija");
    EXPECT_EQ(readme.TextLanguage, dlEnglish);
}

} // namespace
