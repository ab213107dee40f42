#include "reports/ui/list_ops.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/workareas.h"
#include "reports/budlist_printer.h"
#include "reports/ui/outputstep.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

namespace {
constexpr int help_topic = 70;
}

ListOpsDialog::ListOpsDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("list_ops");
    setWindowTitle("Budget Data List");
    setModal(true);
    // A close box, no minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* which = new QLabel("Which Budgets ?", this);
    which->setObjectName("which_label");
    list_ = new QListWidget(this);
    list_->setObjectName("budnum");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    which->setBuddy(list_);

    auto* texts = new QVBoxLayout;
    int k = 0;
    for (const char* t : {"Select", "one or more", "Budgets for Data Listing.",
                          "Hold down Ctrl and click budget name to select ", "multiple budgets."}) {
        auto* l = new QLabel(t, this);
        l->setObjectName(QStringLiteral("text%1").arg(++k));
        texts->addWidget(l);
    }
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("ok");
    ok_->setAutoDefault(false);
    exit_ = new QPushButton("Exit", this);
    exit_->setObjectName("exit");
    exit_->setAutoDefault(false);
    texts->addSpacing(8);
    texts->addWidget(ok_);
    texts->addWidget(exit_);
    texts->addStretch();

    auto* lay = new QGridLayout(this);
    lay->addWidget(which, 0, 0);
    lay->addWidget(list_, 1, 0);
    lay->addLayout(texts, 1, 1);

    list_->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, &ListOpsDialog::ok);
    connect(exit_, &QPushButton::clicked, this, &ListOpsDialog::exitDialog);

    install_help_key(this, ctx_.state.work_path, help_topic);

    output = [this](AppContext& c, const std::string& layout) {
        return run_output_step(this, c, OutputForm::opsrepo_print, layout, c.output);
    };

    fillList({});
}

void ListOpsDialog::fillList(const std::vector<int>& select) {
    list_->clear();
    recs_.clear();
    auto abud = ctx_.areas.at(area::abud);
    if (!abud)
        return;
    if (auto o = ctx_.areas.order(area::abud))
        recs_ = o->recs();
    else
        recs_ = abud->scan();
    for (int r : recs_) {
        auto* item = new QListWidgetItem(QString::fromStdString(budget_list_line(*abud, r)), list_);
        if (std::find(select.begin(), select.end(), r) != select.end())
            item->setSelected(true);
    }
}

std::vector<int> ListOpsDialog::selectedRecords() const {
    std::vector<int> out;
    for (int i = 0; i < list_->count() && i < static_cast<int>(recs_.size()); ++i)
        if (list_->item(i)->isSelected())
            out.push_back(recs_[static_cast<std::size_t>(i)]);
    return out;
}

void ListOpsDialog::writeMarks() {
    auto abud = ctx_.areas.at(area::abud);
    if (!abud)
        return;
    try {
        set_budget_marks(*abud, selectedRecords());
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR", MsgIcon::Stop);
    }
}

bool ListOpsDialog::eventFilter(QObject* o, QEvent* e) {
    // The marks follow the list whenever it loses the focus; the selection
    // stays as the user made it.
    if (o == list_ && e->type() == QEvent::FocusOut && !ended_ && !running_)
        writeMarks();
    return QDialog::eventFilter(o, e);
}

void ListOpsDialog::setBusy(bool busy) {
    list_->setEnabled(!busy);
    ok_->setEnabled(!busy);
    exit_->setEnabled(!busy);
}

void ListOpsDialog::ok() {
    if (running_ || ended_)
        return;
    lastListed_ = 0;
    const std::vector<int> chosen = selectedRecords();
    // Nothing selected: nothing is built and no output dialog opens.
    if (chosen.empty())
        return;
    running_ = true;
    setBusy(true);
    try {
        writeMarks();
        lastListed_ = ptbudop(ctx_.state, ctx_.areas);
    } catch (const DbfError& e) {
        lastListed_ = 0;
        inform(this, e.what(), "ERROR", MsgIcon::Stop);
    }
    if (lastListed_ > 0 && output)
        output(ctx_, budget_list_layout);
    // Every mark back to "N"; abud again in area 1 in budget-key order.
    try {
        auto abud = ctx_.areas.at(area::abud);
        if (!abud) {
            abud = ctx_.areas.open(area::abud, budget_table(ctx_.state, "abud"));
            ctx_.areas.setOrder(area::abud, std::make_shared<Order>(abud, keys::budid()));
        }
        clear_budget_marks(*abud);
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR", MsgIcon::Stop);
    }
    setBusy(false);
    fillList(chosen);
    running_ = false;
}

void ListOpsDialog::exitDialog() {
    if (running_ || ended_)
        return;
    ended_ = true;
    try {
        auto abud = ctx_.areas.at(area::abud);
        if (!abud && !ctx_.state.budget_set_name.empty())
            abud = ctx_.areas.open(area::abud, budget_table(ctx_.state, "abud"));
        if (abud)
            clear_budget_marks(*abud);
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR", MsgIcon::Stop);
    }
    ctx_.areas.closeAll();
    QDialog::reject();
}

void ListOpsDialog::reject() {
    if (!running_)
        exitDialog();
}

void ListOpsDialog::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    exitDialog();
    e->accept();
}

void run_list_ops(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    try {
        open_all(ctx.state, ctx.areas);
    } catch (const DbfError& e) {
        ctx.areas.closeAll();
        inform(ctx.mainWindow, e.what(), "ERROR", MsgIcon::Stop);
        return;
    }
    ListOpsDialog dlg(ctx, ctx.mainWindow);
    if (exec)
        exec(dlg);
    else
        dlg.exec();
    if (!dlg.ended())
        dlg.exitDialog();
}

} // namespace tavo
