// Tabs as assistive technology sees them. Qt reports every tab of a tab bar
// as enabled, even one drawn greyed because its page is disabled; with this
// installed, each tab reports its own enabled state, its name, place and
// selection, and can be chosen through its press action.
#pragma once

namespace tavo {

// Installs the accessibility of tab bars for the whole program (once; later
// calls do nothing). Call it before the first tab bar is shown.
void install_tab_accessibility();

} // namespace tavo
