// Printing a loaded report: one renderer for the printer and the preview.
//
// configure_printer() sets Letter paper, half-inch margins, portrait for a
// report up to 90 columns wide and landscape above. render_report() then
// prints the report's lines in record order in a fixed-pitch font (DejaVu
// Sans Mono, from the fonts-dejavu-core package), sized so that the widest
// line fits the page (about 8 point for a 144-column table, at most 10
// point), starting a page where paginate() says and writing "Page n" in the
// footer.
//
//   QPrinter printer(QPrinter::HighResolution);
//   configure_printer(printer, lines);
//   int pages = render_report(printer, lines, layout_named("table4"));
#pragma once

#include "reports/reportlines.h"

#include <QFont>

#include <vector>

class QPrinter;

namespace tavo {

inline constexpr int portrait_max_columns = 90;
inline constexpr double report_margin_inch = 0.5;
inline constexpr double report_max_point = 10.0;

void configure_printer(QPrinter& printer, const std::vector<ReportLine>& lines);

// The font of a report whose widest line is `columns` characters, for a
// printable width of `widthPoints` (1/72 inch).
QFont report_font(int columns, double widthPoints);

// Prints the report on `printer` (a printer, a PDF file or a preview).
// Returns the number of pages printed; an empty report prints one empty
// page with its footer. Returns 0 when the printer cannot be drawn on.
int render_report(QPrinter& printer, const std::vector<ReportLine>& lines, const ReportLayout& layout);

} // namespace tavo
