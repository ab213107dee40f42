// The Reports menu's "Budget Reports" command: the Budget Reports dialog
// (budselect) over abud and whichtab.
#pragma once

#include "app/common/commands.h"

namespace tavo {

void register_budget_reports(CommandRegistry& reg);

} // namespace tavo
