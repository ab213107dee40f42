// The "Inputs" bars of the eleven editors and the "Browse/Undelete Input
// Files..." bars. Each command opens the tables its form needs in their work
// areas, then opens the editor as a modeless window tracked by the shell, or
// runs the browse/undelete form modally.
#include "app/common/commands.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/inputtables.h"
#include "datasets/usermessage.h"
#include "inputs/input_editors.h"
#include "inputs/input_opens.h"
#include "inputs/undelete.h"

#include <QApplication>
#include <QWidget>

#include <memory>

namespace tavo {

namespace {

// The editor of `form` when one is open already.
EditorWindow* open_editor(const AppContext& ctx, const std::string& form) {
    const QString name = QString::fromStdString(form);
    const QList<QWidget*> windows = ctx.mainWindow
                                        ? ctx.mainWindow->findChildren<QWidget*>(name,
                                                                                 Qt::FindDirectChildrenOnly)
                                        : QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (auto* e = qobject_cast<EditorWindow*>(w); e && e->objectName() == name && e->isVisible())
            return e;
    return nullptr;
}

void run_input_editor(AppContext& ctx, const std::string& form) {
    // One editor per table: its bar brings the open one to the front rather
    // than a second copy that would not see the first one's edits.
    if (EditorWindow* open = open_editor(ctx, form)) {
        open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    try {
        open_for_command(ctx.state, ctx.areas, editor_opens(form));
        EditorWindow* w = make_input_editor(form, ctx.areas, ctx.mainWindow);
        if (w)
            show_editor(ctx, w);
    } catch (const DbfError& e) {
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
    }
}

void run_undelete(AppContext& ctx, const std::string& bar) {
    try {
        open_for_command(ctx.state, ctx.areas, browse_opens(bar));
        std::unique_ptr<UndeleteForm> f(make_undelete_form(bar, ctx.areas, ctx.mainWindow));
        if (!f)
            return;
        install_help_key(f.get(), ctx.state.work_path, help_topic::browse_undelete);
        f->exec();
    } catch (const DbfError& e) {
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
    }
}

} // namespace

void register_input_commands(CommandRegistry& reg) {
    for (const auto& t : input_tables) {
        std::string f = t.form;
        reg.add(t.title, [f](AppContext& ctx) { run_input_editor(ctx, f); });
    }
    for (const auto& d : undelete_defs()) {
        std::string bar = d.bar;
        reg.add("Browse:" + bar, [bar](AppContext& ctx) { run_undelete(ctx, bar); });
    }
}

} // namespace tavo
