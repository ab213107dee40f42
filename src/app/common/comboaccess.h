// Drop-down lists as assistive technology sees them. Qt names a closed
// drop-down list on this platform by the value it shows, so a picker whose
// caption was its name loses it as soon as a value is chosen, and is then
// announced by that value alone. With this installed, a drop-down list that
// cannot be typed into keeps its caption as its name (its accessible name,
// else the label whose buddy it is) and reports the shown value as its
// value.
#pragma once

namespace tavo {

// Installs it for the whole program (once; later calls do nothing). Call it
// before the first drop-down list is shown to assistive technology.
void install_combo_accessibility();

} // namespace tavo
