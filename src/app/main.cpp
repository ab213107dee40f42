// The program's entry `tavow`: the headless start-up, the help pages, the
// commands of every area, then the main window and the wait for events until
// Exit.
#include "app/common/commands.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/startup.h"
#include "app/mainform.h"
#include "app/titlefit.h"
#include "datasets/dbf.h"
#include "datasets/usermessage.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavo"));
    // Windows are widened to show their whole title bar text.
    tavo::TitleFitter fitter;
    app.installEventFilter(&fitter);

    tavo::AppContext ctx;
    try {
        tavo::tavow_start(ctx.state, tavo::DriveMap::fromEnvironment());
    } catch (const tavo::AlreadyRunning& e) {
        // A second copy: it says so and ends, having touched nothing.
        tavo::inform(nullptr, e.what(), "TAVO v6.0", tavo::MsgIcon::Information);
        return 1;
    } catch (const std::exception& e) {
        tavo::inform(nullptr, tavo::error_text(e), "ERROR");
        return 1;
    }
    tavo::install_help_pages(ctx.state.work_path);

    tavo::CommandRegistry reg;
    tavo::register_input_commands(reg);
    tavo::register_budget_commands(reg);
    tavo::register_report_commands(reg);
    tavo::register_dataset_commands(reg);

    tavo::MainForm form(ctx, reg);
    // The program has one top-level window, so the application's outer
    // title stands beside the main window's caption in its title bar. It is
    // not set as the application's display name: that would be appended to
    // every dialog's and message box's own title.
    form.setWindowTitle(form.windowTitle() + QStringLiteral(" \u2014 Corvale Budget Generator v6.0"));
    // Centred on the screen, then maximised.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        QRect avail = s->availableGeometry();
        QSize size(avail.width() * 3 / 4, avail.height() * 3 / 4);
        form.resize(size);
        form.move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    form.showMaximized();
    return app.exec();
}
