/*
 * Builds the modal dialog that picks where a print device sends its jobs, and the two helpers
 * around it. LinesFor turns the device's state into list lines: the printer names first, then one
 * PDF line, plus the line to preselect. The form shows those lines, and Run returns the index
 * taken or -1. ApplyLine reads that index against the same PrinterLines to change the device.
 * SystemPrinters supplies the printer names, and a forms-layer state reset sets it back to the Qt
 * query.
 */
#include "controls/PrinterChoiceForm.h"

#include "base/ProgramState.h"
#include "fw/print/PrinterDevice.h"
#include "fw/ui/Guard.h"

#include <algorithm>
#include <QPrinterInfo>

namespace controls {

namespace {

std::vector<std::string> AvailablePrinters() {
    std::vector<std::string> printers;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        printers.push_back(name.toStdString());
    return printers;
}

// Registered during static initialisation; on every forms-layer reset, any list put into
// SystemPrinters is replaced by the live Qt query again.
[[maybe_unused]] const bool registered =
    base::RegisterStateReset(base::StateLayer::Forms, [] { SystemPrinters = AvailablePrinters; });

constexpr int Margin = 8, FormWidth = 360, ListHeight = 150, ButtonWidth = 80, ButtonHeight = 25;
} // namespace

PrinterChoiceForm::PrinterChoiceForm(fw::Component* owner, const std::vector<std::string>& lines, int current)
    : fw::Form(owner) {
    SetName("PrinterChoice");
    SetCaption("Postavke Pisača");
    SetBorderStyle(fw::BorderStyle::bsDialog);
    setFont(QFont(fw::FontFamily("MS Sans Serif"), 8));
    lPisac = new fw::Label(this, this);
    lPisac->SetName("lPisac");
    lPisac->SetCaption("Ispisi idu na:");
    lPisac->SetBounds(Margin, Margin, FormWidth - 2 * Margin, 16);
    lbPisaci = new fw::ListBox(this, this);
    lbPisaci->SetName("lbPisaci");
    lbPisaci->SetBounds(Margin, Margin + 20, FormWidth - 2 * Margin, ListHeight);
    for (const std::string& line : lines)
        lbPisaci->AddItem(line);
    lbPisaci->SetItemIndex(std::clamp(current, 0, std::max(0, lbPisaci->Count() - 1)));
    // A double click closes the form exactly as the OK button would, because it sets the same
    // modal result; it runs through fw::Guarded.
    QObject::connect(lbPisaci, &QListWidget::itemDoubleClicked,
                     [this] { fw::Guarded([this] { SetModalResult(fw::mrOk); }); });
    // y = 8 + 20 + 150 + 8 = 186, so the form is 186 + 25 + 8 = 219 high.
    const int y = Margin + 20 + ListHeight + Margin;
    bURedu = new fw::Button(this, this);
    bURedu->SetName("bURedu");
    bURedu->SetCaption("&U redu");
    bURedu->Default = true;
    bURedu->ModalResult = fw::mrOk;
    // The OK button's left edge is 360 - 2 * (80 + 8) = 184 and Cancel's is 360 - 80 - 8 = 272,
    // which leaves an 8-pixel gap between them.
    bURedu->SetBounds(FormWidth - 2 * (ButtonWidth + Margin), y, ButtonWidth, ButtonHeight);
    bOdustani = new fw::Button(this, this);
    bOdustani->SetName("bOdustani");
    bOdustani->SetCaption("&Odustani");
    bOdustani->Cancel = true;
    bOdustani->ModalResult = fw::mrCancel;
    bOdustani->SetBounds(FormWidth - ButtonWidth - Margin, y, ButtonWidth, ButtonHeight);
    setFixedSize(FormWidth, y + ButtonHeight + Margin);
    SetActiveControl(lbPisaci);
}

int PrinterChoiceForm::Run() {
    CentreOnScreen();
    // An empty list has no valid ItemIndex, so it is reported as giving up.
    if (ShowModal() != fw::mrOk || lbPisaci->Count() == 0) return -1;
    return lbPisaci->ItemIndex();
}

PrinterLines LinesFor(const fw::QtPrinterDevice& device, const std::vector<std::string>& printers) {
    PrinterLines out;
    out.Lines = printers;
    out.Pdf = static_cast<int>(printers.size());
    // Names a single file only when the device already writes PDF to one file; otherwise the
    // folder is shown.
    if (device.ToPdf() && !device.PdfPerJob())
        out.Lines.push_back("PDF datoteka " + device.PdfFileName());
    else
        out.Lines.push_back("PDF datoteka u mapi " + device.PdfFolder());
    if (device.ToPdf()) {
        out.Current = out.Pdf;
    } else {
        const auto it = std::find(printers.begin(), printers.end(), device.PrinterName());
        out.Current = it == printers.end() ? 0 : static_cast<int>(it - printers.begin());
    }
    return out;
}

void ApplyLine(fw::QtPrinterDevice& device, const PrinterLines& lines, int line) {
    // Any out-of-range line, including the -1 that Run returns, leaves the device unchanged.
    if (line < 0 || line >= static_cast<int>(lines.Lines.size())) return;
    if (line == lines.Pdf) {
        // A device that writes PDF already keeps its file or folder.
        if (!device.ToPdf()) device.UsePdfFolder();
        return;
    }
    device.SetPrinterName(lines.Lines[static_cast<std::size_t>(line)]);
}

std::function<std::vector<std::string>()> SystemPrinters = AvailablePrinters;

} // namespace controls
