// The columns of each input table's record grid. The Browse button of the
// simple editors (input_editors.h) and the Browse/Undelete utilities
// (undelete.h) show the same grid of a table, so its columns are listed here
// once. The machine and durable editors show more columns than their
// utilities and keep their own lists (machine_editors.cpp).
#pragma once

#include "inputs/browsegrid.h"

#include <string_view>
#include <vector>

namespace tavo {

// The grid columns of the input table `table` ("labor", ..., see
// input_tables); empty for a table without a grid (param) or another name.
const std::vector<BrowseColumn>& input_grid_columns(std::string_view table);

} // namespace tavo
