#pragma once
// The small window a cutting run shows while it works: the phase, a bar, and "&Opoziv" to stop it. It is
// modeless over whichever window is modal, so its button takes clicks and keys while the form waits; from
// its making to its end it is the one window that takes input, and Esc, Enter and Alt+O are its "&Opoziv"
// wherever they are pressed (controls::InputOnlyTo).

#include "orders/optima/RadniNalog.h"
#include "orders/optima/UskladjenjeNaloga.h"

#include <chrono>

#include <memory>
#include <QColor>
#include <QWidget>

namespace controls {
class InputOnlyTo;
}

class QLabel;
class QProgressBar;
class QPushButton;

namespace orders {

class ProgresOptimizacije : public QWidget {
public:
    // Over the modal window when there is one, else over the caller.
    ProgresOptimizacije(const QString& naslov, QWidget* pozivatelj);
    // The input that came meanwhile is the run's: none of it reaches the window behind.
    ~ProgresOptimizacije() override;

    // The run's progress callback: shows the phase and the bar, lets pending input through, and answers
    // whether "&Opoziv" was pressed.
    bool Javi(const std::string& faza, int pozicija, int ukupno);
    Napredak Povratni() {
        return [this](const std::string& f, int p, int u) { return Javi(f, p, u); };
    }

    QString Faza() const;
    // The colour the phase is shown in.
    QColor BojaTeksta() const;
    static QColor BojaFaze(const std::string& faza);
    bool Prekinut() const { return prekinut_; }
    QPushButton* Opoziv() const { return opoziv_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* faza_;
    QProgressBar* traka_;
    QPushButton* opoziv_;
    bool prekinut_ = false;
    std::unique_ptr<controls::InputOnlyTo> ulaz_;
};

// The progress window of a piece of work that is mostly quick: shown only once the work has lasted its delay
// (a second), from then on as the run's is. Until then nothing is shown and nothing stops the work.
class OdgodjeniProgres : public Napredovanje {
public:
    OdgodjeniProgres(QString naslov, QWidget* pozivatelj);
    ~OdgodjeniProgres() override;
    bool Javi(const std::string& faza, int pozicija, int ukupno) override;
    Napredak Povratni() {
        return [this](const std::string& f, int p, int u) { return Javi(f, p, u); };
    }
    ProgresOptimizacije* Prozor() const { return prozor_.get(); }

    // How long the work goes before the window shows (tests shorten it).
    static void PostaviOdgodu(std::chrono::milliseconds odgoda);

private:
    QString naslov_;
    QWidget* pozivatelj_;
    std::chrono::steady_clock::time_point pocetak_;
    std::unique_ptr<ProgresOptimizacije> prozor_;
};

// A change of an order's system or colour, from whatever form or road it is posted, shows this window while
// the order's copies follow. Start-up puts it; every reset puts it again.
void ProgresUskladjenja();

} // namespace orders
