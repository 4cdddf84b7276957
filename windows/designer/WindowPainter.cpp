/*
 * Draws the window model onto a Canvas through a Transform, on screen for the designer and preview
 * images, or on paper when PaperDetails is given. Window() paints the outer frame, then the
 * model's mullions, then each sash with its own mullions, band, opening symbols and handle, and on
 * paper finishes with the FIX labels. DrawOznaceno is meant to come after Window(), marking the
 * selection over the finished picture with an XOR pen. Paper mode adds dimension figures and a
 * black handle. Screen mode fills the sill strip and draws a yellow handle sized to the scale.
 */
#include "windows/designer/WindowPainter.h"

#include "app/data/Useful.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace windows {

namespace {

// Turns a sash into the element CalcKoord2 lays out, with both of its rectangles, its handle data
// (Q, K), profile width and sill strip.
FrameElement Element(const TOkvir& s) {
    FrameElement e;
    e.JeKrilo = true;
    e.Q = s.Q, e.K = s.K, e.Debljina = s.DebProfila, e.Lajsna = s.Lajsna;
    e.L2 = s.L2, e.T2 = s.T2, e.R2 = s.R2, e.B2 = s.B2;
    e.L1 = s.L1, e.T1 = s.T1, e.R1 = s.R1, e.B1 = s.B1;
    return e;
}

// Each double sash shows its number once, on its left leaf.
bool PisiBroj(const TOkvir& s) {
    // A single sash always qualifies; of a pair, the leaf whose L2 is not right of its partner's
    // does, and with equal L2 both leaves do.
    return !s.Par || s.L2 <= s.Par->L2;
}

} // namespace

WindowPainter::WindowPainter(Canvas& platno, const Transform& pretvorba, ModelProzora& model,
                             std::optional<PaperDetails> papir)
    : c_(platno), t_(pretvorba), m_(model), papir_(papir) {}

TKoordinate WindowPainter::SashCoords(const TOkvir& s) const {
    return CalcKoord2(t_, Element(s), m_.Preklapanje);
}

TKoordinate WindowPainter::FrameCoords() const {
    FrameElement e;
    e.L1 = 0, e.T1 = 0, e.R1 = m_.MaxRight, e.B1 = m_.MaxBottom;
    e.L2 = m_.WinLeft, e.T2 = m_.WinTop, e.R2 = m_.WinRight, e.B2 = m_.WinBottom;
    return CalcKoord2(t_, e, m_.Preklapanje);
}

// Millimetres on paper to device pixels, rounded; it reads papir_ unchecked, so only the
// paper-only paths call it. Example: 3 mm at 11.8 px/mm gives lround(35.4) = 35.
int WindowPainter::Mm(double mm, bool x) const {
    return static_cast<int>(std::lround(mm * (x ? papir_->PixelsPerMmX : papir_->PixelsPerMmY)));
}

void WindowPainter::Window() {
    c_.Brush = {fw::clWhite, BrushKind::Solid};
    OuterFrame();
    for (const TPrecka& p : m_.Precke)
        Mullion(p);
    for (const TOkvir& s : m_.Okviri)
        Sash(s);
    // Labels go last so no later fill covers them.
    if (papir_) FixLabels();
}

void WindowPainter::OuterFrame() {
    const TKoordinate k = FrameCoords();
    Frame(k, nullptr);
    if (!papir_) return;
    // The total height is written beside the frame's bottom edge and the total width under its
    // right edge.
    FigureRight(k.Y2, m_.MaxBottom);
    FigureBelow(k.X2, m_.MaxRight);
}

void WindowPainter::Mullion(const TPrecka& p) {
    c_.Pen = {fw::clBlack, PenWidth(), PenKind::Solid, false};
    c_.Brush = {fw::clWhite, BrushKind::Solid};
    TKoordinate k;
    CalcKoord(t_, k, p.L, p.T, p.R, p.B);
    c_.Rectangle(k.X1, k.Y1, k.X2 + 1, k.Y2 + 1);
    if (!papir_) return;
    c_.SetFont("Arial CE", 8);
    // The figure is the mullion's middle in mm, with integer halving: T 600 and B 680 give 640 at
    // the right; a vertical one gives its middle x below.
    if (p.Vodoravna)
        FigureRight((k.Y1 + k.Y2) / 2, (p.T + p.B) / 2);
    else
        FigureBelow((k.X1 + k.X2) / 2, (p.L + p.R) / 2);
}

void WindowPainter::Sash(const TOkvir& s) {
    // The sash's own mullions go first; Frame then fills only the band around the opening, so they
    // stay visible inside it.
    for (const TPrecka& p : s.Precke)
        Mullion(p);
    const TKoordinate k = SashCoords(s);
    Frame(k, &s);
    OpeningSymbols(s);
    Handle(s);
    // The meeting line of a double sash is measured once, at its left leaf's right edge.
    if (papir_ && s.Par && PisiBroj(s)) FigureBelow(t_.X(s.R1), s.R1);
}

void WindowPainter::Frame(const TKoordinate& k, const TOkvir* s) {
    const int w = PenWidth();
    c_.Pen = {fw::clBlack, w, PenKind::Solid, false};
    if (k.LajsnaPx > 0) {
        // The strip hangs below the element but is cut at the window's bottom edge and never
        // turned upward. Example: Y2 300, strip 20 px, bottom at 310 gives dno = max(300, min(320,
        // 310)) = 310.
        const int dno = std::max(k.Y2, std::min(k.Y2 + k.LajsnaPx, t_.Y(m_.MaxBottom)));
        c_.Brush = {papir_ ? fw::clWhite : SillColor, papir_ ? BrushKind::Clear : BrushKind::Solid};
        c_.Rectangle(k.X1, k.Y2, k.X2 + 1, dno + 1);
    }
    c_.Brush = {fw::clWhite, BrushKind::Solid};
    // Four fills whiten only the band between the outer and inner rectangle; the opening itself is
    // left as painted before.
    c_.FillRect(k.X1, k.Y1, k.X2, k.UY1);
    c_.FillRect(k.X1, k.UY2, k.X2, k.Y2);
    c_.FillRect(k.X1, k.UY1, k.UX1, k.UY2);
    c_.FillRect(k.UX2, k.UY1, k.X2, k.UY2);
    c_.Brush = {fw::clWhite, BrushKind::Clear};
    c_.Rectangle(k.X1, k.Y1, k.X2 + 1, k.Y2 + 1);
    c_.Rectangle(k.UX1, k.UY1, k.UX2 + 1, k.UY2 + 1);
    if (s && PisiBroj(*s)) {
        c_.SetFont("Arial CE", 8);
        // The sash number sits just inside the opening's top-left corner.
        c_.TextOut(k.UX1 + 3, k.UY1 + 1, std::to_string(s->RedniBroj));
    }
}

void WindowPainter::OpeningSymbols(const TOkvir& s) {
    if (s.Otvaranje == 0) return;
    // Each flag is drawn independently, so a sash with several bits shows several symbols.
    const TKoordinate k = SashCoords(s);
    const int l = k.UX1, t = k.UY1, r = k.UX2, b = k.UY2;
    const int w = r - l, h = b - t, mx = (l + r) / 2, my = (t + b) / 2;
    c_.Pen = {papir_ ? fw::clBlack : OpeningColor, 1, PenKind::Dotted, false};
    c_.Brush = {fw::clGray, BrushKind::Solid};
    // Dotted V-shapes whose apex points to the opened side: the top for O_gore, the left for
    // O_lijevo, the right for O_desno, each kept a tenth of the size in from the corners.
    if (s.Otvaranje & O_gore) c_.Polyline({{l + w / 10, b - 1}, {mx, t + 1}, {r - w / 10, b - 1}});
    if (s.Otvaranje & O_lijevo) c_.Polyline({{r - 1, t + h / 10}, {l + 1, my}, {r - 1, b - h / 10}});
    if (s.Otvaranje & O_desno) c_.Polyline({{l + 1, t + h / 10}, {r - 1, my}, {l + 1, b - h / 10}});
    // Sliding arrows use twelfths of the width: with w 120 and h 100, d is 10, the shaft runs
    // between l+50 and r-50 and the head arms go back 10 px and 6 px (krak) up and down.
    const int d = w / 12, krak = h / 20 + 1;
    if (s.Otvaranje & K_lijevo) {
        c_.Line(r - d * 5, my, l + d * 5, my);
        c_.Line(l + d * 5, my, l + d * 6, my - krak);
        c_.Line(l + d * 5, my, l + d * 6, my + krak);
    }
    if (s.Otvaranje & K_desno) {
        c_.Line(l + d * 5, my, r - d * 5, my);
        c_.Line(r - d * 5, my, r - d * 6, my - krak);
        c_.Line(r - d * 5, my, r - d * 6, my + krak);
    }
    // Solid pen and clear brush are put back for the drawing that follows.
    c_.Pen.Style = PenKind::Solid;
    c_.Brush.Style = BrushKind::Clear;
}

std::optional<std::vector<int>> WindowPainter::HandleRect(const TKoordinate& k) const {
    // Only a screen handle on one of the four sides (1 left, 2 top, 3 right, 4 bottom) gets a bar;
    // paper uses PaperHandle.
    if (papir_ || k.QKvake < 1 || k.QKvake > 4) return std::nullopt;
    const ScreenTransform* ekran = dynamic_cast<const ScreenTransform*>(&t_);
    // On a wide window's small scale the handle keeps one pixel per unit: truncated to none it vanished.
    const int u = ekran ? std::max(1, 6400 / ekran->Mjerilo()) : 1;
    const int K = k.KPx;
    switch (k.QKvake) {
    // The bar starts in the middle of the band and runs 8u inward; it is 2u+1 thick, centred on
    // the handle position KPx.
    case 1: {
        const int x = (k.X1 + k.UX1) / 2;
        return ClipToSash(k, {x, K - u, x + 8 * u + 1, K + u + 1});
    }
    case 2: {
        const int y = (k.Y1 + k.UY1) / 2;
        return ClipToSash(k, {K - u, y, K + u + 1, y + 8 * u + 1});
    }
    case 3: {
        const int x = (k.X2 + k.UX2) / 2;
        return ClipToSash(k, {x - 8 * u, K - u, x + 1, K + u + 1});
    }
    default: {
        const int y = (k.Y2 + k.UY2) / 2;
        return ClipToSash(k, {K - u, y - 8 * u, K + u + 1, y + 1});
    }
    }
}

// Clamps the rectangle {left, top, right, bottom} to the sash's outer box; nothing is returned
// when that leaves it empty.
std::optional<std::vector<int>> WindowPainter::ClipToSash(const TKoordinate& k, std::vector<int> r) {
    // A narrow sash is shorter than the handle's bar: the bar ends at the sash's edge instead of lying over
    // the mullion or frame beside it.
    r[0] = std::max(r[0], k.X1);
    r[1] = std::max(r[1], k.Y1);
    r[2] = std::min(r[2], k.X2 + 1);
    r[3] = std::min(r[3], k.Y2 + 1);
    if (r[0] >= r[2] || r[1] >= r[3]) return std::nullopt;
    return r;
}

void WindowPainter::Handle(const TOkvir& s) {
    const TKoordinate k = SashCoords(s);
    if (papir_) {
        PaperHandle(k);
        return;
    }
    const auto r = HandleRect(k);
    if (!r) return;
    c_.Pen = {fw::clBlack, 1, PenKind::Solid, false};
    c_.Brush = {fw::clYellow, BrushKind::Solid};
    c_.Rectangle((*r)[0], (*r)[1], (*r)[2], (*r)[3]);
}

void WindowPainter::PaperHandle(const TKoordinate& k) {
    if (k.QKvake < 1 || k.QKvake > 4) return;
    // The unit comes from the paper details and is at least 1 so the handle never disappears.
    const int u = std::max(1, papir_->HandleUnit);
    c_.Pen = {fw::clBlack, 1, PenKind::Solid, false};
    c_.Brush = {fw::clBlack, BrushKind::Solid};
    // A rosette of 2u by 5u on the middle of the band and a lever 13u long hanging from it (on a vertical
    // side) or lying along it (on a horizontal side).
    auto part = [&](std::vector<int> r) {
        if (const auto c = ClipToSash(k, std::move(r))) c_.Rectangle((*c)[0], (*c)[1], (*c)[2], (*c)[3]);
    };
    if (k.QKvake == 1 || k.QKvake == 3) {
        const int x = k.QKvake == 1 ? (k.X1 + k.UX1) / 2 : (k.X2 + k.UX2) / 2;
        part({x - u, k.KPx - 2 * u, x + u, k.KPx + 3 * u});
        // u - u/2 keeps the lever exactly u wide for odd u as well: u 3 gives x-1 to x+2.
        part({x - u / 2, k.KPx, x + u - u / 2, k.KPx + 13 * u});
    } else {
        const int y = k.QKvake == 2 ? (k.Y1 + k.UY1) / 2 : (k.Y2 + k.UY2) / 2;
        part({k.KPx - 2 * u, y - u, k.KPx + 3 * u, y + u});
        part({k.KPx, y - u / 2, k.KPx + 13 * u, y + u - u / 2});
    }
}

// A figure right of the picture: a tick from 3 to 6 mm out, the value 8 mm out, centred on y.
void WindowPainter::FigureRight(int y, int vrijednost) {
    const int desno = t_.X(m_.MaxRight);
    c_.Pen = {fw::clBlack, 1, PenKind::Solid, false};
    // Only paper paths call this, since Mm needs the paper details.
    c_.Line(desno + Mm(3, true), y, desno + Mm(6, true), y);
    c_.SetFont("Arial CE", 8);
    const std::string tekst = std::to_string(vrijednost);
    c_.TextOut(desno + Mm(8, true), y - c_.TextHeight(tekst) / 2, tekst);
}

// A figure below the picture, turned to read upwards, centred on x.
void WindowPainter::FigureBelow(int x, int vrijednost) {
    const int dolje = t_.Y(m_.MaxBottom);
    c_.Pen = {fw::clBlack, 1, PenKind::Solid, false};
    c_.Line(x, dolje + Mm(3, false), x, dolje + Mm(6, false));
    c_.SetFont("Arial CE", 8);
    const std::string tekst = std::to_string(vrijednost);
    // Rotated text starts at its lower end, so beginning TextWidth further down puts its upper end
    // 8 mm below the picture.
    c_.TextOut(x - c_.TextHeight(tekst) / 2, dolje + Mm(8, false) + c_.TextWidth(tekst), tekst, 90);
}

void WindowPainter::FixLabels() {
    // The probe distance in model units: ProbeScale 2000 gives 5, anything under 800 gives 1.
    const int piksel = std::max(1, papir_->ProbeScale / 400);
    std::set<std::pair<int, int>> oznaceni;
    c_.SetFont("Arial CE", 8);
    // A point just off a mullion that is inside the frame and on no sash or mullion lies in a
    // fixed pane; the set keyed by the pane's top-left corner labels a pane once even when two
    // mullions reach it.
    auto probaj = [&](int x, int y) {
        const Pogodak p = m_.Pogodi(x, y);
        if (p.Okvir || p.Precka || !m_.UnutarOkvira(x, y)) return;
        const Otvor o = m_.OtvorNaTocki(x, y);
        if (o.Okvir || !oznaceni.insert({o.Rub.L, o.Rub.T}).second) return;
        c_.TextOut(t_.X(o.Rub.L) + Mm(1, true), t_.Y(o.Rub.T) + Mm(1, false), "FIX");
    };
    // Only the model's own mullions are probed, so a frame without them gets no FIX label.
    for (const TPrecka& p : m_.Precke) {
        if (p.Vodoravna) {
            const int x = (p.L + p.R) / 2;
            probaj(x, p.T - piksel);
            probaj(x, p.B + piksel);
        } else {
            const int y = (p.T + p.B) / 2;
            probaj(p.L - piksel, y);
            probaj(p.R + piksel, y);
        }
    }
}

void WindowPainter::DrawOznaceno(const Selection& odabir) {
    // A selected mullion is marked instead of any sash; a double sash marks both of its leaves.
    if (odabir.Precka) {
        MarkMullion(*odabir.Precka);
    } else if (odabir.Okvir) {
        MarkSash(*odabir.Okvir);
        if (odabir.Okvir->Par) MarkSash(*odabir.Okvir->Par);
    }
    // The XOR mode is switched off so later drawing on this canvas is not inverted.
    c_.Pen.Xor = false;
}

void WindowPainter::MarkSash(const TOkvir& s) {
    const TKoordinate k = SashCoords(s);
    c_.Brush = {fw::clWhite, BrushKind::Clear};
    c_.Pen = {MarkColor, 1, PenKind::Solid, true};
    c_.Rectangle(k.X1, k.Y1, k.X2 + 1, k.Y2 + 1);
    c_.Rectangle(k.UX1, k.UY1, k.UX2 + 1, k.UY2 + 1);
    c_.Pen.Color = MarkGrey;
    // The grey rectangle runs along the middle of the sash's band.
    c_.Rectangle((k.X1 + k.UX1) / 2, (k.Y1 + k.UY1) / 2, (k.X2 + k.UX2) / 2 + 1, (k.Y2 + k.UY2) / 2 + 1);
    // Ticks outside the opening at its quarter points, DebljinaPx/20 long; under 20 px of band
    // they round to 0 and are skipped.
    const int d = k.DebljinaPx / 20;
    if (d <= 0) return;
    const int w = k.UX2 - k.UX1, h = k.UY2 - k.UY1;
    for (int x : {k.UX1 + w / 4, k.UX1 + 3 * w / 4}) {
        c_.Line(x, k.UY1 - d, x, k.UY1 - 1);
        c_.Line(x, k.UY2 + 1, x, k.UY2 + d);
    }
    for (int y : {k.UY1 + h / 4, k.UY1 + 3 * h / 4}) {
        c_.Line(k.UX1 - d, y, k.UX1 - 1, y);
        c_.Line(k.UX2 + 1, y, k.UX2 + d, y);
    }
}

void WindowPainter::MarkMullion(const TPrecka& p) {
    TKoordinate k;
    CalcKoord(t_, k, p.L, p.T, p.R, p.B);
    c_.Brush = {fw::clWhite, BrushKind::Clear};
    c_.Pen = {MarkColor, 1, PenKind::Solid, true};
    c_.Rectangle(k.X1, k.Y1, k.X2 + 1, k.Y2 + 1);
    c_.Pen.Color = MarkGrey;
    const int mx = (k.X1 + k.X2) / 2, my = (k.Y1 + k.Y2) / 2;
    // Under 2 px across there is no room for the inner marks, only the outline.
    if (k.X2 - k.X1 < 2 || k.Y2 - k.Y1 < 2) return;
    // The middle line along the mullion, and short marks across it at a quarter and three quarters.
    if (p.Vodoravna) {
        c_.Line(k.X1 + 1, my, k.X2 - 1, my);
        const int d = k.X2 - k.X1;
        for (int x : {k.X1 + d / 4, k.X1 + 3 * d / 4}) {
            c_.Line(x, k.Y1 + 1, x, my - 1);
            c_.Line(x, my + 1, x, k.Y2 - 1);
        }
    } else {
        c_.Line(mx, k.Y1 + 1, mx, k.Y2 - 1);
        const int d = k.Y2 - k.Y1;
        for (int y : {k.Y1 + d / 4, k.Y1 + 3 * d / 4}) {
            c_.Line(k.X1 + 1, y, mx - 1, y);
            c_.Line(mx + 1, y, k.X2 - 1, y);
        }
    }
}

int DesignerScale(int sirina, int visina) {
    const int m = std::max(sirina, visina);
    // The larger side, rounded to whole hundreds with 49 added first: 1420 gives 14.69, rounded to
    // 15, so 1500, while 1400 gives 1400.
    return app::RoundToInteger((m + 49) * 0.1 * 0.1) * 100;
}

int PreviewScale(const ModelProzora& model) {
    const int m = std::max(model.MaxRight, model.MaxBottom);
    // The same rounding on a fifth of the side, but never under 100: 1420 gives 2.938, so 300.
    return std::max(100, app::RoundToInteger((m + 49) * 0.1 * 0.2) * 100);
}

namespace {

void Pozadina(QImage& slika, QPainter& p) {
    p.fillRect(slika.rect(), fw::ToQColor(fw::clBtnFace));
}

} // namespace

void PaintDesigner(QImage& slika, ModelProzora& model, int mjerilo, const Selection& odabir,
                   bool punoBrisanje) {
    QPainter p(&slika);
    if (punoBrisanje) Pozadina(slika, p);
    // A scale that is not positive or an empty model draws nothing, leaving just the background
    // when it was cleared.
    if (mjerilo <= 0 || model.MaxRight <= 0 || model.MaxBottom <= 0) return;
    ImageCanvas platno(p);
    const ScreenTransform t(mjerilo);
    WindowPainter crtac(platno, t, model);
    crtac.Window();
    // The selection is marked after the whole window, over it.
    crtac.DrawOznaceno(odabir);
}

void PaintPreview(QImage& slika, ModelProzora& model) {
    QPainter p(&slika);
    Pozadina(slika, p);
    // The preview always clears its background first, so an empty model shows only that.
    if (model.MaxRight == 0 || model.MaxBottom == 0) return;
    ImageCanvas platno(p);
    const ScreenTransform t(PreviewScale(model));
    WindowPainter(platno, t, model).Window();
}

} // namespace windows
