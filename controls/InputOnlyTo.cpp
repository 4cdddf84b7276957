#include "controls/InputOnlyTo.h"

#include "fw/ui/Guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace controls {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// The top-level widget an event is for. Input from the system reaches a window's own QWindow first and
// only then the widget under the mouse or with the focus: both must be told apart the same way.
const QWidget* TopWidgetOf(QObject* watched) {
    if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window();
    if (!watched->isWindowType()) return nullptr;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == watched) return top;
    return nullptr;
}

} // namespace

bool IsCancelKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers shift = key.modifiers() & ~Qt::KeypadModifier;
    switch (key.key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return shift == Qt::NoModifier;
    case Qt::Key_O:
        return shift == Qt::AltModifier;
    default:
        return false;
    }
}

InputOnlyTo::InputOnlyTo(std::function<void()> cancel)
    : modalAtStart_(QApplication::activeModalWidget()), cancel_(std::move(cancel)) {
    qApp->installEventFilter(this);
}

InputOnlyTo::~InputOnlyTo() {
    if (qApp) qApp->removeEventFilter(this);
}

void InputOnlyTo::SetWindow(QWidget* window) {
    window_ = window;
    BringWindowToFront();
}

void InputOnlyTo::TakePendingInput() {
    QCoreApplication::processEvents();
}

bool InputOnlyTo::NewModal(const QWidget* top) const {
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != modalAtStart_ && top == modal;
}

void InputOnlyTo::BringWindowToFront() {
    if (!window_ || !window_->isVisible()) return;
    window_->raise();
    window_->activateWindow();
}

void InputOnlyTo::Cancel() {
    if (cancel_) fw::Guarded(cancel_);
}

bool InputOnlyTo::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool closing = type == QEvent::Close && event->spontaneous();
    if (!closing && !IsUserInput(type)) return false;
    const QWidget* top = TopWidgetOf(watched);
    if (top && top != window_ && NewModal(top)) return false;
    const bool inWindow = top && window_ && top == window_;
    const bool keyEvent = type == QEvent::KeyPress || type == QEvent::ShortcutOverride;
    if (keyEvent && IsCancelKey(static_cast<const QKeyEvent&>(*event))) {
        // Accepted as an override, no shortcut of any window takes the key: its press comes here.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (!static_cast<const QKeyEvent&>(*event).isAutoRepeat()) Cancel();
        if (!inWindow) BringWindowToFront();
        return true;
    }
    if (inWindow) return false;
    // A refused close must say so, or the window closes all the same.
    if (closing) event->ignore();
    if (type == QEvent::ShortcutOverride) event->accept();
    if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress) BringWindowToFront();
    return true;
}

} // namespace controls
