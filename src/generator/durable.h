// Durable input budgets: the result a budget keeps of each durable input
// budget it links (ebud rows), and the lines and merge at the end of the
// budget's own calculation.
//
// Method 1 keeps one capital recovery charge for the whole durable input
// budget. Method 2 keeps every cost column of it scaled by the share the
// budget carries (stordurexp); the merge adds those into the budget's
// totals, categories, inputs, labour, machine-class and fuel figures.
//
// DurStore is one aggregate: a snapshot of a calculation's figures that can
// be scaled by a share (money to the cent, quantities unrounded) and added
// into a budget. The stores of a budget live in RunState::bud_dur, one per
// link with a durable input budget, without a fixed limit.
#pragma once

#include "generator/labour.h"

#include <string>
#include <vector>

namespace tavo {

struct RunState;
struct RunContext;

// Fuel quantity (f) and cost (c) of the five fuels, in fuel-code order
// (di, el, ga, lp, ng).
struct FuelPairs {
    double f[5] = {0, 0, 0, 0, 0};
    double c[5] = {0, 0, 0, 0, 0};
};

// One operating input kept by a durable store.
struct DurInput {
    int copinnum = 0; // opinputs record
    int cincat = 0;   // category number
    std::string citemname, citemsize;
    double citemprce = 0;
    double citemquan = 0; // quantity (unrounded)
    double citemcst = 0;  // cost (cents)
};

// Labour of one labour record kept by a durable store: the calculation's
// labour of the record (scaled by the share) and, beside it, the single
// durables' labour of the record summed over the durables. The run state
// keeps that last pair by durable (RunState::odurolab, odurolc), not in its
// LaborUse.
struct DurLabour : LaborUse {
    double odur_labor_amt = 0, odur_labor_cst = 0;
};

struct DurStore {
    // Kept for every link from the linked budget's row.
    std::string bud_dur_name;    // opnames name of the link, trimmed; empty when not set
    std::string bud_dur_budunit; // budunit of the durable input budget, trimmed
    std::string budunit_raw;     // the same as stored (the line's aitemsize)
    std::string aitemdate;       // month of the link row ("Jan".."Dec", "" when none)
    int calcmethod = 0;          // 1 capital recovery, 2 annual expenditure, other: nothing

    // Method 1 (rec_amt_quant also method 2: share times units).
    double rec_amt = 0, rec_amt_pu = 0, rec_amt_quant = 0;

    // Money (cents).
    double bud_dur_trdircst = 0, bud_dur_trfixcst = 0, bud_dur_eqdircst = 0, bud_dur_eqfixcst = 0;
    double bud_dur_aloclabcst = 0, bud_dur_labcst = 0, bud_dur_unallabcst = 0;
    double bud_dur_opicst = 0, bud_dur_fuelcst = 0, bud_dur_rmcst = 0, bud_dur_leasecst = 0;
    double bud_dur_intcst = 0, bud_dur_dircst = 0, bud_dur_fixcst = 0, bud_dur_totcst = 0;
    double bud_dur_implrmc = 0, bud_dur_tracrmc = 0, bud_dur_harvrmc = 0, bud_dur_selfrmc = 0;
    double bud_dur_trac_lease = 0, bud_dur_harv_lease = 0, bud_dur_self_lease = 0;
    double bud_dur_implfix = 0, bud_dur_tracfix = 0, bud_dur_harvfix = 0, bud_dur_selffix = 0;
    double bud_dur_odurrmc = 0, bud_dur_odurfix = 0;

    // Quantities (unrounded).
    double bud_dur_aloclab = 0, bud_dur_atotlab = 0, bud_dur_unallab = 0;
    double bud_dur_eqhrs = 0, bud_dur_trhrs = 0;

    // Fuel by machine class, single durables (summed) and in all
    // (bud_dur_digal/dicst ... ngcuft/ngcst).
    FuelPairs trac, harv, self, odur, fuel;

    // Categories by category number (element 0 unused, size ff + 1).
    std::vector<double> bud_dur_ditemamnt;
    std::vector<std::string> bud_dur_ditemname;
    // Inputs in compact-number order, a plain list: inputs[d - 1] is the
    // input of compact number d (bud_dur_bee = size()).
    std::vector<DurInput> inputs;
    // Labour by labour record (element 0 unused, size ll + 1).
    std::vector<DurLabour> labour;

    int bud_dur_bee() const { return static_cast<int>(inputs.size()); }

    // The store scaled by s: each money amount x s rounded to the cent, each
    // quantity x s unrounded. Texts, method and rec_amt* are kept.
    DurStore scaled(double s) const;
    // Adds `o` field by field (money amounts rounded to the cent after the
    // addition, as the single-durable sums are). Categories and labour grow
    // to the larger size; inputs are matched by opinputs record, new ones
    // appended in the order met.
    void add(const DurStore& o);
};

// The figures of the calculation just made (a durable input budget) scaled
// by s: its totals, machine classes, categories, inputs and labour as
// DurStore::scaled does, and its single durables summed over durables 1..dd,
// each durable's value x s added with every cost sum rounded to the cent
// after each addition. Texts, method and rec_amt* stay empty.
DurStore durable_snapshot(const RunState& rs, double s);

// Share of a durable input budget's flows and usage that reach the budget
// charging it: method 2 the share factor (1/bdopbudus x bdoptimes/100, 1 when
// either is 0); method 1 gives 1 (its flows and its labour and input usage
// are skipped by calc_method 1); any other method 0 (the link charges
// nothing). The driver sets it as RunState::dur_share while the durable
// input budget is calculated.
double durable_share(int calcmethod, double bdopbudus, double bdoptimes);

// Keeping, right after a durable input budget's calculation for the ebud
// record `ebudrec` (rs.yy already counts the link; rs.bud_dur grows to yy
// when short): store yy - 1 takes the link's name, unit and month and, by
// its method, the method 1 charge or the method 2 store. Any other method
// keeps no amounts. Sets rs.factor (the charge's factor or the share).
void keep_durable(RunState& rs, const RunContext& ctx, int ebudrec);

// Method 1: rs.factor = capital recovery factor over bdodbudyr years at
// intint; net cost = tottotcst - totincome of the calculation; rec_amt_pu,
// rec_amt_quant and rec_amt into `st`. bdopbudus 0 counts as 1 unit served.
void capital_recovery_charge(RunState& rs, DurStore& st, double bdodbudyr, double bdopbudus,
                             double bdoptimes);

// Method 2: rs.factor = the share (durable_share); s = the share (the
// calculation already carries the budget's units, so acres counts as 1);
// `st` takes the snapshot scaled by s and rec_amt_quant = s.
void stordurexp(RunState& rs, DurStore& st, double bdopbudus, double bdoptimes);

// Adds a method 2 store into the budget's families: totals, categories
// (every category whose amount is not 0), inputs (matched by opinputs
// record; new ones appended after the budget's own), labour by record and
// source, machine classes and fuel totals. Income and the single durables'
// figures are not merged.
void merge_durable(RunState& rs, const DurStore& st);

// The durable-budget lines and the merge, at the end of a budget's own
// calculation (budget_dur_flag 0): one line per ebud row of the budget with
// a durable input budget, in date order (rs.yy restarts at 0 and counts
// them); method 1 a fixed-cost line, method 2 a line of the store's amounts
// and merge_durable, any other method the name, unit and month alone. Adds
// nothing to flows or usage.
void durbudg(RunState& rs, const RunContext& ctx);

} // namespace tavo
