#pragma once
// While a run stands with its progress window, the user reaches that window only, from the key that started
// the run to the result: every key, click and close meant for another window is dropped, and a press there
// brings the progress window back to the front with the keyboard, so that its "&Opoziv" is never lost
// behind the window the run works for. Esc, Enter and Alt+O are the window's cancel wherever they are
// pressed: in the window, in a window behind it (no window manager gave it the keyboard), or before the
// window has shown at all. A modal window opened meanwhile (a message the run tells) takes input too, or
// it could never be answered.

#include <functional>
#include <QObject>
#include <QPointer>

class QEvent;
class QKeyEvent;
class QWidget;

namespace controls {

// Esc, Enter and Alt+O: the keys that press a progress window's "&Opoziv".
bool IsCancelKey(const QKeyEvent& key);

class InputOnlyTo : public QObject {
public:
    // cancel: what the window's "&Opoziv" does; none while the run cannot be cancelled.
    explicit InputOnlyTo(std::function<void()> cancel = {});
    ~InputOnlyTo() override;
    InputOnlyTo(const InputOnlyTo&) = delete;
    InputOnlyTo& operator=(const InputOnlyTo&) = delete;

    void SetCancel(std::function<void()> cancel) { cancel_ = std::move(cancel); }
    // The progress window, once it is shown: it is brought to the front and given the keyboard.
    void SetWindow(QWidget* window);
    // The input that came and was not seen yet is taken here (a cancel key cancels), so that none of it
    // reaches a window behind once the run is over.
    void TakePendingInput();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool NewModal(const QWidget* top) const;
    void BringWindowToFront();
    void Cancel();

    QPointer<QWidget> modalAtStart_;
    QPointer<QWidget> window_;
    std::function<void()> cancel_;
};

} // namespace controls
