/*
 * Edits the links from the current budget to durable input budgets, and keeps the method, link and
 * recovery fields open only when the row allows it. entering() rebuilds list_, from which the
 * durable budget picker takes its rows. shown() then sets the enabling from the stored row through
 * enabling(). Between two showings, leaving the date and choosing a method adjust the same fields
 * directly, so a change to the rules in enabling() has to be carried into those two handlers as
 * well.
 */
#include "budgets/durbudgetspage.h"

#include "budgets/core/budutil.h"
#include "budgets/pagekit.h"
#include "datasets/workareas.h"
#include "inputs/editorwindow.h"
#include "inputs/fieldbinder.h"
#include "inputs/picker.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace tavo {

using namespace pagekit;

DurBudgetsPage::DurBudgetsPage(BudgetForm& form, AppContext& ctx, BudEditorState& es)
    : ChildPage(form, ctx, es,
                {BudPage::DurBudgets, "durbudgets", form.tables().ebud, "DELETE DURABLE", "Bud Durables",
                 &BudEditorState::buddur_recno}) {
    columns_ = {{"budid", "Bud ID", 0, true}, {"bdopdate", "Date"},       {"bdoptimes", "% Alloc"},
                {"bdopname", "Op Name"},      {"bdodbudid", "Dur BudID"}, {"calcmethod", "Calc Meth"},
                {"bdodbudyr", "Rec Yrs"},     {"bdopbudus", "# Units"}};
    QWidget* page = w_;
    // Only the operation block needs this table and its order, so they are passed on to it and not
    // kept as members.
    auto opnames = need_table(ctx_.areas, area::opnames, "opnames");
    auto opnOrder = orderOf(ctx_.areas, area::opnames, "opnames", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(page, g, row, "bud_budid", 5);
    buildDateLeave(g, row);
    buildDurBudget(g, row);
    buildShare(g, row);
    buildMethod(g, row);
    buildUnitPair(page, g, row, "Enterprise", "Durable", "units of this budget serviced by this durable",
                  "durable budget unit(s) used on/with one");
    buildOperation(g, row, opnOrder, opnames);
    // An empty row that takes the spare height, which keeps the counter, the OK row and the bar at
    // the bottom. The increment reserves it, so the counter does not land in it.
    g->setRowStretch(row++, 1);
    buildCounter(page, g, row, "buddur_recno", 3);
    ok_ = buildApply(page, g, row++, 3, 3, [this] { apply("budgetdur"); });
    buildBar(page, g, row);
}

// The allocation date, and what leaving it enables.
void DurBudgetsPage::buildDateLeave(QGridLayout* g, int& row) {
    QLineEdit* date = buildDate(w_, g, row, "bdopdate", "Budget Allocation Date", 2);
    // Leaving the date enables the method options and the durable budget
    // picker (after the date has been written and the page shown again).
    // Only for the row that was left: a click that leaves the date can also
    // show another row at once (the spinner steps on the press), and that
    // row keeps the enabling it was shown with.
    new EventTap(date, QEvent::FocusOut, [this](QEvent* e) {
        // A popup, such as the field's own context menu, takes the focus only for a while; this
        // does not count as leaving the date.
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason)
            return;
        QPointer<DurBudgetsPage> self = this;
        // Noted now, because the timer runs after the current event, when another row may be
        // showing. If row 5 is left by a press that steps to row 6, left is 5 and current() is 6,
        // and nothing is enabled.
        const int left = view_.current();
        QTimer::singleShot(0, this, [self, left] {
            if (!self || !left || self->view_.current() != left)
                return;
            // The recovery period is left as it is: it also depends on the method chosen, which
            // leaving the date does not change.
            self->b_->setFieldEnabled("calcmethod", true);
            self->b_->setFieldEnabled("bdodbudid", true);
        });
    });
}

// The durable budget picked from the list of durable input budgets, with
// its unit, and "Clear".
void DurBudgetsPage::buildDurBudget(QGridLayout* g, int& row) {
    QWidget* page = w_;
    auto ebud = t_.ebud;
    auto abud = t_.abud;
    durbud_ = picker(page, "bdodbudid");
    durbud_->setMinimumContentsLength(30);
    // The picker gets a function, not a finished list. It reads list_ at the time it is called, so
    // it gives the entries entering() last built; at this point list_ is still empty.
    durbud_->setRows([this] {
        std::vector<PickRow> rows;
        // The position in the list, counted from 0. It is separate from e.recno, the record number
        // the entry carries.
        int i = 0;
        for (const DurBudEntry& e : list_)
            rows.push_back(PickRow{QStringList{q(e.text)}, e.key, e.recno, i++});
        return rows;
    });
    // The link is stored as a budget's key and not as a reference into an input table, so the
    // title is looked up with linked_budget() instead of refshow(). Without a valid record the
    // picker shows blank.
    b_->bindPicker(durbud_, "bdodbudid", [ebud, abud](int r) {
        return ebud->valid(r) ? q(linked_budget(*abud, ebud->str(r, "bdodbudid")).title) : QString();
    });
    b_->onPick("bdodbudid", [this](const PickRow&) { redisplay(); });
    auto* durUnit = text(page, "", "durbud_unit");
    // Uses the same lookup as the picker's title, so the title and the unit come from the same
    // budget.
    b_->bindShow(durUnit, [ebud, abud](int r) {
        return ebud->valid(r) ? q(linked_budget(*abud, ebud->str(r, "bdodbudid")).unit) : QString();
    });
    QPushButton* durClear = clearButton(page, "bdodbudid");
    // The recovery years go together with the link, so that the period entered for one durable
    // budget is not left over for the next one picked.
    connect(durClear, &QPushButton::clicked, this, [this] { clear({"bdodbudid", "bdodbudyr"}); });
    g->addWidget(text(page, "Budget  ID"), row, 1);
    g->addWidget(text(page, "Budget Unit"), row++, 4);
    g->addWidget(caption(page, "Durable Budget", durbud_), row, 0);
    g->addWidget(durbud_, row, 1, 1, 2);
    g->addWidget(durClear, row, 3);
    g->addWidget(durUnit, row++, 4);
}

// The share of the durable allocated to this enterprise.
void DurBudgetsPage::buildShare(QGridLayout* g, int& row) {
    QWidget* page = w_;
    QLineEdit* share = edit(page, "bdoptimes");
    b_->bindLine(share, "bdoptimes");
    share->setMaximumWidth(90);
    g->addWidget(caption(page, "Proportion of this durable allocated to this enterprise", share), row, 0, 1,
                 2);
    auto* h = new QHBoxLayout;
    h->addWidget(share);
    h->addWidget(text(page, "percent"));
    h->addWidget(budUnit(page));
    h->addStretch();
    g->addLayout(h, row++, 2, 1, 4);
}

// The calculation method and the capital recovery period it asks for.
void DurBudgetsPage::buildMethod(QGridLayout* g, int& row) {
    QWidget* page = w_;
    // The button ids count from 1 and are what calcmethod stores: 1 for capital recovery, 2 for
    // annual expenditure. enabling() and methodChosen() test these numbers, so reordering the
    // captions would change the meaning of rows already stored.
    method_ = optionGroup(page, "calcmethod", {"Capital Recovery for Whole Budget", "Annual Expenditure"});
    QAbstractButton* m1 = method_->button(1);
    QAbstractButton* m2 = method_->button(2);
    b_->bindOptions(method_, "calcmethod");
    // idClicked comes from a click and not from checking a button in code, so showing a stored
    // method does not run methodChosen() and its change of focus.
    connect(method_, &QButtonGroup::idClicked, this,
            [this](int id) { guarded(&form_, [&] { methodChosen(id); }); });
    auto* methodLabel = text(page, "Calculation Method", "calcmethod_label");
    methodLabel->setBuddy(m1);
    g->addWidget(methodLabel, row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(m1);
        h->addWidget(m2);
        h->addStretch();
        g->addLayout(h, row++, 1, 1, 5);
    }
    QLineEdit* years = edit(page, "bdodbudyr");
    b_->bindLine(years, "bdodbudyr");
    years->setMaximumWidth(60);
    g->addWidget(caption(page, "Capital Recovery Period", years), row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(years);
        h->addWidget(text(page, "Year(s)"));
        h->addStretch();
        g->addLayout(h, row++, 1, 1, 3);
    }
}

// The operation or activity, and "Clear".
void DurBudgetsPage::buildOperation(QGridLayout* g, int& row, std::shared_ptr<Order> opnOrder,
                                    std::shared_ptr<Table> opnames) {
    QWidget* page = w_;
    Picker* op = picker(page, "bdopname");
    op->setRows(table_rows(opnOrder, {"name"}));
    b_->bindPicker(op, "bdopname", refshow(t_.ebud, "bdopname", opnames));
    b_->onPick("bdopname", [this](const PickRow&) { redisplay(); });
    QPushButton* opClearB = clearButton(page, "bdopname");
    connect(opClearB, &QPushButton::clicked, this, [this] { clear({"bdopname"}); });
    g->addWidget(caption(page, "Operation/Activity", op), row, 0);
    g->addWidget(op, row, 1, 1, 2);
    g->addWidget(opClearB, row++, 3);
}

// Reads the budgets again at each entry, so that changes made to them while another page was
// active reach the picker.
void DurBudgetsPage::entering() { buildList(); }

void DurBudgetsPage::shown() {
    ok_->setEnabled(!view_.empty());
    enabling();
}

void DurBudgetsPage::buildList() { list_ = durable_budget_list(*t_.abud, es_.curbud); }

// Three cases: without a record or a date, all three fields are off; with a date and method 2, the
// method and the durable budget are on and the years off; with a date and method 1, all three are
// on.
void DurBudgetsPage::enabling() {
    int r = view_.current();
    // The test of r comes first, so record 0, which stands for no record, is never read.
    const bool dated = r && !t_.ebud->date(r, "bdopdate").empty();
    b_->setFieldEnabled("calcmethod", dated);
    b_->setFieldEnabled("bdodbudid", dated);
    b_->setFieldEnabled("bdodbudyr", dated && t_.ebud->num(r, "calcmethod") == 1);
}

void DurBudgetsPage::methodChosen(int method) {
    int r = view_.current();
    if (!r)
        return;
    if (method == 1) {
        // Enabled before the focus is moved there, because a disabled widget does not take the
        // focus.
        b_->setFieldEnabled("bdodbudyr", true);
        redisplay();
        b_->widget("bdodbudyr")->setFocus(Qt::OtherFocusReason);
    } else if (method == 2) {
        // Stores what has been typed before load() below fills the fields from the row again;
        // otherwise those edits would be overwritten on screen.
        b_->commit();
        // Annual expenditure uses no recovery period, so a period left from method 1 is reset to
        // 0. The load() below brings the 0 onto the page.
        t_.ebud->setStr(r, "bdodbudyr", "0");
        b_->setFieldEnabled("bdodbudyr", false);
        b_->load();
        // The years field has just been disabled, so the focus goes past it to the unit count.
        b_->widget("bdopbudus")->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tavo
