/*
 * Ties the "Budget Reports" menu text to run_budselect, which runs the dialog.
 */
#include "reports/ui/budreport_commands.h"

#include "reports/ui/budreports.h"

namespace tavo {

void register_budget_reports(CommandRegistry& reg) {
    reg.add("Budget Reports", [](AppContext& ctx) { run_budselect(ctx); });
}

} // namespace tavo
