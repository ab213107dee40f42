/*
 * Works out how wide a grid must be to show its visible columns, and sizes the window around it
 * from that.
 */
#include "app/common/gridfit.h"

#include <QGuiApplication>
#include <QHeaderView>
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

} // namespace tavo
