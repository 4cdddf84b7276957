#include "setup/program/SetupProgram.h"

#include "fw/ui/Application.h"
#include "fw/ui/Color.h"
#include "fw/ui/Guard.h"
#include "setup/install/InstallUi.h"
#include "setup/program/InstPlom.h"
#include "setup/program/PlomSetup.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <unistd.h>

namespace setup::plom {

namespace {

bool Unattended() {
    const char* v = std::getenv(UnattendedVariable);
    return v && *v;
}

// Unattended, a page that refuses to go on (the chosen groups do not fit) ends the run as if cancelled.
struct Answering {
    const TBaseFormContainer* host = nullptr;
    const TBaseInstallForm* lastPressed = nullptr;
    bool giveUp = false;
};
Answering answering;

// Presses the default way on of whatever page is up.
void AnswerPages() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* host = dynamic_cast<TBaseFormContainer*>(modal)) {
        if (TBaseInstallForm* page = host->CurrentPage()) {
            if (host == answering.host && page == answering.lastPressed && host->ModalResult() == 0) {
                answering.giveUp = true;
                page->CancelBtn->Click();
                return;
            }
            answering.host = host;
            answering.lastPressed = page;
            fw::Button* on = page->FinishBtn->isVisibleTo(page) ? page->FinishBtn : page->NextBtn;
            on->Click();
        } else {
            host->Next();
        }
    } else if (auto* disk = dynamic_cast<TChangeDiskForm*>(modal)) {
        disk->InstallBtn->Click();
    }
}

// An interrupt (Ctrl+C in the setup's terminal), a hang-up or a request to end (the session ends) is taken
// over to the event loop and closes the window in front as its close button does: a page or the copy
// is cancelled and what the run added is taken away, an ending page goes on. Killed outright instead, the
// run would leave its files half in place.
int stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto written = ::write(stopPipe[1], &c, 1);
}

void CloseWindowInFront() {
    QWidget* front = QApplication::activeModalWidget();
    if (!front) front = fw::Application::Instance().MainForm();
    if (front) front->close();
}

std::unique_ptr<QSocketNotifier> CatchStopSignals() {
    if (stopPipe[0] < 0 && ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char drained[16];
        while (::read(stopPipe[0], drained, sizeof drained) > 0) {
        }
        fw::Guarded(CloseWindowInFront);
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return notifier;
}

void ReleaseStopSignals() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
}

void InstallUserInterface(bool unattended) {
    Ui().ShowMessage = [unattended](const std::string& text) {
        if (unattended) {
            std::cerr << text << '\n';
            return;
        }
        QMessageBox::information(nullptr, "SetUp", QString::fromStdString(text));
    };
    Ui().Confirm = [unattended](const std::string& question) {
        if (unattended) return answering.giveUp;
        return QMessageBox::question(nullptr, "SetUp", QString::fromStdString(question),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    Ui().SetBusy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    fw::SetMessageHook([](const std::string& text) { Ui().ShowMessage(text); });
}

} // namespace

int RunSetup(int argc, char** argv) {
    // Past a file-size limit a write fails (told, and the run is taken back) instead of killing the setup.
    std::signal(SIGXFSZ, SIG_IGN);
    // Qt takes some options for itself ("-style", "-reverse"): the setup's switches are read first.
    const std::vector<std::string> args(argv + 1, argv + argc);
    bool screenless = false;
    for (const std::string& a : args)
        if (a.size() >= 2 && a[0] == '-' && (a[1] == 'b' || a[1] == 'B' || a[1] == 'f' || a[1] == 'F'))
            screenless = true;
    if (screenless && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QApplication qapp(qtArgc, argv);
    fw::UseProgramFont();
    const bool unattended = Unattended();
    answering = Answering{};
    // A build or a transfer has no window to show a message in.
    InstallUserInterface(unattended || screenless);
    SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
    int status = 0;
    {
        PlomSetup config;
        if (screenless) {
            status = config.Install1.Execute(args);
        } else {
            TForm1* form = fw::CreateForm<TForm1>(&fw::Application::Instance());
            fw::Application::Instance().SetMainForm(form);
            const std::unique_ptr<QSocketNotifier> stopSignals = CatchStopSignals();
            QTimer answerer;
            if (unattended) {
                QObject::connect(&answerer, &QTimer::timeout, &answerer, [] { fw::Guarded(AnswerPages); });
                answerer.start(50);
            }
            QTimer::singleShot(0, form, [&] {
                fw::Guarded([&] { status = config.Install1.Execute(args); });
                fw::Application::Instance().Terminate();
            });
            fw::Application::Instance().Run();
            ReleaseStopSignals();
        }
    }
    SetProcessMessagesHook(nullptr);
    fw::Application::Shutdown();
    Ui() = InstallUi();
    return status;
}

} // namespace setup::plom
