#include "reports/ui/budreports.h"
#include "reports/ui/outputdialogs.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/command_opens.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "reports/reportlines.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

namespace {

constexpr int budselect_help = 530;

// The output step's dialogs with "Processing" dimmed while the output choice
// is shown and lit while the chosen output is produced.
class ProcessingSinks : public OutputSinks {
public:
    ProcessingSinks(QtOutputSinks& inner, QLabel* processing) : inner_(inner), label_(processing) {}
    int choose(OutputForm form) override {
        label_->setEnabled(false);
        const int loc = inner_.choose(form);
        label_->setEnabled(true);
        label_->repaint();
        return loc;
    }
    bool print(const std::vector<ReportLine>& l, const ReportLayout& lay) override {
        return inner_.print(l, lay);
    }
    void preview(const std::vector<ReportLine>& l, const ReportLayout& lay) override {
        inner_.preview(l, lay);
    }
    std::optional<std::string> fileName() override { return inner_.fileName(); }
    bool writeFile(const std::filesystem::path& f, const std::string& text) override {
        return inner_.writeFile(f, text);
    }

private:
    QtOutputSinks& inner_;
    QLabel* label_;
};

QLabel* make_label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    return l;
}

// abud records in budget-number order (the order of area 1, else physical).
std::vector<int> abud_records(const AppContext& ctx) {
    if (auto o = ctx.areas.order(area::abud)) return o->recs();
    if (auto t = ctx.areas.at(area::abud)) return t->scan();
    return {};
}

} // namespace

BudSelectDialog::BudSelectDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("budselect");
    setWindowTitle(QStringLiteral("Budget Reports"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setProperty("helpTopic", budselect_help);
    install_help_key(this, ctx_.state.work_path, budselect_help);

    auto* grid = new QGridLayout(this);
    QLabel* whichBud = make_label(this, "whichbudgets", "Which Budgets ?");
    budgets_ = new QListWidget(this);
    budgets_->setObjectName("budnum");
    budgets_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    whichBud->setBuddy(budgets_);
    QLabel* whichRep = make_label(this, "whichreport", "Which Report ?");
    reports_ = new QListWidget(this);
    reports_->setObjectName("yorn");
    reports_->setSelectionMode(QAbstractItemView::SingleSelection);
    whichRep->setBuddy(reports_);
    budgets_->installEventFilter(this);
    reports_->installEventFilter(this);

    grid->addWidget(whichBud, 0, 0);
    grid->addWidget(budgets_, 1, 0);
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
    continue_ = new QPushButton(QStringLiteral("Continue"), this);
    continue_->setObjectName("continue");
    continue_->setAutoDefault(false);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    exit_->setObjectName("exit");
    exit_->setAutoDefault(false);
    buttons->addWidget(processing_);
    buttons->addStretch();
    buttons->addWidget(continue_);
    buttons->addWidget(exit_);
    grid->addLayout(buttons, 5, 0, 1, 2);

    connect(continue_, &QPushButton::clicked, this, [this] { proceed(); });
    connect(exit_, &QPushButton::clicked, this, [this] { exitDialog(); });

    output = [this](AppContext& c, const std::string& layout) { return defaultOutput(c, layout); };

    fillLists();
}

OutputResult BudSelectDialog::defaultOutput(AppContext& c, const std::string& layout) {
    QtOutputSinks sinks(this, c.state.file_path, c.refresh);
    if (prepareSinks) prepareSinks(sinks);
    ProcessingSinks wrapped(sinks, processing_);
    return run_output_step(c, wrapped, OutputForm::repo_print, layout, c.output);
}

void BudSelectDialog::openTables() {
    auto t = ctx_.areas.at(area::whichtab);
    auto a = ctx_.areas.at(area::abud);
    const bool ok = t && a && upper(t->file().stem().string()) == "WHICHTAB" &&
                    upper(a->file().stem().string()) == "ABUD" && ctx_.areas.order(area::abud);
    if (!ok) open_for_command(ctx_.state, ctx_.areas, CommandId::BudgetReports);
}

void BudSelectDialog::fillLists() {
    budgets_->clear();
    reports_->clear();
    try {
        openTables();
        auto a = ctx_.areas.at(area::abud);
        for (int rec : abud_records(ctx_)) {
            const std::string text = a->str(rec, "budid") + " " + trim(a->str(rec, "title1")) +
                                     ", " + trim(a->str(rec, "title2"));
            auto* item = new QListWidgetItem(QString::fromStdString(text), budgets_);
            item->setData(Qt::UserRole, rec);
            // The marks of the last run are shown again.
            item->setSelected(numval(a->str(rec, "budnum")) > 0);
        }
        auto t = ctx_.areas.at(area::whichtab);
        const int rows = std::min(t->recCount(), whichtab_rows);
        for (int rec = 1; rec <= rows; ++rec) {
            auto* item = new QListWidgetItem(QString::fromStdString(t->str(rec, "title")), reports_);
            if (upper(trim(t->str(rec, "yorn"))) == "Y") {
                reports_->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
    }
}

bool BudSelectDialog::writeMarks() {
    try {
        openTables();
        auto a = ctx_.areas.at(area::abud);
        for (int i = 0; i < budgets_->count(); ++i) {
            QListWidgetItem* item = budgets_->item(i);
            const int rec = item->data(Qt::UserRole).toInt();
            const char* mark = item->isSelected() ? "1" : "0";
            if (trim(a->str(rec, "budnum")) != mark) a->setStr(rec, "budnum", mark);
        }
        auto t = ctx_.areas.at(area::whichtab);
        const int rows = std::min(t->recCount(), reports_->count());
        for (int rec = 1; rec <= rows; ++rec) {
            const char* yorn = reports_->item(rec - 1)->isSelected() ? "Y" : "N";
            if (t->str(rec, "yorn") != yorn) t->setStr(rec, "yorn", yorn);
        }
        return true;
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
        return false;
    }
}

void BudSelectDialog::setBusy(bool busy) {
    continue_->setEnabled(!busy);
    exit_->setEnabled(!busy);
    budgets_->setEnabled(!busy);
    reports_->setEnabled(!busy);
}

void BudSelectDialog::proceed() {
    // While a run is under way the buttons are disabled and a second press
    // starts nothing.
    if (running_ || ended_) return;
    running_ = true;
    setBusy(true);
    processing_->setEnabled(true);
    processing_->repaint();
    lastLayout_.clear();
    lastResult_ = OutputResult::Cancelled;
    ctx_.state.budget_run = 1;

    if (writeMarks()) {
        BudgetTabs tabs;
        bool chosen = false, readable = true;
        try {
            prnttabs(*ctx_.areas.at(area::whichtab), tabs);
            for (int n = 1; n <= BudgetTabs::rows; ++n)
                if (tabs.row(n) > 0) chosen = true;
        } catch (const DbfError& e) {
            inform(this, e.what(), "ERROR");
            readable = false;
        }
        if (!readable) {
            // the message has been shown
        } else if (!chosen) {
            inform(this, no_table_msg, "ERROR", MsgIcon::Stop);
        } else {
            BudBuild b;
            bool built = false;
            try {
                open_all(ctx_.state, ctx_.areas);
                b = bud_build(ctx_.state, ctx_.areas, askXlsName);
                built = true;
            } catch (const DbfError& e) {
                inform(this, e.what(), "ERROR");
            }
            if (built) {
                if (b.needsOutput()) {
                    lastLayout_ = b.layout;
                    if (output) lastResult_ = output(ctx_, lastLayout_);
                } else if (b.summary && !askXlsName) {
                    inform(this, summary_unavailable_msg, "Budget Reports", MsgIcon::Information);
                }
            }
        }
    }
    // Every table is closed and the lists are rebuilt from abud and whichtab.
    ctx_.areas.closeAll();
    fillLists();
    processing_->setEnabled(false);
    setBusy(false);
    budgets_->setFocus();
    update();
    running_ = false;
}

void BudSelectDialog::exitDialog() {
    if (running_ || ended_) return;
    ended_ = true;
    try {
        openTables();
        auto a = ctx_.areas.at(area::abud);
        for (int rec = 1; rec <= a->recCount(); ++rec)
            if (a->str(rec, "budnum") != "N") a->setStr(rec, "budnum", "N");
        clear_marks(*ctx_.areas.at(area::whichtab));
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
    }
    ctx_.areas.closeAll();
    QDialog::reject();
}

void BudSelectDialog::reject() {
    if (running_) return;
    exitDialog();
}

void BudSelectDialog::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    exitDialog();
    e->accept();
}

bool BudSelectDialog::eventFilter(QObject* o, QEvent* e) {
    // Leaving a list writes its marks; Continue writes them again from the
    // selections, so it never depends on a focus change.
    if ((o == budgets_ || o == reports_) && e->type() == QEvent::FocusOut && !running_ && !ended_)
        writeMarks();
    return QDialog::eventFilter(o, e);
}

void run_budselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    try {
        open_for_command(ctx.state, ctx.areas, CommandId::BudgetReports);
        auto sel = ctx.areas.at(area::whichtab);
        auto a = ctx.areas.at(area::abud);
        if (!sel) throw DbfError(work_table(ctx.state, "whichtab"), "table is not open");
        if (!a) throw DbfError(budget_table(ctx.state, "abud"), "table is not open");
        require_rows(*sel, whichtab_rows);
        // Opening the dialog clears the budget marks.
        for (int rec = 1; rec <= a->recCount(); ++rec)
            if (trim(a->str(rec, "budnum")) != "0") a->setStr(rec, "budnum", "0");
    } catch (const DbfError& e) {
        ctx.areas.closeAll();
        inform(ctx.mainWindow, e.what(), "ERROR");
        return;
    }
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
            if (typed.size() > 4 && typed.compare(typed.size() - 4, 4, ".xls") == 0) typed.resize(typed.size() - 4);
            ctx.output.printfilename = typed;
        }
        return name;
    };
    if (exec)
        exec(dlg);
    else
        dlg.exec();
    // However the dialog ended, its marks go back to "N" and the tables
    // are closed (nothing happens when Exit has done so already).
    dlg.exitDialog();
}

} // namespace tavo
