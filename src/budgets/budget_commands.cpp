// The menu commands of the budget editor area.
#include "app/common/commands.h"
#include "app/common/enterkeys.h"
#include "budgets/budgetform.h"
#include "budgets/budutil_ui.h"

namespace tavo {

void register_budget_commands(CommandRegistry& reg) {
    // Budgets: opens the tables of the command and the budget editor, which
    // holds `budform` "open" until its close has packed and renumbered.
    // Enter presses the editor's button that has the focus.
    reg.add("Budgets", [](AppContext& ctx) {
        if (BudgetForm* f = open_budget_editor(ctx))
            enter_presses_buttons(f);
    });
    // The Whole Farm pad: the whole-farm plan entry `wfplan_buds`.
    reg.add("Whole Farm", [](AppContext& ctx) { whole_farm_command(ctx); });
    // Utilities: the budget utilities.
    reg.add("Copy Budgets", [](AppContext& ctx) { copy_budgets_command(ctx); });
    reg.add("Renumber Budgets", [](AppContext& ctx) { renumber_budgets_command(ctx); });
    reg.add("Increase Dates One Year", [](AppContext& ctx) { add_year_command(ctx); });
}

} // namespace tavo
