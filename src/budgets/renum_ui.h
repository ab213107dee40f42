// `renum` with its messages, for the windows that renumber budgets (the
// budget editor's close and the Renumber Budgets dialog).
#pragma once

#include "budgets/core/budpack.h"

class QWidget;

namespace tavo {

struct AppState;
class WorkAreas;

// Runs renum() and says why it refused: "No Budgets" or "Budget Number Used
// Twice" (title "ERROR", stop icon), or, for new numbers that are not 1 to n
// each once, "New budget numbers must be 1 to n, each used once." A file
// failure shows "Error encountered while packing files" with the set left as
// it was. `err` becomes 1 on a refusal or a failure and is left unchanged
// otherwise.
RenumStatus renum_with_messages(QWidget* parent, const AppState& st, WorkAreas& wa, int& err);

} // namespace tavo
