/*
 * Runs the order grids as menu commands: each opens its selection table, makes that work area
 * current and shows the dialog over it. A table that cannot be opened ends the command with a
 * message, before the current area is changed.
 */
#include "reports/ui/road_commands.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"

namespace tavo {

void run_order_grid(AppContext& ctx, OrderGridKind kind, const std::function<int(QDialog&)>& exec) {
    const OrderGridText& t = order_grid_text(kind);
    std::shared_ptr<Table> table;
    try {
        table = ctx.areas.open(t.area, work_table(ctx.state, t.table));
    } catch (const DbfError& e) {
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
        return;
    }
    ctx.areas.current = t.area;
    OrderGridDialog dlg(kind, table, ctx.mainWindow);
    install_help_key(&dlg, ctx.state.work_path, t.help);
    const int r = exec ? exec(dlg) : dlg.exec();
    // Only whichfmord closed without OK skips this: its table then stays open and its work area
    // stays current.
    if (r == QDialog::Accepted || kind != OrderGridKind::whichfmord)
        ctx.areas.closeAll();
}

void register_road_commands(CommandRegistry& reg) {
    reg.add("Budget Report Order", [](AppContext& ctx) { run_order_grid(ctx, OrderGridKind::whichtabord); });
    reg.add("Whole Farm Report Order",
            [](AppContext& ctx) { run_order_grid(ctx, OrderGridKind::whichfmord); });
    reg.add("Input Report Order", [](AppContext& ctx) { run_order_grid(ctx, OrderGridKind::whichapxord); });
}

} // namespace tavo
