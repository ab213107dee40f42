#include "app/common/gridfit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace tavo {

int grid_full_width(const QTableView* view) {
    int w = 0;
    const QHeaderView* h = view->horizontalHeader();
    // The larger of current width and header hint is taken, so a column that was dragged narrow
    // still counts with room for its heading.
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            w += std::max(h->sectionSize(c), h->sectionSizeHint(c));
    if (view->verticalHeader()->isVisible())
        w += view->verticalHeader()->sizeHint().width();
    w += 2 * view->frameWidth();
    w += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    return w;
}

void fit_window_to_grid(QWidget* window, const QTableView* view, int height) {
    // What the window adds around the grid: its margins and anything beside it.
    const int around = std::max(0, window->sizeHint().width() - view->sizeHint().width());
    // A window 600 wide with a grid needing 700 and 20 around it becomes 720. The screen limit
    // below is applied last and wins over both widths.
    int width = std::max(window->width(), grid_full_width(view) + around);
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect avail = screen->availableGeometry();
        // Room for the window frame as well.
        width = std::min(width, avail.width() - 16);
        height = std::min(height, avail.height() - 48);
    }
    window->resize(width, height);
}

void fit_list(QListWidget& list, int rows, int maxWidth) {
    const QFontMetrics fm = list.fontMetrics();
    int widest = 0;
    for (int i = 0; i < list.count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(list.item(i)->text()));
    const int frame = 2 * list.frameWidth();
    const int rowHeight = list.count() > 0 ? list.sizeHintForRow(0) : fm.height() + 2;
    const int shown = std::max(1, rows);
    // Room for the item's own margins, and for a vertical scroll bar when
    // the list holds more rows than it shows.
    int width = widest + 4 * list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8 + frame;
    if (list.count() > shown)
        width += list.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    list.setMinimumWidth(std::min(width, std::max(maxWidth, 100)));
    list.setMinimumHeight(shown * rowHeight + frame);
}

} // namespace tavo
