/*
 * Registers one menu command whose handler passes the application context to run_fwfselect.
 */
#include "reports/ui/wf_commands.h"

#include "reports/ui/fwfselect.h"

namespace tavo {

void register_wholefarm_report_commands(CommandRegistry& reg) {
    reg.add("Whole Farm Reports", [](AppContext& ctx) { run_fwfselect(ctx); });
}

} // namespace tavo
