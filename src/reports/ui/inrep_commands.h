// The Reports menu's "Input  Reports" command (the bar's text, with its two
// blanks): the Input Reports dialog over the tables of open_appx.
#pragma once

#include "app/common/commands.h"

namespace tavo {

void register_input_report_commands(CommandRegistry& reg);

} // namespace tavo
