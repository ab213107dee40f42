// The generator run state: everything one run of GENERATE computes. The
// line routines write it, the durable input budgets and the whole-farm and
// summary stores keep parts of it, and the table printers read it while the
// run goes on. It is made anew at every run (size_run) and dropped after it.
//
// Families share one index and one zeroing point:
//   per calculation (zero_each_bud): budget lines, operating inputs,
//     products, categories, labour by type, single durables, machine-class
//     totals, budget totals, residual slots;
//   per budget (zero_within_bud): monthly flows, category costs by month,
//     durable-budget stores;
//   per run: whole-farm totals (zero_whole_farm), per-budget summary
//     (zero_summary).
//
// Index convention: the families indexed by a record number, a category
// number, a compact input number, a line number or a month are vectors or
// arrays with element 0 unused, so index k is the number the tables use (labour
// record k, category k, line a, relative month m). A vector of n elements
// therefore has size n + 1. Monthly arrays have 13 elements, months 1..12.
// The durable-budget stores (bud_dur, DurStore of durable.h) are the one
// exception: bud_dur[yy - 1] is the store of link yy.
//
// There are no fixed limits: every size comes from the data.
#pragma once

#include "generator/durable.h"
#include "generator/labour.h"

#include <array>
#include <string>
#include <vector>

namespace tavo {

struct RunContext;

// One printed line of a budget (zeroed per calculation).
struct BudgetLine {
    std::string aitemname;             // line name
    std::string aitemsize;             // size or unit text
    std::string aitemtrac;             // size of the power unit that pulls the implement
    std::string aitemdate;             // "Jan".."Dec", "" without a date
    std::string aitemfrst;             // "Y" on the first line of a budget row, else "N"
    double aitemtime = 0;              // times over x acres
    double perfr = 0;                  // performance rate, hours per unit
    double aeqhr = 0;                  // implement hours
    double atrachr = 0;                // power-unit (or self-propelled machine) hours
    double atotlab = 0;                // labour hours
    double aloclab = 0;                // allocated labour hours
    double aloclabcst = 0;             // allocated labour cost
    double btotlabc = 0;               // labour cost
    double bfuelcst = 0;               // fuel cost
    double brmcst = 0;                 // repair and maintenance
    double btot_lease_cst = 0;         // lease
    double bintcst = 0;                // interest on operating capital
    double bdircst = 0;                // direct cost, interest included
    double bfixcst = 0;                // fixed cost (capital recovery)
    double btotcst = 0;                // total cost
    double aqinp = 0;                  // input quantity
    double bpinp = 0;                  // input price
    double bcinp = 0;                  // input cost
    double trdircst = 0, trfixcst = 0; // power-unit direct and fixed cost
    double eqdircst = 0, eqfixcst = 0; // implement (or durable) direct and fixed cost
    double fopcst = 0; // total operating cost (durable budget lines; the printers fill the rest)
};

// One distinct operating input of a calculation, by compact number.
struct OpInputItem {
    int which_opinnum = 0; // the opinputs record
    int cincat = 0;        // category number
    std::string citemname, citemsize;
    double citemprce = 0;
    double citemquan = 0; // quantity summed over the calculation
    double citemcst = 0;  // money(citemquan x citemprce)
};

// One product line of a calculation.
struct ProductLine {
    int cprodnum = 0; // products record
    std::string cprodname, cprodunit;
    double cprodprc = 0;  // budget price
    double cprodquan = 0; // quantity x acres
    double cprodamnt = 0; // amount
    double gprodhpic = 0, gprodtpic = 0, gprodfpic = 0, gprodapic = 0, gprodlnrt = 0, gprodlpic = 0;
};

// One single durable input of a calculation, by durinv record.
struct DurableUse {
    std::string odurname, odurunit, odurunitfc;
    double odurfix = 0, odurfcpu = 0, odurfcq = 0; // fixed cost, per unit, quantity
    double odurrmc = 0, odurrmcpu = 0, odurq = 0;  // repair, per unit, quantity
    double odurdif = 0, odurdic = 0, odurelf = 0, odurelc = 0, odurgaf = 0, odurgac = 0;
    double odurlpf = 0, odurlpc = 0, odurngf = 0, odurngc = 0;
    // Labour of the durable by labour record: odurolab[k] hours, odurolc[k]
    // cost. Empty until the durable has labour in the calculation; read
    // through RunState::odurolab / odurolc, which give 0 for an empty one.
    std::vector<double> odurolab, odurolc;
};

// One residual item slot of a budget.
struct ResidualSlot {
    std::string rresdname;
    double rcalcnum = 0; // 1 per unit, 2 % of income, 3 % of direct, 4 % of total expenses
    double rcacre = 0;   // cost per unit
    double rperin = 0, rperdc = 0, rpertc = 0;
};

// One row of the per-budget summary (kept for the whole run).
struct SummaryRow {
    std::string bud_title1, bud_title2;
    std::vector<double> sum_ditemamnt;      // by category number (size ff + 1)
    std::vector<std::string> sum_ditemname; // by category number
    std::vector<double> sum_labor_cst;      // by labour record (size ll + 1)
    double sum_unallabcst = 0;
    double sum_dicst = 0, sum_elcst = 0, sum_gacst = 0, sum_lpcst = 0, sum_ngcst = 0;
    double sum_totleasecst = 0, sum_totrmcst = 0, sum_totintcst = 0;
    double sum_totdircst = 0, sum_totfixcst = 0, sum_tottotcst = 0;
};

// The usage accumulators of the input tables, held in memory during a run
// and written to the tables' `usage` fields by flush() (before each
// prtbudout and at the end of the run). Only rows whose value differs from
// what is on disk are written.
enum class UsageTable { products, tractors, selfpros, implmnts, durinv, opinputs, labor, residual };
inline constexpr int usage_table_count = 8;

class UsageStore {
public:
    // Sizes the accumulators from the context's tables and takes the values
    // on disk as the starting point.
    void init(const RunContext& ctx);
    // addusage: adds q to record k's usage, deleted or not; a reference
    // outside the table adds nothing.
    void add(UsageTable t, int k, double q);
    double get(UsageTable t, int k) const;   // 0 outside the table
    void set(UsageTable t, int k, double v); // nothing outside the table
    // usezero over all eight tables (zerousage): every row, deleted rows
    // included, is set to 0.
    void zero_all();
    // Writes every changed value to its table's `usage` field, to all eight
    // tables or to none: a value that does not fit, or a write that fails,
    // leaves every table's usage as it was and throws DbfError naming the
    // table and the field. Nothing is marked written unless all of it was.
    // The values go to the rows by record number, so a table that another
    // program changed since the run read it (its file, or the open table read
    // again meanwhile) refuses the whole flush with TableChangedError.
    void flush(const RunContext& ctx);

private:
    struct Acc {
        std::vector<double> mem, disk;  // index = record number, 0 unused
        std::vector<int> dirty;         // records changed since the last flush
        std::vector<int> nonzero;       // records that may be non-zero since the last zeroing
        std::vector<char> dmark, nmark; // membership of dirty and nonzero
        bool all_dirty = false;         // every record to be compared at the next flush
        bool zeroed_once = false;       // the run's first zeroing has been done
        uint64_t read_at = 0;           // the table's read count when the run read its rows
    };
    Acc& acc(UsageTable t) { return acc_[static_cast<int>(t)]; }
    const Acc& acc(UsageTable t) const { return acc_[static_cast<int>(t)]; }
    void touch(Acc& a, int k);
    std::array<Acc, usage_table_count> acc_;
};

using Months = std::array<double, 13>; // index 1..12

struct RunState {
    // --- sizes (each at least 1) ---
    int ll = 1;  // labor records
    int dd = 1;  // durinv records
    int bb = 1;  // opinputs records
    int cfc = 1; // products records
    int ff = 1;  // opincats records
    int nb = 1;  // abud records
    int aa = 1;  // lines of the calculation
    int ee = 1;  // distinct operating inputs of the calculation (grown by the merge)
    int gg = 0;  // product lines allotted (size of the product family)

    // --- control values of a run ---
    int budget_run = 1;      // 1 budget run, 2 whole-farm run
    double acres = 0;        // budget units being calculated
    std::string rbud;        // key of the budget being calculated
    std::string pbud;        // key of the budget of the current abud row
    int prtinitab = 0;       // budget number that the table titles print
    int budget_dur_flag = 0; // 1 while a durable input budget is calculated
    int calc_method = 0;     // 1 while a durable input budget with calcmethod 1 is calculated
    // Share of a durable input budget's flows and usage that reach the
    // budget charging it (durable_share of durable.h); 1 for the budget
    // itself. The flow and usage routines multiply what they add by it.
    double dur_share = 1;
    int bn = 0;           // budgets calculated so far
    int num_bud = 0;      // summary rows stored so far
    int yy = 0;           // durable budget links of the current budget
    int a = 0;            // lines of the current calculation
    int c = 0;            // its product lines
    int r = 0;            // its residual items
    int bee = 0;          // ee before any merge
    double factor = 0;    // scratch: capital recovery factor, share of a durable budget
    double perf_rate = 0; // performance rate of the current implement operation
    double t_mult = 0;    // power-unit multiplier of the current implement operation
    int firstop = 0;      // first-line mark of the current budget row
    int catenum = 0;      // category of the current operating input
    double u2 = 0;        // quantity handed to addusage

    // Month state.
    int begmth = 1, endmth = 12; // cash-flow start month, end-of-interest month
    int opmth = 0;               // calendar month of the current row, 0 for none
    int relmth = 0, relendmth = 0;
    double timeper = 0;                // interest time in years
    std::array<std::string, 13> mt{};  // "Jan".."Dec" at 1..12
    std::array<std::string, 13> mth{}; // month names of the cash-flow year at 1..12

    // Run parameters (param record 1).
    double prdi = 0, prel = 0, prgas = 0, prlpg = 0, prnat = 0;
    double shtint = 0, intint = 0;
    std::string locat, comatend;

    // --- families zeroed at every calculation ---
    std::vector<BudgetLine> line;       // 1. budget lines, 1..a (size aa + 1)
    std::vector<OpInputItem> citem;     // 2. operating inputs by compact number, 1..ee
    std::vector<int> copinnum;          //    compact number by opinputs record (size bb + 1), 0 unused
    std::vector<ProductLine> prod;      // 3. product lines, 1..c (size gg + 1)
    std::vector<std::string> ditemname; // 4. categories by category number (size ff + 1)
    std::vector<double> ditemamnt;
    std::vector<LaborUse> labor;  // 5. labour by labor record (size ll + 1)
    std::vector<DurableUse> odur; // 6. single durables by durinv record (size dd + 1)
    std::vector<ResidualSlot> resd = std::vector<ResidualSlot>(5); // 9. slots 1..4, 1..r read

    // 7. machine-class totals: fuel quantity (f) and cost (c) by class and fuel.
    double tracdif = 0, tracdic = 0, tracelf = 0, tracelc = 0, tracgaf = 0, tracgac = 0;
    double traclpf = 0, traclpc = 0, tracngf = 0, tracngc = 0;
    double harvdif = 0, harvdic = 0, harvelf = 0, harvelc = 0, harvgaf = 0, harvgac = 0;
    double harvlpf = 0, harvlpc = 0, harvngf = 0, harvngc = 0;
    double selfdif = 0, selfdic = 0, selfelf = 0, selfelc = 0, selfgaf = 0, selfgac = 0;
    double selflpf = 0, selflpc = 0, selfngf = 0, selfngc = 0;
    double implrmc = 0, tracrmc = 0, harvrmc = 0, selfrmc = 0; // repair by class
    double implfix = 0, tracfix = 0, harvfix = 0, selffix = 0; // capital recovery by class
    double trac_lease = 0, harv_lease = 0, self_lease = 0;     // lease by class
    double btracfc = 0, tractor_lease_hr = 0, selfprop_lease_hr = 0;
    double btractor_lease_cst_op = 0, bselfprop_lease_cst_op = 0;

    // 8. budget totals.
    double totincome = 0, totdircst = 0, totfixcst = 0, tottotcst = 0, totintcst = 0;
    double totleasecst = 0, totrmcst = 0, totfuelcst = 0;
    double totlabcst = 0, totlabhrs = 0, taloclab = 0, taloclabc = 0;
    double unallab = 0, unallabcst = 0;
    double toteqhrs = 0, tottrhrs = 0, totopicst = 0, teqdircst = 0, teqfixcst = 0;
    double ttrdircst = 0, ttrfixcst = 0;
    double tfopcst = 0; // summed by the field-operations table
    double idircy = 0;  // direct cost of inputs whose cost varies with yield
    double digal = 0, dicst = 0, elkwh = 0, elcst = 0, gagal = 0, gacst = 0;
    double lpcuft = 0, lpcst = 0, ngcuft = 0, ngcst = 0;

    // Whole-farm residual scalars (resdwfg).
    double rprice = 0, rquan = 0, ramount = 0;

    // --- families zeroed once per budget ---
    // 10. monthly flows by relative month.
    Months income{}, lbcst{}, flcst{}, rmcst{}, intop{}, drcst{}, leasecst{}, nitd{};
    // 11. category costs by month: catcst[m][g], relative month m, category g.
    std::array<std::vector<double>, 13> catcst{};
    // 12. durable-budget stores, one per link with a durable input budget:
    // bud_dur[yy - 1] is link yy (no limit on their number).
    std::vector<DurStore> bud_dur;

    // --- families zeroed once per run ---
    // 13. whole-farm totals, by calendar month (index 1..12; index 0 is
    // free for a line without a date, which the whole-farm flows place).
    Months wf_income{}, wf_lbcst{}, wf_flcst{}, wf_rmcst{}, wf_leasecst{}, wf_intop{}, wf_drcst{}, wf_nitd{};
    std::array<std::vector<double>, 13> wf_catcst{}; // wf_catcst[m][g] (size ff + 1 each)
    std::vector<double> wf_ditemamnt;                // by category (size ff + 1)
    std::vector<int> wf_cprodnum;                    // by products record (size cfc + 1)
    std::vector<double> wf_cprodamnt, wf_cprodquan;
    double wf_totincome = 0, wf_totdircst = 0, wf_totfixcst = 0, wf_tottotcst = 0;
    double wf_totintcst = 0, wf_totleasecst = 0, wf_totrmcst = 0;
    double wf_unallab = 0, wf_unallabcst = 0, wf_labor_cst = 0;
    double wf_digal = 0, wf_dicst = 0, wf_elkwh = 0, wf_elcst = 0, wf_gagal = 0, wf_gacst = 0;
    double wf_lpcuft = 0, wf_lpcst = 0, wf_ngcuft = 0, wf_ngcst = 0;

    // 14. per-budget summary, rows 1..num_bud (size nb + 1).
    std::vector<SummaryRow> sum;

    // The usage accumulators of the input tables.
    UsageStore usage;

    // --- helpers ---
    // Labour hours and cost of durable D for labour record k (0 when none).
    double odurolab(int k, int D) const;
    double odurolc(int k, int D) const;
    // Adds hours and cost of labour record k to durable D.
    void add_odurlab(int k, int D, double hrs, double cst);
};

// Sizes every family from the context and zeroes it (start of GENERATE):
// ll, dd, bb, cfc, ff, nb; the run parameters and month names; the
// whole-farm and summary families; the usage accumulators from the tables.
void size_run(RunState& st, const RunContext& ctx);

// zero_each_bud: every per-calculation value except copinnum, rperin, rperdc, rpertc,
// perf_rate and t_mult; also a, c, r, gg and the month state. The line,
// input and product families keep their sizes (calcbudget sizes them first).
void zero_each_bud(RunState& st);
// zero_within_bud: monthly flows, category costs by month, durable-budget
// stores (emptied; the driver appends one per link).
void zero_within_bud(RunState& st);
// zero_whole_farm: the whole-farm totals (the wf_ arrays).
void zero_whole_farm(RunState& st);
// zero_summary: the per-budget summary (the sum_ arrays) and num_bud.
void zero_summary(RunState& st);

// Fuel pair of a machine class (0 tractor, 1 harvester, 2 self-propelled)
// and fuel index (0 DI .. 4 NG): quantity and cost members of the run state.
double& class_fuel_qty(RunState& st, int cls, int fuel);
double& class_fuel_cst(RunState& st, int cls, int fuel);
// Fuel totals of the budget by fuel index: digal/dicst ... ngcuft/ngcst.
double& fuel_total_qty(RunState& st, int fuel);
double& fuel_total_cst(RunState& st, int fuel);
// Single-durable fuel pair of durable use `u` by fuel index.
double& odur_fuel_qty(DurableUse& u, int fuel);
double& odur_fuel_cst(DurableUse& u, int fuel);

} // namespace tavo
