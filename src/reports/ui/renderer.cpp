/*
 * Turns a loaded report into pages. The caller runs configure_printer() first, because
 * render_report() takes the paper and orientation as it finds them on the printer. The widest line
 * of the whole report fixes one font size for every page, and paginate() supplies the index of the
 * line on which each page starts.
 */
#include "reports/ui/renderer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

QFont base_font() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setKerning(false);
    return f;
}

// Advance of one character per point of font size (points on points).
double advance_per_point() {
    // Measured at 100 points to keep rounding small; the pixels become points through the font's
    // own dpi. 0.6 stands in when the font reports no width.
    QFont f = base_font();
    f.setPointSizeF(100.0);
    QFontMetricsF fm(f);
    const double ptPerPx = 72.0 / fm.fontDpi();
    const double adv = fm.horizontalAdvance(QLatin1Char('M')) * ptPerPx;
    return adv > 0 ? adv / 100.0 : 0.6;
}

} // namespace

void configure_printer(QPrinter& printer, const std::vector<ReportLine>& lines) {
    const bool wide = widest_line(lines) > portrait_max_columns;
    QPageLayout layout(QPageSize(QPageSize::Letter), wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(report_margin_inch, report_margin_inch, report_margin_inch,
                                 report_margin_inch),
                       QPageLayout::Inch);
    printer.setPageLayout(layout);
}

QFont report_font(int columns, double widthPoints) {
    QFont f = base_font();
    columns = std::max(columns, 1);
    // With an advance of 0.6, 144 columns on 720 points (landscape Letter) give 8.33, cut to 8.3;
    // 90 columns on 540 points (portrait) give exactly 10.
    double size = widthPoints / (columns * advance_per_point());
    size = std::min(size, report_max_point);
    size = std::floor(size * 10.0) / 10.0; // a tenth of a point below the limit
    f.setPointSizeF(std::max(size, 1.0));
    return f;
}

int render_report(QPrinter& printer, const std::vector<ReportLine>& lines, const ReportLayout& layout) {
    const QRectF paintPt = printer.pageLayout().paintRect(QPageLayout::Point);
    const int columns = std::max(widest_line(lines), 1);
    QFont font = report_font(columns, paintPt.width());

    QPainter p;
    if (!p.begin(&printer))
        return 0;
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const double widthPx = area.width();
    const double heightPx = area.height();

    // Make sure the widest line fits on this device, shrinking if hinting
    // made the characters wider than computed.
    for (int guard = 0; guard < 40; ++guard) {
        QFontMetricsF fm(font, &printer);
        if (fm.horizontalAdvance(QString(columns, QLatin1Char('M'))) <= widthPx || font.pointSizeF() <= 1.0)
            break;
        // At most 40 steps, so the size drops by 4 points at the most.
        font.setPointSizeF(font.pointSizeF() - 0.1);
    }
    p.setFont(font);
    const QFontMetricsF fm(font, &printer);
    const double lineH = fm.lineSpacing();
    // Two line heights stay free, for the footer and a gap above it: a height of 4500 with lines
    // of 200 gives 20 lines.
    const int perPage = std::max(1, static_cast<int>(std::floor((heightPx - 2 * lineH) / lineH)));

    std::vector<int> starts = paginate(lines, perPage, layout.breakOnTn);
    if (starts.empty())
        starts.push_back(0);
    const int pages = static_cast<int>(starts.size());
    for (int k = 0; k < pages; ++k) {
        if (k > 0)
            printer.newPage();
        const int from = starts[k];
        const int to = k + 1 < pages ? starts[k + 1] : static_cast<int>(lines.size());
        for (int i = from; i < to; ++i) {
            // drawText() takes the baseline, so the ascent keeps the first line inside the area.
            const double y = (i - from) * lineH + fm.ascent();
            p.drawText(QPointF(0, y), QString::fromStdString(lines[i].text));
        }
        p.drawText(QRectF(0, heightPx - lineH, widthPx, lineH), Qt::AlignHCenter | Qt::AlignBottom,
                   QStringLiteral("Page %1").arg(k + 1));
    }
    p.end();
    return pages;
}

} // namespace tavo
