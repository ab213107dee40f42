// Input lists: the tables of the open input data set printed as they are
// stored, one line per record with its physical record number, so the user
// can read the numbers that budgets and other records store as references.
//
// The dialog `inputselect` (reports/ui/inputselect.h) marks one row of
// `whichinptab`; its OK calls build_input_lists(), which reads the marks
// (prntinputs), prints each chosen list into a device file and loads it into
// the list's report-line table in work area 25:
//
//   open_inp(ctx.state, ctx.areas);
//   std::string layout = build_input_lists(ctx.state, ctx.areas);
//   if (!layout.empty()) run_output_step(..., OutputForm::inprepo_print, layout, ...);
//
// The printers read the tables that open_inp left in their work areas, in the
// orders it built (rows marked deleted left out), and take their table order
// number from their own variable of InputListTabs; a printer whose variable is
// 0 prints nothing.
#pragma once

#include "reports/devicefile.h"
#include "reports/selection.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

class WorkAreas;
struct AppState;

// The eleven printers, rows 1 to 11 of whichinptab.
void ppara(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Parameters
void plabor(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);   // Labor Inputs
void ptrac(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Tractors/Harvesters
void pself(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Self-Propelled Machines
void pimpl(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Implements
void podur(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Single Durable Inputs
void popnames(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t); // Operation Names
void pocat(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Operating Input Categories
void popin(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Operating Inputs
void presid(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);   // Residual Items
void pprod(DeviceFile& dev, const WorkAreas& wa, const InputListTabs& t);    // Products

// One list: its whichinptab row, its report-line table (and layout), its
// name in the title, its rule width and its printer.
struct InputList {
    int row;
    const char* table;
    const char* name;
    int width;
    void (*printer)(DeviceFile&, const WorkAreas&, const InputListTabs&);
};

// The lists in the order they are built: Parameters, Self-Propelled
// Machines, Tractors/Harvesters, Implements, Operating Inputs, Single Durable
// Inputs, Operating Input Categories, Products, Labor Inputs, Operation
// Names, Residual Items. The layout of a run is the table of the last chosen
// list in this order.
const std::array<InputList, 11>& input_list_build_order();
// The list of a whichinptab row (1..11); throws std::out_of_range.
const InputList& input_list_of_row(int row);

// Builds every list whose variable is above 0, each into its own report-line
// table (load_device_file: the table is emptied and refilled, and stays open
// in area 25; the last one built is left there). Returns the layout name, the
// table of the last list built, or "" when none was chosen (nothing is
// written then). Store errors are DbfError.
std::string prntinputsout(const AppState& st, WorkAreas& wa, const InputListTabs& t);

// The build of one OK: reads the marks of whichinptab (area 16) with
// prntinputs and builds the chosen lists. Returns the layout to output, or ""
// when nothing was chosen (nothing is built). Throws SelectionTableError for
// a short selection table and DbfError when a table is not open.
std::string build_input_lists(const AppState& st, WorkAreas& wa);

// Rows of a free text printed within `width` columns: each line of the text
// (CR LF, LF or CR end one) on rows of its own, a line too wide broken at its
// last blank within the width (a word wider than the width is cut), trailing
// blanks and trailing empty rows dropped. "" gives no rows. The Parameters
// list prints the report footnote so.
std::vector<std::string> wrap_text(std::string_view text, int width);

} // namespace tavo
