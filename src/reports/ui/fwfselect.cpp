#include "reports/ui/fwfselect.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "reports/reportlines.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"
#include "reports/wf_run.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

namespace {

constexpr int fwfselect_help = 540;

// The selection table of the dialog: area 15, or the work folder's file when
// the area has been emptied or reused.
std::shared_ptr<Table> whichwftab_of(AppContext& ctx) {
    auto t = ctx.areas.at(area::whichwftab);
    if (t && upper(t->file().stem().string()) == "WHICHWFTAB") return t;
    return ctx.areas.open(area::whichwftab, work_table(ctx.state, "whichwftab"));
}

bool marked(const Table& t, int rec) { return upper(trim(t.str(rec, "yorn"))) == "Y"; }

// The output step's dialogs with "Processing" dimmed while the output choice
// is shown and lit again while the chosen output is produced.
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

QLabel* add_label(QWidget* parent, QLayout* into, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(name);
    into->addWidget(l);
    return l;
}

} // namespace

FwfSelectDialog::FwfSelectDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("fwfselect");
    setWindowTitle(QStringLiteral("Whole Farm Reports"));
    setModal(true);
    // A close box, no minimize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setProperty("helpTopic", fwfselect_help);
    install_help_key(this, ctx_.state.work_path, fwfselect_help);

    auto* top = new QVBoxLayout(this);
    add_label(this, top, "first",
              " * First , list the number of budget units for each Enterprise Budget  ");
    auto* through = new QHBoxLayout;
    add_label(this, through, "through", "   through the ");
    QLabel* wf = add_label(this, through, "wholefarm", "Whole Farm");
    QFont bold = wf->font();
    bold.setBold(true);
    wf->setFont(bold);
    add_label(this, through, "menubar", "main menu bar.");
    through->addStretch();
    top->addLayout(through);
    add_label(this, top, "then", "* Then select the Whole Farm Report  below.");

    QLabel* which = add_label(this, top, "whichreport", "Which Report ?");
    list_ = new QListWidget(this);
    list_->setObjectName("yorn");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->installEventFilter(this);
    which->setBuddy(list_);
    top->addWidget(list_);

    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName("ok");
    ok_->setAutoDefault(false);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    exit_->setObjectName("exit");
    exit_->setAutoDefault(false);
    processing_ = new QLabel(QStringLiteral("Processing"), this);
    processing_->setObjectName("processing");
    processing_->setEnabled(false); // dimmed while the dialog waits
    buttons->addWidget(processing_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    top->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
    connect(exit_, &QPushButton::clicked, this, [this] { exitDialog(); });

    output = [this](AppContext& c, const std::string& layout) { return defaultOutput(c, layout); };

    fillList();
}

OutputResult FwfSelectDialog::defaultOutput(AppContext& c, const std::string& layout) {
    QtOutputSinks sinks(this, c.state.file_path, c.refresh);
    if (prepareSinks) prepareSinks(sinks);
    ProcessingSinks wrapped(sinks, processing_);
    return run_output_step(c, wrapped, OutputForm::wfrepo_print, layout, c.output);
}

void FwfSelectDialog::fillList() {
    list_->clear();
    std::shared_ptr<Table> t;
    try {
        t = whichwftab_of(ctx_);
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
        return;
    }
    const int rows = std::min(t->recCount(), whichwftab_rows);
    QListWidgetItem* chosen = nullptr;
    for (int rec = 1; rec <= rows; ++rec) {
        auto* item = new QListWidgetItem(QString::fromStdString(t->str(rec, "title")), list_);
        if (!chosen && marked(*t, rec)) chosen = item;
    }
    // The marked row is shown again after a run; with no mark the list
    // opens on its first row.
    if (!chosen && list_->count() > 0) chosen = list_->item(0);
    if (chosen) {
        list_->setCurrentItem(chosen);
        chosen->setSelected(true);
    }
}

bool FwfSelectDialog::writeMarks() {
    try {
        auto t = whichwftab_of(ctx_);
        const int rows = std::min(t->recCount(), list_->count());
        for (int rec = 1; rec <= rows; ++rec) {
            const char* yorn = list_->item(rec - 1)->isSelected() ? "Y" : "N";
            if (t->str(rec, "yorn") != yorn) t->setStr(rec, "yorn", yorn);
        }
        return true;
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
        return false;
    }
}

void FwfSelectDialog::setBusy(bool busy) {
    ok_->setEnabled(!busy);
    exit_->setEnabled(!busy);
    list_->setEnabled(!busy);
}

void FwfSelectDialog::ok() {
    if (running_ || ended_) return;
    running_ = true;
    setBusy(true);
    processing_->setEnabled(true);
    processing_->repaint();
    lastLayout_.clear();
    lastResult_ = OutputResult::Cancelled;
    if (writeMarks()) {
        WfBuild b;
        try {
            // The tables are opened afresh for each report, with their orders.
            open_all(ctx_.state, ctx_.areas);
            b = wf_build(ctx_.state, ctx_.areas);
        } catch (const DbfError& e) {
            b = WfBuild{};
            inform(this, e.what(), "ERROR");
        }
        // Nothing chosen: nothing is built and no output choice is shown.
        if (b.built()) {
            lastLayout_ = b.layout;
            if (output) lastResult_ = output(ctx_, lastLayout_);
        }
    }
    processing_->setEnabled(false);
    setBusy(false);
    fillList();
    list_->setFocus();
    running_ = false;
}

void FwfSelectDialog::exitDialog() {
    if (running_ || ended_) return;
    ended_ = true;
    try {
        clear_marks(*whichwftab_of(ctx_));
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
    }
    ctx_.areas.closeAll();
    QDialog::reject();
}

void FwfSelectDialog::reject() {
    if (running_) return;
    exitDialog();
}

void FwfSelectDialog::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    exitDialog();
    e->accept();
}

bool FwfSelectDialog::eventFilter(QObject* o, QEvent* e) {
    // Leaving the list writes its marks, as pressing OK does.
    if (o == list_ && e->type() == QEvent::FocusOut && !running_ && !ended_) writeMarks();
    return QDialog::eventFilter(o, e);
}

void run_fwfselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    try {
        open_all(ctx.state, ctx.areas);
        auto sel = ctx.areas.at(area::whichwftab);
        if (!sel) throw DbfError(work_table(ctx.state, "whichwftab"), "table is not open");
        require_rows(*sel, whichwftab_rows);
    } catch (const DbfError& e) {
        ctx.areas.closeAll();
        inform(ctx.mainWindow, e.what(), "ERROR");
        return;
    }
    FwfSelectDialog dlg(ctx, ctx.mainWindow);
    if (exec)
        exec(dlg);
    else
        dlg.exec();
    // However the dialog ended, its marks go back to "N" and the tables
    // are closed (nothing happens when Exit has done so already).
    dlg.exitDialog();
}

} // namespace tavo
