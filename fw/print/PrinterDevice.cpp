/*
 * Sends each print job to a system printer, to one fixed PDF file, or to a new PDF file per job in
 * a folder. BeginDoc opens a QPainter either on the QPrinter or, for PDF, on a QPdfWriter that
 * writes into a PdfFile. NewPage and DrawPage work through that painter, and EndDoc ends it and
 * commits the PDF under its final name. The output setters refuse to switch while a painter is
 * active, and lastPdf_ links a job's start to OutputFile. CurrentPrinter serves one process-wide
 * device unless a caller installs another.
 */
#include "fw/print/PrinterDevice.h"

#include "fw/print/PdfFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace fw {

std::string FreePdfPath(const std::string& folder, const std::string& title) {
    QString name = QString::fromStdString(title);
    // "Rezna Lista RN: 12" becomes "Rezna Lista RN 12"; the other characters no file name may hold
    // become dashes.
    name.remove(QLatin1Char(':'));
    name.replace(QRegularExpression(QStringLiteral("[/\\\\*?\"<>|\\x00-\\x1f]")), QStringLiteral("-"));
    // simplified trims the ends and collapses inner whitespace runs, so "a \t b" becomes "a b".
    name = name.simplified();
    // A leading "-> " or dot would make a hidden or odd-looking file.
    while (!name.isEmpty() && (name.front() == QLatin1Char('-') || name.front() == QLatin1Char('.') ||
                               name.front() == QLatin1Char(' ')))
        name.remove(0, 1);
    // Trailing dots and spaces go too, so "Ispis. " ends as "Ispis".
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' ')))
        name.chop(1);
    if (name.isEmpty()) name = QStringLiteral("Ispis");
    const QDir dir(QString::fromStdString(folder));
    QString path = dir.filePath(name + QStringLiteral(".pdf"));
    // With "Ispis.pdf" and "Ispis (2).pdf" already present, the loop stops at "Ispis (3).pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(name + QStringLiteral(" (%1).pdf").arg(n));
    return path.toStdString();
}

// owned_ is declared before printer_, so owned_.get() is already valid when printer_ is
// initialised.
QtPrinterDevice::QtPrinterDevice()
    : owned_(std::make_unique<QPrinter>(QPrinter::HighResolution)), printer_(owned_.get()) {
    printer_->setPageSize(QPageSize(QPageSize::A4));
    // Without an installed printer every job becomes a PDF file of its own in the home folder.
    if (printer_->outputFormat() == QPrinter::PdfFormat) output_ = Output::PdfPerJob;
}

// A borrowed printer already set to PDF keeps its own output file name as the fixed target.
QtPrinterDevice::QtPrinterDevice(QPrinter& printer) : printer_(&printer) {
    if (printer_->outputFormat() == QPrinter::PdfFormat) {
        output_ = Output::PdfFile;
        pdfFile_ = printer_->outputFileName().toStdString();
    }
}

QtPrinterDevice::~QtPrinterDevice() {
    if (painter_) painter_->end();
}

void QtPrinterDevice::SetPdfFile(const std::string& path) {
    if (painter_) throw EPrinter("Pisač već ispisuje");
    output_ = Output::PdfFile;
    pdfFile_ = path;
    lastPdf_.clear();
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(path));
}

void QtPrinterDevice::SetPdfFolder(const std::string& folder) {
    if (painter_) throw EPrinter("Pisač već ispisuje");
    output_ = Output::PdfPerJob;
    pdfFolder_ = folder;
    lastPdf_.clear();
    // The pages are laid out as for a PDF. The QPrinter keeps whatever file name it has: an empty one
    // would send it back to the default printer.
    printer_->setOutputFormat(QPrinter::PdfFormat);
}

// The file name is cleared before the format goes back to native, so the printer no longer writes
// to the old PDF.
void QtPrinterDevice::SetPrinterName(const std::string& name) {
    if (painter_) throw EPrinter("Pisač već ispisuje");
    output_ = Output::Printer;
    printerName_ = name;
    lastPdf_.clear();
    printer_->setOutputFileName(QString());
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(QString::fromStdString(name));
}

std::string QtPrinterDevice::PrinterName() const {
    return printerName_.empty() ? printer_->printerName().toStdString() : printerName_;
}

std::string QtPrinterDevice::PdfFolder() const {
    return pdfFolder_.empty() ? QDir::homePath().toStdString() : pdfFolder_;
}

// In per-job mode this is the file of the current or last job, which EndPdf may have renamed.
std::string QtPrinterDevice::OutputFile() const {
    if (output_ == Output::Printer) return {};
    return output_ == Output::PdfFile ? pdfFile_ : lastPdf_;
}

int QtPrinterDevice::DpiX() const {
    return printer_->logicalDpiX();
}

int QtPrinterDevice::DpiY() const {
    return printer_->logicalDpiY();
}

QSize QtPrinterDevice::PhysicalSize() const {
    return printer_->paperRect(QPrinter::DevicePixel).toRect().size();
}

// The printable area's corner relative to the sheet: a page rect at (100, 100) on a paper rect at
// (0, 0) gives (100, 100).
QPoint QtPrinterDevice::PhysicalOffset() const {
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer_->pageRect(QPrinter::DevicePixel);
    return (page.topLeft() - paper.topLeft()).toPoint();
}

PrinterOrientation QtPrinterDevice::Orientation() const {
    return printer_->pageLayout().orientation() == QPageLayout::Landscape ? PrinterOrientation::poLandscape
                                                                          : PrinterOrientation::poPortrait;
}

void QtPrinterDevice::SetOrientation(PrinterOrientation orientation) {
    printer_->setPageOrientation(orientation == PrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait);
}

std::string QtPrinterDevice::Title() const {
    return printer_->docName().toStdString();
}

void QtPrinterDevice::SetTitle(const std::string& title) {
    printer_->setDocName(QString::fromStdString(title));
}

int QtPrinterDevice::Copies() const {
    return printer_->copyCount();
}

void QtPrinterDevice::SetCopies(int copies) {
    printer_->setCopyCount(copies);
}

// The painter is stored only after its start succeeds, so a failed start leaves Printing() false
// and BeginDoc callable again.
void QtPrinterDevice::BeginDoc() {
    if (painter_) throw EPrinter("Pisač već ispisuje");
    auto painter = std::make_unique<QPainter>();
    if (ToPdf())
        BeginPdf(*painter);
    else if (!painter->begin(printer_))
        throw EPrinter("Ispis se ne može započeti: pisač nije dostupan");
    painter_ = std::move(painter);
}

// The writer copies the printer's resolution and layout, so pages laid out for the printer land
// the same in the PDF. writer_ and pdf_ are set only once the painter has begun.
void QtPrinterDevice::BeginPdf(QPainter& painter) {
    // Each job its own file, named after the job: an earlier printout is never written over.
    const std::string target =
        PdfPerJob() ? FreePdfPath(PdfFolder(), printer_->docName().toStdString()) : pdfFile_;
    if (target.empty()) throw EPrinter("Ispis se ne može započeti: nije zadana datoteka za PDF");
    RemoveStalePdfTemporaries(QFileInfo(QString::fromStdString(target)).absolutePath().toStdString());
    auto pdf = std::make_unique<PdfFile>(target);
    auto writer = std::make_unique<QPdfWriter>(pdf.get());
    writer->setResolution(printer_->resolution());
    writer->setPageLayout(printer_->pageLayout());
    writer->setTitle(printer_->docName());
    writer->setCreator(printer_->creator());
    if (!painter.begin(writer.get())) throw EPrinter(PdfWriteError(target, EIO));
    lastPdf_ = target;
    pdf_ = std::move(pdf);
    writer_ = std::move(writer);
}

void QtPrinterDevice::NewPage() {
    if (!painter_) throw EPrinter("Pisač ne ispisuje");
    // writer_ exists only during a PDF job, so this chooses the PDF writer or the printer.
    if (!(writer_ ? writer_->newPage() : printer_->newPage()))
        throw EPrinter("Pisač ne može započeti novu stranicu");
}

void QtPrinterDevice::EndDoc() {
    if (!painter_) throw EPrinter("Pisač ne ispisuje");
    // The painter is released before ok is checked, so even a failed end leaves the device idle.
    // On failure the PdfFile is dropped without being committed.
    const bool ok = painter_->end();
    painter_.reset();
    if (!ok) {
        writer_.reset();
        pdf_.reset();
        throw EPrinter("Ispis se nije mogao završiti");
    }
    if (pdf_) EndPdf();
}

void QtPrinterDevice::EndPdf() {
    // The writer is released before the file is committed.
    writer_.reset();
    const std::unique_ptr<PdfFile> pdf = std::move(pdf_);
    // Another printout of the same name may have come meanwhile (another program on the folder).
    const QString folder = QFileInfo(QString::fromStdString(pdf->Target())).absolutePath();
    // The free name is looked up again at the end: if "Ispis.pdf" appeared during the job, the
    // file becomes "Ispis (2).pdf".
    const std::string target =
        PdfPerJob() ? FreePdfPath(folder.toStdString(), printer_->docName().toStdString()) : pdf->Target();
    pdf->Commit(target);
    lastPdf_ = target;
}

// Does nothing when idle. Only a printer job is aborted on the QPrinter, and a PDF job's file is
// dropped without being committed.
void QtPrinterDevice::Abort() {
    if (!painter_) return;
    if (!writer_) printer_->abort();
    painter_->end();
    painter_.reset();
    writer_.reset();
    pdf_.reset();
}

void QtPrinterDevice::DrawPage(const Page& page) {
    if (!painter_) throw EPrinter("Pisač ne ispisuje");
    PaintPageAt(page, *painter_, DpiX(), DpiY());
}

// A page at 300 dpi drawn on a 600 dpi device is scaled by 2; with equal resolutions no scale is
// applied.
void PaintPageAt(const Page& page, QPainter& painter, int dpiX, int dpiY) {
    // save and restore keep the scale from carrying over to later drawing on the same painter.
    painter.save();
    if (dpiX != page.DpiX() || dpiY != page.DpiY())
        painter.scale(static_cast<double>(dpiX) / page.DpiX(), static_cast<double>(dpiY) / page.DpiY());
    ReplayPage(page, painter);
    painter.restore();
}

namespace {
// nullptr means CurrentPrinter falls back to the program's own device.
PrinterDevice* installed = nullptr;
}

PrinterDevice& CurrentPrinter() {
    if (installed) return *installed;
    // Kept to the end of the process: the printer must outlive every form that prints on it.
    static QtPrinterDevice* own = new QtPrinterDevice();
    return *own;
}

// Returning the previous device lets a caller put it back when done.
PrinterDevice* SetCurrentPrinter(PrinterDevice* printer) {
    PrinterDevice* old = installed;
    installed = printer;
    return old;
}

} // namespace fw
