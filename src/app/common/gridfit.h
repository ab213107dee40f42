// Grid windows wide enough to show every column whole, and lists wide
// enough to show every row whole, where the screen allows.
#pragma once

class QListWidget;
class QTableView;
class QWidget;

namespace tavo {

// The width `view` needs to show all its columns without a horizontal
// scroll bar (row headers, frame and a vertical scroll bar included).
int grid_full_width(const QTableView* view);

// Resizes `window` so that `view` in it shows all its columns, within the
// available width of the window's screen; the height becomes `height`
// (also kept on the screen). Never makes the window narrower.
void fit_window_to_grid(QWidget* window, const QTableView* view, int height);

// Makes `list` wide enough to show its longest row whole, but no wider than
// `maxWidth`, and tall enough to show `rows` rows (all of them when it has
// no more) without scrolling. Call it again after refilling the list.
void fit_list(QListWidget& list, int rows, int maxWidth);

} // namespace tavo
