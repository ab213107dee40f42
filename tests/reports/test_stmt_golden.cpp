// Statement tables C, D, E, F and the delimited C and E against texts worked
// out by hand for a small run state, and the properties every statement
// table keeps.
#include "reports/stmt_tables.h"

#include "generator/context.h"
#include "generator/runstate.h"
#include "reports/budt_tables.h"
#include "reports/devicefile.h"
#include "reports/picture.h"
#include "reports/stmt_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace tavo {
namespace {

// The budget of the goldens (budget 7, unit acre):
//   income: Corn 150 bu at 4.00 = 600.00; Soybeans with amount 0 (left out).
//   categories 1 Seed 40.00, 2 Fertilizer 75.00, 3 Chemicals 0 (left out);
//   inputs by first use: 1 Nitrogen (category 2), 2 Seed corn (category 1),
//   3 Phosphate (no cost), so the category order differs from first use.
//   labour: 1 Operator labor 15.00 (implements 0.5 h 7.50, tractors 2 h
//   30.00), 2 Hired labor 12.00 per "hr", deleted (special 1 h 12.00),
//   3 Family labor 10.00 (pump 0.5 h 5.00, durable budget Pivot system
//   0.2 h 2.00); name order 3, 2, 1. Unallocated 1 h 15.00.
//   fuels: diesel tractors 4 gal 12.00; electricity pump 20 kWh 2.00 and
//   Pivot system 10 kWh 1.00 (30 kWh 3.00).
//   lease: tractors 8.00. repair: implements 5.00, tractors 3.00, pump
//   2 x 0.75 = 1.50, Pivot system 0.50 (10.00). interest 2.25.
//   direct 40 + 75 + 37.50 + 12 + 7 + 15 + 12 + 3 + 8 + 10 + 2.25 = 221.75.
//   fixed: implements 20, tractors 30, pump 2 x 3.00 = 6, Grain bin
//   (method 1) 100 bu x 0.09 = 9, Pivot system (method 2) 4 = 69.00;
//   total 290.75.
//   residuals: Land charge 150 per unit, Management fee 5 % of income
//   (30.00), Overhead 4 % of direct (8.87), General farm 4 % of total
//   (11.63): returns 309.25 -> 159.25 -> 129.25 -> 120.38 -> 108.75.
struct Fixture {
    RunContext ctx;
    RunState st;

    // Fills the state as a finished run would leave it. Totals are typed in, not computed, so a
    // changed line figure has to be carried by hand into its totals and the goldens: another
    // tracrmc, for example, also moves totrmcst, totdircst, tottotcst, the returns and the
    // residual on total expenses.
    Fixture() {
        AbudRow bud;
        bud.recno = 1;
        bud.budid = "   7";
        bud.title1 = "Corn after soybeans";
        bud.title2 = "North field";
        bud.budunit = "acre";
        // Slot 0 is a blank filler because rows are addressed by record number, which starts at 1.
        // The index and the order list below both point to slot 1.
        ctx.abud_rows = {AbudRow{}, bud};
        // The key is the budget number right-aligned in four characters and has to equal st.rbud
        // below character for character.
        ctx.abud_index["   7"] = 1;
        ctx.abud_order = {1};
        // clang-format off
        LaborRow l0, l1, l2, l3;
        l1.name = "Operator labor"; l1.unit = "hour"; l1.price = 15;
        // The unit "hr" shows which tables use the row's own unit: C and E print "hr" for this
        // type, while D and F print "hour" for every labour type.
        l2.name = "Hired labor"; l2.unit = "hr"; l2.price = 12; l2.deleted = true;
        l3.name = "Family labor"; l3.unit = "hour"; l3.price = 10;
        ctx.labor_rows = {l0, l1, l2, l3};

        st.rbud = "   7";
        // This is the number before the dot in the titles ("Table 7.C"). It equals the budget
        // number here, but it is a field of its own; the printer test at the end sets it to 12 and
        // leaves the budget at 7.
        st.prtinitab = 7;
        // The goldens show exactly one blank between "North field" and "Sample County", and it is
        // the leading blank of this text.
        st.locat = " Sample County";
        st.comatend = "Prepared by the extension service.";
        // The fuel lines print these prices: diesel 3.00 and electricity 0.10. Nothing in the
        // state uses fuel priced by prgas, so 3.50 appears in no golden.
        st.prdi = 3.00; st.prel = 0.10; st.prgas = 3.50;

        // The count is the highest index in use. The vector has one slot more because slot 0 stays
        // empty; the inputs, labour types and entries of odur below follow the same rule.
        st.c = 2;
        st.prod.resize(3);
        st.prod[1].cprodname = "Corn"; st.prod[1].cprodunit = "bu";
        st.prod[1].cprodprc = 4; st.prod[1].cprodquan = 150; st.prod[1].cprodamnt = 600;
        st.prod[2].cprodname = "Soybeans"; st.prod[2].cprodunit = "bu"; st.prod[2].cprodprc = 10;
        st.totincome = 600;

        st.ff = 3;
        // Names and amounts run in parallel by category number, with a filler in slot 0. Each
        // amount is the sum of the inputs of that category: 40 for Seed corn, 75 for Nitrogen.
        st.ditemname = {"", "Seed", "Fertilizer", "Chemicals"};
        st.ditemamnt = {0, 40, 75, 0};
        st.ee = 3;
        st.citem.resize(4);
        // The second figure is the category, and the last three are price, quantity and cost: 0.5
        // x 150 = 75. The cost is stored, not worked out on printing, so all three have to agree.
        st.citem[1] = {1, 2, "Nitrogen", "lb", 0.5, 150, 75};
        st.citem[2] = {2, 1, "Seed corn", "bag", 100, 0.4, 40};
        // It has a price and a category but no quantity and no cost, so it tests that such an
        // input gets no line under Fertilizer.
        st.citem[3] = {6, 2, "Phosphate", "lb", 0.4, 0, 0};

        st.ll = 3;
        st.labor.resize(4);
        // The parts feed the detail lines of C and E, and labor_hrs and labor_cst feed the single
        // line of D and F: 0.5 + 2 = 2.5 hours and 7.50 + 30.00 = 37.50.
        st.labor[1].implmnt_labor_amt = 0.5; st.labor[1].implmnt_labor_cst = 7.5;
        st.labor[1].tractor_labor_amt = 2; st.labor[1].tractor_labor_cst = 30;
        st.labor[1].labor_hrs = 2.5; st.labor[1].labor_cst = 37.5;
        st.labor[2].special_labor_amt = 1; st.labor[2].special_labor_cst = 12;
        st.labor[2].labor_hrs = 1; st.labor[2].labor_cst = 12;
        // Only the totals are set here. The two detail lines behind them come from the pump (0.5
        // h, 5.00) and the Pivot system (0.2 h, 2.00), entered further down, and they have to add
        // up to 0.7 h and 7.00.
        st.labor[3].labor_hrs = 0.7; st.labor[3].labor_cst = 7;
        st.unallab = 1; st.unallabcst = 15;

        st.dd = 1;
        st.odur.resize(2);
        // The reference points into the vector, so it is taken after the resize; resizing odur
        // again would leave it dangling.
        DurableUse& pump = st.odur[1];
        pump.odurname = "Irrigation pump"; pump.odurunit = "unit"; pump.odurunitfc = "unit";
        // 20 kWh at the electricity price of 0.10 gives the 2.00.
        pump.odurelf = 20; pump.odurelc = 2;
        // Repair and fixed cost are each held as a total, a rate per unit and a shared quantity of
        // 2: 0.75 x 2 = 1.50 here and 3.00 x 2 = 6.00 below. The lines print rate and quantity,
        // the totals add the amounts.
        pump.odurrmc = 1.5; pump.odurrmcpu = 0.75; pump.odurq = 2;
        pump.odurfix = 6; pump.odurfcpu = 3; pump.odurfcq = 2;
        // Labour type 3 on entry 1 of odur: 0.5 hours costing 5.00. It becomes the "Irrigation
        // pump" line under Family labor.
        st.add_odurlab(3, 1, 0.5, 5);

        // Unlike the lists above, bud_dur starts at index 0, so the size equals the count yy.
        st.yy = 2;
        st.bud_dur.resize(2);
        DurStore& bin = st.bud_dur[0];
        // Method 1 prints the fixed cost by its own unit and quantity (bu, 0.09 x 100 = 9.00).
        // Method 2 below prints the whole amount as the price with quantity 1 (acre, 4.00).
        bin.bud_dur_name = "Grain bin"; bin.bud_dur_budunit = "bu"; bin.calcmethod = 1;
        bin.rec_amt = 9; bin.rec_amt_pu = 0.09; bin.rec_amt_quant = 100;
        DurStore& pivot = st.bud_dur[1];
        pivot.bud_dur_name = "Pivot system"; pivot.bud_dur_budunit = "acre"; pivot.calcmethod = 2;
        // Labour is indexed by labour type, so type 3 needs four slots; types 1 and 2 stay at zero
        // and give no Pivot system line.
        pivot.labour.resize(4);
        pivot.labour[3].odur_labor_amt = 0.2; pivot.labour[3].odur_labor_cst = 2;
        // Index 1 of f and c is the quantity and cost of electricity here: 10 kWh and 1.00,
        // printed under ELECTRICITY after the pump.
        pivot.odur.f[1] = 10; pivot.odur.c[1] = 1;
        pivot.bud_dur_odurrmc = 0.5;
        pivot.bud_dur_odurfix = 4;

        // The tractors are the only users of diesel, so their own figures and the diesel totals
        // are the same.
        st.tracdif = 4; st.tracdic = 12; st.digal = 4; st.dicst = 12;
        // Pump and Pivot system together: 20 + 10 = 30 kWh and 2.00 + 1.00 = 3.00. Tables D and F
        // print only these totals.
        st.elkwh = 30; st.elcst = 3;
        st.trac_lease = 8; st.totleasecst = 8;
        // The total also takes in the pump and the Pivot system: 5.00 + 3.00 + 1.50 + 0.50 =
        // 10.00.
        st.implrmc = 5; st.tracrmc = 3; st.totrmcst = 10;
        st.totintcst = 2.25;
        st.totdircst = 221.75;
        st.implfix = 20; st.tracfix = 30; st.totfixcst = 69;
        st.tottotcst = 290.75;
        // clang-format on

        st.r = 4;
        // The number after the name picks the calculation and with it which of the four figures
        // counts: 1 an amount per unit, 2 a percentage of income, 3 of direct expenses, 4 of total
        // expenses. Each item fills only the figure it uses, so reading the wrong one would give
        // 0. Overhead, for example, is 4 % of 221.75 = 8.87.
        st.resd[1] = {"Land charge", 1, 150, 0, 0, 0};
        st.resd[2] = {"Management fee", 2, 0, 5, 0, 0};
        st.resd[3] = {"Overhead", 3, 0, 0, 4, 0};
        st.resd[4] = {"General farm", 4, 0, 0, 0, 4};
    }
};

// The full detail table, with labour in type order 1, 2, 3. Item lines start the unit at column
// 25, the price at 31, the quantity at 39 and the amount at 50, with the blanks to fill in at 62
// to 70. The property checks below cut the lines at these same columns, so a change of layout has
// to be made in both places.
const std::vector<std::string> golden_c = {
    "Table 7.C  Estimated costs and returns per acre",
    "           Corn after soybeans",
    "           North field Sample County",
    "_______________________________________________________________________",
    "ITEM                     UNIT     PRICE   QUANTITY    AMOUNT  YOUR FARM",
    "_______________________________________________________________________",
    "                                 dollars             dollars",
    "INCOME",
    "  Corn                   bu        4.00   150.0000    600.00  _________",
    "                                                   ---------",
    "TOTAL INCOME                                          600.00  _________",
    "",
    "DIRECT EXPENSES",
    "  Seed",
    "    Seed corn            bag     100.00     0.4000     40.00  _________",
    "  Fertilizer",
    "    Nitrogen             lb        0.50   150.0000     75.00  _________",
    "  Operator labor",
    "    Implements           hour     15.00     0.5000      7.50  _________",
    "    Tractors             hour     15.00     2.0000     30.00  _________",
    "  Hired labor",
    "    Special Labor        hr       12.00     1.0000     12.00  _________",
    "  Family labor",
    "    Irrigation pump      hour     10.00     0.5000      5.00  _________",
    "    Pivot system         hour     10.00     0.2000      2.00  _________",
    "  UNALLOCATED LABOR      hour     15.00     1.0000     15.00  _________",
    "  DIESEL FUEL",
    "    Tractors             gal       3.00     4.0000     12.00  _________",
    "  ELECTRICITY",
    "    Irrigation pump      kWh       0.10    20.0000      2.00  _________",
    "    Pivot system         kWh       0.10    10.0000      1.00  _________",
    "  LEASE",
    "    Tractors             acre      1.00     8.0000      8.00  _________",
    "  REPAIR & MAINTENANCE",
    "    Implements           acre      5.00     1.0000      5.00  _________",
    "    Tractors             acre      3.00     1.0000      3.00  _________",
    "    Irrigation pump      unit      0.75     2.0000      1.50  _________",
    "    Pivot system         acre      0.50     1.0000      0.50  _________",
    "  INTEREST ON OP. CAP.   acre      2.25     1.0000      2.25  _________",
    "                                                   ---------",
    "TOTAL DIRECT EXPENSES                                 221.75  _________",
    "RETURNS ABOVE DIRECT EXPENSES                         378.25  _________",
    "",
    "FIXED EXPENSES",
    "    Implements           acre     20.00     1.0000     20.00  _________",
    "    Tractors             acre     30.00     1.0000     30.00  _________",
    "    Irrigation pump      unit      3.00     2.0000      6.00  _________",
    "    Grain bin            bu        0.09   100.0000      9.00  _________",
    "    Pivot system         acre      4.00     1.0000      4.00  _________",
    "                                                   ---------",
    "TOTAL FIXED EXPENSES                                   69.00  _________",
    "                                                   ---------",
    "TOTAL SPECIFIED EXPENSES                              290.75  _________",
    "RETURNS ABOVE TOTAL SPECIFIED EXPENSES                309.25  _________",
    "",
    "RESIDUAL ITEMS",
    "  Land charge            acre    150.00     1.0000    150.00  _________",
    "RESIDUAL RETURNS                                      159.25  _________",
    "  Management fee         %       600.00     0.0500     30.00  _________",
    "RESIDUAL RETURNS                                      129.25  _________",
    "  Overhead               %       221.75     0.0400      8.87  _________",
    "RESIDUAL RETURNS                                      120.38  _________",
    "  General farm           %       290.75     0.0400     11.63  _________",
    "RESIDUAL RETURNS                                      108.75  _________",
    "_______________________________________________________________________",
    "Prepared by the extension service.",
};

// The summary has one line per category, labour type, fuel and cost group. Categories and groups
// without a natural quantity print their amount as a price per acre with quantity 1. Labour stands
// in name order (Family, Hired, Operator) and not in type order as in C. Fixed expenses appear
// only as a total, with no heading and no sum rule above it.
const std::vector<std::string> golden_d = {
    "Table 7.D  Summary of estimated costs and returns per acre",
    "           Corn after soybeans",
    "           North field Sample County",
    "_______________________________________________________________________",
    "ITEM                     UNIT     PRICE   QUANTITY    AMOUNT  YOUR FARM",
    "_______________________________________________________________________",
    "                                 dollars             dollars",
    "INCOME",
    "  Corn                   bu        4.00   150.0000    600.00  _________",
    "                                                   ---------",
    "TOTAL INCOME                                          600.00  _________",
    "",
    "DIRECT EXPENSES",
    "  Seed                   acre     40.00     1.0000     40.00  _________",
    "  Fertilizer             acre     75.00     1.0000     75.00  _________",
    "  Family labor           hour     10.00     0.7000      7.00  _________",
    "  Hired labor            hour     12.00     1.0000     12.00  _________",
    "  Operator labor         hour     15.00     2.5000     37.50  _________",
    "  UNALLOCATED LABOR      hour     15.00     1.0000     15.00  _________",
    "  DIESEL FUEL            gal       3.00     4.0000     12.00  _________",
    "  ELECTRICITY            kWh       0.10    30.0000      3.00  _________",
    "  LEASE                  acre      1.00     8.0000      8.00  _________",
    "  REPAIR & MAINTENANCE   acre     10.00     1.0000     10.00  _________",
    "  INTEREST ON OP. CAP.   acre      2.25     1.0000      2.25  _________",
    "                                                   ---------",
    "TOTAL DIRECT EXPENSES                                 221.75  _________",
    "RETURNS ABOVE DIRECT EXPENSES                         378.25  _________",
    "",
    "TOTAL FIXED EXPENSES                                   69.00  _________",
    "                                                   ---------",
    "TOTAL SPECIFIED EXPENSES                              290.75  _________",
    "RETURNS ABOVE TOTAL SPECIFIED EXPENSES                309.25  _________",
    "",
    "RESIDUAL ITEMS",
    "  Land charge            acre    150.00     1.0000    150.00  _________",
    "RESIDUAL RETURNS                                      159.25  _________",
    "  Management fee         %       600.00     0.0500     30.00  _________",
    "RESIDUAL RETURNS                                      129.25  _________",
    "  Overhead               %       221.75     0.0400      8.87  _________",
    "RESIDUAL RETURNS                                      120.38  _________",
    "  General farm           %       290.75     0.0400     11.63  _________",
    "RESIDUAL RETURNS                                      108.75  _________",
    "_______________________________________________________________________",
    "Prepared by the extension service.",
};

// Table C without income, returns and residual items. The heading also differs: AMOUNT and the
// second "dollars" stand one column further left than in C and D, while the figures below keep
// their columns. No blank line separates the direct total from FIXED EXPENSES.
const std::vector<std::string> golden_e = {
    "Table 7.E  Estimated costs per acre",
    "           Corn after soybeans",
    "           North field Sample County",
    "_______________________________________________________________________",
    "ITEM                     UNIT     PRICE   QUANTITY   AMOUNT   YOUR FARM",
    "_______________________________________________________________________",
    "                                 dollars            dollars",
    "DIRECT EXPENSES",
    "  Seed",
    "    Seed corn            bag     100.00     0.4000     40.00  _________",
    "  Fertilizer",
    "    Nitrogen             lb        0.50   150.0000     75.00  _________",
    "  Operator labor",
    "    Implements           hour     15.00     0.5000      7.50  _________",
    "    Tractors             hour     15.00     2.0000     30.00  _________",
    "  Hired labor",
    "    Special Labor        hr       12.00     1.0000     12.00  _________",
    "  Family labor",
    "    Irrigation pump      hour     10.00     0.5000      5.00  _________",
    "    Pivot system         hour     10.00     0.2000      2.00  _________",
    "  UNALLOCATED LABOR      hour     15.00     1.0000     15.00  _________",
    "  DIESEL FUEL",
    "    Tractors             gal       3.00     4.0000     12.00  _________",
    "  ELECTRICITY",
    "    Irrigation pump      kWh       0.10    20.0000      2.00  _________",
    "    Pivot system         kWh       0.10    10.0000      1.00  _________",
    "  LEASE",
    "    Tractors             acre      1.00     8.0000      8.00  _________",
    "  REPAIR & MAINTENANCE",
    "    Implements           acre      5.00     1.0000      5.00  _________",
    "    Tractors             acre      3.00     1.0000      3.00  _________",
    "    Irrigation pump      unit      0.75     2.0000      1.50  _________",
    "    Pivot system         acre      0.50     1.0000      0.50  _________",
    "  INTEREST ON OP. CAP.   acre      2.25     1.0000      2.25  _________",
    "                                                   ---------",
    "TOTAL DIRECT EXPENSES                                 221.75  _________",
    "FIXED EXPENSES",
    "    Implements           acre     20.00     1.0000     20.00  _________",
    "    Tractors             acre     30.00     1.0000     30.00  _________",
    "    Irrigation pump      unit      3.00     2.0000      6.00  _________",
    "    Grain bin            bu        0.09   100.0000      9.00  _________",
    "    Pivot system         acre      4.00     1.0000      4.00  _________",
    "                                                   ---------",
    "TOTAL FIXED EXPENSES                                   69.00  _________",
    "                                                   ---------",
    "TOTAL SPECIFIED EXPENSES                              290.75  _________",
    "_______________________________________________________________________",
    "Prepared by the extension service.",
};

// Table D without income, returns and residual items, under the heading layout of E. The fixed
// total follows the direct total with no blank line between them.
const std::vector<std::string> golden_f = {
    "Table 7.F  Summary of estimated costs per acre",
    "           Corn after soybeans",
    "           North field Sample County",
    "_______________________________________________________________________",
    "ITEM                     UNIT     PRICE   QUANTITY   AMOUNT   YOUR FARM",
    "_______________________________________________________________________",
    "                                 dollars            dollars",
    "DIRECT EXPENSES",
    "  Seed                   acre     40.00     1.0000     40.00  _________",
    "  Fertilizer             acre     75.00     1.0000     75.00  _________",
    "  Family labor           hour     10.00     0.7000      7.00  _________",
    "  Hired labor            hour     12.00     1.0000     12.00  _________",
    "  Operator labor         hour     15.00     2.5000     37.50  _________",
    "  UNALLOCATED LABOR      hour     15.00     1.0000     15.00  _________",
    "  DIESEL FUEL            gal       3.00     4.0000     12.00  _________",
    "  ELECTRICITY            kWh       0.10    30.0000      3.00  _________",
    "  LEASE                  acre      1.00     8.0000      8.00  _________",
    "  REPAIR & MAINTENANCE   acre     10.00     1.0000     10.00  _________",
    "  INTEREST ON OP. CAP.   acre      2.25     1.0000      2.25  _________",
    "                                                   ---------",
    "TOTAL DIRECT EXPENSES                                 221.75  _________",
    "TOTAL FIXED EXPENSES                                   69.00  _________",
    "                                                   ---------",
    "TOTAL SPECIFIED EXPENSES                              290.75  _________",
    "_______________________________________________________________________",
    "Prepared by the extension service.",
};

// The lines of table C as fields, each ended by a semicolon, so every line that is not blank
// carries five. The "YOUR FARM" column is gone, the long rule is 61 wide and the sum rule has 8
// dashes instead of 9. Labour headings are padded to 20 characters after their indent while
// category and fuel headings are not, and those trailing blanks are part of the expected text.
const std::vector<std::string> golden_cdc = {
    "Table 7.M Estimated costs and returns per acre;;;;;",
    "Corn after soybeans;;;;;",
    "North field Sample County;;;;;",
    "_____________________________________________________________;;;;;",
    "ITEM;UNIT;PRICE;QUANTITY;AMOUNT;",
    "_____________________________________________________________;;;;;",
    ";;;dollars;dollars;",
    "INCOME;;;;;",
    "Corn;bu;4.00;150.0000;600.00;",
    ";;;;--------;",
    "TOTAL INCOME;;;;600.00;",
    "",
    "DIRECT EXPENSES;;;;;",
    "  Seed;;;;;",
    "Seed corn;bag;100.00;0.4000;40.00;",
    "  Fertilizer;;;;;",
    "Nitrogen;lb;0.50;150.0000;75.00;",
    "  Operator labor      ;;;;;",
    "Implements;hour;15.00;0.5000;7.50;",
    "Tractors;hour;15.00;2.0000;30.00;",
    "  Hired labor         ;;;;;",
    "Special Labor;hr;12.00;1.0000;12.00;",
    "  Family labor        ;;;;;",
    "Irrigation pump;hour;10.00;0.5000;5.00;",
    "Pivot system;hour;10.00;0.2000;2.00;",
    "UNALLOCATED LABOR;hour;15.00;1.0000;15.00;",
    "  DIESEL FUEL;;;;;",
    "Tractors;gal;3.00;4.0000;12.00;",
    "  ELECTRICITY;;;;;",
    "Irrigation pump;kWh;0.10;20.0000;2.00;",
    "Pivot system;kWh;0.10;10.0000;1.00;",
    "  LEASE;;;;;",
    "Tractors;acre;1.00;8.0000;8.00;",
    "  REPAIR & MAINTENANCE;;;;;",
    "Implements;acre;5.00;1.0000;5.00;",
    "Tractors;acre;3.00;1.0000;3.00;",
    "Irrigation pump;unit;0.75;2.0000;1.50;",
    "Pivot system;acre;0.50;1.0000;0.50;",
    "INTEREST ON OP. CAP.;acre;2.25;1.0000;2.25;",
    ";;;;--------;",
    "TOTAL DIRECT EXPENSES;;;;221.75;",
    "RETURNS ABOVE DIRECT EXPENSES;;;;378.25;",
    "",
    "FIXED EXPENSES;;;;;",
    "Implements;acre;20.00;1.0000;20.00;",
    "Tractors;acre;30.00;1.0000;30.00;",
    "Irrigation pump;unit;3.00;2.0000;6.00;",
    "Grain bin;bu;0.09;100.0000;9.00;",
    "Pivot system;acre;4.00;1.0000;4.00;",
    ";;;;--------;",
    "TOTAL FIXED EXPENSES;;;;69.00;",
    ";;;;--------;",
    "TOTAL SPECIFIED EXPENSES;;;;290.75;",
    "RETURNS ABOVE TOTAL SPECIFIED EXPENSES;;;;309.25;",
    "",
    "RESIDUAL ITEMS;;;;;",
    "Land charge;acre;150.00;1.0000;150.00;",
    "RESIDUAL RETURNS;;;;159.25;",
    "Management fee;%;600.00;0.0500;30.00;",
    "RESIDUAL RETURNS;;;;129.25;",
    "Overhead;%;221.75;0.0400;8.87;",
    "RESIDUAL RETURNS;;;;120.38;",
    "General farm;%;290.75;0.0400;11.63;",
    "RESIDUAL RETURNS;;;;108.75;",
    "_____________________________________________________________;;;;;",
    "Prepared by the extension service.;;;;;",
};

// The delimited twin of table E: the same expense lines as in the delimited C, but with no income,
// returns, residual items or blank line. Its letter is N because it is printed with order number
// 14.
const std::vector<std::string> golden_cde = {
    "Table 7.N Estimated costs per acre;;;;;",
    "Corn after soybeans;;;;;",
    "North field Sample County;;;;;",
    "_____________________________________________________________;;;;;",
    "ITEM;UNIT;PRICE;QUANTITY;AMOUNT;",
    "_____________________________________________________________;;;;;",
    ";;;dollars;dollars;",
    "DIRECT EXPENSES;;;;;",
    "  Seed;;;;;",
    "Seed corn;bag;100.00;0.4000;40.00;",
    "  Fertilizer;;;;;",
    "Nitrogen;lb;0.50;150.0000;75.00;",
    "  Operator labor      ;;;;;",
    "Implements;hour;15.00;0.5000;7.50;",
    "Tractors;hour;15.00;2.0000;30.00;",
    "  Hired labor         ;;;;;",
    "Special Labor;hr;12.00;1.0000;12.00;",
    "  Family labor        ;;;;;",
    "Irrigation pump;hour;10.00;0.5000;5.00;",
    "Pivot system;hour;10.00;0.2000;2.00;",
    "UNALLOCATED LABOR;hour;15.00;1.0000;15.00;",
    "  DIESEL FUEL;;;;;",
    "Tractors;gal;3.00;4.0000;12.00;",
    "  ELECTRICITY;;;;;",
    "Irrigation pump;kWh;0.10;20.0000;2.00;",
    "Pivot system;kWh;0.10;10.0000;1.00;",
    "  LEASE;;;;;",
    "Tractors;acre;1.00;8.0000;8.00;",
    "  REPAIR & MAINTENANCE;;;;;",
    "Implements;acre;5.00;1.0000;5.00;",
    "Tractors;acre;3.00;1.0000;3.00;",
    "Irrigation pump;unit;0.75;2.0000;1.50;",
    "Pivot system;acre;0.50;1.0000;0.50;",
    "INTEREST ON OP. CAP.;acre;2.25;1.0000;2.25;",
    ";;;;--------;",
    "TOTAL DIRECT EXPENSES;;;;221.75;",
    "FIXED EXPENSES;;;;;",
    "Implements;acre;20.00;1.0000;20.00;",
    "Tractors;acre;30.00;1.0000;30.00;",
    "Irrigation pump;unit;3.00;2.0000;6.00;",
    "Grain bin;bu;0.09;100.0000;9.00;",
    "Pivot system;acre;4.00;1.0000;4.00;",
    ";;;;--------;",
    "TOTAL FIXED EXPENSES;;;;69.00;",
    ";;;;--------;",
    "TOTAL SPECIFIED EXPENSES;;;;290.75;",
    "_____________________________________________________________;;;;;",
    "Prepared by the extension service.;;;;;",
};

// The first differing line, shown under a column ruler.
::testing::AssertionResult same_lines(const std::vector<std::string>& want,
                                      const std::vector<std::string>& got) {
    // The longer text sets the count, so a missing or surplus line at the end is a difference too,
    // shown as "<no line>".
    const std::size_t n = std::max(want.size(), got.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string w = i < want.size() ? want[i] : "<no line>";
        const std::string g = i < got.size() ? got[i] : "<no line>";
        if (w == g)
            continue;
        // Only the first difference is reported, since one inserted line would make every later
        // one differ. Line numbers count from 0, and both labels are ten characters long so that
        // the text stands right under the ruler.
        std::ostringstream m;
        m << "line " << i << " differs\n"
          << "          0         1         2         3         4         5         6         7\n"
          << "          01234567890123456789012345678901234567890123456789012345678901234567890\n"
          << "expected: " << w << "\n"
          << "actual:   " << g << "\n";
        return ::testing::AssertionFailure() << m.str();
    }
    return ::testing::AssertionSuccess();
}

using FixedFn = void (*)(const RunContext&, const RunState&, DeviceFile&, LinePrinter&, const TitleBlockFn&);
using DelimFn = void (*)(const RunContext&, const RunState&, DeviceFile&, LinePrinter&);

std::vector<std::string> print_fixed(const Fixture& f, FixedFn fn, int tn) {
    DeviceFile dev;
    LinePrinter lp;
    lp.tn = tn;
    lp.tbn = f.st.prtinitab;
    fn(f.ctx, f.st, dev, lp, budt_titleprt);
    return dev.lines();
}

// The same for the delimited tables, whose functions take no title callback.
std::vector<std::string> print_delim(const Fixture& f, DelimFn fn, int tn) {
    DeviceFile dev;
    LinePrinter lp;
    lp.tn = tn;
    lp.tbn = f.st.prtinitab;
    fn(f.ctx, f.st, dev, lp);
    return dev.lines();
}

TEST(StmtGolden, TableC) {
    Fixture f;
    EXPECT_TRUE(same_lines(golden_c, print_fixed(f, tchead, 3)));
}
TEST(StmtGolden, TableD) {
    Fixture f;
    EXPECT_TRUE(same_lines(golden_d, print_fixed(f, tdhead, 4)));
}
TEST(StmtGolden, TableE) {
    Fixture f;
    EXPECT_TRUE(same_lines(golden_e, print_fixed(f, tehead, 5)));
}
TEST(StmtGolden, TableF) {
    Fixture f;
    EXPECT_TRUE(same_lines(golden_f, print_fixed(f, tfhead, 6)));
}
TEST(StmtGolden, DelimitedC) {
    Fixture f;
    // Order number 13 gives the letter M in a delimited title; table E below uses 14 and gets N.
    EXPECT_TRUE(same_lines(golden_cdc, print_delim(f, cdtchead, 13)));
}
TEST(StmtGolden, DelimitedE) {
    Fixture f;
    EXPECT_TRUE(same_lines(golden_cde, print_delim(f, cdtehead, 14)));
}

// --- properties -------------------------------------------------------------

double num_at(const std::string& l, int col, int width) {
    // NAN fails every near or equal comparison, so a line cut short fails its check instead of
    // throwing out of substr.
    if (static_cast<int>(l.size()) < col + width)
        return NAN;
    // stod skips the leading blanks of a right-aligned figure, but it throws on a field that is
    // all blank, so callers pass only columns that hold a number.
    return std::stod(l.substr(static_cast<std::size_t>(col), static_cast<std::size_t>(width)));
}

// Tells item lines from totals and returns, which are also 71 wide and end in the same blanks but
// start at column 0. Headings such as "  Seed" are indented too but are short. The size test comes
// first because compare throws when column 62 lies past the end.
bool is_item(const std::string& l) {
    return l.size() == 71 && l.compare(62, 9, "_________") == 0 && l.size() > 4 && (l.rfind("  ", 0) == 0);
}

// Widths, rules and sums of one fixed-column statement table.
void check_fixed_properties(const std::vector<std::string>& lines, bool narrowReturns) {
    // What is carried from line to line: the item amounts since the last heading or residual
    // return, the latest total, the direct total, and the balance the residual items are taken
    // from.
    double items = 0, lastTotal = 0, directTotal = 0, balance = 0;
    bool afterSumRule = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        SCOPED_TRACE("line " + std::to_string(i) + ": " + l);
        EXPECT_LE(l.size(), 71u);
        // An empty line has to be ruled out first, since it too holds no character other than an
        // underscore.
        if (!l.empty() && l.find_first_not_of('_') == std::string::npos) {
            EXPECT_EQ(l.size(), 71u);
        }
        // A heading starts a new sum. Subheadings such as "  Seed" don't match, so their items run
        // on into the total of the section.
        if (l == "INCOME" || l == "DIRECT EXPENSES" || l == "FIXED EXPENSES" || l == "RESIDUAL ITEMS") {
            items = 0;
            continue;
        }
        if (l.find("---------") != std::string::npos) {
            EXPECT_EQ(l, std::string(51, ' ') + "---------");
            // Marks that the next line is a total to be compared with the items above it.
            afterSumRule = true;
            continue;
        }
        if (is_item(l)) {
            items += num_at(l, 50, 10);
            continue;
        }
        if (l.rfind("TOTAL ", 0) == 0) {
            const double v = num_at(l, 50, 10);
            // Has to be tested before the sum rule case: this total has a rule above it as well,
            // but it adds two totals and not items. In table C it is 221.75 + 69.00 = 290.75,
            // while items holds only the fixed 69.00.
            if (l.rfind("TOTAL SPECIFIED EXPENSES", 0) == 0) {
                EXPECT_NEAR(v, directTotal + lastTotal, 0.005);
            } else if (afterSumRule) {
                EXPECT_NEAR(v, items, 0.005);
            }
            if (l.rfind("TOTAL DIRECT EXPENSES", 0) == 0)
                directTotal = v;
            // Set only after the comparisons, so that TOTAL SPECIFIED EXPENSES still finds the
            // fixed total here.
            lastTotal = v;
        }
        if (l.rfind("RETURNS ABOVE TOTAL", 0) == 0) {
            // With narrowReturns the amount is read from nine columns starting at 51, and column
            // 50 has to be blank. Either way it becomes the balance for the first residual item.
            balance = narrowReturns ? num_at(l, 51, 9) : num_at(l, 50, 10);
            if (narrowReturns) {
                EXPECT_EQ(l.substr(50, 1), " ");
            }
        }
        if (l.rfind("RESIDUAL RETURNS", 0) == 0) {
            const double v = num_at(l, 50, 10);
            // Each return is the one before it less the items in between: 309.25 - 150.00 =
            // 159.25, then 159.25 - 30.00 = 129.25. Balance and items are set anew below, so that
            // each item is taken off once.
            EXPECT_NEAR(v, balance - items, 0.0051);
            balance = v;
            items = 0;
        }
        // The mark holds for one line only: a total further down doesn't count as standing under
        // the rule.
        afterSumRule = false;
    }
}

TEST(StmtProperties, FixedTablesKeepWidthRulesAndSums) {
    Fixture f;
    check_fixed_properties(print_fixed(f, tchead, 3), false);
    // The narrow check is asked for in table D alone. For E and F the flag has no effect, since
    // they print no returns.
    check_fixed_properties(print_fixed(f, tdhead, 4), true);
    check_fixed_properties(print_fixed(f, tehead, 5), false);
    check_fixed_properties(print_fixed(f, tfhead, 6), false);
}

// A field is closed by its semicolon, and text after the last one is dropped, so
// "Corn;bu;4.00;150.0000;600.00;" gives five fields and not six. Quotes are not interpreted, so it
// suits only lines whose names hold no semicolon.
std::vector<std::string> split_fields(const std::string& l) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : l) {
        if (ch == ';') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    return out;
}

std::string trimmed(std::string s) {
    // A text of blanks only has no first character to start from and comes back empty.
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return "";
    const auto b = s.find_last_not_of(' ');
    return s.substr(a, b - a + 1);
}

TEST(StmtProperties, DelimitedLinesHaveFiveFields) {
    Fixture f;
    // Both tables run with order number 13, which changes only the letter in the title and not the
    // number of fields.
    for (auto fn : {cdtchead, cdtehead})
        for (const std::string& l : print_delim(f, fn, 13)) {
            // Blank lines are written with no semicolons at all, as the goldens show.
            if (l.empty())
                continue;
            EXPECT_EQ(std::count(l.begin(), l.end(), ';'), 5) << l;
        }
}

// Fixed C and delimited C print the same lines with the same values.
TEST(StmtProperties, FixedAndDelimitedCarrySameValues) {
    Fixture f;
    const auto fx = print_fixed(f, tchead, 3);
    const auto cd = print_delim(f, cdtchead, 3);
    // The loop uses one index for both texts, so different lengths have to stop the test here.
    ASSERT_EQ(fx.size(), cd.size());
    int items = 0, totals = 0;
    for (std::size_t i = 7; i < fx.size(); ++i) {
        const std::string& a = fx[i];
        const auto fields = split_fields(cd[i]);
        SCOPED_TRACE(a + " | " + cd[i]);
        if (a.empty()) {
            EXPECT_TRUE(cd[i].empty());
            continue;
        }
        ASSERT_EQ(fields.size(), 5u);
        if (a.find_first_not_of('_') == std::string::npos) {
            EXPECT_EQ(fields[0], std::string(61, '_'));
        } else if (is_item(a)) {
            ++items;
            // The column cuts are name 0 to 24, unit 25 to 30, price 31 to 38, quantity 39 to 49
            // and amount 50 to 59. Names are trimmed because the fixed form indents them.
            EXPECT_EQ(trimmed(a.substr(0, 25)), fields[0]);
            EXPECT_EQ(trimmed(a.substr(25, 6)), fields[1]);
            EXPECT_DOUBLE_EQ(num_at(a, 31, 8), std::stod(fields[2]));
            EXPECT_DOUBLE_EQ(num_at(a, 39, 11), std::stod(fields[3]));
            EXPECT_DOUBLE_EQ(num_at(a, 50, 10), std::stod(fields[4]));
        } else if (a.size() == 71 && a.compare(62, 9, "_________") == 0) {
            ++totals;
            EXPECT_EQ(trimmed(a.substr(0, 50)), fields[0]);
            EXPECT_DOUBLE_EQ(num_at(a, 50, 10), std::stod(fields[4]));
        } else if (a.find("---------") != std::string::npos) {
            EXPECT_EQ(fields[3], "");
            EXPECT_EQ(fields[4], "--------");
        } else {
            // Headings: both sides are trimmed, since the fixed form and the padded labour
            // headings of the delimited form differ in their trailing blanks.
            EXPECT_EQ(trimmed(a), trimmed(fields[0]));
        }
    }
    // The counts show that the item and total cases above were really reached and that no line
    // slipped into the heading case.
    EXPECT_EQ(items, 27);  // 1 income, 17 direct, 5 fixed, 4 residual
    EXPECT_EQ(totals, 10); // 4 totals, 2 returns, 4 residual returns
}

// --- letters ----------------------------------------------------------------

// Budget totals are plain sums of their lines: 2,994 lines of 16.36 add up
// to 48981.84000000138, not the double nearest 48,981.84. A residual item of
// 2.6 % of an income of 96,232.50 (1,638 lines of 58.75) leaves residual
// returns of 96,232.50 - 48,981.84 - 2,502.045 = 44,748.615, exactly a half
// cent: 44,748.62. Taken of the drifted totals the figure lies too far below
// the half and printed 44,748.61; the statement takes its returns in exact
// cents.
TEST(StmtProperties, ReturnsAreTakenOfTheTotalsExactCents) {
    Fixture f;
    RunState& st = f.st;
    // Both start from 0 because the fixture has already put its own totals here. 58.75 has an
    // exact binary form, so the income adds up to exactly 96,232.50; 16.36 has none, and its sum
    // drifts.
    st.totincome = st.tottotcst = 0;
    for (int i = 0; i < 1638; ++i)
        st.totincome += 58.75;
    for (int i = 0; i < 2994; ++i)
        st.tottotcst += 16.36;
    // If the sum came out even, the expectations below would hold without any rounding to cents,
    // and the test would prove nothing.
    ASSERT_NE(st.tottotcst, 48981.84); // the drift this needs
    st.totdircst = st.tottotcst;
    st.totfixcst = 0;
    // With a single residual item there is one RESIDUAL RETURNS line, so the search below, which
    // takes the first match, can't pick the wrong one.
    st.r = 1;
    st.resd[1] = {"Share", 2, 0, 2.6, 0, 0};
    const Statement s = build_statement(f.ctx, st, StmtTable::C);
    // Looks a line up by its text and gives the amount in a ten-wide picture, which explains the
    // leading blanks expected below. A line that isn't there gives "none" and fails with a
    // readable value.
    auto amount = [&](const char* text) {
        for (const StmtLine& l : s.lines)
            if (l.text == text)
                return picture(l.amount, "#######.##");
        return std::string("none");
    };
    EXPECT_EQ(amount("RETURNS ABOVE TOTAL SPECIFIED EXPENSES"), "  47250.66");
    EXPECT_EQ(amount("Share"), "   2502.05"); // 2.6 % of 96,232.50 = 2,502.045
    EXPECT_EQ(amount("RESIDUAL RETURNS"), "  44748.62");
}

TEST(StmtLetters, OrderNumbersZeroToFifteen) {
    // The index is the order number. 13 and 14 are the delimited tables: they have M and N for
    // themselves, while the fixed-column letters go back to D and F. Both 0 and 15 give a question
    // mark.
    const char* fixed[16] = {"?", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "D", "F", "?"};
    const char* delim[16] = {"?", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "?"};
    for (int n = 0; n <= 15; ++n) {
        EXPECT_EQ(budt_letter(n), fixed[n]) << n;
        EXPECT_EQ(cd_letter(n), delim[n]) << n;
    }
}

TEST(StmtLetters, TitleFollowsOrderNumberNotTable) {
    Fixture f;
    // The table C function with order number 1 is titled A. The cuts differ in length because two
    // blanks follow the letter in a fixed title and one in a delimited title.
    EXPECT_EQ(print_fixed(f, tchead, 1)[0].substr(0, 12), "Table 7.A  E");
    EXPECT_EQ(print_fixed(f, tehead, 13)[0].substr(0, 12), "Table 7.D  E");
    EXPECT_EQ(print_delim(f, cdtehead, 5)[0].substr(0, 11), "Table 7.E E");
}

// --- edges ------------------------------------------------------------------

TEST(StmtEdges, DelimitedFieldsWithSemicolonOrQuoteAreQuoted) {
    // Quotes are put around a field only if it holds a semicolon or a quote, and an inner quote is
    // doubled. A comma does not separate fields here, so it needs none.
    EXPECT_EQ(cd_field("Seed; treated"), "\"Seed; treated\"");
    EXPECT_EQ(cd_field("12\" pipe"), "\"12\"\" pipe\"");
    EXPECT_EQ(cd_field("plain, text"), "plain, text");
    Fixture f;
    f.st.citem[1].citemname = "N; 28%";
    const auto cd = print_delim(f, cdtehead, 14);
    // The quoted name stands as one field in an otherwise unchanged line; the semicolon inside it
    // must not push price and quantity along.
    EXPECT_NE(std::find(cd.begin(), cd.end(), "\"N; 28%\";lb;0.50;150.0000;75.00;"), cd.end());
}

TEST(StmtEdges, DelimitedNumbers) {
    // The arguments are the value, the picture width and the decimals. The result carries no
    // padding: 2.50 comes out as four characters and not eight.
    EXPECT_EQ(cd_num(2.5, 8, 2), "2.50");
    EXPECT_EQ(cd_num(120, 10, 4), "120.0000");
    // 42.125 is held exactly in binary, so this is a true half, and it rounds away from zero to
    // -42.13.
    EXPECT_EQ(cd_num(-42.125, 9, 2), "-42.13");
    EXPECT_EQ(cd_num(0, 9, 2), "0.00");
}

// A delimited field has no width to keep, so a number too wide for the
// fixed-column picture is written in full with its decimals rather than as
// a whole number or asterisks, which a spreadsheet would read wrongly.
TEST(StmtEdges, DelimitedNumbersTooWideKeepTheirDecimals) {
    EXPECT_EQ(cd_num(123456.5, 8, 2), "123456.50"); // price: 8 wide
    // The whole part alone has 11 digits, more than the full width of 10, and the four decimals
    // are kept all the same.
    EXPECT_EQ(cd_num(12345678901.25, 10, 4), "12345678901.2500");
    EXPECT_EQ(cd_num(-98765432.1, 9, 2), "-98765432.10");
    Fixture f;
    // Price and cost are raised together so that 250,000 x 150 = 37,500,000 still holds. The
    // totals are left as they are, because only the item line is looked for.
    f.st.citem[1].citemprce = 250000;
    f.st.citem[1].citemcst = 37500000;
    const auto cd = print_delim(f, cdtehead, 14);
    EXPECT_NE(std::find(cd.begin(), cd.end(), "Nitrogen;lb;250000.00;150.0000;37500000.00;"), cd.end());
}

// Item lines of tables C and E and their delimited twins: computed halves
// (a price times a yield, a labour quantity, a residual return) round away
// from zero, and a quantity filling its picture right after the price keeps
// a blank before it (it drops its decimals instead).
TEST(StmtEdges, ItemLinesRoundComputedHalvesAndKeepFiguresApart) {
    // The first two cases reach their halves by arithmetic: 0.75 x 0.74 = 0.555 goes to 0.56,
    // 0.0701 x 7.5 = 0.52575 to 0.5258, and 108.755 - 304.36 = -195.605 to -195.61. The third lies
    // just below the halves and has to go down. In the last, 100000.0000 would take all 11
    // quantity columns and touch the price, so the fixed line drops the decimals while the
    // delimited one keeps them.
    struct Case {
        const char* item;
        double price, quantity, amount;
        const char* fixed; // price, quantity and amount at columns 31, 39, 50
        const char* delim;
    };
    // clang-format off
    const Case cases[] = {
        {"Seed", 0.75 * 0.74, 0.0701 * 7.5, 108.755 - 304.36,
         "    0.56     0.5258   -195.61", "Seed;lb;0.56;0.5258;-195.61;"},
        {"Seed", -(0.75 * 0.74), -(0.0701 * 7.5), 195.605,
         "   -0.56    -0.5258    195.61", "Seed;lb;-0.56;-0.5258;195.61;"},
        {"Seed", 0.5549999, 0.5257499, -195.6049999,
         "    0.55     0.5257   -195.60", "Seed;lb;0.55;0.5257;-195.60;"},
        {"Nitrogen", 0.45, 100000, 45000,
         "    0.45     100000  45000.00", "Nitrogen;lb;0.45;100000.0000;45000.00;"},
    };
    // clang-format on
    for (const Case& c : cases) {
        DeviceFile dev, cd;
        LinePrinter lp, lpd;
        // The item name starts at this column, which gives the four blanks put in front of the
        // expected line.
        lp.y = 4;
        prtexp(dev, lp, c.item, "lb", c.price, c.quantity, c.amount);
        std::string want = std::string(4, ' ') + c.item;
        // Pads the name up to the unit at column 25. The unit takes 6 columns and the figures 29,
        // then two blanks lead to the underscores at column 62.
        want.resize(25, ' ');
        want += "lb    " + std::string(c.fixed) + "  _________";
        EXPECT_EQ(dev.line(0), want) << c.item;
        cdprtexp(cd, lpd, c.item, "lb", c.price, c.quantity, c.amount);
        EXPECT_EQ(cd.line(0), c.delim) << c.item;
    }
}

TEST(StmtEdges, BudgetWithoutProductsAndFixedCosts) {
    Fixture f;
    // Only the count is cleared. The product rows stay in the vector, so an income line would show
    // that the count was ignored.
    f.st.c = 0;
    f.st.totincome = 0;
    // The fixed costs come from the implements, the tractors, the pump, the grain bin and the
    // Pivot system. All five are cleared along with the total, since one left over would still
    // print its line.
    f.st.implfix = f.st.tracfix = 0;
    f.st.odur[1].odurfix = 0;
    f.st.bud_dur[0].rec_amt = 0;
    f.st.bud_dur[1].bud_dur_odurfix = 0;
    f.st.totfixcst = 0;
    // With no fixed costs the total equals the direct expenses, and with no income the returns
    // become 0 - 221.75 = -221.75.
    f.st.tottotcst = 221.75;
    f.st.r = 0;
    const auto c = print_fixed(f, tchead, 3);
    // Lines up to index 9 are read below, so a text that is too short has to stop here.
    ASSERT_GE(c.size(), 11u);
    EXPECT_EQ(c[7], "INCOME");
    EXPECT_EQ(c[8], std::string(51, ' ') + "---------");
    EXPECT_EQ(c[9], "TOTAL INCOME                                            0.00  _________");
    auto at = std::find(c.begin(), c.end(), "FIXED EXPENSES");
    ASSERT_NE(at, c.end());
    // The heading, sum rule and total of an empty section are still printed, with nothing between
    // heading and rule.
    EXPECT_EQ(*(at + 1), std::string(51, ' ') + "---------");
    EXPECT_EQ(*(at + 2), "TOTAL FIXED EXPENSES                                    0.00  _________");
    EXPECT_NE(std::find(c.begin(), c.end(),
                        "RETURNS ABOVE DIRECT EXPENSES                        -221.75  _________"),
              c.end());
    // No residual items: the table closes right after the returns.
    EXPECT_EQ(c[c.size() - 3].rfind("RETURNS ABOVE TOTAL SPECIFIED EXPENSES", 0), 0u);
}

TEST(StmtEdges, UnallocatedPriceIsZeroWithoutHours) {
    Fixture f;
    // The cost unallabcst stays at 15, so the line is still printed with that amount but with a
    // price of 0.
    f.st.unallab = 0;
    std::vector<StmtLine> out;
    dirsumprt(f.ctx, f.st, out);
    auto it = std::find_if(out.begin(), out.end(),
                           [](const StmtLine& l) { return l.text == "UNALLOCATED LABOR"; });
    // The iterator is read below, so a missing line has to end the test here.
    ASSERT_NE(it, out.end());
    EXPECT_EQ(it->price, 0);
    EXPECT_EQ(it->amount, 15);
}

TEST(StmtEdges, PerUnitResidualPrintsBudgetUnit) {
    Fixture f;
    // The unit is changed in the budget's own row, slot 1, which shows that residual lines take it
    // from there at printing.
    f.ctx.abud_rows[1].budunit = "head";
    std::vector<StmtLine> out;
    resdprt(f.ctx, f.st, out);
    ASSERT_GE(out.size(), 3u);
    // The first residual item is at index 2, after the blank line and the RESIDUAL ITEMS heading.
    EXPECT_EQ(out[2].text, "Land charge");
    EXPECT_EQ(out[2].unit, "head");
}

TEST(StmtEdges, UnknownResidualCalculationChargesNothing) {
    Fixture f;
    f.st.r = 1;
    // Only 1 to 4 are used by the fixture's items. The item keeps its 150 per unit, so an amount
    // of 0 shows that this figure isn't picked up by default.
    f.st.resd[1].rcalcnum = 7;
    std::vector<StmtLine> out;
    resdprt(f.ctx, f.st, out);
    // Blank line, heading, item and returns: the item still gets its line. The returns stay at
    // 600.00 - 290.75 = 309.25.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2].amount, 0);
    EXPECT_DOUBLE_EQ(out[3].amount, 309.25);
}

TEST(StmtEdges, LabourNameOrderKeepsDeletedTypes) {
    Fixture f;
    EXPECT_EQ(labor_name_order(f.ctx, f.st), (std::vector<int>{3, 2, 1}));
    // It is the cost that decides: type 2 still has its 1 hour but drops out once the cost is 0,
    // although being marked deleted did not remove it above.
    f.st.labor[2].labor_cst = 0;
    EXPECT_EQ(labor_name_order(f.ctx, f.st), (std::vector<int>{3, 1}));
}


// --- prtbudout ----------------------------------------------------------------

struct RecordingSink : TextSink {
    // Keeps the names in call order, so the test can check both which tables were loaded and how
    // often. The other calls are ignored because the printed text is read from the device instead.
    std::vector<std::string> loaded;
    void clear() override {}
    void say(int, int, std::string_view) override {}
    void newPage() override {}
    void load(const std::string& table) override { loaded.push_back(table); }
};

TEST(StmtPrinter, PrtbudoutPrintsTheChosenTablesInItsFixedOrder) {
    Fixture f;
    DeviceFile dev;
    RecordingSink sink;
    BudgetTabs t;
    // The value set is the order number and gives the letter: 1 prints as A, 2 as B and 14 as N.
    // The fields are filled in the reverse of the order in which the tables come out.
    t.tabcostcd = 14; // delimited E
    t.tabcost = 2;    // E
    t.tabincost = 1;  // C
    BudTablePrinter p(dev, sink, t);
    // Changed after the printer was made, so the 12 in the titles shows that the number is taken
    // from the state when prtbudout runs.
    f.st.prtinitab = 12; // tbn follows prtinitab
    p.prtbudout(f.ctx, f.st);
    std::vector<std::string> titles;
    for (const auto& l : dev.lines())
        if (l.rfind("Table ", 0) == 0)
            titles.push_back(l);
    EXPECT_EQ(titles, (std::vector<std::string>{"Table 12.A  Estimated costs and returns per acre",
                                                "Table 12.B  Estimated costs per acre",
                                                "Table 12.N Estimated costs per acre;;;;;"}));
    // Ends the run after the printing. The expectation below holds one name, so the two calls
    // together load exactly one table.
    p.endbudrun(f.ctx, f.st);
    // The last chosen row (14) loads the report-line table of table E.
    EXPECT_EQ(sink.loaded, (std::vector<std::string>{"table6"}));
}

TEST(StmtPrinter, ChosenRowIsTheLastOfRowsOneToFourteen) {
    BudgetTabs t;
    EXPECT_EQ(bud_chosen_row(t), 0);
    // Row 15 lies outside the range looked at, so choosing it alone still gives 0, the same as
    // choosing nothing.
    t.tab_sum_cd = 15;
    EXPECT_EQ(bud_chosen_row(t), 0);
    t.tabincsum = 5;
    EXPECT_EQ(bud_chosen_row(t), 5);
    // A negative order number leaves the answer at 5.
    t.tabbrkevnt = -1;
    EXPECT_EQ(bud_chosen_row(t), 5);
    // The result is the row and not the order number: the value here is 1, but tabincostcd belongs
    // to row 13, which comes after row 5.
    t.tabincostcd = 1;
    EXPECT_EQ(bud_chosen_row(t), 13);
}

} // namespace
} // namespace tavo
