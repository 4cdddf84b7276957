// Every progress window of a long run stops the run by each road a user has to its "Opoziv" (Esc, Enter,
// Alt+O, a click), at every moment: pressed before the window shows, at its first frame, and later; with
// the window given the keyboard (as a window manager does) and without (no window manager: the keys go on
// arriving at the form behind). The form behind is modal, as the program's forms are, and gets none of it:
// it stays open with nothing typed or pressed in it. Input comes as the system delivers it: to a window
// first, then to the widget with the focus.

#include "app/shell/ScriptedDialogs.h"
#include "controls/LayoutProgress.h"
#include "controls/PrintProgressDialog.h"
#include "fw/ui/StdCtrls.h"
#include "orders/printouts/IspisNaloga.h"
#include "orders/workorder/ProgresOptimizacije.h"
#include "tests/controls/PrintTesting.h"
#include "tests/fw/ui/FormTesting.h"
#include "tests/orders/printouts/IspisFixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using namespace orders;

enum class Road { Esc, Enter, AltO, Click };
enum class Moment { BeforeItShows, AtItsFirstFrame, Later };

const char* Name(Road r) {
    return r == Road::Esc ? "Esc" : r == Road::Enter ? "Enter" : r == Road::AltO ? "Alt+O" : "a click";
}
const char* Name(Moment m) {
    return m == Moment::BeforeItShows     ? "before it shows"
           : m == Moment::AtItsFirstFrame ? "at its first frame"
                                          : "later";
}

std::pair<Qt::Key, Qt::KeyboardModifiers> KeyOf(Road r) {
    if (r == Road::Enter) return {Qt::Key_Return, Qt::NoModifier};
    if (r == Road::AltO) return {Qt::Key_O, Qt::AltModifier};
    return {Qt::Key_Escape, Qt::NoModifier};
}

// The program's modal form that starts the run with its button "&Ispis" (Alt+I) and has its own default and
// cancel buttons and a field: a key meant for the progress window that reached it would show there.
class FormBehind : public fw::Form {
public:
    explicit FormBehind(fw::Component* owner) : fw::Form(owner) {
        SetName("FormBehind");
        SetCaption("Radni nalog");
        polje = new fw::Edit(this, this);
        polje->SetBounds(8, 8, 160, 22);
        auto gumb = [this](const char* natpis, int x) {
            auto* b = new fw::Button(this, this);
            b->SetCaption(natpis);
            b->SetBounds(x, 40, 80, 25);
            return b;
        };
        uRedu = gumb("&U redu", 8);
        uRedu->Default = true;
        uRedu->ModalResult = fw::mrOk;
        uRedu->OnClick = [this](fw::Component&) { ++pritisnuto; };
        odustani = gumb("&Odustani", 96);
        odustani->Cancel = true;
        odustani->ModalResult = fw::mrCancel;
        odustani->OnClick = [this](fw::Component&) { ++pritisnuto; };
        ispis = gumb("&Ispis", 184);
        ispis->OnClick = [this](fw::Component&) {
            if (Run) Run();
        };
        resize(400, 300);
        SetActiveControl(polje);
    }
    fw::Edit* polje;
    fw::Button* uRedu;
    fw::Button* odustani;
    fw::Button* ispis;
    int pritisnuto = 0;
    std::function<void()> Run;
};

// One progress window: the run that shows it (true when it was stopped), how to tell it when it shows,
// and for a run to the printer how many sheets a whole one sends.
struct Window {
    const char* Name;
    std::function<bool()> Run;
    std::function<bool(QWidget&)> IsIt;
    std::function<int()> WholeRun;
};

// At the window's first show: the press is given at the next look the run takes at its input, or at the
// look after that.
class PressWhenShown : public QObject {
public:
    PressWhenShown(std::function<bool(QWidget&)> isIt, Moment moment, std::function<void(QWidget&)> press)
        : isIt_(std::move(isIt)), moment_(moment), press_(std::move(press)) {
        qApp->installEventFilter(this);
    }
    ~PressWhenShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || seen_ || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !isIt_(*w)) return false;
        seen_ = true;
        QPointer<QWidget> window(w);
        auto press = [this, window] {
            if (window && window->isVisible()) press_(*window);
        };
        if (moment_ == Moment::AtItsFirstFrame)
            QTimer::singleShot(0, press);
        else
            QTimer::singleShot(0, [press] { QTimer::singleShot(0, press); });
        return false;
    }
    bool Seen() const { return seen_; }

private:
    std::function<bool(QWidget&)> isIt_;
    Moment moment_;
    std::function<void(QWidget&)> press_;
    bool seen_ = false;
};

constexpr int Stavki = 40;

class ProgressWindows : public ispistest::IspisTest {
protected:
    void SetUp() override {
        old = fw::SetCurrentPrinter(&printer);
        IspisTest::SetUp();
        Prn().SetMeasurer(printtest::Measurer());
        Prn().ShowProgress = true;
        controls::LayoutProgress::Delay() = std::chrono::milliseconds(0);
        controls::LayoutProgress::EventsEvery() = std::chrono::milliseconds(0);
    }
    void TearDown() override {
        IspisTest::TearDown();
        fw::SetCurrentPrinter(old);
    }
    controls::TPagePrinter& Prn() { return *preview->Prn; }

    void VelikiNalog() {
        TriStavke();
        for (int stavka = 4; stavka <= Stavki; ++stavka) {
            ordertables::PlainWindow(m, 800 + stavka % 7 * 100, 900 + stavka % 5 * 100);
            Stavka(stavka, 1, 201 + stavka % 2, 1000);
        }
        ASSERT_EQ(OptimizacijaI(ispistest::RN), IshodRada::Gotovo);
        const auto l = OptimizacijaStakla(ispistest::RN, {});
        ASSERT_TRUE(l);
        stakla = *l;
        shown.clear();
    }

    bool Stopped() {
        const bool told = std::any_of(shown.begin(), shown.end(), [](const std::string& t) {
            return t.starts_with("Ispis je prekinut");
        });
        return told && printer.Sheets.size() < static_cast<std::size_t>(pages);
    }

    std::vector<Window> Windows() {
        auto layoutWindow = [this](QWidget& w) {
            return dynamic_cast<controls::TPPPrnPrgDlg*>(&w) && Prn().Layout() != nullptr;
        };
        auto printWindow = [this](QWidget& w) {
            return dynamic_cast<controls::TPPPrnPrgDlg*>(&w) && Prn().Layout() == nullptr;
        };
        NacinIspisa naPisac;
        naPisac.PregledIspisa = false;
        // The pages of the printout laid out for the preview without a window.
        auto pagesOf = [this](std::function<bool()> printout) {
            return [this, printout] {
                Prn().ShowProgress = false;
                EXPECT_TRUE(printout());
                const int n = Prn().PageCount();
                preview->Close();
                Prn().Clear();
                Prn().ShowProgress = true;
                return n;
            };
        };
        return {
            {"the work order's layout",
             [] { return !IspisNaloga(ispistest::RN, false, {}); },
             layoutWindow,
             {}},
            {"the offer's layout", [] { return !IspisNaloga(ispistest::RN, true, {}); }, layoutWindow, {}},
            {"the work order sent to the printer",
             [this, naPisac] { return !IspisNaloga(ispistest::RN, false, naPisac) || Stopped(); },
             printWindow, pagesOf([] { return IspisNaloga(ispistest::RN, false, {}); })},
            {"the glass list sent to the printer",
             [this, naPisac] { return !IspisStakla(ispistest::RN, stakla, naPisac) || Stopped(); },
             printWindow, pagesOf([this] { return IspisStakla(ispistest::RN, stakla, {}); })},
            {"the work order's cutting run",
             [this] {
                 ProgresOptimizacije progres(QStringLiteral("OPTIMIZACIJA I"), behind.get());
                 return OptimizacijaI(ispistest::RN, progres.Povratni()) == IshodRada::Prekinuto;
             },
             [](QWidget& w) { return dynamic_cast<ProgresOptimizacije*>(&w) != nullptr; },
             {}},
        };
    }

    // Presses the road in the window (given the keyboard) or at the form behind it (not given it).
    void Press(QWidget& window, Moment moment, Road road, bool activated) {
        // The window takes the keyboard as it shows; it has it once the system has answered.
        if (activated && moment == Moment::Later)
            hadKeyboard = QGuiApplication::focusWindow() == window.windowHandle();
        if (road == Road::Click) {
            auto* button = window.findChild<QPushButton*>();
            ASSERT_NE(button, nullptr);
            const QPoint at = button->mapTo(&window, button->rect().center());
            QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, at);
            return;
        }
        const auto [key, mods] = KeyOf(road);
        QTest::keyClick(activated ? window.windowHandle() : behind->windowHandle(), key, mods);
    }

    // Keys pressed right after the one that starts the run, while nothing has shown yet: they wait in the
    // queue as the system's do, addressed to the form that had the keyboard.
    void PressAhead(Road road) {
        const auto [key, mods] = KeyOf(road);
        const QString text = road == Road::Esc ? "\x1b" : road == Road::Enter ? "\r" : "o";
        QCoreApplication::postEvent(behind->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, mods, text));
        QCoreApplication::postEvent(behind->windowHandle(),
                                    new QKeyEvent(QEvent::KeyRelease, key, mods, text));
    }

    void Case(const Window& window, Moment moment, Road road, bool activated) {
        SCOPED_TRACE(std::string(window.Name) + ": " + Name(road) + " " + Name(moment) +
                     (moment == Moment::BeforeItShows ? ""
                      : activated                     ? ", the window given the keyboard"
                                                      : ", the keyboard left behind"));
        shown.clear();
        printer.Sheets.clear();
        hadKeyboard = true;
        behind->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(behind.get()));
        bool stopped = false;
        behind->Run = [&] {
            if (moment == Moment::BeforeItShows) PressAhead(road);
            stopped = window.Run();
        };
        controls::LayoutProgress::Delay() =
            moment == Moment::BeforeItShows ? std::chrono::hours(1) : std::chrono::milliseconds(0);
        PressWhenShown when(window.IsIt, moment == Moment::BeforeItShows ? Moment::Later : moment,
                            [&](QWidget& w) {
                                if (moment != Moment::BeforeItShows) Press(w, moment, road, activated);
                            });
        // The run starts as the key that starts it is pressed, through the button's own shortcut.
        QTest::keyClick(behind->windowHandle(), Qt::Key_I, Qt::AltModifier);
        behind->Run = nullptr;

        EXPECT_TRUE(stopped);
        EXPECT_TRUE(moment == Moment::BeforeItShows || when.Seen());
        EXPECT_TRUE(hadKeyboard) << "the window had not the keyboard";
        EXPECT_TRUE(behind->isVisible());
        EXPECT_EQ(behind->ModalResult(), fw::mrNone);
        EXPECT_EQ(behind->pritisnuto, 0);
        EXPECT_EQ(behind->polje->Text(), "");
        EXPECT_FALSE(preview->isVisible());
        EXPECT_EQ(Prn().PageCount(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() &&
                         (dynamic_cast<controls::TPPPrnPrgDlg*>(w) || dynamic_cast<ProgresOptimizacije*>(w)))
                << "a progress window stays";
        behind->pritisnuto = 0;
        behind->SetModalResult(fw::mrNone);
        behind->polje->SetText("");
        if (!behind->isVisible()) fwtest::ShowActive(*behind);
    }

    fw::RecordingPrinter printer = fw::RecordingPrinter::A4(600);
    fw::PrinterDevice* old = nullptr;
    std::unique_ptr<FormBehind> behind;
    std::vector<ListaStakla> stakla;
    int pages = 0;
    bool hadKeyboard = true;
};

TEST_F(ProgressWindows, EveryRoadToOpozivStopsEveryRunAtEveryMomentAndNothingReachesTheFormBehind) {
    VelikiNalog();
    behind = fw::MakeForm<FormBehind>();
    behind->setWindowModality(Qt::ApplicationModal);
    fwtest::ShowActive(*behind);
    ASSERT_EQ(QApplication::activeModalWidget(), behind.get());

    for (const Window& window : Windows()) {
        pages = window.WholeRun ? window.WholeRun() : 0;
        ASSERT_TRUE(!window.WholeRun || pages > 2) << window.Name;
        for (Moment moment : {Moment::BeforeItShows, Moment::AtItsFirstFrame, Moment::Later})
            for (Road road : {Road::Esc, Road::Enter, Road::AltO, Road::Click})
                for (bool activated : {true, false}) {
                    // Before the window there is nothing to click, nor anything to give the keyboard to; a
                    // click goes to the window under the pointer whichever window has the keyboard.
                    if ((moment == Moment::BeforeItShows || road == Road::Click) && !activated) continue;
                    if (moment == Moment::BeforeItShows && road == Road::Click) continue;
                    Case(window, moment, road, activated);
                }
    }

    // After all that the printer takes a whole run.
    NacinIspisa naPisac;
    naPisac.PregledIspisa = false;
    shown.clear();
    EXPECT_TRUE(IspisNaloga(ispistest::RN, false, naPisac));
    EXPECT_GT(printer.Sheets.size(), 2u);
    EXPECT_FALSE(std::any_of(shown.begin(), shown.end(),
                             [](const std::string& t) { return t.starts_with("Ispis je prekinut"); }));
    behind->Close();
}

} // namespace
