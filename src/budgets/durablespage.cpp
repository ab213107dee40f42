/*
 * Edits the durable rows of the current budget through one grid laid out once, in the constructor.
 * The build steps share that grid and a running row number, so their call order is the order on
 * screen. Inputs and labels are tied by field name to the binder b_, which supplies the record on
 * screen; the dated applications instead get a DateField each, kept in moreDates_. A pick ends in
 * redisplay(), so labels derived from the picked reference follow it.
 */
#include "budgets/durablespage.h"

#include "app/common/msgbox.h"
#include "budgets/core/budutil.h"
#include "budgets/datefield.h"
#include "budgets/pagekit.h"
#include "datasets/workareas.h"
#include "inputs/editorwindow.h"
#include "inputs/fieldbinder.h"
#include "inputs/picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavo {

using namespace pagekit;

DurablesPage::DurablesPage(BudgetForm& form, AppContext& ctx, BudEditorState& es)
    : ChildPage(form, ctx, es,
                {BudPage::Durables, "durables", form.tables().dbud, "DELETE DURABLE", "S. Durables",
                 &BudEditorState::odur_recno}) {
    // clang-format off
    columns_ = {{"budid", "Bud ID", 0, true}, {"bdopdate", "Date"},     {"bdopodi", "S Dur #"},
                {"bdoptimes", "% Alloc"},     {"bdopbudus", "# Units"}};
    // clang-format on
    for (int k = 1; k <= 8; ++k) {
        // For k = 3 this adds the fields "bdopdate3" and "bdopodiq3" under the heads "App Date3"
        // and "App Quan3". The loop adds 16 columns to the five above; buildApplication() forms
        // the same field names, so the two must stay in step.
        const std::string n = std::to_string(k);
        columns_.push_back({"bdopdate" + n, q("App Date" + n)});
        columns_.push_back({"bdopodiq" + n, q("App Quan" + n)});
    }
    QWidget* page = w_;
    auto& wa = ctx_.areas;
    // Kept as a member because the click handler in buildDirect() still reads it after
    // construction. It must be set before buildDurable(), whose durUnit() call hands it to the
    // label's binding.
    durinv_ = need_table(wa, area::durinv, "durinv");
    auto opnames = need_table(wa, area::opnames, "opnames");
    auto durOrder = orderOf(wa, area::durinv, "durinv", keys::upper({"name", "unit"}));
    auto opnOrder = orderOf(wa, area::opnames, "opnames", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(page, g, row, "dur_budid", 6);
    buildDate(page, g, row, "bdopdate", "Budget Allocation Date", 2);
    buildDurable(g, row, durOrder);
    buildFixed(g, row);
    buildDirect(g, row, opnOrder, opnames);
    buildCounter(page, g, row, "odur_recno", 3);
    ok_ = buildApply(page, g, row++, 3, 4, [this] { apply("singledur"); });
    buildBar(page, g, row);
}

// A label that shows the unit of the row's durable: the first named
// "dur_um", the next "dur_um_1", "dur_um_2"...
QLabel* DurablesPage::durUnit() {
    // buildDurable() makes the first label, "dur_um", and each application one more, so
    // application 1 gets "dur_um_1" and application 8 "dur_um_8". Another call to durUnit() placed
    // between them would shift these names.
    auto* l = text(w_, "", ums_ == 0 ? QString("dur_um") : QString("dur_um_%1").arg(ums_));
    ++ums_;
    // Every such label follows the same reference, bdopodi, so one pick changes the unit shown
    // beside all the amounts.
    b_->bindShow(l, refshow(t_.dbud, "bdopodi", durinv_, "unit"));
    return l;
}

// The single durable picked, "Clear", its unit and the budget's.
void DurablesPage::buildDurable(QGridLayout* g, int& row, std::shared_ptr<Order> durOrder) {
    QWidget* page = w_;
    Picker* dur = picker(page, "bdopodi");
    dur->setRows(table_rows(durOrder, {"name", "unit"}));
    b_->bindPicker(dur, "bdopodi", refshow(t_.dbud, "bdopodi", durinv_));
    // The unit labels depend on the reference just picked, so the page is shown again to bring
    // them along.
    b_->onPick("bdopodi", [this](const PickRow&) { redisplay(); });
    QPushButton* durClear = clearButton(page, "bdopodi");
    connect(durClear, &QPushButton::clicked, this, [this] { clear({"bdopodi"}); });
    g->addWidget(caption(page, "Single Durable Name", dur), row, 0);
    g->addWidget(dur, row, 1, 1, 2);
    g->addWidget(durClear, row, 3);
    auto* h = new QHBoxLayout;
    h->addWidget(text(page, "Unit "));
    h->addWidget(durUnit());
    h->addWidget(text(page, "Budget Unit"));
    h->addWidget(budUnit(page));
    h->addStretch();
    g->addLayout(h, row++, 4, 1, 3);
}

// "Fixed Cost Portion:" the share of the durable and the unit counts.
void DurablesPage::buildFixed(QGridLayout* g, int& row) {
    QWidget* page = w_;
    g->addWidget(text(page, "Fixed Cost Portion:"), row++, 0, 1, 2);
    QLineEdit* share = edit(page, "bdoptimes");
    b_->bindLine(share, "bdoptimes");
    share->setMaximumWidth(90);
    auto* cap = caption(page, "Proportion of this durable allocated to this budget", share);
    // The long caption takes columns 0 to 2 and the field starts at column 3 of the same row; only
    // the addLayout() call below moves on to the next row.
    g->addWidget(cap, row, 0, 1, 3);
    auto* h = new QHBoxLayout;
    h->addWidget(share);
    h->addWidget(text(page, "percent"));
    h->addStretch();
    g->addLayout(h, row++, 3, 1, 3);
    buildUnitPair(page, g, row, "Budget Unit", "Units ", "budget units serviced by this durable",
                  "single durable unit(s) used on/with one");
}

// "Direct Cost Portion:" the eight dated applications, and the warning of
// a durable whose applications cost nothing.
void DurablesPage::buildDirect(QGridLayout* g, int& row, std::shared_ptr<Order> opnOrder,
                               std::shared_ptr<Table> opnames) {
    QWidget* page = w_;
    g->addWidget(text(page, "Direct Cost Portion:"), row++, 0, 1, 2);
    g->addWidget(text(page, "Date"), row, 1);
    g->addWidget(text(page, "Amount"), row, 3);
    g->addWidget(text(page, "Activity Name"), row++, 5);
    // buildApplication() takes its row by value, unlike the other blocks, so the row is advanced
    // here.
    for (int k = 1; k <= 8; ++k)
        buildApplication(g, row++, k, opnOrder, opnames);
    // A click into the first application date warns when the durable has
    // no operation time: its applications cost nothing.
    QLineEdit* first = moreDates_.front()->edit();
    new EventTap(first, QEvent::MouseButtonPress, [this](QEvent*) {
        guarded(&form_, [&] {
            // Read at the time of the click, since the record on screen changes after the page is
            // built. With no record r is 0, and the test below stops before the table is read.
            int r = view_.current();
            if (r && durable_without_application_cost(*durinv_, table_->str(r, "bdopodi")))
                inform(&form_, "Selected single durable item has NO appliction costs!", "ERROR",
                       MsgIcon::Stop);
        });
    });
}

// Application k: its date, amount per budget unit, activity and "Clear".
void DurablesPage::buildApplication(QGridLayout* g, int row, int k, std::shared_ptr<Order> opnOrder,
                                    std::shared_ptr<Table> opnames) {
    QWidget* page = w_;
    auto dbud = t_.dbud;
    const std::string n = std::to_string(k);
    auto* d = edit(page, ("bdopdate" + n).c_str());
    d->setMaximumWidth(100);
    // The date is not bound with bindLine() like the amount: DateField does its own loading and
    // writing, and refuses a text that is no date. The form is its QObject parent and so deletes
    // it; moreDates_ only points to it.
    auto* df = new DateField(d, *b_, "bdopdate" + n, &form_);
    // Pushed in the order of k, so that buildDirect() finds the first application's date with
    // front().
    moreDates_.push_back(df);
    QLineEdit* amt = edit(page, ("bdopodiq" + n).c_str());
    b_->bindLine(amt, "bdopodiq" + n);
    amt->setMaximumWidth(100);
    const std::string appl = "appl" + n;
    Picker* act = picker(page, appl);
    act->setRows(table_rows(opnOrder, {"name"}));
    b_->bindPicker(act, appl, refshow(dbud, appl, opnames));
    b_->onPick(appl, [this](const PickRow&) { redisplay(); });
    QPushButton* c = clearButton(page, appl);
    // The field name is captured by value because the button is clicked long after this call and
    // its locals are gone.
    connect(c, &QPushButton::clicked, this, [this, appl] { clear({appl}); });
    g->addWidget(caption(page, QString("%1  Application ").arg(ordinal[k - 1]), d), row, 0);
    g->addWidget(d, row, 1);
    g->addWidget(text(page, "mm/dd/yy"), row, 2);
    // The amount sits straight under its column head "Amount", its
    // units right after it.
    auto* h = new QHBoxLayout;
    // The row's only caption belongs to the date, so the amount and the activity picker get names
    // of their own for assistive tools. The array counts from 0: application 1 uses ordinal[0].
    amt->setAccessibleName(QString("%1 Application Amount").arg(ordinal[k - 1]));
    act->setAccessibleName(QString("%1 Application Activity Name").arg(ordinal[k - 1]));
    h->addWidget(amt);
    h->addWidget(durUnit());
    h->addWidget(text(page, "/"));
    h->addWidget(budUnit(page));
    h->addStretch();
    // Columns 3 and 4 hold the amount with its units, and column 5 the activity, to match the
    // heads set in buildDirect().
    g->addLayout(h, row, 3, 1, 2);
    g->addWidget(act, row, 5);
    g->addWidget(c, row, 6);
}

// OK copies the row on screen to other budgets, so it is off while the view has no row to copy.
void DurablesPage::shown() { ok_->setEnabled(!view_.empty()); }

} // namespace tavo
