#include "reports/ui/list_ops.h"

#include "app/common/gridfit.h"
#include "app/common/help.h"
#include "datasets/workareas.h"
#include "reports/budlist_printer.h"
#include "reports/devicefile.h"
#include "reports/reportlines.h"
#include "reports/ui/outputstep.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

namespace {
constexpr int budget_rows_shown = 10; // the list's height in rows, at least
}

ListOpsDialog::ListOpsDialog(AppContext& ctx, QWidget* parent) : SelectDialog(ctx, parent) {
    setObjectName("list_ops");
    setWindowTitle("Budget Data List");
    setModal(true);
    // A close box, no minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* which = new QLabel("Which Budgets ?", this);
    which->setObjectName("which_label");
    makeList("budnum", QAbstractItemView::ExtendedSelection, which);
    list_->setUniformItemSizes(true); // thousands of rows, all one line high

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

    install_help_key(this, ctx_.state.work_path, help_topic::budget_data_list);

    output = [this](AppContext& c, const std::string& layout) {
        return run_output_step(this, c, OutputForm::opsrepo_print, layout, c.output);
    };

    fillList();
}

void ListOpsDialog::fillList() {
    list_->clear();
    recs_.clear();
    auto abud = ctx_.areas.at(area::abud);
    if (!abud)
        return;
    if (auto o = ctx_.areas.order(area::abud))
        recs_ = o->recs();
    else
        recs_ = abud->scan();
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(recs_.size()));
    for (int r : recs_)
        lines.append(QString::fromStdString(budget_list_line(*abud, r)));
    list_->addItems(lines);
    // Whole budget titles where the screen allows.
    QScreen* sc = screen() ? screen() : QGuiApplication::primaryScreen();
    fit_list(*list_, std::min(list_->count(), budget_rows_shown),
             sc ? sc->availableGeometry().width() * 3 / 4 : 1000);
}

std::vector<int> ListOpsDialog::selectedRecords() const {
    std::vector<int> out;
    const std::vector<char> on = selected_flags(*list_);
    for (std::size_t i = 0; i < on.size() && i < recs_.size(); ++i)
        if (on[i])
            out.push_back(recs_[i]);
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
    return true;
}

void ListOpsDialog::build() {
    // With no budget chosen the list is empty: Ops_table is emptied and the
    // output step still runs on it.
    bool listed = false;
    try {
        lastListed_ = ptbudop(ctx_.state, ctx_.areas);
        if (lastListed_ == 0) {
            // ptbudop leaves Ops_table as it was when nothing is marked; the
            // list of no budget is the empty table.
            DeviceFile none;
            load_device_file(none, ctx_.state, ctx_.areas, budget_list_table);
        }
        listed = true;
    } catch (const DbfError& e) {
        lastListed_ = 0;
        showError(e);
    }
    if (listed && output)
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

// The user chooses the budgets anew for the next list: the list is rebuilt
// from abud with nothing selected.
void ListOpsDialog::refill(const std::vector<int>&) { fillList(); }

void ListOpsDialog::clearMarks() {
    auto abud = ctx_.areas.at(area::abud);
    if (!abud && !ctx_.state.budget_set_name.empty())
        abud = ctx_.areas.open(area::abud, budget_table(ctx_.state, "abud"));
    if (abud)
        clear_budget_marks(*abud);
}

void run_list_ops(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    run_select_dialog<ListOpsDialog>(
        ctx, [&] { open_all(ctx.state, ctx.areas); }, exec);
}

} // namespace tavo
