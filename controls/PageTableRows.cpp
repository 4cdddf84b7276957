// Table rows of the page printer: cells laid out by the column format, wrapped inside their columns,
// framed on request; and the frames and lines callers draw in the text area.

#include "controls/PagePrinter.h"

#include <cmath>

namespace controls {

namespace {

// One column of a table row as WriteTableLine reads it from the table format: Width is the
// absolute format width in printer pixels, and Framed is set only when the grid is on and the
// format width is not negative, so a negative width turns the frame off for that column.
struct Column {
    ColumnFormat Format;
    int Width = 0; // printer pixels
    bool Framed = false;
};

} // namespace

// The part of a cell that goes on the row's next line, taken off the cell: the words that fit the column,
// up to a line feed, when words wrap; else the text cut to the column, and nothing left.
std::string TPagePrinter::NextCellLine(std::string& cell, int width) const {
    std::string part;
    // Without word wrap a cell takes exactly one line: the fitted text is returned and the cell
    // emptied, so that column is done after the first pass.
    if (!WordWrap) {
        part = FitText(cell, width);
        cell.clear();
        return part;
    }
    SplitAtWidth(part, cell, false, width);
    // A line feed inside the fitted part ends the line there, and the rest goes back in front of
    // the cell: part "ab\r\ncd" with cell "ef" returns "ab" and leaves "cd ef".
    const std::size_t feed = part.find('\n');
    if (feed != std::string::npos) {
        std::string after = part.substr(feed + 1);
        part.erase(feed);
        if (!part.empty() && part.back() == '\r') part.pop_back();
        cell = cell.empty() ? after : after + " " + cell;
    }
    return part;
}

// Counts the lines a row would take by running the same cell cutting as WriteTableLine, without
// drawing. The do-while runs at least once, so the count is never below 1, and it is the number of
// passes until every column's cell is empty.
int TPagePrinter::TableLineCount(const std::string& text) const {
    std::vector<int> widths;
    for (const std::string& token : SplitTokens(tableFormat_, TokenSeparator))
        widths.push_back(UnitsToPixelsX(std::fabs(ParseColumn(token, DefaultColWidth).Width)));
    std::vector<std::string> cells = SplitTokens(text, TokenSeparator);
    // Cells are padded to the column count so each column has one; cells beyond the last column
    // are never read.
    cells.resize(std::max(cells.size(), widths.size()));
    for (std::string& cell : cells)
        cell = Expanded(cell);
    int lines = 0;
    bool more;
    do {
        more = false;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            NextCellLine(cells[i], widths[i]);
            if (!cells[i].empty()) more = true;
        }
        ++lines;
    } while (more);
    return lines;
}

void TPagePrinter::WriteTableLine(const std::string& text) {
    // The columns are read once: a page head written during a page break inside this row may change the
    // table format and grid for its own rows.
    const bool grid = TableGrid;
    std::vector<Column> columns;
    for (const std::string& token : SplitTokens(tableFormat_, TokenSeparator)) {
        Column c;
        c.Format = ParseColumn(token, DefaultColWidth);
        c.Width = UnitsToPixelsX(std::fabs(c.Format.Width));
        c.Framed = grid && c.Format.Width >= 0;
        columns.push_back(c);
    }
    std::vector<std::string> cells = SplitTokens(text, TokenSeparator);
    cells.resize(std::max(cells.size(), columns.size()));
    // The division by 300 happens first, so below 300 dpi the inset is 0. At 600 dpi with
    // TextOffset 2 and BorderWidth 3 it is 2*2*3 = 12 pixels.
    const int inset = DpiX() / 300 * static_cast<int>(TextOffset) * static_cast<int>(BorderWidth);
    // Only the first line of the row gets a top edge; it is cleared after each pass.
    bool topEdge = grid;
    bool more;
    do {
        more = false;
        CurrentX = MarginLeftPixels();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const Column& column = columns[i];
            const int cw = column.Width;
            std::string& cell = cells[i];
            // A cell holding "{$" is expanded on every pass, so the text still left in it is
            // expanded again before it is cut.
            if (cell.find("{$") != std::string::npos) cell = Expanded(cell);
            const std::string part = NextCellLine(cell, cw);
            if (!cell.empty()) more = true;
            const int tw = canvas_.TextWidth(part);
            // With cw 400 and tw 100, right alignment gives offset 300 and centre gives 150; left
            // alignment gives 0.
            int offset = column.Format.Align == fw::Alignment::taRightJustify ? cw - tw
                         : column.Format.Align == fw::Alignment::taCenter     ? (cw - tw) >> 1
                                                                              : 0;
            // The inset only applies when the text leaves more room than the inset. With inset 12,
            // right alignment moves 300 to 288 and left moves 0 to 12; centred text is not moved.
            if (tw < cw - inset) {
                if (column.Format.Align == fw::Alignment::taRightJustify) offset -= inset;
                if (column.Format.Align == fw::Alignment::taLeftJustify) offset += inset;
            }
            // For a file, pixel offsets become runs of spaces: with a 25-pixel blank, offset 300
            // and tw 100 in a 400 column give 12 spaces before and 0 after. A zero-width blank
            // writes nothing for the cell.
            if (printToFile_) {
                const int blank = canvas_.TextWidth(" ");
                if (blank > 0)
                    WriteToFile(Spaces(offset / blank) + part + Spaces((cw - (offset + tw)) / blank));
            } else {
                if (!part.empty())
                    canvas_.TextOut(CurrentX + offset,
                                    MarginTopPixels() + CurrentY +
                                        ((lineHeight_ - std::abs(canvas_.FontHeight())) >> 1),
                                    part);
                if (column.Framed) DrawCellFrameAt(CurrentX, cw, topEdge, false);
            }
            CurrentX += cw;
        }
        topEdge = false;
        // NewLine only between lines of the row, so the bottom edges below are drawn at the height
        // of the last line.
        if (more) NewLine();
    } while (more);
    if (grid && !printToFile_) {
        CurrentX = MarginLeftPixels();
        for (const Column& column : columns) {
            if (column.Framed) DrawCellFrameAt(CurrentX, column.Width, false, true);
            CurrentX += column.Width;
        }
    }
    // While writing the header to the printer the row ends without its own NewLine; a file always
    // gets one.
    if (!inHeader_ || printToFile_) NewLine();
}

// The frame is lifted by the external leading scaled to the line spacing: with leading 10, half
// space gives 5, single and a half gives lround(15.0) = 15, double gives 20, any other spacing 10.
// The frame is lineHeight_ tall. Horizontal edges use the horizontal thickness, and both sides are
// always drawn with the vertical one.
void TPagePrinter::DrawCellFrameAt(int x, int width, bool topEdge, bool bottomEdge) {
    if (printToFile_) return;
    const int lead = externalLeading_;
    int shift = lead;
    switch (lineSpacing_) {
    case TLineSpacing::lsHalfSpace:
        shift = lead >> 1;
        break;
    case TLineSpacing::lsSingleAndAHalf:
        shift = static_cast<int>(std::lround(lead * 1.5));
        break;
    case TLineSpacing::lsDoubleSpace:
        shift = lead * 2;
        break;
    default:
        break;
    }
    const int top = MarginTopPixels() + CurrentY - shift;
    const int bottom = top + lineHeight_;
    canvas_.Pen = fw::PagePen{fw::clBlack, HorizontalThickness(), TableLineStyle};
    if (topEdge) canvas_.Line(x, top, x + width, top);
    if (bottomEdge) canvas_.Line(x, bottom, x + width, bottom);
    canvas_.Pen.Width = VerticalThickness();
    canvas_.Line(x, top, x, bottom);
    canvas_.Line(x + width, top, x + width, bottom);
}

void TPagePrinter::DrawCellFrame(int left, int width, bool topEdge, bool bottomEdge) {
    // left and width are whole measure units from the left margin, converted to printer pixels.
    DrawCellFrameAt(UnitsToPixelsX(left) + MarginLeftPixels(), UnitsToPixelsX(width), topEdge, bottomEdge);
}

// A rectangle in measure units from the top-left margin corner. The sides are always drawn, and
// the top and bottom edges only on request.
void TPagePrinter::DrawFrame(double left, double top, double right, double bottom, bool topEdge,
                             bool bottomEdge) {
    if (printToFile_) return;
    const int l = UnitsToPixelsX(left) + MarginLeftPixels(), r = UnitsToPixelsX(right) + MarginLeftPixels();
    const int t = UnitsToPixelsY(top) + MarginTopPixels(), b = UnitsToPixelsY(bottom) + MarginTopPixels();
    canvas_.Pen = fw::PagePen{fw::clBlack, HorizontalThickness(), TableLineStyle};
    if (topEdge) canvas_.Line(l, t, r, t);
    if (bottomEdge) canvas_.Line(l, b, r, b);
    canvas_.Pen.Width = VerticalThickness();
    canvas_.Line(l, t, l, b);
    canvas_.Line(r, t, r, b);
}

void TPagePrinter::DrawLine(double x1, double y1, double x2, double y2) {
    if (printToFile_) return;
    const int ax = UnitsToPixelsX(x1) + MarginLeftPixels(), bx = UnitsToPixelsX(x2) + MarginLeftPixels();
    const int ay = UnitsToPixelsY(y1) + MarginTopPixels(), by = UnitsToPixelsY(y2) + MarginTopPixels();
    canvas_.Pen =
        fw::PagePen{fw::clBlack, ay == by ? HorizontalThickness() : VerticalThickness(), TableLineStyle};
    canvas_.Line(ax, ay, bx, by);
}

} // namespace controls
