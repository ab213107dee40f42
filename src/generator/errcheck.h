// The data error check before every generator run: an implement operation
// whose power-unit reference names no tractor, and an operating input whose
// category names no category, in the budgets taking part in the run. It
// writes the Data Error Report into the device file and loads it into the
// report-line table table2 (also when nothing is wrong).
#pragma once

#include "generator/context.h"

#include <string>
#include <vector>

namespace tavo {

class TextSink;

// The report texts.
inline constexpr const char* errcheck_title =
    "*************************************Data Error Report********************************";
inline constexpr const char* errcheck_heads =
    "Budget Title                       Budget Operation #      Problem";
inline constexpr const char* errcheck_close =
    "*******************Correct data errors and print again.******************************";
inline constexpr const char* errcheck_tractor = " Tractor number not valid.";
inline constexpr const char* errcheck_category = " bad input category #";

struct DataError {
    std::string title; // title1 of the budget, trimmed
    int opnum = 0;     // operation row number in date order (1, 2, ...)
    std::string problem;
};

// The errors of the budgets taking part: budget_run 1 those whose budnum
// reads above 0, budget_run 2 those whose acrebud does; in key order.
std::vector<DataError> find_data_errors(const RunContext& ctx, int budget_run);

// errcheck: writes the report into `dev`, loads it into table2 and returns
// errorcheck (1 when any error was found, else 0).
int errcheck(const RunContext& ctx, int budget_run, TextSink& dev);

} // namespace tavo
