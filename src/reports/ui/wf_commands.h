// The Reports menu's "Whole Farm Reports" command: the Whole Farm Reports
// dialog (fwfselect) over the tables of open_all.
#pragma once

#include "app/common/commands.h"

namespace tavo {

void register_wholefarm_report_commands(CommandRegistry& reg);

} // namespace tavo
