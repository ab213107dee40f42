// Enter and Return in the program's windows and grids.
//
// - enter_presses_buttons(window, def): Enter presses the button that has
//   the focus, and `def` (when given) where no button has the focus. In a
//   QDialog `def` becomes the dialog's default button; in another window a
//   Return that no control took presses it. Call it once the window's
//   buttons exist; it covers every QPushButton in the window at that time.
// - grid_return_edits(view): Return on a grid that is not editing starts
//   editing the current cell (when it can be edited) and goes no further,
//   so it never presses the window's default button or closes the window.
//   Return in a cell's editor ends the edit only; on a read-only cell it
//   does nothing, silently.
#pragma once

class QAbstractItemView;
class QPushButton;
class QWidget;

namespace tavo {

void enter_presses_buttons(QWidget* window, QPushButton* def = nullptr);
void grid_return_edits(QAbstractItemView* view);

} // namespace tavo
