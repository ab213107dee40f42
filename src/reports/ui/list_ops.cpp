#include "reports/ui/list_ops.h"

#include "app/common/help.h"
#include "datasets/workareas.h"
#include "reports/budlist_printer.h"
#include "reports/ui/outputstep.h"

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

ListOpsDialog::ListOpsDialog(AppContext& ctx, QWidget* parent) : SelectDialog(ctx, parent) {
    setObjectName("list_ops");
    setWindowTitle("Budget Data List");
    setModal(true);
    // A close box, no minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* which = new QLabel("Which Budgets ?", this);
    which->setObjectName("which_label");
    makeList("budnum", QAbstractItemView::ExtendedSelection, which);

    auto* texts = new QVBoxLayout;
    int k = 0;
    for (const char* t : {"Select", "one or more", "Budgets for Data Listing.",
                          "Hold down Ctrl and click budget name to select ", "multiple budgets."}) {
        auto* l = new QLabel(t, this);
        l->setObjectName(QStringLiteral("text%1").arg(++k));
        texts->addWidget(l);
    }
    makeButtons();
    texts->addSpacing(8);
    texts->addWidget(ok_);
    texts->addWidget(exit_);
    texts->addStretch();

    auto* lay = new QGridLayout(this);
    lay->addWidget(which, 0, 0);
    lay->addWidget(list_, 1, 0);
    lay->addLayout(texts, 1, 1);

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

bool ListOpsDialog::writeMarks() {
    // The budgets are listed from the marks abud holds, also when writing
    // them failed (the error has been shown).
    auto abud = ctx_.areas.at(area::abud);
    if (!abud)
        return true;
    try {
        set_budget_marks(*abud, selectedRecords());
    } catch (const DbfError& e) {
        showError(e);
    }
    return true;
}

bool ListOpsDialog::startRun(const std::vector<int>&) {
    lastListed_ = 0;
    chosen_ = selectedRecords();
    // Nothing selected: nothing is built and no output dialog opens.
    return !chosen_.empty();
}

void ListOpsDialog::build() {
    try {
        lastListed_ = ptbudop(ctx_.state, ctx_.areas);
    } catch (const DbfError& e) {
        lastListed_ = 0;
        showError(e);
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
        showError(e);
    }
}

void ListOpsDialog::refill(const std::vector<int>&) { fillList(chosen_); }

void ListOpsDialog::clearMarks() {
    auto abud = ctx_.areas.at(area::abud);
    if (!abud && !ctx_.state.budget_set_name.empty())
        abud = ctx_.areas.open(area::abud, budget_table(ctx_.state, "abud"));
    if (abud)
        clear_budget_marks(*abud);
}

void run_list_ops(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    run_select_dialog<ListOpsDialog>(ctx, [&] { open_all(ctx.state, ctx.areas); }, exec);
}

} // namespace tavo
