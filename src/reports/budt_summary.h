// The spreadsheet cost summary (cdsumprt): the costs of all budgets of a
// budget run side by side, one row per budget and one column per cost that
// occurs in any of them, kept as the table `tempfile.dbf` in the reports
// folder and written as an .xls workbook there.
//
//   // after the generator's walk, with st.sum holding the run's rows:
//   auto file = cdsumprt(ctx, st, app.file_path, [&] { return ask_name(); });
//
// Columns: Name1, Name2 (the budget titles, cut to 30 characters), then one
// per category with a non-zero cost in some row (category order), one per
// labour record with a non-zero cost in some row (record order), then those
// of "Unal_lab", "Diesel", "Electric", "Gasoline", "Lp_gas", "Nat_gas",
// "Lease", "R_m", "Interest", "Tot_direct", "Tot_fixed", "Tot_cost" that are
// non-zero in some row.
//
// A category's column is named after sum_ditemname of the first row with a
// cost in it, a labour type's after its `name`: outer blanks removed, each
// blank, "/", "*", "-", "." and "&" (and any other character a column name
// cannot hold) made "_", cut to 10 characters. Names a table cannot hold as
// they come are mended so that no column is lost: an empty name becomes
// "Cat_<n>" or "Lab_<n>", a name not beginning with a letter gets "C_" or
// "L_" in front, and a name already taken (letter case ignored, Name1,
// Name2 and the fixed columns included) ends in "_2", "_3", ... .
//
// The money columns are numeric with 2 decimals and 7 characters wide, made
// wider when a value needs it, so that no cost of a budget is ever cut.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct RunContext;
struct RunState;
struct XlsSheet;

struct CostSummary {
    std::vector<std::string> columns;        // after Name1 and Name2, in order
    std::vector<std::string> name1, name2;   // per row
    std::vector<std::vector<double>> values; // per row, per column (cents)
    int width = 7;                           // numeric width of the money columns
};

// The replacement rule of a column name (no mending of empty, clashing or
// digit-first names): "Seed/Plants" -> "Seed_Plant".
std::string sum_column_name(std::string_view name);

// The summary of rows 1..num_bud of st.sum.
CostSummary build_cost_summary(const RunContext& ctx, const RunState& st);

// Creates `tempfile.dbf` in `reportsFolder` (replacing one there) and fills
// it with the summary. Throws DbfError naming the file.
void write_sum_tempfile(const std::filesystem::path& reportsFolder, const CostSummary& sum);

// The workbook's one sheet: the column names in the first row, then one row
// per budget.
XlsSheet cost_summary_sheet(const CostSummary& sum);

// The whole of cdsumprt: builds the summary, writes tempfile.dbf, asks
// `printtoxlsfile` for a name (nullopt: Cancel; a name with or without
// ".xls") and writes the workbook as that name + ".xls" in the reports
// folder, replacing a file of that name. Returns the workbook written, or
// nullopt when the name was refused. Throws DbfError naming the file.
std::optional<std::filesystem::path> cdsumprt(
    const RunContext& ctx, const RunState& st, const std::filesystem::path& reportsFolder,
    const std::function<std::optional<std::string>()>& printtoxlsfile);

inline constexpr const char* sum_tempfile_name = "tempfile.dbf";

} // namespace tavo
