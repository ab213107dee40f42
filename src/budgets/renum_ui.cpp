/*
 * Runs renum() and turns its exceptions and refusals into message boxes, so callers need only look
 * at the returned status and err.
 */
#include "budgets/renum_ui.h"

#include "app/common/msgbox.h"
#include "datasets/usermessage.h"

namespace tavo {

RenumStatus renum_with_messages(QWidget* parent, const AppState& st, WorkAreas& wa, int& err) {
    RenumStatus s;
    try {
        // The TableChangedError handler stands before the general one, so a changed table is
        // reported with its own text instead of the fixed packing message.
        s = renum(st, wa, err);
    } catch (const TableChangedError& e) {
        err = 1;
        message(parent, MsgRequest{error_text(e), "TAVO v6.0", MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok});
        return RenumStatus::Failed;
    } catch (const DbfError&) {
        err = 1;
        message(parent, MsgRequest{"Error encountered while packing files", "TAVO v6.0", MsgIcon::None,
                                   MsgButtons::Ok, MsgAnswer::Ok});
        return RenumStatus::Failed;
    }
    // Other results pass without a message, and err keeps what renum() left in it.
    switch (s) {
    case RenumStatus::NoBudgets: inform(parent, "No Budgets", "ERROR", MsgIcon::Stop); break;
    case RenumStatus::UsedTwice: inform(parent, "Budget Number Used Twice", "ERROR", MsgIcon::Stop); break;
    case RenumStatus::NotOneToN:
        inform(parent, "New budget numbers must be 1 to n, each used once.", "ERROR", MsgIcon::Stop);
        break;
    default: break;
    }
    return s;
}

} // namespace tavo
