/*
 * Offers the whole-farm tables in a one-choice list, builds the chosen one and passes its layout
 * to the output step. The choice reaches wf_build through the marks that writeMarks stores in the
 * selection table, as the call itself takes just the state and the areas. Because build reopens
 * all tables, whichwftab_of finds the table anew at each use. The "Processing" label follows
 * setBusy during a run and is also handed to the sinks wrapper, which works with it during the
 * output step.
 */
#include "reports/ui/fwfselect.h"

#include "app/common/help.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "reports/reportlines.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"
#include "reports/wf_run.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {

// The selection table of the dialog: area 15, or the work folder's file when
// the area has been emptied or reused.
std::shared_ptr<Table> whichwftab_of(AppContext& ctx) {
    auto t = ctx.areas.at(area::whichwftab);
    // Area and file name must both fit, since another table may have taken the area; the case of
    // the name does not matter.
    if (t && upper(t->file().stem().string()) == "WHICHWFTAB")
        return t;
    return ctx.areas.open(area::whichwftab, work_table(ctx.state, "whichwftab"));
}

// Returns the label so that the caller can restyle it or tie it to a list as its heading.
QLabel* add_label(QWidget* parent, QLayout* into, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    into->addWidget(l);
    return l;
}

} // namespace

FwfSelectDialog::FwfSelectDialog(AppContext& ctx, QWidget* parent) : SelectDialog(ctx, parent) {
    setObjectName("fwfselect");
    setWindowTitle(QStringLiteral("Whole Farm Reports"));
    setModal(true);
    // A close box, no minimize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("helpTopic", help_topic::whole_farm_reports);
    install_help_key(this, ctx_.state.work_path, help_topic::whole_farm_reports);

    auto* top = new QVBoxLayout(this);
    add_label(this, top, "first", " * First , list the number of budget units for each Enterprise Budget  ");
    auto* through = new QHBoxLayout;
    add_label(this, through, "through", "   through the ");
    QLabel* wf = add_label(this, through, "wholefarm", "Whole Farm");
    // A copy is changed and set back, because a widget's font cannot be edited in place.
    QFont bold = wf->font();
    bold.setBold(true);
    wf->setFont(bold);
    add_label(this, through, "menubar", "main menu bar.");
    through->addStretch();
    top->addLayout(through);
    add_label(this, top, "then", "* Then select the Whole Farm Report  below.");

    QLabel* which = add_label(this, top, "whichreport", "Which Report ?");
    top->addWidget(makeList("yorn", QAbstractItemView::SingleSelection, which));

    auto* buttons = new QHBoxLayout;
    // Must precede the addWidget calls for ok_ and exit_ below.
    makeButtons();
    processing_ = new QLabel(QStringLiteral("Processing"), this);
    processing_->setObjectName("processing");
    processing_->setEnabled(false); // dimmed while the dialog waits
    buttons->addWidget(processing_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    top->addLayout(buttons);

    output = [this](AppContext& c, const std::string& layout) { return defaultOutput(c, layout); };

    fillList();
}

OutputResult FwfSelectDialog::defaultOutput(AppContext& c, const std::string& layout) {
    QtOutputSinks sinks(this, c.state.file_path, c.refresh);
    // Runs before the wrapping, so the hook adjusts the dialogs of the real sinks while the label
    // handling stays in force.
    if (prepareSinks)
        prepareSinks(sinks);
    ProcessingSinks wrapped(sinks, processing_);
    return run_output_step(c, wrapped, OutputForm::wfrepo_print, layout, c.output);
}

void FwfSelectDialog::fillList() {
    // Emptied first, so that a table that cannot be opened leaves no old titles to choose from.
    list_->clear();
    std::shared_ptr<Table> t;
    try {
        t = whichwftab_of(ctx_);
    } catch (const DbfError& e) {
        showError(e);
        return;
    }
    // Negative when no row is marked. The first row is then selected, so OK without a click runs
    // the first report; an empty list keeps the negative value.
    int chosen = fill_titles(*list_, *t, whichwftab_rows);
    // The marked row is shown again after a run; with no mark the list
    // opens on its first row.
    if (chosen < 0 && list_->count() > 0)
        chosen = 0;
    select_row(*list_, chosen);
}

bool FwfSelectDialog::writeMarks() {
    try {
        // The list's row count is passed along with the selection, so that unselected rows are
        // marked too.
        write_yorn_marks(*whichwftab_of(ctx_), selectedRows(), list_->count());
        return true;
    } catch (const DbfError& e) {
        showError(e);
        return false;
    }
}

void FwfSelectDialog::setBusy(bool busy) {
    // The label is dimmed before the base class ends the busy state and lit after it has begun, so
    // the base call cannot undo either setting.
    if (!busy)
        processing_->setEnabled(false);
    SelectDialog::setBusy(busy);
    if (busy) {
        processing_->setEnabled(true);
        // Paints the label immediately, since the synchronous build keeps the event loop from
        // doing it.
        processing_->repaint();
    }
}

bool FwfSelectDialog::startRun(const std::vector<int>&) {
    lastLayout_.clear();
    // Together with the empty layout this describes a run that produced nothing, until build
    // replaces both.
    lastResult_ = OutputResult::Cancelled;
    return true;
}

void FwfSelectDialog::build() {
    WfBuild b;
    try {
        // The tables are opened afresh for each report, with their orders.
        open_all(ctx_.state, ctx_.areas);
        b = wf_build(ctx_.state, ctx_.areas);
    } catch (const DbfError& e) {
        // Discards any partial result, so the test below finds nothing built and the output step
        // is skipped after the error is shown.
        b = WfBuild{};
        showError(e);
    }
    // Nothing chosen: nothing is built and no output choice is shown.
    if (b.built()) {
        // Stored even if no output function is set; lastResult_ then stays Cancelled.
        lastLayout_ = b.layout;
        if (output)
            lastResult_ = output(ctx_, lastLayout_);
    }
}

// The stored marks bring the selection back, so the rows handed in are not used.
void FwfSelectDialog::refill(const std::vector<int>&) { fillList(); }

// Has no handler of its own: a DbfError passes to the caller.
void FwfSelectDialog::clearMarks() { clear_marks(*whichwftab_of(ctx_)); }

void run_fwfselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    run_select_dialog<FwfSelectDialog>(
        ctx,
        [&] {
            open_all(ctx.state, ctx.areas);
            // A missing table becomes a DbfError here, before the row check dereferences it and
            // before the dialog's constructor fills its list.
            auto sel = ctx.areas.at(area::whichwftab);
            if (!sel)
                throw DbfError(work_table(ctx.state, "whichwftab"), "table is not open");
            require_rows(*sel, whichwftab_rows);
        },
        exec);
}

} // namespace tavo
