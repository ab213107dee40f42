/*
 * Lets the user combine several budgets with one table format, then builds that table and sends it
 * to the output step. Both choices are kept as marks in abud and whichtab, which writeMarks stores
 * and build reads back through prnttabs and bud_build. Building reopens the tables and refill
 * closes them all, so methods that need the two selection tables call openTables first and fetch
 * them from their areas again. run_budselect prepares the tables, resets the budget marks and
 * supplies the file-name question for the spreadsheet summary before the dialog is run.
 */
#include "reports/ui/budreports.h"
#include "reports/ui/outputdialogs.h"

#include "app/common/gridfit.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/command_opens.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "reports/reportlines.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"
#include "reports/ui/selectdialog.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

namespace {

constexpr int budget_rows_shown = 10; // the budget list's height in rows, at least

QLabel* make_label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

// abud records in budget-number order (the order of area 1, else physical).
std::vector<int> abud_records(const AppContext& ctx) {
    if (auto o = ctx.areas.order(area::abud))
        return o->recs();
    if (auto t = ctx.areas.at(area::abud))
        return t->scan();
    // With nothing open the result is empty, so the loop in fillLists does not touch its table
    // pointer.
    return {};
}

} // namespace

BudSelectDialog::BudSelectDialog(AppContext& ctx, QWidget* parent) : SelectDialog(ctx, parent) {
    setObjectName("budselect");
    setWindowTitle(QStringLiteral("Budget Reports"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("helpTopic", help_topic::budget_reports);
    install_help_key(this, ctx_.state.work_path, help_topic::budget_reports);

    auto* grid = new QGridLayout(this);
    QLabel* whichBud = make_label(this, "whichbudgets", "Which Budgets ?");
    makeList("budnum", QAbstractItemView::ExtendedSelection, whichBud);
    list_->setUniformItemSizes(true); // thousands of rows, all one line high
    QLabel* whichRep = make_label(this, "whichreport", "Which Report ?");
    reports_ = addList("yorn", QAbstractItemView::SingleSelection, whichRep);

    // Headings and lists stack in column 0, the hint words stand beside the budget list in column
    // 1, and the last two rows span both columns.
    grid->addWidget(whichBud, 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addWidget(whichRep, 2, 0);
    grid->addWidget(reports_, 3, 0);

    auto* side = new QVBoxLayout;
    side->addWidget(make_label(this, "select", "Select"));
    side->addWidget(make_label(this, "oneormore", "one or more"));
    side->addWidget(make_label(this, "budgetsand", "Budgets and"));
    side->addWidget(make_label(this, "one", "one"));
    side->addWidget(make_label(this, "report", "Report."));
    side->addStretch();
    grid->addLayout(side, 1, 1);

    grid->addWidget(make_label(this, "holdctrl",
                               "Hold down Ctrl  and click budget name to select multiple budgets."),
                    4, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    processing_ = make_label(this, "processing", "Processing");
    processing_->setEnabled(false); // greyed while the dialog waits
    makeButtons("continue", "Continue");
    buttons->addWidget(processing_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    grid->addLayout(buttons, 5, 0, 1, 2);

    output = [this](AppContext& c, const std::string& layout) { return defaultOutput(c, layout); };

    // Comes last because it fills list_ and reports_, which must both exist by now.
    fillLists();
}

OutputResult BudSelectDialog::defaultOutput(AppContext& c, const std::string& layout) {
    QtOutputSinks sinks(this, c.state.file_path, c.refresh);
    // The hook sees the plain sinks before they are wrapped, so a caller can adjust their dialogs
    // and still keep the handling of the "Processing" label.
    if (prepareSinks)
        prepareSinks(sinks);
    ProcessingSinks wrapped(sinks, processing_);
    return run_output_step(c, wrapped, OutputForm::repo_print, layout, c.output);
}

void BudSelectDialog::openTables() {
    auto t = ctx_.areas.at(area::whichtab);
    auto a = ctx_.areas.at(area::abud);
    // Both areas must hold the expected files, compared without regard to case, and abud must have
    // its order, or the budgets would be listed in physical order. If one condition fails, the
    // command's whole set of tables is opened again.
    const bool ok = t && a && upper(t->file().stem().string()) == "WHICHTAB" &&
                    upper(a->file().stem().string()) == "ABUD" && ctx_.areas.order(area::abud);
    if (!ok)
        open_for_command(ctx_.state, ctx_.areas, CommandId::BudgetReports);
}

void BudSelectDialog::fillLists() {
    list_->clear();
    reports_->clear();
    try {
        openTables();
        auto a = ctx_.areas.at(area::abud);
        const std::vector<int> recs = abud_records(ctx_);
        // Runs parallel to the list rows, since items are appended in the order of recs: with recs
        // 7, 3 row 0 is record 7 and marked[0] is that record's mark.
        std::vector<char> marked(recs.size(), 0);
        for (std::size_t i = 0; i < recs.size(); ++i) {
            const int rec = recs[i];
            // For example "101", "Corn" and "Irrigated" give "101 Corn, Irrigated"; an empty
            // second title leaves the comma at the end.
            const std::string text = a->str(rec, "budid") + " " + trim(a->str(rec, "title1")) + ", " +
                                     trim(a->str(rec, "title2"));
            auto* item = new QListWidgetItem(QString::fromStdString(text), list_);
            // A row's position differs from its record number when an order is in use, so the item
            // carries the record for writeMarks.
            item->setData(Qt::UserRole, rec);
            // A budnum of "1" counts as marked, "0" does not.
            marked[i] = numval(a->str(rec, "budnum")) > 0;
        }
        // The marks of the last run are shown again, all in one selection.
        set_selected_rows(*list_, marked);
        select_row(*reports_, fill_titles(*reports_, *ctx_.areas.at(area::whichtab), whichtab_rows));
        // Follows the filling because the list heights depend on the row counts.
        fitLists();
    } catch (const DbfError& e) {
        showError(e);
    }
}

void BudSelectDialog::fitLists() {
    // Whole budget titles where the screen allows, and every report row
    // without scrolling.
    QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    // Three quarters of the usable screen width, so 1440 on a screen 1920 wide; without any screen
    // a fixed limit is used.
    const int maxWidth = sc ? sc->availableGeometry().width() * 3 / 4 : 1000;
    // The budget list is fitted to at most ten rows: 4 budgets give 4 rows, 500 give 10 and
    // scrolling.
    fit_list(*list_, std::min(list_->count(), budget_rows_shown), maxWidth);
    fit_list(*reports_, reports_->count(), maxWidth);
}

bool BudSelectDialog::writeMarks() {
    try {
        openTables();
        auto a = ctx_.areas.at(area::abud);
        const std::vector<char> on = selected_flags(*list_);
        for (int i = 0; i < list_->count(); ++i) {
            const int rec = list_->item(i)->data(Qt::UserRole).toInt();
            const char* mark = on[static_cast<std::size_t>(i)] ? "1" : "0";
            // Writes just the records whose mark changes. An unselected budget still holding "N"
            // from clearMarks becomes "0" here.
            if (trim(a->str(rec, "budnum")) != mark)
                a->setStr(rec, "budnum", mark);
        }
        // Holds zero-based row positions, so a selection on the third report gives the single
        // entry 2.
        std::vector<int> chosen;
        const std::vector<char> report = selected_flags(*reports_);
        for (std::size_t i = 0; i < report.size(); ++i)
            if (report[i])
                chosen.push_back(static_cast<int>(i));
        write_yorn_marks(*ctx_.areas.at(area::whichtab), chosen, reports_->count());
        return true;
    } catch (const DbfError& e) {
        showError(e);
        return false;
    }
}

// The base class does not know the second list, so it is locked and released here together with
// the base's own controls.
void BudSelectDialog::setBusy(bool busy) {
    // "Processing" is lit while a run and its output are under way.
    if (!busy)
        processing_->setEnabled(false);
    SelectDialog::setBusy(busy);
    reports_->setEnabled(!busy);
    if (busy) {
        processing_->setEnabled(true);
        // Draws the lit label at once; the run that follows works synchronously and would hold up
        // an ordinary paint event.
        processing_->repaint();
    }
}

bool BudSelectDialog::startRun(const std::vector<int>&) {
    lastLayout_.clear();
    // Stays the result when the run ends without reaching the output step, for example when no
    // table is chosen or the build fails.
    lastResult_ = OutputResult::Cancelled;
    ctx_.state.budget_run = 1;
    return true;
}

void BudSelectDialog::build() {
    BudgetTabs tabs;
    bool chosen = false;
    try {
        prnttabs(*ctx_.areas.at(area::whichtab), tabs);
        // Rows of BudgetTabs are numbered from 1, so the last index is included; one positive row
        // is enough.
        for (int n = 1; n <= BudgetTabs::rows; ++n)
            if (tabs.row(n) > 0)
                chosen = true;
    } catch (const DbfError& e) {
        showError(e);
        return;
    }
    // Checked before open_all, so a run without a table format ends without reopening anything.
    if (!chosen) {
        inform(this, no_table_msg, "ERROR", MsgIcon::Stop);
        return;
    }
    // Declared outside the try block because its fields decide the output below; the error path
    // returns before they are read.
    BudBuild b;
    try {
        open_all(ctx_.state, ctx_.areas);
        b = bud_build(ctx_.state, ctx_.areas, askXlsName);
    } catch (const DbfError& e) {
        showError(e);
        return;
    }
    // There are three outcomes: a layout goes to the output step, a summary without a file-name
    // question gets the notice, and a summary with askXlsName set needs nothing more here.
    if (b.needsOutput()) {
        lastLayout_ = b.layout;
        if (output)
            lastResult_ = output(ctx_, lastLayout_);
    } else if (b.summary && !askXlsName) {
        inform(this, summary_unavailable_msg, "Budget Reports", MsgIcon::Information);
    }
}

void BudSelectDialog::refill(const std::vector<int>&) {
    // Every table is closed and the lists are rebuilt from abud and whichtab.
    ctx_.areas.closeAll();
    // The emptied areas fail the check in openTables, which opens the tables again. The selection
    // comes from the stored marks, so the row argument is unused.
    fillLists();
}

void BudSelectDialog::clearMarks() {
    openTables();
    auto a = ctx_.areas.at(area::abud);
    // Goes by record number from 1 to recCount and not through the order, so the reset does not
    // depend on what the order contains. Store errors go to the caller.
    for (int rec = 1; rec <= a->recCount(); ++rec)
        if (a->str(rec, "budnum") != "N")
            a->setStr(rec, "budnum", "N");
    clear_marks(*ctx_.areas.at(area::whichtab));
}

void run_budselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    const bool opened = open_select_tables(ctx, [&ctx] {
        open_for_command(ctx.state, ctx.areas, CommandId::BudgetReports);
        auto sel = ctx.areas.at(area::whichtab);
        auto a = ctx.areas.at(area::abud);
        if (!sel)
            throw DbfError(work_table(ctx.state, "whichtab"), "table is not open");
        if (!a)
            throw DbfError(budget_table(ctx.state, "abud"), "table is not open");
        // Checked before the loop below, so a whichtab with the wrong rows leaves the budget marks
        // untouched.
        require_rows(*sel, whichtab_rows);
        // Opening the dialog clears the budget marks.
        for (int rec = 1; rec <= a->recCount(); ++rec)
            if (trim(a->str(rec, "budnum")) != "0")
                a->setStr(rec, "budnum", "0");
    });
    // The dialog's constructor reads these tables, so it must not be created when opening them
    // failed.
    if (!opened)
        return;
    BudSelectDialog dlg(ctx, ctx.mainWindow);
    // The spreadsheet cost summary asks for its file name with the twin of
    // the print-to-file dialog; Cancel writes no workbook.
    dlg.askXlsName = [&ctx, &dlg]() -> std::optional<std::string> {
        PrintToFileDialog ask(ctx.state.file_path, ctx.refresh, &dlg,
                              PrintFileFace{"printtoxlsfile", "Print To File", ".xls"});
        ask.exec();
        auto name = ask.fileName();
        if (name) {
            std::string typed = *name;
            // Takes a lower-case ".xls" off the remembered name: "costs.xls" is kept as "costs",
            // while a bare ".xls" stays whole because something must remain before the extension.
            // The name returned to the build is not shortened, and after Cancel the remembered
            // name does not change.
            if (typed.size() > 4 && typed.compare(typed.size() - 4, 4, ".xls") == 0)
                typed.resize(typed.size() - 4);
            ctx.output.printfilename = typed;
        }
        return name;
    };
    exec_select_dialog(dlg, exec);
}

} // namespace tavo
