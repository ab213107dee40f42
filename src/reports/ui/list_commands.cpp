/*
 * Registers two commands, whose handlers capture nothing and pass the context they are called with
 * to run_inputselect or run_list_ops.
 */
#include "reports/ui/list_commands.h"

#include "reports/ui/inputselect.h"
#include "reports/ui/list_ops.h"

namespace tavo {

void register_list_commands(CommandRegistry& reg) {
    reg.add("Input Lists", [](AppContext& ctx) { run_inputselect(ctx); });
    reg.add("Budget Lists", [](AppContext& ctx) { run_list_ops(ctx); });
}

} // namespace tavo
