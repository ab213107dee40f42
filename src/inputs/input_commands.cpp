// The "Inputs" bars of the seven simple editors. Each command opens the
// tables its editor needs in their work areas, then opens the editor as a
// modeless window tracked by the shell.
#include "app/common/commands.h"
#include "app/common/msgbox.h"
#include "inputs/input_editors.h"

namespace tavo {

namespace {

void run_input_editor(AppContext& ctx, const std::string& form) {
    try {
        open_for_command(ctx.state, ctx.areas, input_command_of(form));
        EditorWindow* w = make_input_editor(form, ctx.areas, ctx.mainWindow);
        if (w)
            show_editor(ctx, w);
    } catch (const DbfError& e) {
        inform(ctx.mainWindow, e.what(), "ERROR", MsgIcon::Stop);
    }
}

} // namespace

void register_input_commands(CommandRegistry& reg) {
    for (const char* form : {"param", "labor", "opnames", "opincats", "opinputs", "residual", "products"}) {
        std::string f = form;
        reg.add(input_command_of(f), [f](AppContext& ctx) { run_input_editor(ctx, f); });
    }
}

} // namespace tavo
