/*
 * Shows and edits one abud row, the one the form's budget cursor stands on. The cursor is held by
 * reference, so a move made here moves it for the whole window. Actions that could lose typed text
 * first call commitCurrent() and stop if it fails; then they move the cursor or change the table,
 * and show() reloads the fields and applies the type rule. That rule enables the other tabs and
 * the residual items.
 */
#include "budgets/titlepage.h"

#include "app/common/msgbox.h"
#include "budgets/core/budutil.h"
#include "budgets/pagekit.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "inputs/editorwindow.h"
#include "inputs/browsegrid.h"
#include "inputs/fieldbinder.h"
#include "inputs/picker.h"
#include "inputs/recordcursor.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace tavo {

using namespace pagekit;

TitlePage::TitlePage(BudgetForm& form, AppContext& ctx, BudEditorState& es)
    : form_(form), ctx_(ctx), t_(form.tables()), es_(es), cur_(form.budgets()) {
    auto* page = new QWidget;
    page->setObjectName("title");
    page_ = page;
    auto abud = t_.abud;
    // The binder gets a function instead of a record number, so it follows the cursor; the
    // controls themselves change only when they are loaded again.
    b_ = std::make_unique<FieldBinder>(
        abud, [this] { return cur_.recno(); }, &form_);
    b_->onReread([this] { show(); }); // the budget on screen, as the table is now
    auto residual = need_table(ctx_.areas, area::residual, "residual");
    auto residOrder = orderOf(ctx_.areas, area::residual, "residual", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    budid_ = text(page, "", "budid");
    g->addWidget(caption(page, "Budget ID", budid_), row, 0);
    g->addWidget(budid_, row, 1);
    auto* spinner = new BudSpinner(page);
    spinner->stepped = [this](int s) { guarded(&form_, [&] { spin(s); }); };
    g->addWidget(spinner, row++, 2);

    auto line = [&](const char* field, const QString& label, const QString& after = {}) {
        QLineEdit* e = edit(page, field);
        // The comparison goes through std::string because == on two char pointers would compare
        // addresses, not letters.
        b_->bindLine(e, field,
                     field == std::string("title1") || field == std::string("title2") ? QString(55, 'X')
                                                                                      : QString());
        g->addWidget(caption(page, label, e), row, 0);
        g->addWidget(e, row, 1);
        if (!after.isEmpty())
            g->addWidget(text(page, after), row, 2);
        ++row;
        return e;
    };
    title1_ = line("title1", "Title 1");
    line("title2", "Title 2");
    line("budunit", "Budget Unit");
    g->addWidget(text(page, "Budget Parameters:"), row++, 0, 1, 2);
    bcfm_ = line("bcfm", "Beginning Cash Flow Month ", "(1-12)");
    line("eim", "Ending Interest  Month ", "(1-12)");
    line("ulm", "Unallocated Labor Multiplier");
    b_->setCheck("bcfm", [this](const std::string& t) { return monthCheck("bcfm", t); });
    b_->setCheck("eim", [this](const std::string& t) { return monthCheck("eim", t); });

    type_ = optionGroup(page, "entordur", {"Enterprise Budget", "Durable Input Budget"});
    QAbstractButton* ent = type_->button(1);
    QAbstractButton* dur = type_->button(2);
    b_->bindOptions(type_, "entordur");
    // After the binder has stored the choice: the type rule, then the month.
    connect(type_, &QButtonGroup::idClicked, this, [this](int) {
        if (!cur_.recno())
            return;
        applyTypeRule(false);
        bcfm_->setFocus(Qt::OtherFocusReason);
    });
    auto* typeLabel = text(page, "Type of Budget:", "entordur_label");
    typeLabel->setBuddy(ent);
    g->addWidget(typeLabel, row, 0);
    auto* types = new QHBoxLayout;
    types->addWidget(ent);
    types->addWidget(dur);
    g->addLayout(types, row++, 1);

    g->addWidget(text(page, "Residual Cost Items:"), row++, 0, 1, 2);
    for (int i = 1; i <= 4; ++i) {
        // Gives "r1num" to "r4num", the same names that applyTypeRule() lists; the two must stay
        // in step.
        const std::string field = "r" + std::to_string(i) + "num";
        Picker* p = picker(page, field);
        p->setRows(table_rows(residOrder, {"name"}));
        b_->bindPicker(p, field, refshow(abud, field, residual));
        QPushButton* c = clearButton(page, field);
        connect(c, &QPushButton::clicked, this, [this, field] {
            guarded(&form_, [&] {
                // Pending text is stored first, since the load() below would otherwise put the old
                // value back over it.
                if (!form_.commitCurrent())
                    return;
                int r = cur_.recno();
                if (!r)
                    return;
                t_.abud->setStr(r, field, "    ");
                b_->load();
            });
        });
        g->addWidget(caption(page, QString("Item # %1").arg(i), p), row, 0);
        g->addWidget(p, row, 1);
        g->addWidget(c, row++, 2);
    }
    g->setRowStretch(row++, 1);
    g->setColumnStretch(1, 1);
    buildBar(page, g, row, this, [this](const QString& w) { guarded(&form_, [&] { act(w); }); });
}

// Defined here because the header only declares FieldBinder, and unique_ptr needs the complete
// type to delete it.
TitlePage::~TitlePage() = default;

std::string TitlePage::shownKey() const {
    int r = cur_.recno();
    return r ? t_.abud->raw(r, "budid") : std::string("    ");
}

void TitlePage::show(bool opening) {
    b_->load();
    // Trimming serves only to recognise a blank key; any other key is shown as stored.
    budid_->setText(q(rtrim(shownKey()).empty() ? "" : shownKey()));
    applyTypeRule(opening);
}

void TitlePage::applyTypeRule(bool opening) {
    int r = cur_.recno();
    if (!r)
        return;
    auto e = type_rule(t_.abud->num(r, "entordur"), opening);
    // Without a rule for this type, the tabs and residual fields stay as they were.
    if (!e)
        return;
    // The tab numbers are fixed positions in the form's tab widget, so reordering its pages means
    // changing them here. Tab 0 is not touched.
    QTabWidget* tabs = form_.pages();
    tabs->setTabEnabled(1, e->products);
    tabs->setTabEnabled(2, e->others);
    tabs->setTabEnabled(3, e->others);
    tabs->setTabEnabled(4, e->durbudgets);
    for (const char* f : {"r1num", "r2num", "r3num", "r4num"})
        b_->setFieldEnabled(f, e->residuals);
}

void TitlePage::enter() {
    int r = form_.budgetRec(es_.curbud);
    if (r)
        cur_.go(r);
    else
        cur_.first();
    show();
}

// Returns false to hold the focus in the field and true to let it go. With 13 typed in bcfm and OK
// pressed, refusing_ becomes "bcfm"; a check of eim then passes at once, while bcfm itself would
// still be checked.
bool TitlePage::monthCheck(const std::string& field, const std::string& textTyped) {
    // While the focus goes back to a month field that was just refused, the
    // field it passes through is not checked: two refusing fields would
    // otherwise send the focus to and fro for ever.
    if (!refusing_.empty() && refusing_ != field)
        return true;
    if (valid_month(textTyped))
        return true;
    if (!form_.closingForShell()) {
        MsgAnswer a = message(&form_, MsgRequest{"Not a valid month!", "TAVO Error Message", MsgIcon::None,
                                                 MsgButtons::OkCancel, MsgAnswer::Ok});
        // Any answer other than Cancel counts as OK.
        if (a != MsgAnswer::Cancel) {
            // Back into the field with the text as typed. The binder moves
            // the focus in a queued call; the guard ends after it.
            refusing_ = field;
            QPointer<TitlePage> self = this;
            // A single zero timer could fire before a call the binder queues after this check
            // returns. Starting the second from inside the first clears the guard one turn of the
            // event loop later. The QPointer is null if the page has been destroyed by then.
            QTimer::singleShot(0, this, [self] {
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->refusing_.clear();
                });
            });
            return false;
        }
    }
    // Cancel (or the shell closing the editor): the stored value comes back
    // and the field may be left; nothing is written.
    b_->load();
    return true;
}

void TitlePage::spin(int steps) {
    if (!form_.commitCurrent())
        return;
    // Only the sign counts, so a step of 10 still moves one budget. Up is positive and goes back:
    // from the third budget to the second.
    if (steps > 0)
        cur_.previous();
    else if (steps < 0)
        cur_.next();
    // enter() looks the budget up by this key, so a later click on the tab returns to it.
    es_.curbud = shownKey();
    show();
}

void TitlePage::act(const QString& what) {
    // Exit comes before the commit, so text that is refused does not stop the request here; the
    // form's close deals with it.
    if (what == "exit") {
        form_.close();
        return;
    }
    if (!form_.commitCurrent())
        return;
    RecordCursor& cur = cur_;
    if (what == "top")
        cur.first();
    else if (what == "bottom")
        cur.last();
    else if (what == "next")
        cur.next();
    else if (what == "previous")
        cur.previous();
    else if (what == "add") {
        // Asked before adding, so a full set ends in a message and add_budget() is not called.
        if (!next_budget_key(*t_.abud)) {
            inform(&form_, "No budget can be added: a budget set holds at most 9999 budgets.", "WARNING",
                   MsgIcon::Stop);
            return;
        }
        int r = add_budget(*t_.abud);
        cur.go(r);
        show();
        title1_->setFocus(Qt::OtherFocusReason);
        return;
    } else if (what == "delete") {
        int r = cur.recno();
        if (!r) {
            inform(&form_, "No Budgets!", "WARNING", MsgIcon::Stop);
            return;
        }
        if (!askYesNo(&form_, "Are you sure?", "DELETE BUDGET", MsgAnswer::No, MsgIcon::Stop))
            return;
        // Set once the user has agreed and before the deletion, so it stands even if
        // delete_budget() throws.
        es_.packbuds = "Y";
        // Must be read before the row goes. Positions count from 1: deleting the 3rd of 5 gives
        // index min(2, 3) = 2, the former 4th; deleting the 5th gives min(4, 3) = 3, the new last
        // one.
        int pos = cur.position();
        delete_budget(t_, r);
        const std::vector<int> recs = cur.recs();
        // Record 0 means no budget; show() then displays a blank ID and leaves the tabs alone.
        if (recs.empty())
            cur.go(0);
        else if (pos >= 1)
            cur.go(recs[std::min<size_t>(static_cast<size_t>(pos - 1), recs.size() - 1)]);
        else
            cur.first();
    } else if (what == "browse") {
        std::vector<BrowseColumn> cols = {{"budid", "BudID", 0, true}, {"title1", "Title1"},
                                          {"title2", "Title2"},        {"bcfm", "BegCash"},
                                          {"eim", "EndInt"},           {"ulm", "Ulm"},
                                          {"budnum", "Budnum"},        {"acrebud", "Acres"},
                                          {"budunit", "BudUnit"}};
        browse_table(&form_, t_.abud, cur.recs(), cols, "Titles", cur.recno());
    }
    show();
}

} // namespace tavo
