// The menu's enable rules: which pads and bars may run, decided from the
// application state alone. The main window asks this every time the state may
// have changed, so no command enables or disables menu items itself.
#pragma once

#include "core/appstate.h"

namespace tavo {

struct MenuEnables {
    // Pads, in menu bar order.
    bool files = false;
    bool inputs = false;
    bool budgets = false;
    bool wholefarm = false;
    bool reports = false;
    bool utilities = false;
    bool options = true;
    bool about = true;
    bool help = true;
    bool exit = true;

    // Bars of the Files menu that have a rule of their own; every other Files
    // bar is enabled with the pad. The bars of the Inputs, Reports and
    // Utilities menus are all enabled with their pad.
    bool close = false;         // "Close"
    bool saveas = false;        // "Save as..."
    bool saveas_input = false;  // "Save as..." > "Input Data Set"
    bool saveas_budget = false; // "Save as..." > "Budget Data Set"

    bool operator==(const MenuEnables&) const = default;
};

// An input set is open when input_sub_dir is not blank, a budget set when
// budget_sub_dir is not blank (a name of blanks only counts as none), and the
// budget editor is open while budform says "open".
MenuEnables menu_enables(const AppState& st);

} // namespace tavo
