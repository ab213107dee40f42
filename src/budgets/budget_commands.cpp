// The menu commands of the budget editor area.
#include "app/common/commands.h"
#include "budgets/budgetform.h"

namespace tavo {

void register_budget_commands(CommandRegistry& reg) {
    // Budgets: opens the tables of the command and the budget editor, which
    // holds `budform` "open" until its close has packed and renumbered.
    reg.add("Budgets", [](AppContext& ctx) { open_budget_editor(ctx); });
}

} // namespace tavo
