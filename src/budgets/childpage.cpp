/*
 * Turns the user's actions on a child-row page into moves of the page view, and the view's current
 * row back into fields on screen. Bar commands other than Exit, the spinner and OK first commit
 * through the form and stop if that is refused. They then move or rebuild `view_` and end in
 * show(), which also copies position and count into the editor state. Fields find their row
 * through the view, so the view must be right before anything is loaded. The builders must have
 * run before the first load(), which writes to the labels and the date field they create.
 */
#include "budgets/childpage.h"

#include "app/common/msgbox.h"
#include "budgets/datefield.h"
#include "budgets/pagekit.h"
#include "datasets/numtext.h"
#include "inputs/fieldbinder.h"
#include "inputs/recordcursor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

using namespace pagekit;

// The counter arrives as a member pointer and is resolved here against `es`, so each page writes
// the int its spec names in the shared editor state, which must outlive the page. `w_` is made
// without a parent and the destructor does not delete it: whoever places the widget has to own it.
ChildPage::ChildPage(BudgetForm& form, AppContext& ctx, BudEditorState& es, const Spec& spec)
    : form_(form), ctx_(ctx), t_(form.tables()), es_(es), page_(spec.page), table_(spec.table),
      w_(new QWidget), deleteTitle_(spec.deleteTitle), browseTitle_(spec.browseTitle),
      counter_(&(es.*spec.counter)) {
    w_->setObjectName(spec.name);
    // The row is handed over as a function that reads `view_` when called, so moving the view
    // needs a load, not a new binding.
    b_ = std::make_unique<FieldBinder>(
        table_, [this] { return view_.current(); }, &form_);
    b_->onReread([this] { show(); }); // the row on screen, as the table is now
}

ChildPage::~ChildPage() = default;

// The main date comes first; until buildDate() has run, that place holds a null pointer.
std::vector<DateField*> ChildPage::dates() const {
    std::vector<DateField*> dates{date_};
    dates.insert(dates.end(), moreDates_.begin(), moreDates_.end());
    return dates;
}

// ---------------------------------------------------------------- building

void ChildPage::buildBar(QWidget* page, QGridLayout* g, int row) {
    pagekit::buildBar(page, g, row, this, [this](const QString& w) { guarded(&form_, [&] { act(w); }); });
}

// The header of pages 2 to 5: "Budget ID" with the spinner, "Budget Title".
void ChildPage::buildHeader(QWidget* page, QGridLayout* g, int& row, const char* budidName, int span) {
    // The labels start empty because load() fills them for the current budget. The block takes
    // three grid rows and leaves `row` on the next free one.
    budid_ = text(page, "", budidName);
    g->addWidget(caption(page, "Budget ID", budid_), row, 0);
    g->addWidget(budid_, row, 1);
    auto* spin = new BudSpinner(page);
    // The local `spin` hides the method of the same name, hence `this->`.
    spin->stepped = [this](int s) { guarded(&form_, [&] { this->spin(s); }); };
    g->addWidget(spin, row++, 2);
    title1_ = text(page, "", "budgettitle1");
    title2_ = text(page, "", "budgettitle2");
    g->addWidget(caption(page, "Budget Title", title1_), row, 0);
    g->addWidget(title1_, row++, 1, 1, span);
    g->addWidget(title2_, row++, 1, 1, span);
}

// The page's date: required, and the page view in date order again once it
// is written.
QLineEdit* ChildPage::buildDate(QWidget* page, QGridLayout* g, int& row, const char* field,
                                const QString& label, int noteSpan) {
    auto* date = edit(page, field);
    date->setMaximumWidth(100);
    date_ = new DateField(date, *b_, field, &form_);
    // Copied into a string because the closure below runs long after this call, when the caller's
    // pointer need not be valid.
    const std::string f = field;
    // Other fields are committed first, since show() reloads them from the table. Passing the
    // current record keeps the same row on screen at its new place: with rows of March 1, May 1
    // and June 1, changing the first to May 15 moves it from position 1 to 2.
    date_->written = [this, f] {
        b_->commit();
        view_.rebuild(*table_, f, es_.curbud, view_.current());
        show();
    };
    g->addWidget(caption(page, label, date), row, 0);
    g->addWidget(date, row, 1);
    g->addWidget(text(page, "mm/dd/yy"), row, 2);
    g->addWidget(text(page, "(date is required)"), row++, 3, 1, noteSpan);
    return date;
}

// The two reciprocal unit counts of pages 4 and 5: budget units serviced by
// one durable unit, OR durable units used on one budget unit.
void ChildPage::buildUnitPair(QWidget* page, QGridLayout* g, int& row, const QString& usHead,
                              const QString& vsHead, const QString& usName, const QString& vsText) {
    QLineEdit* us = edit(page, "bdopbudus");
    b_->bindLine(us, "bdopbudus");
    us->setMaximumWidth(110);
    QLineEdit* vs = edit(page, "bdopbudvs");
    b_->bindLine(vs, "bdopbudvs");
    vs->setMaximumWidth(110);
    // The two handlers mirror each other: the first name is the field just left, the second the
    // partner to be recomputed.
    b_->onLeave("bdopbudus", [this](bool ch) { reciprocalLeave("bdopbudus", "bdopbudvs", ch); });
    b_->onLeave("bdopbudvs", [this](bool ch) { reciprocalLeave("bdopbudvs", "bdopbudus", ch); });
    // Each column head sits straight over the field it names: the first
    // field in column 1, the second (after "OR") in column 3.
    g->addWidget(text(page, usHead), row, 1);
    g->addWidget(text(page, vsHead), row++, 3);
    // This label starts without text, so the field gets its accessible name directly.
    auto* usLabel = text(page, "", "bdopbudus_label");
    usLabel->setBuddy(us);
    us->setAccessibleName(usName);
    g->addWidget(usLabel, row, 0);
    auto* h = new QHBoxLayout;
    h->addWidget(us);
    h->addWidget(budUnit(page));
    h->addWidget(text(page, "(s)"));
    h->addWidget(text(page, "serviced by this durable"));
    h->addStretch();
    g->addLayout(h, row++, 1, 1, 5);
    auto* vsLabel = text(page, "OR", "bdopbudvs_label");
    vsLabel->setBuddy(vs);
    vsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    vs->setAccessibleName(vsText.trimmed() + " budget unit");
    g->addWidget(vsLabel, row, 2);
    auto* h2 = new QHBoxLayout;
    h2->addWidget(vs);
    h2->addWidget(text(page, vsText));
    h2->addWidget(budUnit(page));
    h2->addWidget(text(page, "."));
    h2->addStretch();
    g->addLayout(h2, row++, 3, 1, 4);
}

void ChildPage::buildCounter(QWidget* page, QGridLayout* g, int row, const char* recnoName, int span) {
    auto* counter = new QHBoxLayout;
    recno_ = text(page, "0", recnoName);
    recnos_ = text(page, "0", "rec_nos");
    counter->addWidget(text(page, "Record #"));
    counter->addWidget(recno_);
    counter->addWidget(text(page, "of"));
    counter->addWidget(recnos_);
    counter->addWidget(text(page, "record(s)"));
    counter->addStretch();
    g->addLayout(counter, row, 0, 1, span);
}

// The button is returned so that the page can enable or disable it. `ok` is copied into the click
// handler, which outlives this call.
QPushButton* ChildPage::buildApply(QWidget* page, QGridLayout* g, int row, int col, int span,
                                   std::function<void()> ok) {
    auto* apply = new QVBoxLayout;
    apply->addWidget(text(page, "Apply This Operation to Other Budgets"));
    apply->addWidget(text(page, "After Completing Data Entries"));
    auto* click = new QHBoxLayout;
    click->addWidget(text(page, "Click"));
    auto* b = new QPushButton("OK", page);
    b->setObjectName("ok");
    // In a QDialog, Enter pressed in a field can trigger an auto-default button; here that would
    // start the copy to other budgets.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, ok] { guarded(&form_, ok); });
    click->addWidget(b);
    click->addWidget(text(page, "to Select More Budgets"));
    click->addStretch();
    apply->addLayout(click);
    g->addLayout(apply, row, col, 1, span);
    return b;
}

QLabel* ChildPage::budUnit(QWidget* page) {
    auto* l = text(page, "",
                   units_.empty() ? QString("bud_unit") : QString("bud_unit_%1").arg(units_.size()));
    // load() fills the labels in this list, so a unit label made any other way would not follow a
    // change of budget.
    units_.push_back(l);
    return l;
}

// ---------------------------------------------------------------- page mechanics

bool ChildPage::commit() {
    // While closing, each commit is still attempted but its result is dropped, so one refused
    // field does not keep the later ones from being tried.
    if (form_.closingForShell()) {
        b_->commit();
        date_->commit(false);
        for (DateField* d : moreDates_)
            d->commit(false);
        return true;
    }
    // The first refusal ends the chain: later dates are not tried, and nothing written before it
    // is undone here.
    if (!b_->commit() || !date_->commit())
        return false;
    for (DateField* d : moreDates_)
        if (!d->commit())
            return false;
    return true;
}

void ChildPage::enter() {
    entering();
    load();
}

void ChildPage::load() {
    recno_->setText("0");
    recnos_->setText("0");
    es_.wantedbud = es_.curbud;
    // Record 0 means the budget was not found; the header and unit labels are then blanked rather
    // than left showing the previous budget.
    int r = form_.budgetRec(es_.curbud);
    budid_->setText(r ? q(es_.curbud) : QString());
    title1_->setText(r ? q(t_.abud->str(r, "title1")) : QString());
    title2_->setText(r ? q(t_.abud->str(r, "title2")) : QString());
    for (QLabel* u : units_)
        u->setText(r ? q(t_.abud->str(r, "budunit")) : QString());
    // No record is named, so the view opens on its first row, or at position 0 when the budget has
    // none.
    view_.rebuild(*table_, page_date_field(page_), es_.curbud);
    show();
}

// Lighter than show(): the dates, the counter and the page's enabling stay as they are.
void ChildPage::redisplay() {
    // What is being typed elsewhere on the page is written before the page
    // shows the row again.
    b_->commit();
    b_->load();
}

void ChildPage::show() {
    b_->load();
    date_->load();
    for (DateField* d : moreDates_)
        d->load();
    recno_->setText(QString::number(view_.pos));
    recnos_->setText(QString::number(view_.count()));
    es_.rec_nos = view_.count();
    *counter_ = view_.pos;
    // Runs last, so the page's enabling sees the new row already loaded and counted.
    shown();
}

void ChildPage::spin(int steps) {
    // What is typed belongs to a row of the old budget, so it has to be stored before `curbud`
    // changes.
    if (!form_.commitCurrent())
        return;
    const std::vector<int>& recs = form_.budgets().recs();
    int cur = form_.budgetRec(es_.curbud);
    auto it = std::find(recs.begin(), recs.end(), cur);
    if (it == recs.end())
        return;
    // Only the sign of `steps` counts, and up means towards the start of the list. With records 5,
    // 2, 9 and 2 current, +1 goes to 5 and -3 goes to 9. At either end the budget stays, but the
    // page is still loaded again on its first row.
    if (steps > 0 && it != recs.begin())
        --it;
    else if (steps < 0 && it + 1 != recs.end())
        ++it;
    es_.curbud = t_.abud->raw(*it, "budid");
    enter();
}

void ChildPage::act(const QString& what) {
    // Exit skips the commit below and leaves it to the closing of the form.
    if (what == "exit") {
        form_.close();
        return;
    }
    if (!form_.commitCurrent())
        return;
    const char* df = page_date_field(page_);
    if (what == "top")
        view_.top();
    else if (what == "bottom")
        view_.bottom();
    else if (what == "next")
        view_.next();
    else if (what == "previous")
        view_.previous();
    else if (what == "add") {
        // A child row is tied to its budget by key alone, so a key without a number or without a
        // budget record must not get one.
        if (budnumber(es_.curbud) == 0 || form_.budgetRec(es_.curbud) == 0) {
            inform(&form_, "No Budget Specified", "WARNING", MsgIcon::Stop);
            return;
        }
        int r = add_child_row(*table_, page_, es_.curbud);
        // The new record is named so that it is shown wherever its date sorts. The branch returns
        // by itself because the focus may move to the date only after show() has loaded it.
        view_.rebuild(*table_, df, es_.curbud, r);
        show();
        date_->edit()->setFocus(Qt::OtherFocusReason);
        return;
    } else if (what == "delete") {
        if (view_.empty()) {
            inform(&form_, "No Data!", "WARNING", MsgIcon::Stop);
            return;
        }
        if (!askYesNo(&form_, "Are you sure?", deleteTitle_, MsgAnswer::Yes, MsgIcon::Stop))
            return;
        // Position and rows are kept from before the deletion, because the rebuild replaces both.
        const std::vector<int> before = view_.rows;
        const int pos = view_.pos;
        table_->setDeleted(view_.current(), true);
        // The row before the deleted one is shown next: with rows 11, 14, 17 and position 2,
        // deleting 14 shows 11. At position 1 the 0 makes the rebuild choose the first remaining
        // row.
        const int shownRec = pos >= 2 ? before[pos - 2] : 0;
        view_.rebuild(*table_, df, es_.curbud, shownRec);
    } else if (what == "browse") {
        // The list works on the same table, so order and membership are worked out again
        // afterwards; the row stays current if it is still in the view.
        browse_table(&form_, table_, view_.rows, columns_, browseTitle_, view_.current());
        view_.rebuild(*table_, df, es_.curbud, view_.current());
    }
    show();
}

void ChildPage::apply(const char* which) {
    if (!form_.commitCurrent())
        return;
    if (view_.empty())
        return;
    // Must be set before the dialog opens, which finds the table to copy from by this name.
    ctx_.state.which_bud_tab = which;
    form_.applyToMoreBudgets(view_.current());
    // The dialog may have changed any budget: the page is built again for
    // the current budget, on its first row.
    form_.budgets().go(form_.budgetRec(es_.curbud));
    // Calls load() and not enter(), so entering() is not run again.
    load();
}

// "Clear" of a picker on pages 4 and 5: the fields of the row on screen
// blanked (after the field being typed in is stored).
void ChildPage::clear(const std::vector<std::string>& fields) {
    guarded(&form_, [&] {
        if (!form_.commitCurrent())
            return;
        int r = view_.current();
        if (!r)
            return;
        for (const auto& f : fields)
            table_->setBlank(r, f);
        // Only the bound fields are reloaded; shown() is not called, so enabling that depends on
        // the blanked fields is left to the caller.
        b_->load();
    });
}

void ChildPage::reciprocalLeave(const char* left, const char* other, bool changed) {
    // Only a value the user changed rewrites its partner: tabbing through
    // the pair must not turn 3 into 3.00003 by way of 0.33333.
    if (!changed)
        return;
    int r = view_.current();
    if (!r)
        return;
    // The value is read from the table, not the widget, so the field must be stored before this
    // handler runs. Without a reciprocal the partner keeps its value.
    auto v = reciprocal(table_->str(r, left));
    if (!v)
        return;
    table_->setStr(r, other, *v);
    if (auto* e = qobject_cast<QLineEdit*>(b_->widget(other))) {
        // Read back from the table, so the screen shows the number as the field stored it.
        e->setText(q(table_->str(r, other)));
        e->setCursorPosition(0);
    }
}

} // namespace tavo
