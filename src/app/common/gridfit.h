// Grid windows wide enough to show every column whole, where the screen
// allows.
#pragma once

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

} // namespace tavo
