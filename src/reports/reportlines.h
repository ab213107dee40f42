// Report-line tables: one printed line per record in `rptline`, the table
// group number `tn` (budget tables `table1`..`table10` and `Ops_table`) and
// a page-start mark `pgstart` (true on the first line of each device-file
// page), loaded from the device file for every report.
//
//   DeviceFile dev;  ... printers write ...
//   auto rpt = load_device_file(dev, ctx.state, ctx.areas, "table4");
//   // rpt is open in work area 25; dev is empty again
//
// Table group numbering (LoadRule::TableGroups): a counter starts at 0 and
// rises by one on every line that begins with "Table " followed by a number
// and a point ("Table 7.C  ..."); every line's `tn` gets the counter as
// digits without blanks. A product named "Table grapes" does not open a
// group; a line without a title belongs to the group before it.
// LoadRule::BudgetGroups (Ops_table) counts lines beginning "Budget #:".
#pragma once

#include "datasets/dbf.h"
#include "generator/generate.h"
#include "reports/devicefile.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

class DeviceFile;
class WorkAreas;
struct AppState;

enum class LoadRule {
    Plain,        // rptline (and the page mark) only
    TableGroups,  // table1 .. table10: groups opened by "Table <n>."
    BudgetGroups, // Ops_table: groups opened by "Budget #:"
};

// The rule of a report-line table by name (case-insensitive).
LoadRule load_rule_for(std::string_view table);

// Field names of the report-line tables.
inline constexpr const char* rptline_field = "rptline";
inline constexpr const char* tn_field = "tn";
inline constexpr const char* pgstart_field = "pgstart";
// Width of `rptline` as this program creates it, the most a text field holds.
inline constexpr int rptline_width = 254;

// True when `line` opens a group under `rule`.
bool opens_group(std::string_view line, LoadRule rule);

// Empties `rpt`, appends one record per device-file line (text into
// `rptline`, page-start mark into `pgstart` when the table has that field)
// and numbers `tn` by `rule` (when the table has a `tn` field). A line wider
// than `rptline` is cut at the field width by the store; a character the
// table's code page cannot hold is stored as "?". `rpt` is rewritten as a
// scratch table (Table::Durability::Scratch): not forced to the disk.
void load_report_lines(const DeviceFile& dev, Table& rpt, LoadRule rule);

// The load step of a build: opens the work-folder report-line table `name`
// in work area 25 (creating it with its layout when the file is missing or
// cannot be read as a table, as a power loss may leave it: its rewrite is
// not forced to the disk, see Table::Durability;
// adding `tn` or `pgstart` when a table of an older layout lacks them and
// widening a `rptline` narrower than the widest line, up to 254),
// loads the device file into it by its rule, empties the device file and
// removes any tempfile.txt from the work folder. Returns the table, which
// stays open in area 25 for the output step. Store errors are DbfError.
std::shared_ptr<Table> load_device_file(DeviceFile& dev, const AppState& st, WorkAreas& wa,
                                        const std::string& name);

// The generator's text sink over a device file, for the budget and the
// whole-farm runs: writes go to the device file, and load() is
// load_device_file, so the loaded table is left open in area 25.
//
//   DeviceFile dev;
//   DeviceSink sink(dev, st, wa);
//   BudTablePrinter printer(dev, sink, tabs);
//   GENERATE(wa, 1, printer, sink);
class DeviceSink : public TextSink {
public:
    DeviceSink(DeviceFile& dev, const AppState& st, WorkAreas& wa) : dev_(dev), st_(st), wa_(wa) {}
    void clear() override { dev_.clear(); }
    void say(int row, int col, std::string_view text) override { dev_.say(row, col, text); }
    void newPage() override { dev_.newPage(); }
    void load(const std::string& table) override { load_device_file(dev_, st_, wa_, table); }

private:
    DeviceFile& dev_;
    const AppState& st_;
    WorkAreas& wa_;
};

// The layout of a report-line table as this program creates it when the
// file is missing: rptline C(254), tn C(5) for the numbered tables, pgstart L.
std::vector<FieldDef> report_line_fields(std::string_view table);

// One line of a loaded report, as the output step reads it.
struct ReportLine {
    std::string text;       // rptline without trailing blanks
    std::string tn;         // group number text, "" when the table has none
    bool pageStart = false; // first line of a device-file page
};

// The lines of a report-line table in record order, rows marked deleted
// left out.
std::vector<ReportLine> read_report_lines(const Table& rpt);

// A report layout: the name the output step runs, the report-line table it
// prints, and whether it starts a printed page at each change of `tn`.
struct ReportLayout {
    std::string name;       // "table4", "table13", "wftable2", "apxprod", "list_ops"
    std::string table;      // report-line table printed: "table4", "table4", ...
    bool breakOnTn = false; // budget tables: each budget on its own pages
};

// The layout of a name: "table1".."table14" (11, 12 print table10; 13
// prints table4; 14 prints table6), "wftable1".."wftable4", the input-list
// and input-report names, "list_ops" (Ops_table). Throws
// std::invalid_argument for an unknown name.
ReportLayout layout_named(std::string_view name);

// Printed pages of a report: the index of the first line of each page.
// A page begins at line 0, at every line marked pageStart, for `breakOnTn`
// at every line whose tn differs from the line before, and after
// `linesPerPage` lines (a value below 1 counts as 1). An empty report has no
// pages.
std::vector<int> paginate(const std::vector<ReportLine>& lines, int linesPerPage, bool breakOnTn);

// Widest line of a report in characters (UTF-8 aware).
int widest_line(const std::vector<ReportLine>& lines);

// Text of a report for the text file: every line as written, trailing blanks
// removed, each ended by "\n" (so the text ends with a newline); "" for no
// lines.
std::string report_text(const std::vector<ReportLine>& lines);

} // namespace tavo
