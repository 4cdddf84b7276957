/*
 * Builds and runs a form for designing window and door types. The form has a drawing box with two
 * rulers, tool and opening buttons, size and position fields, article boxes and print buttons.
 * Each handler reads or edits the designer state D and its Model, then redraws through
 * OsvjeziSliku and refreshes the side panel through ShowSelectionData. Typed numbers are checked
 * by Broj, and rejected article choices by OdbijArtikl; both restore the old text and throw
 * base::Abort to refuse the exit. Buttons that take no focus first hand over the focused field's
 * text and record a refusal in odbijenPritisak_, which their click handlers consume.
 * PrikaziIzraduTipa opens the form into the global EditWindowForm slot.
 */
#include "windows/designer/EditWindow.h"

#include "app/data/Dialogs.h"
#include "app/shell/FormOpener.h"
#include "base/Exceptions.h"
#include "base/ProgramState.h"
#include "base/Text.h"
#include "controls/PrintPreviewForm.h"
#include "fw/ui/Guard.h"
#include "kit/Mycombo.h"
#include "windows/designer/WindowPrinting.h"

#include <charconv>
#include <QPainter>
#include <QTimer>
#include <utility>

namespace windows {

// Holds the form slot that PrikaziIzraduTipa opens into; the registration below puts it back to a
// default-constructed state whenever the Forms state layer is reset.
EditWindowState EditWindowForm;

namespace {

// The bool exists only so the reset is registered during static initialisation; its value is never
// read.
[[maybe_unused]] const bool stateResetRegistered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { EditWindowForm = EditWindowState(); });

// Page indices of both notebooks: the "Okvir" page is added first (0) and the "Precka" page second
// (1), so these must follow the AddPage order in Build.
constexpr int StranicaOkvir = 0;
constexpr int StranicaPrecka = 1;

// Parses a whole integer with spaces trimmed at both ends (only spaces, not tabs). Blank text,
// trailing characters or a value out of int range give nullopt. For example "  120 " gives 120,
// "12a" and "" give nullopt, "-5" gives -5 and "+5" gives nullopt.
std::optional<int> CijeliBroj(const std::string& tekst) {
    std::size_t od = tekst.find_first_not_of(' ');
    if (od == std::string::npos) return std::nullopt;
    // Cannot be npos here: a non-space character was already found, so the end lies after it.
    const std::size_t doKraja = tekst.find_last_not_of(' ') + 1;
    int v = 0;
    const char* prvi = tekst.data() + od;
    const char* zadnji = tekst.data() + doKraja;
    // Requiring kraj == zadnji rejects a number followed by anything, such as "1 2".
    const auto [kraj, greska] = std::from_chars(prvi, zadnji, v);
    if (greska != std::errc() || kraj != zadnji) return std::nullopt;
    return v;
}

// Clears and disables a position field; OOkomitoExit and OVodoravnoExit return at once for a
// disabled field, so an emptied field is never parsed.
void Isprazni(fw::Edit& e) {
    e.SetText("");
    e.SetEnabled(false);
}

} // namespace

// D is initialised from the model before Build runs, because the drawing box created in Build is
// given D. The form's events are wired only after every control exists.
TEditWindow::TEditWindow(fw::Component* owner, ModelProzora& model) : TMyForm(owner), D(model) {
    SetName("EditWindow");
    SetCaption("Izrada tipova prozora");
    resize(700, 500);
    Build();
    TMyForm::OnShow = [this](fw::Component&) { EditFormShow(); };
    TMyForm::OnKeyDown = [this](fw::Component&, std::uint16_t& key, fw::Shift shift) {
        EditFormKeyDown(key, shift);
    };
    // Closing goes ahead only when EditFormCloseQuery returns true; the save question and the
    // drawing hook run there.
    TMyForm::OnCloseQuery = [this](fw::Component&, bool& canClose) { canClose = EditFormCloseQuery(); };
    TMyForm::OnClose = [this](fw::Component&, fw::CloseAction&) { EditFormClose(); };
}

fw::SpeedButton* TEditWindow::Dugme(fw::Control* parent, const char* name, const char* caption,
                                    const char* hint, int x, int y, int w, int h) {
    // Creates a speed button on parent with this form as the second constructor argument; the
    // callers place it with explicit bounds.
    auto* b = new fw::SpeedButton(parent, this);
    b->SetName(name);
    b->SetCaption(caption);
    b->setToolTip(QString::fromUtf8(hint));
    b->SetBounds(x, y, w, h);
    return b;
}

fw::Edit* TEditWindow::Polje(fw::Control* parent, const char* name, int x, int y, int w) {
    auto* e = new fw::Edit(parent, this);
    e->SetName(name);
    // Number fields share a fixed height of 21 pixels; only the position and width vary.
    e->SetBounds(x, y, w, 21);
    e->SetTabStop(true);
    // A number field is entered with its whole value selected: the digits typed replace it (a click then
    // puts the caret where it points).
    e->OnEnter = [e](fw::Component&) { e->SelectAll(); };
    return e;
}

fw::Label* TEditWindow::Natpis(fw::Control* parent, const char* name, const char* caption, int x, int y) {
    auto* l = new fw::Label(parent, this);
    l->SetName(name);
    l->SetCaption(caption);
    // Passing the label's own Width and Height moves it without changing its size.
    l->SetBounds(x, y, l->Width(), l->Height());
    return l;
}

void TEditWindow::Build() {
    RH = new TRuller(this, this);
    RH->SetName("RH");
    RH->SetBounds(32, 24, 401, 23);
    RV = new TRuller(this, this);
    RV->SetName("RV");
    RV->SetRulDirect(RDirectType::rdVert);
    RV->SetBounds(8, 48, 23, 401);
    // Both rulers get the same colour, number step and small font. Their paint hook draws the
    // cursor mark from D's cursor position.
    for (TRuller* r : {RH, RV}) {
        r->SetRulColor(fw::clNavy);
        r->SetRulNumStepSize(10);
        r->setToolTip("Ravnalo");
        QFont f("Liberation Sans");
        f.setPixelSize(9);
        r->setFont(f);
        r->OnPaint = [this](TRuller& sender, QPainter& p) { RulerMark(sender, p); };
    }
    // The drawing box paints from D and is a square of side DesignerBox::Velicina, the same span
    // the rulers cover.
    PaintBox = new DesignerBox(this, this, D);
    PaintBox->SetName("PaintBox");
    PaintBox->SetBounds(32, 48, DesignerBox::Velicina, DesignerBox::Velicina);
    PaintBox->OnMouseDown = [this](MouseButton b, int x, int y) { PaintBoxMouseDown(b, x, y); };
    PaintBox->OnMouseMove = [this](int x, int y) { PaintBoxMouseMove(x, y); };
    PaintBox->OnMouseUp = [this](MouseButton b, int x, int y) { PaintBoxMouseUp(b, x, y); };
    Xpos = Natpis(this, "Xpos", "0", 40, 456);
    Ypos = Natpis(this, "Ypos", "0", 120, 456);

    bOznaci = Dugme(this, "bOznaci", "O", "Samo odabir objekata", 444, 8);
    bOkvir = Dugme(this, "bOkvir", "K", "Krilo ili vrata", 470, 8);
    bHorzPrecka = Dugme(this, "bHorzPrecka", "—", "Vodoravan prečka", 496, 8);
    bVertPrecka = Dugme(this, "bVertPrecka", "|", "Okomita prečka", 522, 8);
    bDupOkvir = Dugme(this, "bDupOkvir", "KK", "Dvostruk krilo ili dvostruka vrata", 548, 8);
    bKvaka = Dugme(this, "bKvaka", "Kv", "Kvaka", 574, 8);
    // Tool ids are handed out in list order starting at AlatOdabir: bOznaci gets AlatOdabir,
    // bOkvir AlatOdabir+1, and so on up to bKvaka at +5. PostaviAlat walks the same list in the
    // same order, so the two must stay aligned.
    int alat = AlatOdabir;
    for (fw::SpeedButton* b : {bOznaci, bOkvir, bHorzPrecka, bVertPrecka, bDupOkvir, bKvaka}) {
        b->setCheckable(true);
        b->OnClick = [this, alat](fw::Component&) { ToolClick(alat); };
        ++alat;
    }

    O_gore = Dugme(this, "O_gore", "^", "Otvaranje prema gore", 444, 38);
    O_lijevo = Dugme(this, "O_lijevo", "<", "Otvaranje u lijevo", 470, 38);
    O_desno = Dugme(this, "O_desno", ">", "Otvaranje u desno", 496, 38);
    K_lijevo = Dugme(this, "K_lijevo", "<<", "Klizno otvaranje u lijevo", 522, 38);
    K_desno = Dugme(this, "K_desno", ">>", "Klizno otvaranje u desno", 548, 38);
    // Opening buttons get bits 1, 2, 4, 8 and 16 in list order (O_gore=1 … K_desno=16).
    // UpdateOpeningButtons tests Otvaranje with the same order, and the buttons start disabled
    // until a frame is selected.
    int bit = 1;
    for (fw::SpeedButton* b : {O_gore, O_lijevo, O_desno, K_lijevo, K_desno}) {
        b->setCheckable(true);
        b->SetEnabled(false);
        b->OnClick = [this, bit](fw::Component&) { OpeningClick(bit); };
        bit *= 2;
    }
    bUkljuciRoletne = Dugme(this, "bUkljuciRoletne", "Rol", "Roletne (NE/DA)", 584, 38, 30);
    bUkljuciRoletne->setCheckable(true);
    bUkljuciRoletne->OnClick = [this](fw::Component&) { bUkljuciRoletneClick(); };
    brefresh = Dugme(this, "brefresh", "R", "Osvježavanje slike (refresh)", 620, 38);
    brefresh->OnClick = [this](fw::Component&) { brefreshClick(); };

    Natpis(this, "lWidth", "Širina:", 444, 74);
    eWidth = Polje(this, "eWidth", 520, 72, 50);
    eWidth->OnExit = [this](fw::Component&) { eWidthExit(); };
    Natpis(this, "lHeight", "Visina:", 444, 98);
    eHeight = Polje(this, "eHeight", 520, 96, 50);
    eHeight->OnExit = [this](fw::Component&) { eHeightExit(); };
    const char* strelice = "Podešavanje veličine prozora (po 1 mm)";
    bLeft = Dugme(this, "bLeft", "<", strelice, 576, 72, 21, 21);
    bRight = Dugme(this, "bRight", ">", strelice, 598, 72, 21, 21);
    bUp = Dugme(this, "bUp", "^", strelice, 576, 96, 21, 21);
    bDown = Dugme(this, "bDown", "v", strelice, 598, 96, 21, 21);
    // Direction numbers are 1 left, 2 up, 3 right and 4 down, the same numbering EditFormKeyDown
    // sends to PomakniPrecku and the position fields use.
    bLeft->OnClick = [this](fw::Component&) { bArrowClick(1); };
    bUp->OnClick = [this](fw::Component&) { bArrowClick(2); };
    bRight->OnClick = [this](fw::Component&) { bArrowClick(3); };
    bDown->OnClick = [this](fw::Component&) { bArrowClick(4); };
    // These buttons take no focus: what is typed in the field that has it is taken when one is pressed.
    for (fw::SpeedButton* b : {bLeft, bRight, bUp, bDown, O_gore, O_lijevo, O_desno, K_lijevo, K_desno})
        QObject::connect(b, &QAbstractButton::pressed, this,
                         [this] { odbijenPritisak_ = !fw::Guarded([this] { PreuzmiUpisano(); }); });
    cSif_stoka = new TextCombo(this, this);
    cSif_stoka->SetName("cSif_stoka");
    cSif_stoka->setToolTip("Šifra artikla štoka");
    cSif_stoka->SetBounds(444, 460, 240, 22);
    cSif_stoka->OnEnter = [this](fw::Component&) { ArticleEnter(*cSif_stoka); };
    cSif_stoka->OnExit = [this](fw::Component&) { cSif_stokaExit(); };
    Natpis(this, "lDebPrecke", "Debljina profila štoka:", 444, 122);
    eDebPrecke = Polje(this, "eDebPrecke", 600, 120, 40);
    // This default stock thickness is what EditFormShow reads for a frame that has not been drawn
    // yet, unless PrijenosArtikala replaces it with the stock article's thickness.
    eDebPrecke->SetText("80");
    eDebPrecke->OnExit = [this](fw::Component&) { eDebPreckeExit(); };

    chVrata = new controls::TBitCheckBox(this, this);
    chVrata->SetName("chVrata");
    chVrata->SetCaption("Ulaze krila");
    chVrata->SetBounds(444, 146, 150, 20);
    chVrata->OnClick = [this](fw::Component&) { chVrataClick(); };

    Natpis(this, "lNovaDebljina", "Deb. novog objekta:", 444, 174);
    // Display only: the thickness of new elements comes from the article chosen for them.
    eNovaDebljina = Polje(this, "eNovaDebljina", 600, 172, 40);
    eNovaDebljina->SetText("80");
    eNovaDebljina->SetReadOnly(true);
    eNovaDebljina->SetTabStop(false);
    nNovi = new fw::Notebook(this, this);
    nNovi->SetName("nNovi");
    nNovi->SetBounds(444, 198, 240, 26);
    // The page is created by AddPage and the combo box placed on it. The creation order of the two
    // pages is what StranicaOkvir and StranicaPrecka rely on.
    CNoviArtiklOkvira = new TextCombo(&nNovi->AddPage("Okvir"), this);
    CNoviArtiklOkvira->SetName("CNoviArtiklOkvira");
    CNoviArtiklPrecke = new TextCombo(&nNovi->AddPage("Precka"), this);
    CNoviArtiklPrecke->SetName("CNoviArtiklPrecke");
    for (TextCombo* c : {CNoviArtiklOkvira, CNoviArtiklPrecke}) {
        c->SetBounds(0, 0, 240, 22);
        // c is captured so one handler serves both boxes; CNoviArtiklExit tells them apart by
        // address.
        c->OnExit = [this, c](fw::Component&) { CNoviArtiklExit(*c); };
    }
    nNovi->SetPageIndex(StranicaOkvir);

    nOznaceni = new fw::Notebook(this, this);
    nOznaceni->SetName("nOznaceni");
    nOznaceni->SetBounds(444, 228, 240, 26);
    cOznArtiklOkvira = new TextCombo(&nOznaceni->AddPage("Okvir"), this);
    cOznArtiklOkvira->SetName("cOznArtiklOkvira");
    cOznArtiklOkvira->SetBounds(0, 0, 240, 22);
    cOznArtiklOkvira->SetEnabled(false);
    cOznArtiklPrecke = new TextCombo(&nOznaceni->AddPage("Precka"), this);
    cOznArtiklPrecke->SetName("cOznArtiklPrecke");
    cOznArtiklPrecke->SetBounds(0, 0, 240, 22);
    // The selection notebook starts on the mullion page with the frame box disabled, matching what
    // ShowSelectionData shows when nothing is selected.
    nOznaceni->SetPageIndex(StranicaPrecka);
    cOznArtiklOkvira->OnEnter = [this](fw::Component&) { ArticleEnter(*cOznArtiklOkvira); };
    cOznArtiklOkvira->OnExit = [this](fw::Component&) { cOznArtiklOkviraExit(); };
    cOznArtiklPrecke->OnEnter = [this](fw::Component&) { ArticleEnter(*cOznArtiklPrecke); };
    cOznArtiklPrecke->OnExit = [this](fw::Component&) { cOznArtiklPreckeExit(); };

    Natpis(this, "lDebljina", "Deb.:", 444, 262);
    eDebljina = Polje(this, "eDebljina", 480, 260, 40);
    eDebljina->SetReadOnly(true);
    eDebljina->SetTabStop(false);
    cLajsna = new TextCombo(this, this);
    cLajsna->SetName("cLajsna");
    cLajsna->SetBounds(540, 260, 60, 22);
    // Strip widths offered for a selected frame. The box stays hidden until ShowSelectionData
    // finds a frame whose Lajsna is above zero.
    cLajsna->SetItems({"45", "25"});
    cLajsna->SetText("45");
    cLajsna->Hide();
    cLajsna->OnExit = [this](fw::Component&) { cLajsnaExit(); };

    Natpis(this, "lOkomito", "X pozicija (okomito):", 444, 290);
    OOkomito = Polje(this, "OOkomito", 600, 288, 40);
    // Four characters hold every value up to 9999, the upper bound EditFormShow clamps sizes to.
    OOkomito->SetMaxLength(4);
    OOkomito->OnExit = [this](fw::Component&) { OOkomitoExit(); };
    Natpis(this, "lVodoravno", "Y pozicija (vodoravno):", 444, 314);
    OVodoravno = Polje(this, "OVodoravno", 600, 312, 40);
    OVodoravno->SetMaxLength(4);
    OVodoravno->OnExit = [this](fw::Component&) { OVodoravnoExit(); };
    OLijevo = Natpis(this, "OLijevo", "", 444, 340);
    ODesno = Natpis(this, "ODesno", "", 520, 340);
    OGore = Natpis(this, "OGore", "", 444, 358);
    ODolje = Natpis(this, "ODolje", "", 520, 358);

    bBrisi = new fw::BitBtn(this, this);
    bBrisi->SetName("bBrisi");
    bBrisi->SetCaption("Briši");
    bBrisi->setToolTip("Brisanje objekta  <Ctrl+Delete>");
    bBrisi->SetBounds(444, 384, 100, 25);
    bBrisi->SetTabStop(true);
    bBrisi->OnClick = [this](fw::Component&) { bBrisiClick(); };
    // Print scale field: from 1:10 to 1:250 in steps of 10, starting at 1:50.
    eOmjer = new controls::TPlSpinEdit(this, this);
    eOmjer->SetName("eOmjer");
    eOmjer->SetMinValue(10);
    eOmjer->SetMaxValue(250);
    eOmjer->SetIncrement(10);
    eOmjer->SetValue(50);
    eOmjer->setToolTip("Omjer ispisa (npr.  1:50)");
    eOmjer->SetBounds(560, 386, 60, 21);
    bISPIS = new fw::BitBtn(this, this);
    bISPIS->SetName("bISPIS");
    bISPIS->SetCaption("IS&PIS...");
    bISPIS->SetBounds(444, 414, 100, 25);
    bISPIS->SetTabStop(true);
    bISPIS->OnClick = [this](fw::Component&) { bISPISClick(); };
    PrinterSetup = new fw::BitBtn(this, this);
    PrinterSetup->SetName("PrinterSetup");
    PrinterSetup->SetCaption("Podaci o pisaču...");
    PrinterSetup->SetBounds(550, 414, 130, 25);
    PrinterSetup->SetTabStop(true);
    PrinterSetup->OnClick = [this](fw::Component&) {
        // The printer setup hook is optional; without one the button does nothing.
        if (controls::PrinterSetupProc) controls::PrinterSetupProc(this);
    };
}

// ----------------------------------------------------------------------------------------------- showing

void TEditWindow::EditFormShow() {
    // Order matters here. PrijenosArtikala fills sustav_ and may put the stock article's thickness
    // into eDebPrecke before that field is read below. D.Razmak is copied from sustav_ only after
    // it is filled.
    D.Reset();
    PostaviAlat(AlatOkomitaPrecka);
    PrikaziVrata();
    cLajsna->Hide();
    bUkljuciRoletne->setChecked(D.Model.Roletne);
    // A model with no drawn right or bottom edge shows 2400. The mjera lambda below reads these
    // texts back, clamped to 1..9999 with 2400 for anything unreadable; for example MaxRight 0
    // gives "2400" and Sirina 2400.
    eWidth->SetText(std::to_string(D.Model.MaxRight > 0 ? D.Model.MaxRight : 2400));
    eHeight->SetText(std::to_string(D.Model.MaxBottom > 0 ? D.Model.MaxBottom : 2400));
    PrijenosArtikala();
    eWidth->SetFocus();
    Isprazni(*OOkomito);
    Isprazni(*OVodoravno);
    auto mjera = [](fw::Edit& e) { return std::clamp(CijeliBroj(e.Text()).value_or(2400), 1, 9999); };
    D.Model.Sirina = static_cast<std::int16_t>(mjera(*eWidth));
    D.Model.Visina = static_cast<std::int16_t>(mjera(*eHeight));
    // A stored frame opens as it was saved; only a frame not drawn yet takes its article's thickness.
    if (NovOkvir()) D.Model.DebStoka = static_cast<std::int16_t>(mjera(*eDebPrecke));
    eDebPrecke->SetText(std::to_string(D.Model.DebStoka));
    CalcRuller();
    nNovi->SetPageIndex(StranicaOkvir);
    // ToolClick also switches the new-element notebook to the mullion page and picks the mullion
    // article, so the tool is in full effect when the form appears.
    ToolClick(AlatOkomitaPrecka);
    D.Razmak = sustav_.Razmak;
    // The new-element thickness comes from the field that PrijenosArtikala filled, with 80 when it
    // holds no number.
    PostaviNovuDebljinu(CijeliBroj(eNovaDebljina->Text()).value_or(80));
    ShowSelectionData();
    OsvjeziSliku();
}

bool TEditWindow::NovOkvir() const {
    // A frame counts as new when it has no positive stock thickness or no right edge has been
    // drawn yet.
    return D.Model.DebStoka < 1 || D.Model.MaxRight <= 0;
}

void TEditWindow::CalcRuller() {
    // D.CalcRuller is called first so D.Mjerilo is current before the ruler steps and the
    // coordinate labels use it.
    D.CalcRuller();
    // Each number reads the millimetres at its tick, as every other figure of the designer does: a tick is
    // Mjerilo / RulRange millimetres, and a number stands at every RulNumStep-th tick.
    for (TRuller* r : {RH, RV})
        if (r->RulRange() > 0)
            r->SetRulNumStepSize(static_cast<std::int16_t>(D.Mjerilo / r->RulRange() * r->RulNumStep()));
    // The coordinate labels depend on Mjerilo too, so they are redrawn after every scale change.
    DrawCoords();
}

void TEditWindow::DrawCoords() {
    // Converts a box pixel to millimetres as piksel * Mjerilo / 400. For example Mjerilo 2400 and
    // pixel 100 give 600. A negative cursor position or no scale shows 0.
    auto mm = [this](int piksel) { return piksel < 0 || D.Mjerilo <= 0 ? 0 : piksel * D.Mjerilo / 400; };
    Xpos->SetCaption(std::to_string(mm(D.KursorX)));
    Ypos->SetCaption(std::to_string(mm(D.KursorY)));
}

void TEditWindow::OsvjeziSliku() {
    PaintBox->Redraw();
    UpdateOpeningButtons();
}

void TEditWindow::UpdateOpeningButtons() {
    // Opening buttons apply only to a selected frame with no selected mullion. For example
    // Otvaranje 6 checks O_lijevo (2) and O_desno (4).
    const TOkvir* s = D.OznacenaPrecka ? nullptr : D.OznaceniOkvir;
    int bit = 1;
    for (fw::SpeedButton* b : {O_gore, O_lijevo, O_desno, K_lijevo, K_desno}) {
        b->SetEnabled(s != nullptr);
        b->setChecked(s && (s->Otvaranje & bit));
        bit *= 2;
    }
}

void TEditWindow::RulerMark(TRuller& r, QPainter& p) {
    // A negative position means no cursor in the box, so no mark is drawn.
    const int polozaj = r.RulDirect() == RDirectType::rdHorz ? D.KursorX : D.KursorY;
    if (polozaj < 0) return;
    // The one-pixel line is drawn in XOR mode over the ruler; the mode is set back to normal
    // afterwards so later painting with the same painter is unaffected.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor aqua = fw::ToQColor(0xFFFF00);
    if (r.RulDirect() == RDirectType::rdHorz)
        p.fillRect(QRect(polozaj, 0, 1, r.Height()), aqua);
    else
        p.fillRect(QRect(0, polozaj, r.Width(), 1), aqua);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ------------------------------------------------------------------------------------------------- mouse

void TEditWindow::PreuzmiUpisano() {
    // The field stays where it is: its visit ends as a click would end it, and a new one begins.
    if (fw::Control* aktivno = ActiveControl())
        Leave(fw::Road::Click, [aktivno](fw::Settled) { return aktivno; });
}

void TEditWindow::PaintBoxMouseDown(MouseButton button, int x, int y) {
    // Cleared before the typed value is handed over: if that step throws, the assignment below
    // never runs, so the press stays unmarked and its release is ignored.
    pritisnuto_ = false;
    PreuzmiUpisano();
    pritisnuto_ = button == MouseButton::Left;
    // A right press never reaches D.MouseDown; it deletes only when it lands on the current
    // selection.
    if (button == MouseButton::Right) {
        if (D.HitsSelection(x, y)) bBrisiClick();
        return;
    }
    D.MouseDown(button, x, y);
    OsvjeziSliku();
}

void TEditWindow::PaintBoxMouseMove(int x, int y) {
    D.MouseMove(x, y);
    DrawCoords();
    // The rulers are repainted on every move so their XOR cursor marks follow the mouse.
    RH->update();
    RV->update();
    PaintBox->update();
}

void TEditWindow::PaintBoxMouseUp(MouseButton button, int x, int y) {
    // A press refused for the value typed before it does nothing, nor does its release.
    if (button != MouseButton::Left || !pritisnuto_) return;
    pritisnuto_ = false;
    D.MouseUp(button, x, y);
    OsvjeziSliku();
    // The release can change the selection, so the side panel is refilled after the redraw.
    ShowSelectionData();
}

std::string TEditWindow::TekstArtikla(std::int32_t code) const {
    // Gives empty text when there is no catalogue or the code is not in it.
    if (!Artikli) return {};
    const auto a = Artikli->ByCode(code);
    return a ? a->Tekst() : std::string();
}

void TEditWindow::PrikaziIzmjenu() {
    OsvjeziSliku();
    // Refreshes the side panel without moving the focus, and only when something is selected.
    if (D.OznacenaPrecka || D.OznaceniOkvir) ShowSelectionData(false);
}

// A selected mullion wins over a selected frame, and with neither the panel is emptied. For a
// vertical mullion with L 500 and R 580, OOkomito shows its midpoint 540.
void TEditWindow::ShowSelectionData(bool fokus) {
    const TOkvir* s = D.OznaceniOkvir;
    const TPrecka* p = D.OznacenaPrecka;
    auto okviri = [this](int l, int r, int t, int b) {
        OLijevo->SetCaption(std::to_string(l));
        ODesno->SetCaption(std::to_string(r));
        OGore->SetCaption(std::to_string(t));
        ODolje->SetCaption(std::to_string(b));
    };
    auto pozicija = [](fw::Edit& e, int v) {
        e.SetEnabled(true);
        e.SetText(std::to_string(v));
    };
    if (p) {
        nOznaceni->SetPageIndex(StranicaPrecka);
        cOznArtiklOkvira->Clear();
        cOznArtiklOkvira->SetEnabled(false);
        cLajsna->Hide();
        okviri(p->L, p->R, p->T, p->B);
        eDebljina->SetText(std::to_string(p->Debljina));
        cOznArtiklPrecke->SetText(TekstArtikla(p->ArtiklPrecke));
        if (p->Vodoravna) {
            Isprazni(*OOkomito);
            pozicija(*OVodoravno, (p->T + p->B) / 2);
        } else {
            Isprazni(*OVodoravno);
            pozicija(*OOkomito, (p->L + p->R) / 2);
        }
        return;
    }
    if (s) {
        nOznaceni->SetPageIndex(StranicaOkvir);
        cOznArtiklOkvira->SetEnabled(true);
        cLajsna->SetVisible(s->Lajsna > 0);
        if (s->Lajsna > 0) cLajsna->SetText(std::to_string(s->Lajsna));
        eDebljina->SetText(std::to_string(s->DebProfila));
        Isprazni(*OVodoravno);
        // For a double leaf the shared edge is shown. If this leaf's R1 meets its partner's L1 it
        // is the left leaf and R1 is the middle; otherwise the partner's R1 is.
        if (s->Par)
            pozicija(*OOkomito, s->R1 == s->Par->L1 ? s->R1 : s->Par->R1);
        else
            Isprazni(*OOkomito);
        okviri(s->L1, s->R1, s->T1, s->B1);
        cOznArtiklOkvira->SetText(TekstArtikla(s->ArtiklOkvira));
        if (fokus) cOznArtiklOkvira->SetFocus();
        return;
    }
    nOznaceni->SetPageIndex(StranicaPrecka);
    if (fokus) eWidth->SetFocus();
    for (fw::Label* l : {OLijevo, ODesno, OGore, ODolje})
        l->SetCaption("");
    Isprazni(*OVodoravno);
    Isprazni(*OOkomito);
    eDebljina->SetText("");
    cOznArtiklOkvira->Clear();
    cOznArtiklPrecke->Clear();
    cOznArtiklOkvira->SetEnabled(false);
    cLajsna->Hide();
}

// --------------------------------------------------------------------------------------------------- keys

void TEditWindow::EditFormKeyDown(std::uint16_t& key, fw::Shift shift) {
    // Alt+arrows move the selected mullion here; they never move the focus.
    if (shift == fw::ssAlt && fw::IsArrowKey(key)) {
        // Any other arrow key is down (4). key is then zeroed so the form's own key handling does
        // not act on it as well.
        const int smjer = key == fw::VK_LEFT ? 1 : key == fw::VK_UP ? 2 : key == fw::VK_RIGHT ? 3 : 4;
        key = 0;
        D.PomakniPrecku(smjer);
        OsvjeziSliku();
        ShowSelectionData();
        return;
    }
    // Ctrl+Delete works like the Briši button and is swallowed the same way.
    if (key == fw::VK_DELETE && shift == fw::ssCtrl) {
        key = 0;
        bBrisiClick();
        return;
    }
    // Esc and Enter are the kit's: Esc closes the form, Enter moves to the next control.
    kit::CodeListKeyDown(this, key, shift, eOmjer, eWidth, false);
}

// ------------------------------------------------------------------------------------------ tools, modes

void TEditWindow::PostaviAlat(int alat) {
    // Only the button whose id equals alat stays checked; ids follow the list order set up in
    // Build.
    D.Alat = alat;
    int i = AlatOdabir;
    for (fw::SpeedButton* b : {bOznaci, bOkvir, bHorzPrecka, bVertPrecka, bDupOkvir, bKvaka})
        b->setChecked(i++ == alat);
}

void TEditWindow::ToolClick(int alat) {
    PostaviAlat(alat);
    // Frame tools show the frame page and pick the frame article; mullion tools show the mullion
    // page and pick the mullion article. The select and handle tools change neither.
    if (alat == AlatOkvir || alat == AlatDvostrukiOkvir) {
        nNovi->SetPageIndex(StranicaOkvir);
        TraziArtiklOkvira();
    } else if (alat == AlatVodoravnaPrecka || alat == AlatOkomitaPrecka) {
        nNovi->SetPageIndex(StranicaPrecka);
        TraziArtiklPrecke();
    }
}

void TEditWindow::OpeningClick(int bit) {
    // exchange clears the flag while reading it, so only the one click that follows a refused
    // hand-over is skipped.
    if (std::exchange(odbijenPritisak_, false)) return;
    D.NacinOtvaranja(bit);
    OsvjeziSliku();
}

void TEditWindow::bUkljuciRoletneClick() {
    D.ToggleRoletne();
    // The button's checked state is taken back from the model rather than left as the click
    // toggled it.
    bUkljuciRoletne->setChecked(D.Model.Roletne);
}

// --------------------------------------------------------------------------------------- sizes and edits

int TEditWindow::Broj(fw::Edit& edit, int trenutni, int najmanji, int najveci) {
    // Accepts only a number inside najmanji..najveci. Otherwise it beeps, puts back trenutni,
    // selects it and throws base::Abort so the exit is refused; for example "0" in the width field
    // brings back the current width.
    const auto v = CijeliBroj(edit.Text());
    if (v && *v >= najmanji && *v <= najveci) return *v;
    fw::MessageBeep(0);
    edit.SetText(std::to_string(trenutni));
    edit.SelectAll();
    throw base::Abort();
}

void TEditWindow::eWidthExit() {
    // An unchanged value returns before anything is recomputed.
    const int v = Broj(*eWidth, D.Model.Sirina, 1, ModelProzora::NajvecaVelicina);
    if (v == D.Model.Sirina) return;
    // The field shows the width SetWidth returned, not necessarily the number typed.
    eWidth->SetText(std::to_string(D.SetWidth(v)));
    eWidth->SelectAll();
    CalcRuller();
    PrikaziIzmjenu();
}

void TEditWindow::eHeightExit() {
    // The height has the width's upper limit: a larger side would overflow the scale.
    const int v = Broj(*eHeight, D.Model.Visina, 1, ModelProzora::NajvecaVelicina);
    if (v == D.Model.Visina) return;
    eHeight->SetText(std::to_string(D.SetHeight(v)));
    eHeight->SelectAll();
    CalcRuller();
    PrikaziIzmjenu();
}

void TEditWindow::eDebPreckeExit() {
    const int v = Broj(*eDebPrecke, D.Model.DebStoka, 1, ModelProzora::NajvecaVelicina);
    if (v == D.Model.DebStoka) return;
    // As with the width, the field shows SetFrameThickness's result, and the rulers and panel are
    // recomputed from it.
    eDebPrecke->SetText(std::to_string(D.SetFrameThickness(v)));
    CalcRuller();
    PrikaziIzmjenu();
}

void TEditWindow::bArrowClick(int smjer) {
    // A click after a refused hand-over is dropped. Otherwise both size fields are refilled from
    // the model, since D.Arrow may change either side.
    if (std::exchange(odbijenPritisak_, false)) return;
    D.Arrow(smjer);
    eWidth->SetText(std::to_string(D.Model.Sirina));
    eHeight->SetText(std::to_string(D.Model.Visina));
    CalcRuller();
    PrikaziIzmjenu();
}

void TEditWindow::PostaviNovuDebljinu(int debljina) {
    // New elements are never thinner than 1, even when an article reports 0.
    D.NovaDebljina = std::max(1, debljina);
    eNovaDebljina->SetText(std::to_string(D.NovaDebljina));
}

void TEditWindow::OOkomitoExit() {
    // A disabled field means nothing it applies to is selected.
    if (!OOkomito->Enabled()) return;
    TPrecka* p = D.OznacenaPrecka;
    TOkvir* s = D.OznaceniOkvir;
    const auto v = CijeliBroj(OOkomito->Text());
    if (v && D.Mjerilo > 0) {
        if (p && p->Vodoravna == 0) {
            // The mullion moves by the difference from its midpoint. For example midpoint 540 and
            // typed 500 give d = -40, direction 1 (left) and distance 40.
            const int d = *v - (p->L + p->R) / 2;
            if (d != 0) D.Izmijenjeno = true;
            D.Model.PomakniPrecku(s, p, d < 0 ? 1 : 3, std::abs(d), D.Scale());
        } else if (!p && s && s->Par) {
            const int sredina = s->R1 == s->Par->L1 ? s->R1 : s->Par->R1;
            if (*v != sredina) D.Izmijenjeno = true;
            D.Model.PomakniSredinuOkvira(s, *v - sredina, D.Scale());
        }
        OsvjeziSliku();
    }
    // Runs even for unreadable text, so the field returns to the position the model actually
    // holds.
    ShowSelectionData(false);
    OOkomito->SelectAll();
}

void TEditWindow::OVodoravnoExit() {
    if (!OVodoravno->Enabled()) return;
    TPrecka* p = D.OznacenaPrecka;
    const auto v = CijeliBroj(OVodoravno->Text());
    if (v && p && p->Vodoravna && D.Mjerilo > 0) {
        // Same as the vertical field with directions 2 (up) for negative and 4 (down) otherwise;
        // for example midpoint 1000 and typed 1050 move down 50.
        const int d = *v - (p->T + p->B) / 2;
        if (d != 0) D.Izmijenjeno = true;
        D.Model.PomakniPrecku(D.OznaceniOkvir, p, d < 0 ? 2 : 4, std::abs(d), D.Scale());
        OsvjeziSliku();
    }
    ShowSelectionData(false);
    OVodoravno->SelectAll();
}

void TEditWindow::cLajsnaExit() {
    TOkvir* s = D.OznacenaPrecka ? nullptr : D.OznaceniOkvir;
    // Only a selected frame that already has a strip can change it.
    if (!s || s->Lajsna <= 0) return;
    const auto v = CijeliBroj(cLajsna->Text());
    // A nullopt from unreadable text never equals Lajsna, so it goes on to the refusal below.
    if (v == s->Lajsna) return;
    // The leaf must keep its glazing, its mullions their length and its handle its side.
    if (!v || D.Mjerilo <= 0 || !D.Model.PostaviLajsnu(s, *v, D.Scale())) {
        fw::MessageBeep(0);
        cLajsna->SetText(std::to_string(s->Lajsna));
        throw base::Abort();
    }
    D.Izmijenjeno = true;
    PrikaziIzmjenu();
}

void TEditWindow::PrikaziVrata() {
    chVrata->SetChecked(D.Model.Vrata);
    chVrata->SetCaption(D.Model.Vrata ? "Ulaze vrata" : "Ulaze krila");
}

void TEditWindow::chVrataClick() {
    bool naDnu = false;
    // The door/window switch is refused once any frame has a strip or reaches the window's bottom
    // edge.
    for (const TOkvir& s : D.Model.Okviri)
        if (s.Lajsna > 0 || s.B1 >= D.Model.WinBottom) naDnu = true;
    if (naDnu) {
        app::ShowInfo(
            "Promjena opcije je dopuštena samo\r\nkada nema u prozoru ili vratima\r\ndrugih objekata "
            "!!!\r\n\r\nObrišite unutarnje objekte pa\r\ntada promijenite opciju!!!");
    } else {
        D.Model.Vrata = !D.Model.Vrata;
        D.Izmijenjeno = true;
    }
    // The caption, frame article and picture are refreshed in both cases, so a refused click also
    // puts the checkbox back.
    PrikaziVrata();
    TraziArtiklOkvira();
    OsvjeziSliku();
}

// ------------------------------------------------------------------------------------ delete, print, close

void TEditWindow::bBrisiClick() {
    // Nothing happens when DeleteSelection reports nothing was deleted.
    if (!D.DeleteSelection()) return;
    ShowSelectionData();
    // The mullion box is cleared explicitly because ShowSelectionData's empty case is not relied
    // on for it here.
    cOznArtiklPrecke->Clear();
    eWidth->SetFocus();
    OsvjeziSliku();
}

void TEditWindow::brefreshClick() {
    OsvjeziSliku();
}

void TEditWindow::bISPISClick() {
    // The print object is created on first use.
    if (!controls::Ispis) controls::CreateIspis();
    // A scale still being typed (Alt+P clicks without taking the focus) is clamped first: the printout is
    // at the scale the field shows.
    eOmjer->SetValue(eOmjer->Value());
    // The printout is named after the type the form's caption names.
    const int n =
        PrintType(*controls::Ispis->Prn, D.Model, static_cast<int>(eOmjer->Value()), Caption().toStdString());
    // A non-positive result ends here with no preview; otherwise the scale PrintType returned
    // replaces the field's value.
    if (n <= 0) return;
    eOmjer->SetValue(n);
    controls::Ispis->ShowPreview();
}

bool TEditWindow::EditFormCloseQuery() {
    // A save that did not store the model (the user was told why, or said "Ne" to overwriting another
    // station's type or to trying a lock again) keeps the designer open with the drawing.
    bool zatvori = true;
    // If an exception ends the lambda after zatvori was set to false, the form stays open.
    fw::Guarded([&] {
        // With changes and a "yes", the form closes only when there is no save hook or the hook
        // returns true. Otherwise the drawing hook Nacrtaj runs and the form closes.
        if (D.Izmijenjeno && app::AskYesNo("Želite li sačuvati promjene ?")) {
            zatvori = false;
            if (!SpremiProzor || SpremiProzor(*this)) zatvori = true;
        } else if (Nacrtaj) {
            Nacrtaj(*this);
        }
    });
    return zatvori;
}

void TEditWindow::EditFormClose() {
    // Every selection and pressed-element pointer is cleared so none of them carries over into the
    // next showing of the form.
    D.OznacenaPrecka = nullptr;
    D.OznaceniOkvir = nullptr;
    D.AktivniOkvir = nullptr;
    D.PritisnutaPrecka = nullptr;
    D.PritisnutiOkvir = nullptr;
    D.Model.Preklapanje = 0;
    for (TextCombo* c :
         {cSif_stoka, cOznArtiklOkvira, cOznArtiklPrecke, CNoviArtiklOkvira, CNoviArtiklPrecke}) {
        // The article lists are emptied here; EditFormShow refills them through PrijenosArtikala.
        c->SetItems({});
        c->Clear();
    }
}

// -------------------------------------------------------------------------------------------- articles

void TEditWindow::PrijenosArtikala() {
    // Without a hook the system articles are default-constructed, so every optional article in
    // sustav_ is empty.
    sustav_ = ArtikliSustava ? ArtikliSustava(*this) : SystemArticles();
    D.Model.Preklapanje = static_cast<std::int16_t>(sustav_.Preklapanje);
    // Lists the text of each article present, in the order given; for frames that is sash, sliding
    // sash, then door.
    auto tekstovi = [](std::initializer_list<const std::optional<ProfileArticle>*> lista) {
        std::vector<std::string> out;
        for (const auto* a : lista)
            if (*a) out.push_back((*a)->Tekst());
        return out;
    };
    const std::vector<std::string> precke = tekstovi({&sustav_.Precka});
    cOznArtiklPrecke->SetItems(precke);
    cOznArtiklPrecke->SetText(sustav_.Precka ? sustav_.Precka->Tekst() : "");
    if (sustav_.Precka) {
        PostaviNovuDebljinu(sustav_.Precka->Debljina);
        D.NoviArtiklPrecke = sustav_.Precka->Code;
    }
    const auto stok = Artikli ? Artikli->ByCode(D.Model.ArtiklStoka) : std::nullopt;
    cSif_stoka->SetText(stok ? stok->Tekst() : "");
    // A stored frame keeps its thickness; a new one takes the stock article's when that is
    // positive, otherwise the field keeps what it had.
    if (!NovOkvir())
        eDebPrecke->SetText(std::to_string(D.Model.DebStoka));
    else if (stok && stok->Debljina > 0)
        eDebPrecke->SetText(std::to_string(stok->Debljina));
    const std::vector<std::string> okviri = tekstovi({&sustav_.Okvir, &sustav_.KlizniOkvir, &sustav_.Vrata});
    cOznArtiklOkvira->SetItems(okviri);
    CNoviArtiklOkvira->SetItems(okviri);
    CNoviArtiklPrecke->SetItems(precke);
    CNoviArtiklPrecke->SetText(cOznArtiklPrecke->Text());
}

void TEditWindow::TraziArtiklPrecke() {
    // New mullions are as wide as the article chosen for them (the system's mullion unless another was).
    const auto novi = Artikli && D.NoviArtiklPrecke ? Artikli->ByCode(D.NoviArtiklPrecke) : std::nullopt;
    if (novi && novi->Debljina > 0)
        PostaviNovuDebljinu(novi->Debljina);
    else if (sustav_.Precka)
        PostaviNovuDebljinu(sustav_.Precka->Debljina);
}

void TEditWindow::TraziArtiklOkvira() {
    // A door takes the door leaf; a window its ordinary sash (not the sliding one).
    const std::optional<ProfileArticle>& novi = D.Model.Vrata ? sustav_.Vrata : sustav_.Okvir;
    if (novi) {
        CNoviArtiklOkvira->SetText(novi->Tekst());
        D.NoviArtiklOkvira = novi->Code;
    }
    // The overlap is reset from the system whenever the frame article is picked again.
    D.Model.Preklapanje = static_cast<std::int16_t>(sustav_.Preklapanje);
    // New leaves are as wide as the profile they are given (a door leaf's is not the sash's).
    if (novi && novi->Debljina > 0)
        PostaviNovuDebljinu(novi->Debljina);
    else if (sustav_.Okvir)
        PostaviNovuDebljinu(sustav_.Okvir->Debljina);
}

void TEditWindow::ArticleEnter(TextCombo& combo) {
    // The text on entry is what UpisaniArtikl and OdbijArtikl compare against and restore.
    zapamceno_ = combo.Text();
}

std::optional<ProfileArticle> TEditWindow::NadjiArtikl(const std::string& tekst) const {
    if (!Artikli) return std::nullopt;
    const std::size_t razdjel = tekst.find(" : ");
    // The box completes a typed "ok7" to "ok70 : Krilo" in the case typed; the codes are upper case.
    if (razdjel != std::string::npos) return Artikli->BySifra(base::UpperCase(tekst.substr(0, razdjel)));
    return Artikli->NearestSifra(base::UpperCase(tekst));
}

std::optional<ProfileArticle> TEditWindow::UpisaniArtikl(const TextCombo& combo) const {
    const std::string tekst = combo.Text();
    // Blank or unchanged text counts as no new choice, and the callers then show the current
    // article again.
    if (base::Trim(tekst).empty() || tekst == zapamceno_) return std::nullopt;
    return NadjiArtikl(tekst);
}

// Restores the text from entry, shows the message and throws base::Abort, so it never returns to
// the caller.
void TEditWindow::OdbijArtikl(TextCombo& combo, const std::string& poruka) {
    combo.SetText(zapamceno_);
    app::ShowInfo(poruka);
    throw base::Abort();
}

void TEditWindow::cSif_stokaExit() {
    const auto a = UpisaniArtikl(*cSif_stoka);
    // No new article, or the one already used, just shows the text again.
    if (!a || a->Code == D.Model.ArtiklStoka) {
        cSif_stoka->SetText(a ? a->Tekst() : zapamceno_);
        return;
    }
    // An article without a profile thickness would leave the window without a frame.
    if (a->Debljina < 1) OdbijArtikl(*cSif_stoka, "Artikl koji ste odabrali nema debljinu profila!!!");
    // The stock can grow only by as much as MaxDebljinaStoka allows at the current scale.
    if (D.Mjerilo > 0 && a->Debljina - D.Model.DebStoka > D.Model.MaxDebljinaStoka(D.Scale()))
        OdbijArtikl(*cSif_stoka, "Debljina artikla koji ste odabrali je prevelika!!!");
    D.Model.ArtiklStoka = a->Code;
    D.Izmijenjeno = true;
    cSif_stoka->SetText(a->Tekst());
    eDebPrecke->SetText(std::to_string(D.SetFrameThickness(a->Debljina)));
    CalcRuller();
    PrikaziIzmjenu();
}

void TEditWindow::cOznArtiklOkviraExit() {
    TOkvir* s = D.OznacenaPrecka ? nullptr : D.OznaceniOkvir;
    const auto a = UpisaniArtikl(*cOznArtiklOkvira);
    // When nothing new was typed, the box shows the selected frame's article again.
    if (s && !a) cOznArtiklOkvira->SetText(TekstArtikla(s->ArtiklOkvira));
    if (!s || !a || D.Mjerilo <= 0 || a->Code == s->ArtiklOkvira) return;
    // The frame's profile can grow only by as much as MaxPomakDebljineOkvira allows at the current
    // scale.
    if (a->Debljina < 1 || a->Debljina - s->DebProfila > D.Model.MaxPomakDebljineOkvira(s, D.Scale()))
        OdbijArtikl(*cOznArtiklOkvira, "Debljina artikla koji ste odabrali za okvir je prevelika !!!");
    D.Model.PromijeniDebljinuOkvira(s, a->Debljina, D.Scale());
    // Both leaves of a double sash are one profile.
    s->ArtiklOkvira = a->Code;
    if (s->Par) s->Par->ArtiklOkvira = a->Code;
    D.Izmijenjeno = true;
    cOznArtiklOkvira->SetText(a->Tekst());
    eDebljina->SetText(std::to_string(s->DebProfila));
    PrikaziIzmjenu();
}

void TEditWindow::cOznArtiklPreckeExit() {
    TPrecka* p = D.OznacenaPrecka;
    const auto a = UpisaniArtikl(*cOznArtiklPrecke);
    if (p && !a) cOznArtiklPrecke->SetText(TekstArtikla(p->ArtiklPrecke));
    if (!p || !a || D.Mjerilo <= 0 || a->Code == p->ArtiklPrecke) return;
    const bool okomita = p->Vodoravna == 0;
    // The mullion's free room is the smaller of the two sides it could move toward.
    const int slobodno = std::min(D.Model.MaxPomakPrecke(D.OznaceniOkvir, p, okomita ? 1 : 2, D.Scale()),
                                  D.Model.MaxPomakPrecke(D.OznaceniOkvir, p, okomita ? 3 : 4, D.Scale()));
    // Growth is allowed up to twice that room. For example room 10 on the tighter side lets a
    // thickness of 80 grow to at most 100.
    if (a->Debljina < 1 || a->Debljina - p->Debljina > 2 * slobodno)
        OdbijArtikl(*cOznArtiklPrecke, "Debljina artikla koji ste odabrali za prečku je prevelika!!!");
    D.Model.PromijeniDebljinuPrecke(D.OznaceniOkvir, p, a->Debljina, D.Scale());
    p->ArtiklPrecke = a->Code;
    D.Izmijenjeno = true;
    cOznArtiklPrecke->SetText(a->Tekst());
    eDebljina->SetText(std::to_string(p->Debljina));
    PrikaziIzmjenu();
}

void TEditWindow::CNoviArtiklExit(TextCombo& combo) {
    const bool precka = &combo == CNoviArtiklPrecke;
    // An emptied box names no article (the nearest code to nothing is the catalogue's first, which nobody
    // chose): the new elements keep theirs, shown again.
    const bool prazno = base::Trim(combo.Text()).empty();
    // A non-empty text that matches no article is left as typed, and the focus does not move.
    const auto a = prazno ? std::nullopt : NadjiArtikl(combo.Text());
    if (prazno) {
        if (const std::int32_t code = precka ? D.NoviArtiklPrecke : D.NoviArtiklOkvira; code != 0)
            combo.SetText(TekstArtikla(code));
    } else if (!a) {
        return;
    } else if (precka) {
        combo.SetText(a->Tekst());
        D.NoviArtiklPrecke = a->Code;
        // The thickness shown for new elements changes only while a tool of the matching kind is
        // active.
        if ((D.Alat == AlatVodoravnaPrecka || D.Alat == AlatOkomitaPrecka) && a->Debljina > 0)
            PostaviNovuDebljinu(a->Debljina);
    } else {
        combo.SetText(a->Tekst());
        D.NoviArtiklOkvira = a->Code;
        if ((D.Alat == AlatOkvir || D.Alat == AlatDvostrukiOkvir) && a->Debljina > 0)
            PostaviNovuDebljinu(a->Debljina);
    }
    // The keys go on to the width; a click (or a close) leaves the focus where the user sent it.
    if (combo.LeftBy() != fw::Road::Enter && combo.LeftBy() != fw::Road::Tab) return;
    eWidth->SetFocus();
    eWidth->SelectAll();
}

void PrikaziIzraduTipa(fw::Form* sender, const std::string& caption, int mode,
                       const std::function<void(TEditWindow&)>& prepare) {
    // The setup runs on the form: the caption first (the printout is named after it), then the
    // mode, then the optional prepare hook.
    app::OpenForm<TEditWindow>(EditWindowForm.EditWindow, sender, [&](TEditWindow& f) {
        f.SetCaption(caption);
        f.D.NacinRada = mode;
        if (prepare) prepare(f);
    });
}

} // namespace windows
