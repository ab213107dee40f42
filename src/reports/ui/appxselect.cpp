/*
 * Puts the titles of a selection table in a one-choice list and turns the chosen row into a report
 * for the output step. The choice travels through the table: writeMarks stores the list's
 * selection as marks, and build passes appx_run just the state and the areas. The table is looked
 * up through whichappx_of at each use, because build reopens the tables between one use and the
 * next. Store errors in filling, marking and building are shown in the dialog, while clearMarks
 * lets them out to its caller.
 */
#include "reports/ui/appxselect.h"

#include "app/common/help.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "reports/inrep_print.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// The selection table of the dialog: area 16, or the work folder's file
// when the area has been emptied.
std::shared_ptr<Table> whichappx_of(AppContext& ctx) {
    auto t = ctx.areas.at(area::whichappx);
    // An open area does not prove which table it holds, so the file's stem is compared too.
    if (t && t->file().stem().string() == "whichappx")
        return t;
    return ctx.areas.open(area::whichappx, work_table(ctx.state, "whichappx"));
}

} // namespace

AppxSelectDialog::AppxSelectDialog(AppContext& ctx, QWidget* parent) : SelectDialog(ctx, parent) {
    setObjectName("appxselect");
    setWindowTitle(QStringLiteral("Input Reports"));
    setModal(true);
    // No close box and no minimize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("helpTopic", help_topic::input_reports);
    install_help_key(this, ctx_.state.work_path, help_topic::input_reports);

    auto* top = new QVBoxLayout(this);
    auto* which = new QLabel(QStringLiteral("Which Report ?"), this);
    which->setObjectName("whichreport");
    top->addWidget(which);

    top->addWidget(makeList("yorn", QAbstractItemView::SingleSelection, which));

    auto* hint = new QLabel(QStringLiteral("Select the Input Report that you want."), this);
    hint->setObjectName("selecthint");
    top->addWidget(hint);

    // Has to come before the row below, which places ok_ and exit_.
    makeButtons();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    buttons->addStretch();
    top->addLayout(buttons);

    // Set in the constructor so that a caller can replace it before the dialog runs; build also
    // accepts an empty function and then skips the output.
    output = [this](AppContext& c, const std::string& layout) {
        return run_output_step(this, c, OutputForm::appxrepo_print, layout, c.output);
    };

    fillList();
}

void AppxSelectDialog::fillList() {
    // Cleared before the table is opened, so a store error leaves an empty list and not stale
    // titles.
    list_->clear();
    std::shared_ptr<Table> t;
    try {
        t = whichappx_of(ctx_);
    } catch (const DbfError& e) {
        showError(e);
        return;
    }
    // A table holds one mark after an OK; the first one is shown.
    select_row(*list_, fill_titles(*list_, *t, whichappx_rows));
}

bool AppxSelectDialog::writeMarks() {
    try {
        write_yorn_marks(*whichappx_of(ctx_), selectedRows(), list_->count());
        return true;
    } catch (const DbfError& e) {
        showError(e);
        return false;
    }
}

bool AppxSelectDialog::startRun(const std::vector<int>&) {
    // Forgets the previous layout first, so a run that fails in open_appx cannot report or print
    // the earlier report.
    lastLayout_.clear();
    return true;
}

void AppxSelectDialog::build() {
    try {
        // The tables are opened afresh for each report, with their orders.
        open_appx(ctx_.state, ctx_.areas);
        lastLayout_ = appx_run(ctx_.state, ctx_.areas);
    } catch (const DbfError& e) {
        // An empty layout also makes the test below skip the output step after an error.
        lastLayout_.clear();
        showError(e);
    }
    // Nothing chosen: nothing is built and no output choice is shown.
    if (!lastLayout_.empty() && output)
        output(ctx_, lastLayout_);
}

void AppxSelectDialog::refill(const std::vector<int>&) {
    // The row argument is not needed: writeMarks has stored the choice, and fillList selects the
    // row from the marks.
    fillList();
    list_->setFocus();
}

void AppxSelectDialog::clearMarks() { clear_marks(*whichappx_of(ctx_)); }

void run_appxselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    run_select_dialog<AppxSelectDialog>(
        ctx,
        [&] {
            open_appx(ctx.state, ctx.areas);
            // The area is tested before it is dereferenced for the row check; a missing table is
            // reported as a DbfError like other store errors.
            auto sel = ctx.areas.at(area::whichappx);
            if (!sel)
                throw DbfError(work_table(ctx.state, "whichappx"), "table is not open");
            require_rows(*sel, whichappx_rows);
        },
        exec);
}

} // namespace tavo
