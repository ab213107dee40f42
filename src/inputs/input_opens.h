// Which command's tables each input form needs: the eleven editors by form
// name, the browse/undelete forms by the bar that runs them.
#pragma once

#include "app/core/command_opens.h"

#include <string>

namespace tavo {

// `form` is one of the editor forms ("param", "labor", ..., "durableinv").
CommandId editor_opens(const std::string& form);
// `bar` is the text of a "Browse/Undelete Input Files..." bar ("Labor",
// "Self Propelled", ...), as undelete_defs() gives it.
CommandId browse_opens(const std::string& bar);

} // namespace tavo
