// The labour of one labour record, in all and by source, as a calculation
// adds it up (RunState::labor) and as a durable store keeps it
// (DurStore::labour, which adds the single durables' part).
#pragma once

namespace tavo {

// Labour of one labour record in a calculation: hours (amt) and cost (cst)
// in all and by source.
struct LaborUse {
    double labor_hrs = 0, labor_cst = 0;
    double tractor_labor_amt = 0, tractor_labor_cst = 0;
    double harvester_labor_amt = 0, harvester_labor_cst = 0;
    double implmnt_labor_amt = 0, implmnt_labor_cst = 0;
    double selfprop_labor_amt = 0, selfprop_labor_cst = 0;
    double special_labor_amt = 0, special_labor_cst = 0;
};

} // namespace tavo
