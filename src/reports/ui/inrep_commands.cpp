/*
 * Registers one command whose handler passes its context on to run_appxselect.
 */
#include "reports/ui/inrep_commands.h"

#include "reports/ui/appxselect.h"

namespace tavo {

void register_input_report_commands(CommandRegistry& reg) {
    reg.add("Input  Reports", [](AppContext& ctx) { run_appxselect(ctx); });
}

} // namespace tavo
