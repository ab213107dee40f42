// The Reports menu's list commands:
//   "Input Lists"   inputselect over the input data set (open_inp)
//   "Budget Lists"  list_ops over both data sets (open_all)
#pragma once

#include "app/common/commands.h"

namespace tavo {

void register_list_commands(CommandRegistry& reg);

} // namespace tavo
