// What each command of the menu opens before its window or dialog comes up:
// its tables in their fixed work areas, with their orders, and the area left
// selected. The commands are named by id; the table of what they open is
// the one place that ties a command to its tables.
#pragma once

#include "core/appstate.h"
#include "datasets/workareas.h"

#include <vector>

namespace tavo {

// The menu's commands, as far as the work areas go. Each bar has its own id,
// even where two bars open the same tables, so that changing what one bar
// opens touches one entry.
enum class CommandId {
    // Files
    Open,
    Close,
    CreateNew,
    SaveAs,
    Combine,
    Delete,
    ImportV5,
    // Inputs: the eleven editors
    UniversalParameters,
    Labor,
    TractorsHarvesters,
    SelfPropelledMachines,
    Implements,
    SingleDurableInputs,
    OperationActivityNames,
    OperatingInputCategories,
    OperatingInputs,
    Residuals,
    Products,
    // Budgets and Whole Farm
    Budgets,
    WholeFarm,
    // Reports
    BudgetReports,
    WholeFarmReports,
    BudgetLists,
    InputReports,
    InputLists,
    // Utilities
    CopyBudgets,
    RenumberBudgets,
    IncreaseDatesOneYear,
    BudgetReportOrder,
    WholeFarmReportOrder,
    InputReportOrder,
    // Utilities: the browse/undelete forms of the input tables
    BrowseLabor,
    BrowseTractors,
    BrowseSelfPropelled,
    BrowseImplements,
    BrowseDurableInputs,
    BrowseOperationNames,
    BrowseInputCategories,
    BrowseOperatingInputs,
    BrowseResiduals,
    BrowseProducts,
    // Options, About, Help, Exit
    Options,
    About,
    Help,
    Exit,
    count // the number of ids above; names no command
};

inline constexpr int command_id_count = static_cast<int>(CommandId::count);

// What one command does to the work areas. Exactly one of: a list of tables
// (opened by run_opens, leaving `current` selected), a shared opener of the
// data layer (open_all, open_inp, open_appx), closing every area, or none
// of these (the command opens no table and leaves the areas as they are).
struct CommandOpens {
    CommandId id;
    std::vector<TableOpen> tables;
    int current = 0;
    void (*opener)(const AppState&, WorkAreas&) = nullptr;
    bool closeAll = false;
};

// The entry of `id`. Throws std::logic_error for a value outside the enum.
const CommandOpens& command_opens(CommandId id);

// Opens the tables of command `id`. A missing data-set table throws
// DbfError naming the file, and nothing is opened.
void open_for_command(const AppState& st, WorkAreas& wa, CommandId id);

} // namespace tavo
