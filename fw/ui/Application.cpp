#include "fw/ui/Application.h"

#include "base/ProgramState.h"
#include "fw/ui/CroatianTexts.h"
#include "fw/ui/Form.h"
#include "fw/ui/KeyRouter.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

namespace fw {

namespace {
Application* instance = nullptr;
// Qt ends at once every loop begun after an exit, until its application loop runs again: an end asked for
// outside Run (a start-up form, a test's program end) leaves that mark behind.
bool running = false;
bool exitedOutsideRun = false;

// Back to a program that has not been asked to end, with loops that run again (between tests).
void resetApplication() {
    if (instance) instance->CancelTerminate();
    if (!exitedOutsideRun) return;
    exitedOutsideRun = false;
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
const bool registered = base::RegisterStateReset(base::StateLayer::WidgetFramework, resetApplication);
} // namespace

Application::Application() : Component(nullptr) {
    // Closing the last visible window (a modal form while its caller is hidden) must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    KeyRouter::Install();
    InstallCroatianTexts();
}

Application& Application::Instance() {
    if (!instance) instance = new Application();
    return *instance;
}

void Application::Shutdown() {
    delete instance;
    instance = nullptr;
}

void Application::Terminate(bool mustEnd) {
    terminated_ = true;
    mustEnd_ = mustEnd_ || mustEnd;
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            // The call may outlive this object (tests shut the application down between them).
            if (instance != this || !terminated_) return;
            // What is typed in a shown form is stored first; a form that refuses it keeps the program,
            // unless it must end.
            if (!ShownFormsMayClose(mustEnd_) && !mustEnd_) {
                terminated_ = false;
                return;
            }
            // exit, not quit: quit would first ask every window to close.
            if (!running) exitedOutsideRun = true;
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

int Application::Run() {
    QApplication::setQuitOnLastWindowClosed(false);
    if (mainForm_) mainForm_->Show();
    if (terminated_) return 0;
    running = true;
    exitedOutsideRun = false;
    const int code = QApplication::exec();
    running = false;
    return code;
}

void Application::ProcessMessages() {
    QApplication::processEvents();
}

} // namespace fw
