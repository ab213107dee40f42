// The Utilities commands of the report road: the three order grids.
//   "Budget Report Order"     whichtabord over whichtab (work area 20)
//   "Whole Farm Report Order" whichfmord over whichwftab (work area 21)
//   "Input Report Order"      whichapxord over whichappx (work area 22)
#pragma once

#include "app/common/commands.h"
#include "reports/ui/ordergrid.h"

namespace tavo {

void register_road_commands(CommandRegistry& reg);

// Opens the grid's selection table in its work area and runs the grid.
// OK closes all tables; closing whichtabord or whichapxord by its frame does
// too. `exec` runs the dialog (tests drive it; default QDialog::exec).
void run_order_grid(AppContext& ctx, OrderGridKind kind, const std::function<int(QDialog&)>& exec = {});

} // namespace tavo
