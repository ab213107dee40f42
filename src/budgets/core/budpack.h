// Packing and renumbering of a budget set.
//
// Both rewrite several of the five budget tables. They never change a table
// in place: each table is copied to a hidden temporary in the set's folder,
// the copies are packed and re-keyed, and only when every copy is complete
// are the originals replaced, all together through replace_together()
// (datasets/replaceset.h): the set is either wholly as it was or wholly
// rewritten, also after a crash, which the next open of the set puts right.
#pragma once

#include "datasets/dbf.h"
#include "datasets/replaceset.h"

#include <memory>
#include <string>
#include <vector>

namespace tavo {

struct AppState;
class WorkAreas;

enum class RenumStatus {
    Renumbered, // keys rewritten
    Unchanged,  // every number already equal to its key and every link valid
    NoBudgets,  // "No Budgets"
    UsedTwice,  // "Budget Number Used Twice"
    NotOneToN,  // the new numbers are not exactly 1 to n
    Failed,     // a file failure, set left as it was (only renum_with_messages returns it; renum throws)
};

// `renum`: renumbers the budgets of the open budget set by the new numbers in
// `budnum` of `abud` (area 1). It opens `bbud`, `cbud`, `dbud` and `ebud` of
// the set in areas 2, 13, 14 and 16 without order, checks the numbers, and
// re-keys every child row and every `bdodbudid` (a row or link whose budget
// does not exist gets "   0"); then each budget's `budid` and `budnum` become
// its new key and `abud` is rewritten in key order. Rows marked deleted in
// `abud` are not budgets and are dropped by the rewrite. Refusals change no
// file. A file failure throws DbfError with the set left as it was.
// Afterwards area 1 holds `abud` in key order again.
RenumStatus renum(const AppState& st, WorkAreas& wa);

// The classic interface: `err` is set to 1 when renum refuses and is left
// unchanged otherwise.
RenumStatus renum(const AppState& st, WorkAreas& wa, int& err);

enum class CloseStatus {
    Packed,     // child tables packed, nothing renumbered
    Renumbered, // a budget had been deleted: abud packed and budgets renumbered
    Failed,     // a file failure: the set is as it was ("Error encountered while packing files")
};
struct CloseOutcome {
    CloseStatus status = CloseStatus::Packed;
    std::string error;    // the failure's text when Failed
    bool outside = false; // Failed because another program changed a table (error names it)
};

// The close steps of the budget editor as one rewrite: remove the rows marked
// deleted from the four child tables; when `packbuds` is "Y", also from
// `abud`, number the budgets by their row position and renumber (skipped when
// no budget is left). Catches file failures and reports them as Failed.
CloseOutcome close_budget_set(const AppState& st, WorkAreas& wa, bool packbuds);

} // namespace tavo
