/*
 * Runs the budget editor window, from opening the tables through switching pages to the close that
 * packs them. open_budget_editor opens the work areas, builds the form and calls start(), which
 * resets the editor state and shows the first budget. The pages share es_ and the budgets_ cursor,
 * and tab_ names the page whose typing is to be committed. onTab and closeEvent both commit that
 * page before going on. Once that passes, runClose packs the set and marks the editor closed.
 */
#include "budgets/budgetform.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/common/tabaccess.h"
#include "app/core/command_opens.h"
#include "budgets/budutil_ui.h"
#include "budgets/core/budpack.h"
#include "budgets/datefield.h"
#include "budgets/durablespage.h"
#include "budgets/durbudgetspage.h"
#include "budgets/operationspage.h"
#include "budgets/pagekit.h"
#include "budgets/productspage.h"
#include "budgets/titlepage.h"
#include "datasets/numtext.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"
#include "inputs/editorwindow.h"
#include "inputs/fieldbinder.h"
#include "inputs/recordcursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

using pagekit::guarded;
using pagekit::orderOf;

namespace {

// Indexed by tab number, so the order here must follow the addTab calls in the constructor and the
// numbering in child().
const HelpTopic help_topics[5] = {help_topic::title_page, help_topic::products_page,
                                  help_topic::operations_page, help_topic::single_durables_page,
                                  help_topic::durable_budgets_page};

// The window is made wide enough, once, for every label that shows a unit
// read from a table at that field's whole width, so filling the labels
// later never widens the window (the labels keep their natural width, so
// no gaps open beside short units).
void reserveShownValues(QWidget* form, const BudgetTables& t, const WorkAreas& wa) {
    struct Shown {
        const char* prefix;
        std::shared_ptr<Table> table;
        const char* field;
    };
    // The first prefix that fits an object name wins, so bud_unit_1 is sized by the bud_unit row.
    // The opi prefix can also fit labels that are not units, hence the _um test below: opi1_um is
    // measured, opi1_label is not.
    const Shown shown[] = {{"bud_unit", t.abud, "budunit"},
                           {"durbud_unit", t.abud, "budunit"},
                           {"dur_um", wa.at(area::durinv), "unit"},
                           {"prod_unit", wa.at(area::products), "unit"},
                           {"opi", wa.at(area::opinputs), "unit"}};
    std::vector<std::pair<QLabel*, QString>> filled;
    for (QLabel* l : form->findChildren<QLabel*>()) {
        const QString name = l->objectName();
        for (const Shown& v : shown) {
            if (!name.startsWith(QLatin1String(v.prefix)) || !v.table || !v.table->hasField(v.field))
                continue;
            if (QLatin1String(v.prefix) == QLatin1String("opi") && !name.endsWith(QLatin1String("_um")))
                continue;
            filled.emplace_back(l, l->text());
            l->setText(QString(v.table->field(v.field).width, QLatin1Char('n')));
            break;
        }
    }
    // Read while the labels still hold their filler: a unit field of width 10 is measured as ten
    // letters n. Putting the texts back first would lose the reserved width.
    form->setMinimumWidth(form->minimumSizeHint().width());
    for (auto& [l, text] : filled)
        l->setText(text);
}

} // namespace

BudgetForm::BudgetForm(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), t_(BudgetTables::from(ctx.areas)) {
    setObjectName("budgetform");
    setWindowTitle("Budget Data");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    // Pages that are off show greyed tabs; assistive technology hears them off too.
    install_tab_accessibility();
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("pages");
    // Made before the pages, since each page gets the form and budgets() dereferences this
    // pointer.
    budgets_ = std::make_unique<RecordCursor>(t_.abud,
                                              orderOf(ctx_.areas, area::abud, "abud", keys::budid()));
    title_ = std::make_unique<TitlePage>(*this, ctx_, es_);
    tabs_->addTab(title_->widget(), "Title");
    prod_ = std::make_unique<ProductsPage>(*this, ctx_, es_);
    tabs_->addTab(prod_->widget(), "Products");
    ops_ = std::make_unique<OperationsPage>(*this, ctx_, es_);
    tabs_->addTab(ops_->widget(), "Operations");
    durs_ = std::make_unique<DurablesPage>(*this, ctx_, es_);
    tabs_->addTab(durs_->widget(), "Single Durables");
    durb_ = std::make_unique<DurBudgetsPage>(*this, ctx_, es_);
    tabs_->addTab(durb_->widget(), "Durable Budgets");
    for (int i = 0; i < 5; ++i)
        tabs_->widget(i)->setProperty("helpTopic", help_topics[i]);
    setProperty("helpTopic", help_topics[0]);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs_);
    reserveShownValues(this, t_, ctx_.areas);
    // Connected last: the first addTab makes its page current and emits currentChanged, which
    // would run onTab while other pages are still null.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { guarded(this, [&] { onTab(i); }); });
}

BudgetForm::~BudgetForm() {
    // The pages go before the tab widget emits its last signals.
    disconnect(tabs_, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- opening

void BudgetForm::start() {
    // packbuds starts blank again. With 12 records of which 11 are live, the counts below differ
    // and packbuds becomes Y, so the close renumbers even if nothing is deleted in this session.
    es_ = BudEditorState{};
    // A budget still marked deleted comes from a close whose packing failed:
    // this close finishes it, so the numbering becomes contiguous again.
    if (t_.abud->scan(false).size() != static_cast<size_t>(t_.abud->recCount()))
        es_.packbuds = "Y";
    ctx_.state.budform = "open";
    budgets_->first();
    title_->show(true);
    tab_ = 0;
    tabs_->setCurrentIndex(0);
}

// Trailing blanks are cut from both keys, so a padded key matches, but leading blanks still count.
// A blank key, such as the initial curbud, gives 0 without a search.
int BudgetForm::budgetRec(const std::string& key) const {
    const std::string k = rtrim(key);
    if (k.empty())
        return 0;
    for (int r : budgets_->recs())
        if (rtrim(t_.abud->raw(r, "budid")) == k)
            return r;
    return 0;
}

// ---------------------------------------------------------------- tabs, closing

ChildPage* BudgetForm::child(int tab) const {
    if (tab == 1)
        return prod_.get();
    if (tab == 2)
        return ops_.get();
    if (tab == 3)
        return durs_.get();
    if (tab == 4)
        return durb_.get();
    return nullptr;
}

bool BudgetForm::commitCurrent() {
    // tab_ is used rather than the widget's index: during a switch the tab widget already shows
    // the new page, while the text to store is on the old one.
    if (tab_ == 0)
        return title_->binder().commit();
    if (ChildPage* c = child(tab_))
        return c->commit();
    return true;
}

void BudgetForm::onTab(int index) {
    if (switching_)
        return;
    const int prev = tab_;
    if (!commitCurrent()) {
        // setCurrentIndex emits currentChanged again; the flag makes that nested call return at
        // once instead of committing the refused page a second time.
        switching_ = true;
        tabs_->setCurrentIndex(prev);
        switching_ = false;
        return;
    }
    // Leaving the Title page settles the current budget, and this comes before enter() so the next
    // page finds the right key. Going from tab 1 to tab 2 keeps it.
    if (prev == 0)
        es_.curbud = title_->shownKey();
    tab_ = index;
    setProperty("helpTopic", help_topics[std::clamp(index, 0, 4)]);
    if (index == 0)
        title_->enter();
    else if (ChildPage* c = child(index))
        c->enter();
}

void BudgetForm::closeForShell() {
    force_ = true;
    close();
}

void BudgetForm::closeEvent(QCloseEvent* e) {
    if (done_) {
        e->accept();
        return;
    }
    // A refused text never keeps the editor open: closing offers to put back
    // the stored value.
    if (!commitToClose(force_)) {
        e->ignore();
        return;
    }
    runClose();
    e->accept();
}

bool BudgetForm::commitToClose(bool fromShell) {
    if (tab_ == 0)
        return title_->binder().commitToClose(fromShell);
    ChildPage* c = child(tab_);
    if (!c)
        return true;
    if (!c->binder().commitToClose(fromShell))
        return false;
    for (DateField* d : c->dates()) {
        if (!d)
            continue;
        // Refused quietly: the offer tells why.
        while (!d->commit(false)) {
            // Accepting the offer restores the date and the loop commits it again; declining
            // returns false, which makes closeEvent ignore the close.
            if (!ask_put_back(this, d->refusal(), fromShell))
                return false;
            d->putBack();
        }
    }
    return true;
}

void BudgetForm::applyToMoreBudgets(int recno) {
    // Stored first because a replacement callback gets just the form and reads the row through
    // applyRecno().
    applyRec_ = recno;
    if (applyToMore)
        applyToMore(*this);
    else
        sel_across(this, ctx_.state, t_, es_.wantedbud, applyRec_);
}

void BudgetForm::runClose() {
    // Set before the message box: when the box closes, the window can become active again and
    // changeEvent would otherwise turn budform back to open.
    done_ = true;
    CloseOutcome out = close_budget_set(ctx_.state, ctx_.areas, es_.packbuds == "Y");
    // A table another program changed is named: the user can look at it
    // and close again.
    if (out.status == CloseStatus::Failed)
        message(this, MsgRequest{out.outside ? out.error : "Error encountered while packing files",
                                 "TAVO v6.0", MsgIcon::None, MsgButtons::Ok, MsgAnswer::Ok});
    ctx_.state.budform = "closed";
    ctx_.refresh();
    emit closed();
}

void BudgetForm::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !done_) {
        if (!ctx_.state.budgetEditorOpen()) {
            ctx_.state.budform = "open";
            ctx_.refresh();
        }
    }
    QWidget::changeEvent(e);
}

void BudgetForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        show_help(this, ctx_.state.work_path, help_topics[std::clamp(tab_, 0, 4)]);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- the command

BudgetForm* open_budget_editor(AppContext& ctx) {
    // One editor at a time: the menu disables Budgets while it is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<BudgetForm*>(w); open && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    // Declared outside the try so the handler can free a form whose start() threw; if the
    // constructor threw, f is still null and delete does nothing.
    BudgetForm* f = nullptr;
    try {
        open_for_command(ctx.state, ctx.areas, CommandId::Budgets);
        f = new BudgetForm(ctx, ctx.mainWindow);
        f->start();
    } catch (const std::exception& e) {
        delete f;
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
        return nullptr;
    }
    // The form deletes itself on close, so the tracker's callback holds a guarded pointer that
    // turns null then.
    QPointer<BudgetForm> p = f;
    track_window(ctx, f, [p] {
        if (p)
            p->closeForShell();
    });
    f->adjustSize();
    if (ctx.mainWindow) {
        // The form is sized beforehand, as the offset uses its centre: with the main window
        // centred at (800, 450) and a 600 by 400 form, whose rect centre is (299, 199), it moves
        // to (501, 251).
        QRect g = ctx.mainWindow->geometry();
        f->move(g.center() - f->rect().center());
    }
    f->show();
    f->raise();
    f->activateWindow();
    ctx.state.budform = "open";
    ctx.refresh();
    return f;
}

} // namespace tavo
