// The tables of the work folder (work_data): their layouts and the rows they
// ship with. First start creates each missing one from here.
//
//   options      walpaper, alt_drive, drv_but; one row (drive choice 1)
//   print_files  emptied at every start
//   whichtab (15 rows), whichwftab (4), whichinptab (11), whichappx (11):
//                title, yorn, taborder
//   report-line tables table1..table10, wftable1..wftable4, the input-list
//                and input-report tables and Ops_table: rptline C(254), tn C(5)
//                on the numbered ones (table1..table10, Ops_table), pgstart L
//   traccost, selfcost, implcost: item C(25) and N(16,7) columns, seven rows
#pragma once

#include "datasets/dbf.h"
#include "datasets/schema.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// Every work-folder table in the order first start creates them.
const std::vector<TableSchema>& work_schemas();
// One of them by name (case-insensitive); throws std::out_of_range.
const TableSchema& work_schema_of(std::string_view name);
bool is_work_table(std::string_view name);

// --- selection tables -------------------------------------------------
struct SelectionRow {
    const char* title;
    int taborder;
};
// The shipped rows of whichtab, whichwftab, whichinptab or whichappx;
// throws std::out_of_range for another name.
const std::vector<SelectionRow>& shipped_selection_rows(std::string_view table);
inline constexpr int whichtab_rows = 15, whichwftab_rows = 4, whichinptab_rows = 11, whichappx_rows = 11;

// --- report-line tables -----------------------------------------------
// Names in shipping order: table1..table10, wftable1..wftable4, the input
// lists, the input reports, Ops_table.
const std::vector<std::string>& report_line_table_names();
// True for the tables whose lines carry the group number tn.
bool report_line_numbered(std::string_view table);
std::vector<FieldDef> report_line_layout(std::string_view table);

// --- cost-per-hour tables ---------------------------------------------
inline constexpr const char* costhour_label_field = "item";
inline constexpr std::array<const char*, 7> costhour_row_texts = {
    "Labor", "Fuel", "Repair & Maintenance", "Lease", "Total Direct Cost", "Capital Recovery", "Total Cost"};

// --- writing ----------------------------------------------------------
// Creates the work table `name` in `work` with its layout and shipped rows,
// replacing a file of that name. Throws DbfError.
std::shared_ptr<Table> create_work_table(const fs::path& work, std::string_view name);
// Adds the shipped rows to a table of the layout (used after a create).
void fill_shipped_rows(Table& t, std::string_view name);

} // namespace tavo
