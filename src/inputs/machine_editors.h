// The machine editors (Tractors/Harvesters `tractors`, Self-Propelled
// Machines `selfpros`, Towed Implements `implmnts`) and the single durable
// inputs editor (`durableinv`).
//
// The machine editors add to the editor pattern a read-only cost grid
// ("costgrid", the seven rows of the cost-per-hour table traccost, selfcost
// or implcost), a pair of reciprocal performance-rate fields (perfrate in
// hours per acre, rateperf in acres per hour) and a performance-rate
// calculator (width, speed, eff, the result box "performance_rate" and the
// check box "ut"). The cost routines of src/generator/costhour.h price the
// current machine whenever one of its cost fields, pickers or options is
// left, after moves and on window activation.
//
// The durable editor keeps the reciprocal pair transftn / ftntrans and
// enables its five operation fields (fuel, fuel rate, labour, labour use,
// full utilisation) only while the durable has an operation time.
#pragma once

#include "inputs/editorwindow.h"

#include <string>

namespace tavo {

class WorkAreas;

// form: "tractors", "selfpros", "implmnts" or "durableinv"; nullptr for
// another name. The tables must have been opened by the form's command
// (open_for_command); throws DbfError when one is missing. The window is
// started (first record shown) but not yet shown.
EditorWindow* make_machine_editor(const std::string& form, WorkAreas& wa, QWidget* parent);

// Performance rate of the calculator in acres per hour: width (feet) x speed
// (miles per hour) x 5280 x efficiency (percent) / 100 / 43560.
double calc_rate(double width, double speed, double eff);

} // namespace tavo
