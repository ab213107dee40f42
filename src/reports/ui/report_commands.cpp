// The Reports and Utilities menus' report commands: the order grids of the
// report road and the report dialogs of each family.
#include "app/common/commands.h"
#include "reports/ui/budreport_commands.h"
#include "reports/ui/inrep_commands.h"
#include "reports/ui/list_commands.h"
#include "reports/ui/road_commands.h"
#include "reports/ui/wf_commands.h"

namespace tavo {

void register_report_commands(CommandRegistry& reg) {
    register_road_commands(reg);
    register_budget_reports(reg);
    register_list_commands(reg);
    register_input_report_commands(reg);
    register_wholefarm_report_commands(reg);
}

} // namespace tavo
