// The keyboard in the program's choice lists: the budget lists of the
// report dialogs and the budget utilities, the report lists, the data-set
// list of the Delete dialogs. Their rows often begin with blanks (a budget
// key is right-justified in four characters), so the item view's own Space,
// which also searches for the next row beginning with the typed blank,
// would choose the row below the highlighted one.
//
// list_keys(view), once when the list is built, for as long as it lives:
// - Space toggles the current row: selected when it was not, no longer
//   selected when it was. In a list of one choice Space selects the current
//   row alone (Ctrl+Space takes it back). Space never moves the current row.
// - Home and End make the first and the last row current, and select it
//   where the arrow keys select the row they move to (Ctrl+Home and
//   Ctrl+End only move, as Ctrl with the arrows does in a list of several
//   choices). Shift+Home and Shift+End extend the selection as before.
// - Whenever rows are put into the list while it has no current row, the
//   first row becomes current, without being selected: the highlighted row
//   on opening is the first.
#pragma once

class QAbstractItemView;

namespace tavo {

void list_keys(QAbstractItemView* view);

} // namespace tavo
