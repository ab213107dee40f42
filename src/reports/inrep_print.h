// Input reports: presentation tables of the input data set for a budget
// publication. Eleven reports, one per row of `whichappx` (param .. products);
// each lists the records whose display flag is "Y" (labor, operation names,
// categories and allocated cost items list every record), and the machine and
// single durable reports compute their own costs per hour, per acre or per
// year from the stored purchase, use, fuel and labor data.
//
// The road: the dialog writes the marks into `whichappx`, then
//
//   open_appx(st, wa);                       // workareas.h
//   std::string layout = appx_run(st, wa);    // "" when nothing is chosen
//   if (!layout.empty()) run_output_step(..., OutputForm::appxrepo_print, layout, ...);
//
// appx_run reads the marks (prntappx), builds each chosen report through its
// own device file into its report-line table (apxparam .. apxprod) and leaves
// the table of the layout open in work area 25.
//
// The printers can also be run on their own into a DeviceFile (tests, other
// callers): each prints from row 0 when lp.tn is above 0 and nothing
// otherwise, using lp.tn as the table number and lp.locat as the title
// extension.
#pragma once

#include "datasets/dbf.h"
#include "reports/devicefile.h"
#include "reports/selection.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tavo {

class WorkAreas;
struct AppState;
struct CostMachine;

// The values the building step sets from param record 1 before any report
// is printed: the five fuel prices, the intermediate rate as a percent (7.5
// means 7.5 %; the cost reports multiply it by 0.01) and the title extension
// (`location` without trailing blanks). An empty param gives zeros and "".
struct AppxValues {
    double prdi = 0, prel = 0, prgas = 0, prlpg = 0, prnat = 0;
    double intint = 0;
    std::string locat;
    // Fuel price of a fuel index 0..4 (fuel_index of schema.h); 0 for -1.
    double fuelPrice(int fuel) const;
};
AppxValues appx_values(const Table& param);

// The eleven input tables of a build with the display orders that open_appx
// set (a null order means record order). Rows marked deleted are never
// listed; a record-number reference still reaches them.
struct AppxData {
    std::shared_ptr<Table> param, labor, tractors, selfpros, implmnts, durinv, opnames, opincats, opinputs,
        residual, products;
    std::shared_ptr<Order> tractorsOrder, selfprosOrder, implmntsOrder, durinvOrder, opnamesOrder,
        opincatsOrder, opinputsOrder, residualOrder, productsOrder;
    AppxValues values;
};

// The tables open in their work areas (3 .. 12, 17) with their orders.
// Throws DbfError naming the table when an area is empty.
AppxData appx_data(const WorkAreas& wa);

// Record numbers of `t` in `order` (record order when null), rows marked
// deleted left out and, when `flag` is given, only rows whose flag is "Y".
std::vector<int> appx_listed(const Table& t, const Order* order, const char* flag = nullptr);

// --- the printers -------------------------------------------------------
// Each prints its report from row 0 into `dev` when lp.tn > 0.
void paramapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);   // row 1
void laborapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);   // row 2
void tracapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);    // row 3
void selfapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);    // row 4
void implapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);    // row 5
void odurapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);    // row 6
void opnamesapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d); // row 7
void opcatapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);   // row 8
void opinapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);    // row 9
void residapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);   // row 10
void prodapx(DeviceFile& dev, LinePrinter& lp, const AppxData& d);    // row 11

// The printer of `whichappx` row 1..11 with table number `tn` and the title
// extension of d.values. Throws std::out_of_range for another row.
void print_appx_row(int row, DeviceFile& dev, const AppxData& d, int tn);

// Page limits: a report prints its heading again when a record would start
// on this row (the operating inputs report: on this row or beyond).
inline constexpr int appx_page_limit_trac = 50, appx_page_limit_self = 50, appx_page_limit_impl = 44,
                     appx_page_limit_odur = 50, appx_page_limit_opcat = 56, appx_page_limit_opin = 57,
                     appx_page_limit_resid = 60, appx_page_limit_prod = 60;

// --- costs of the machine and durable reports ---------------------------
// Unrounded; each goes straight into its picture. Every machine is costed as
// owned from its purchase data. A useful life or annual use of 0 gives no
// repair and no fixed cost (0); an interest rate of 0 recovers the price
// less salvage evenly over the useful life.
struct TracApxCost {
    double labor = 0, fuel = 0, rm = 0, direct = 0, fixed = 0, total = 0; // per hour
};
struct SelfApxCost {
    double labor = 0, fuel = 0, rm = 0, direct = 0, fixed = 0, total = 0; // per acre
};
struct ImplApxCost { // per acre
    double unitLabor = 0, implLabor = 0, labor = 0, unitFuel = 0, implRm = 0, unitRm = 0, direct = 0,
           implFixed = 0, unitFixed = 0, total = 0;
};
// One single durable input, numbers read and its labor reference resolved.
struct OdurInput {
    double purprice = 0, svrate = 0, rmrate = 0, uselife = 0;
    double fullut = 0;   // units used per year
    double transftn = 0; // operation hours per unit
    double fcrate = 0, labuse = 0;
    int fuel = -1;   // fuel index of ftcode, -1 none
    double wage = 0; // wage of ltcode, 0 when none
};
struct OdurApxCost {
    double labor = 0, fuel = 0, rm = 0, direct = 0, fixed = 0, total = 0; // per year
};

// `m` as read by tractor_of / selfp_of / impl_of (generator/costhour.h).
TracApxCost tracapx_cost(const CostMachine& t, const AppxValues& v);
SelfApxCost selfapx_cost(const CostMachine& m, const AppxValues& v);
// `unit` null: the implement has no power unit.
ImplApxCost implapx_cost(const CostMachine& impl, const CostMachine* unit, const AppxValues& v);
OdurApxCost odurapx_cost(const OdurInput& d, const AppxValues& v);
OdurInput odur_of(const Table& durinv, int recno, const Table& labor);

// --- building -----------------------------------------------------------
// The report-line table (and layout) of each chosen variable, in the order
// the reports are built: param, labor, self-propelled, tractors,
// implements, operating inputs, single durables, categories, products,
// allocated cost items, operation names.
std::vector<int> appx_build_rows(const AppxTabs& t);

// The layout of a run: the report-line table of the last chosen row in the
// sequence apxparam, apxself, apxtrac, apximpl, apxopin, apxodur, apxopcat,
// apxprod, apxresid, apxlabor, apxopnames; "" when none is chosen.
std::string appx_layout(const AppxTabs& t);

// prntappxout: sets the values from param, then builds every report whose
// variable is above 0, each through a fresh device file loaded into its
// report-line table (work area 25). Returns the tables loaded, in order.
std::vector<std::string> prntappxout(const AppxTabs& t, const AppxData& d, const AppState& st, WorkAreas& wa);

// The OK of the Input Reports dialog over the tables open_appx left open:
// reads the marks of `whichappx` (area 16) into the variables; when none is
// above 0 builds nothing and returns "". Otherwise builds the chosen reports
// and returns the layout, whose report-line table is then open in area 25.
// Store errors are DbfError (a short `whichappx` is SelectionTableError).
std::string appx_run(const AppState& st, WorkAreas& wa);

} // namespace tavo
