// The Files menu's Combine, Import v5.x and Delete commands. The shell has
// already closed every open editor (and, for Import and Delete, every table;
// a Delete bar also closes the set of its kind) when these run.
#include "app/combform.h"
#include "app/common/commands.h"
#include "app/delsetform.h"
#include "app/ximpform.h"

namespace tavo {

void register_dataset_commands(CommandRegistry& reg) {
    reg.add("Combine:Budget Data Sets", [](AppContext& ctx) {
        CombForm dlg(ctx, ctx.mainWindow);
        dlg.exec();
    });
    reg.add("Import:Input Data Set", [](AppContext& ctx) {
        XimpForm dlg(ctx, SetKind::Input, ctx.mainWindow);
        dlg.exec();
    });
    reg.add("Import:Budget Data Set", [](AppContext& ctx) {
        XimpForm dlg(ctx, SetKind::Budget, ctx.mainWindow);
        dlg.exec();
    });
    reg.add("Delete:Input Data Sets", [](AppContext& ctx) {
        DelSetForm dlg(ctx, SetKind::Input, ctx.mainWindow);
        dlg.exec();
    });
    reg.add("Delete:Budget Data Sets", [](AppContext& ctx) {
        DelSetForm dlg(ctx, SetKind::Budget, ctx.mainWindow);
        dlg.exec();
    });
}

} // namespace tavo
