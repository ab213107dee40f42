#include "reports/ui/appxselect.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "reports/inrep_print.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"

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

constexpr int appxselect_help = 350;

// The selection table of the dialog: area 16, or the work folder's file
// when the area has been emptied.
std::shared_ptr<Table> whichappx_of(AppContext& ctx) {
    auto t = ctx.areas.at(area::whichappx);
    if (t && t->file().stem().string() == "whichappx") return t;
    return ctx.areas.open(area::whichappx, work_table(ctx.state, "whichappx"));
}

bool marked(const Table& t, int rec) { return upper(trim(t.str(rec, "yorn"))) == "Y"; }

} // namespace

AppxSelectDialog::AppxSelectDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("appxselect");
    setWindowTitle(QStringLiteral("Input Reports"));
    setModal(true);
    // No close box and no minimize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setProperty("helpTopic", appxselect_help);
    install_help_key(this, ctx_.state.work_path, appxselect_help);

    auto* top = new QVBoxLayout(this);
    auto* which = new QLabel(QStringLiteral("Which Report ?"), this);
    which->setObjectName("whichreport");
    top->addWidget(which);

    list_ = new QListWidget(this);
    list_->setObjectName("yorn");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->installEventFilter(this);
    which->setBuddy(list_);
    top->addWidget(list_);

    auto* hint = new QLabel(QStringLiteral("Select the Input Report that you want."), this);
    hint->setObjectName("selecthint");
    top->addWidget(hint);

    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName("ok");
    ok_->setAutoDefault(false);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    exit_->setObjectName("exit");
    exit_->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    buttons->addStretch();
    top->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
    connect(exit_, &QPushButton::clicked, this, [this] { exitDialog(); });

    output = [this](AppContext& c, const std::string& layout) {
        return run_output_step(this, c, OutputForm::appxrepo_print, layout, c.output);
    };

    fillList();
}

void AppxSelectDialog::fillList() {
    list_->clear();
    std::shared_ptr<Table> t;
    try {
        t = whichappx_of(ctx_);
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
        return;
    }
    const int rows = std::min(t->recCount(), whichappx_rows);
    QListWidgetItem* chosen = nullptr;
    for (int rec = 1; rec <= rows; ++rec) {
        auto* item = new QListWidgetItem(QString::fromStdString(t->str(rec, "title")), list_);
        // A table holds one mark after an OK; the first one is shown.
        if (!chosen && marked(*t, rec)) chosen = item;
    }
    if (chosen) {
        list_->setCurrentItem(chosen);
        chosen->setSelected(true);
    }
}

bool AppxSelectDialog::writeMarks() {
    try {
        auto t = whichappx_of(ctx_);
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

void AppxSelectDialog::setBusy(bool busy) {
    ok_->setEnabled(!busy);
    exit_->setEnabled(!busy);
    list_->setEnabled(!busy);
}

void AppxSelectDialog::ok() {
    if (running_ || ended_) return;
    running_ = true;
    setBusy(true);
    lastLayout_.clear();
    if (writeMarks()) {
        try {
            // The tables are opened afresh for each report, with their orders.
            open_appx(ctx_.state, ctx_.areas);
            lastLayout_ = appx_run(ctx_.state, ctx_.areas);
        } catch (const DbfError& e) {
            lastLayout_.clear();
            inform(this, e.what(), "ERROR");
        }
        // Nothing chosen: nothing is built and no output choice is shown.
        if (!lastLayout_.empty() && output) output(ctx_, lastLayout_);
    }
    setBusy(false);
    fillList();
    list_->setFocus();
    running_ = false;
}

void AppxSelectDialog::exitDialog() {
    if (running_ || ended_) return;
    ended_ = true;
    try {
        clear_marks(*whichappx_of(ctx_));
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR");
    }
    ctx_.areas.closeAll();
    QDialog::reject();
}

void AppxSelectDialog::reject() {
    if (running_) return;
    exitDialog();
}

void AppxSelectDialog::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    exitDialog();
    e->accept();
}

bool AppxSelectDialog::eventFilter(QObject* o, QEvent* e) {
    // Leaving the list writes its marks, as pressing OK does.
    if (o == list_ && e->type() == QEvent::FocusOut && !running_ && !ended_) writeMarks();
    return QDialog::eventFilter(o, e);
}

void run_appxselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    try {
        open_appx(ctx.state, ctx.areas);
        auto sel = ctx.areas.at(area::whichappx);
        if (!sel) throw DbfError(work_table(ctx.state, "whichappx"), "table is not open");
        require_rows(*sel, whichappx_rows);
    } catch (const DbfError& e) {
        ctx.areas.closeAll();
        inform(ctx.mainWindow, e.what(), "ERROR");
        return;
    }
    AppxSelectDialog dlg(ctx, ctx.mainWindow);
    if (exec)
        exec(dlg);
    else
        dlg.exec();
    if (!dlg.ended()) dlg.exitDialog();
}

} // namespace tavo
