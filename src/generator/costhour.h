// Machinery cost-per-hour tables: the cost of one machine record per hour of
// use (and per acre for machines with a performance rate), in the seven rows
// labour, fuel, repair and maintenance, lease, direct cost, capital recovery,
// total. The machine editors show them in their cost grid and the whole-farm
// resources table prices machine hours at row 7.
//
// The cost routines are pure: they take the machine, its tractor and the
// prices and return the rows unrounded. The table routines read the input
// tables, cost the record and rewrite the work table (traccost, selfcost,
// implcost) whole, with seven rows, through a file beside it.
#pragma once

#include "datasets/dbf.h"

#include <array>
#include <filesystem>

namespace tavo {

class WorkAreas;
struct RunContext;

// Row values 1..7 at index 0..6.
using CostRows = std::array<double, 7>;
inline constexpr int cost_row_count = 7;

struct TracCost {
    CostRows tracchr{};
};
struct SelfCost {
    CostRows selfpchr{}, selfpcac{};
};
struct ImplCost {
    CostRows tracchr{}, traccac{}, implchr{}, implcac{}, totchr{}, totcac{};
};

// Prices of param record 1 as the cost routines use them: the five fuel
// prices in fuel-code order and the intermediate rate as a fraction.
struct CostParam {
    std::array<double, 5> fuel{};
    double intint = 0;
};

// One machine record, numbers read and references resolved.
struct CostMachine {
    double purprice = 0, rmrate = 0, svrate = 0, uselife = 0, annuse = 0;
    double leaseamt = 0, lrmrate = 0, leasetime = 0;
    int oorl = 1;  // 1 owned, 2 leased, anything else neither
    int fuel = -1; // fuel index 0..4 of ftcode, -1 none
    double fcrate = 0;
    double wage = 0; // wage of ltcode (driver, or added labour of an implement)
    double lmult = 0;
    double addwage = 0; // self-propelled: wage of addltcod
    double addlab = 0;  // self-propelled and implement: added laborers
    double perfrate = 0;
    double tmult = 0, fmult = 0; // implement
};

// Pure cost routines.
TracCost tractor_cost(const CostParam& p, const CostMachine& t);
SelfCost selfp_cost(const CostParam& p, const CostMachine& m);
// `t` null: no tractor (tracnum 0 or past the end), tractor columns 0.
ImplCost impl_cost(const CostParam& p, const CostMachine& i, const CostMachine* t);

// Readers of the input tables. An empty param reads as zeros; a labour
// reference that is 0 or past the end of labor gives wage 0.
CostParam cost_param(const Table& param);
CostMachine tractor_of(const Table& tractors, int recno, const Table& labor);
CostMachine selfp_of(const Table& selfpros, int recno, const Table& labor);
CostMachine impl_of(const Table& implmnts, int recno, const Table& labor);

// Costs of a record read from the tables (no table written). eqcost's
// tractor is the tractors record named by tracnum.
TracCost tractor_cost_of(const Table& param, const Table& labor, const Table& tractors, int recno);
SelfCost selfp_cost_of(const Table& param, const Table& labor, const Table& selfpros, int recno);
ImplCost impl_cost_of(const Table& param, const Table& labor, const Table& tractors, const Table& implmnts,
                      int recno);

// The same from a loaded run context (the whole-farm resources table prices
// the machines of a run without touching the work tables): the guarded rows
// of the context, param record 1 (zeros when empty), wages by reference.
TracCost tractor_cost_of(const RunContext& ctx, int recno);
SelfCost selfp_cost_of(const RunContext& ctx, int recno);
ImplCost impl_cost_of(const RunContext& ctx, int recno);

// Writers of the work tables: the rows into records 1..7. The table is
// written whole or not at all: a new one (the old layout, any missing column
// added, seven rows keeping their texts) is built beside the file and renamed
// over it, so a value too large for its column or a failed write leaves the
// old file byte for byte. Each value is stored with the precision of its
// column (fewer decimals when the column cannot hold them all). Throws
// DbfError naming the file.
void write_traccost(const fs::path& file, const TracCost& c);
void write_selfcost(const fs::path& file, const SelfCost& c);
void write_implcost(const fs::path& file, const ImplCost& c);

// The routines of the machine editors: cost record `recno` of area 5, 6 or
// 7 with param (area 3) and labor (area 11) and rewrite the cost table of
// area 25 (`file` when the area is empty or holds another file); area 25 is
// then open on the table and the machine's area is selected. eqcost moves
// nothing: its tractor is found by tracnum. Return the rows written.
TracCost tractorcost(WorkAreas& wa, int recno, const fs::path& file);
SelfCost selfpcost(WorkAreas& wa, int recno, const fs::path& file);
ImplCost eqcost(WorkAreas& wa, int recno, const fs::path& file);

} // namespace tavo
