/*
 * Edits the operations of a budget: machines, special labor and six operating inputs. The
 * constructor looks up the tables first, then builds the blocks down one grid, sharing a running
 * row number. Fields of the row are bound to b_, while the six category pickers are not: a
 * category is derived from the input a line holds, so showCategories() has to fill them after
 * changes. Picks of machines and categories write to the row through helpers on table_, after
 * which the page is shown again; enabling() sets which machine pickers stay open.
 */
#include "budgets/operationspage.h"

#include "app/common/msgbox.h"
#include "budgets/core/budutil.h"
#include "budgets/pagekit.h"
#include "datasets/numtext.h"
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

// The input tables the page picks from and the orders their lists show.
struct OperationsPage::Sources {
    // These are needed only while the page is built. implmnts_, tractors_, opinputs_, opincats_
    // and opinOrder_ are members instead, because the handlers for picks and categories read them
    // later.
    std::shared_ptr<Table> opnames, selfpros, labor;
    std::shared_ptr<Order> opnOrder, implOrder, tracOrder, selfOrder, laborOrder, catOrder;
};

OperationsPage::OperationsPage(BudgetForm& form, AppContext& ctx, BudEditorState& es)
    : ChildPage(form, ctx, es,
                {BudPage::Operations, "operations", form.tables().bbud, "DELETE OPERATION", "Operations",
                 &BudEditorState::op_recno}) {
    columns_ = {{"budid", "Bud ID", 0, true}, {"bdopdate", "Date"},      {"bdoptimes", "T. O."},
                {"bdopname", "Op Name"},      {"bdopimpl1", "Implmnt1"}, {"bdopimpl2", "Implmnt2"},
                {"bdoptrac", "Tractor"},      {"bdopself", "SelfProp"},  {"bdsplabor", "Sp Labor"},
                {"bdsplabiq", "Sp Lab Quant"}};
    // Input 2 gives the fields "bdop2oi" and "bdop2oiq" under the heads "OpIn2" and "OpIn2Q".
    // Twelve columns are added this way to the ten above.
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        columns_.push_back({"bdop" + n + "oi", q("OpIn" + n)});
        columns_.push_back({"bdop" + n + "oiq", q("OpIn" + n + "Q")});
    }
    // Must come before the blocks: besides returning src it sets the member tables that
    // buildMachines() and buildInput() bind to.
    const Sources src = sources();

    QWidget* page = w_;
    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(page, g, row, "op_budid", 6);
    buildDate(page, g, row, "bdopdate", "Date Performed", 2);
    buildTimes(g, row);
    buildMachines(g, row, src);
    hookMachines();
    buildInputs(g, row, src);
    buildCounter(page, g, row, "op_recno", 3);
    ok_ = buildApply(page, g, row++, 3, 3, [this] { apply("operations"); });
    buildBar(page, g, row);
}

// The tables are looked up first, all of them, so that a table missing from
// its area stops the page before any of it is built.
OperationsPage::Sources OperationsPage::sources() {
    auto& wa = ctx_.areas;
    Sources s;
    s.opnames = need_table(wa, area::opnames, "opnames");
    implmnts_ = need_table(wa, area::implmnts, "implmnts");
    tractors_ = need_table(wa, area::tractors, "tractors");
    s.selfpros = need_table(wa, area::selfpros, "selfpros");
    s.labor = need_table(wa, area::labor, "labor");
    opinputs_ = need_table(wa, area::opinputs, "opinputs");
    opincats_ = need_table(wa, area::opincats, "opincats");
    auto nameKey = keys::upper({"name"});
    auto nameSize = keys::upper({"name", "size"});
    s.opnOrder = orderOf(wa, area::opnames, "opnames", nameKey);
    s.implOrder = orderOf(wa, area::implmnts, "implmnts", nameSize);
    s.tracOrder = orderOf(wa, area::tractors, "tractors", nameSize);
    s.selfOrder = orderOf(wa, area::selfpros, "selfpros", nameSize);
    s.laborOrder = orderOf(wa, area::labor, "labor");
    // This order does more than sort the picker: category() searches along it, so it decides which
    // input counts as the first of a category.
    opinOrder_ = orderOf(wa, area::opinputs, "opinputs", opinputs_key());
    s.catOrder = orderOf(wa, area::opincats, "opincats", nameKey);
    return s;
}

// "Times Over": number / budget unit.
void OperationsPage::buildTimes(QGridLayout* g, int& row) {
    QWidget* page = w_;
    QLineEdit* times = edit(page, "bdoptimes");
    b_->bindLine(times, "bdoptimes");
    times->setMaximumWidth(100);
    g->addWidget(caption(page, "Times Over", times), row, 0);
    g->addWidget(times, row, 1);
    auto* h = new QHBoxLayout;
    h->addWidget(text(page, "number /"));
    h->addWidget(budUnit(page));
    h->addStretch();
    g->addLayout(h, row++, 2, 1, 3);
}

// A picker row: caption, picker, an optional size, "Clear".
Picker* OperationsPage::pickRow(QGridLayout* g, int& row, const std::string& field, const QString& label,
                                std::shared_ptr<Order> order, std::vector<std::string> cols,
                                std::shared_ptr<Table> target, const char* sizeName) {
    QWidget* page = w_;
    auto bbud = t_.bbud;
    Picker* p = picker(page, field);
    p->setRows(table_rows(order, cols));
    b_->bindPicker(p, field, refshow(bbud, field, target));
    g->addWidget(caption(page, label, p), row, 0);
    g->addWidget(p, row, 1, 1, 2);
    // Without a size name (the operation and the special labor) column 3 stays empty. Otherwise
    // the label follows the same reference as the picker, so the name and the size come from one
    // record.
    if (sizeName) {
        auto* s = text(page, "", sizeName);
        b_->bindShow(s, refshow(bbud, field, target, "size"));
        g->addWidget(s, row, 3);
    }
    g->addWidget(clearRef(field), row, 4);
    ++row;
    return p;
}

// The "Clear" button of a reference: the field blanked.
QPushButton* OperationsPage::clearRef(const std::string& field) {
    QPushButton* c = clearButton(w_, field);
    // field is captured as a copy; the reference passed in does not last until the click.
    connect(c, &QPushButton::clicked, this, [this, field] { guarded(&form_, [&] { clearField(field); }); });
    return c;
}

// The operation's name, its machines and its special labor with the hours.
void OperationsPage::buildMachines(QGridLayout* g, int& row, const Sources& src) {
    QWidget* page = w_;
    pickRow(g, row, "bdopname", "Operation/Activity ", src.opnOrder, {"name"}, src.opnames, nullptr);
    // pickRow() has already moved row on, so the note goes one row back, beside the picker just
    // added.
    g->addWidget(text(page, "(name is optional)"), row - 1, 5);
    pickRow(g, row, "bdopimpl1", "Implement # 1", src.implOrder, {"name", "size"}, implmnts_, "impl1_size");
    pickRow(g, row, "bdopimpl2", "Implement # 2", src.implOrder, {"name", "size"}, implmnts_, "impl2_size");
    pickRow(g, row, "bdoptrac", "Tractor/Harvester", src.tracOrder, {"name", "size"}, tractors_, "trac_size");
    pickRow(g, row, "bdopself", "Self-Propelled", src.selfOrder, {"name", "size"}, src.selfpros, "self_size");
    pickRow(g, row, "bdsplabor", "Special Labor", src.laborOrder, {"name"}, src.labor, nullptr);
    QLineEdit* hours = edit(page, "bdsplabiq");
    b_->bindLine(hours, "bdsplabiq");
    hours->setMaximumWidth(90);
    auto* h = new QHBoxLayout;
    h->addWidget(hours);
    h->addWidget(text(page, "hours"));
    h->addWidget(text(page, "/"));
    h->addWidget(budUnit(page));
    h->addStretch();
    auto* hl = text(page, "", "bdsplabiq_label");
    hl->setBuddy(hours);
    // The visible label starts out blank, so the field is named here for assistive tools.
    hours->setAccessibleName("Special Labor hours");
    g->addWidget(hl, row, 0);
    g->addLayout(h, row++, 1, 1, 4);
}

// An implement picked brings its tractor along (and is refused with a bad
// one); every machine picked sets what else may be chosen.
void OperationsPage::hookMachines() {
    for (int slot : {1, 2}) {
        const std::string field = slot == 1 ? "bdopimpl1" : "bdopimpl2";
        b_->onPick(field, [this, slot](const PickRow& r) {
            guarded(&form_, [&] {
                // This is the record on screen, not a row of the grid as elsewhere in the building
                // code.
                int row = view_.current();
                if (!row)
                    return;
                // Slot 1 or 2 tells which implement field the pick is for; r.recno is the record
                // picked in implmnts_, from which the tractor is found in tractors_.
                bool ok = pick_implement(*table_, row, slot, r.recno, *implmnts_, *tractors_);
                if (!ok)
                    inform(&form_, "Bad Tractor Number in Tractor File", "ERROR", MsgIcon::Stop);
                // Runs after a refused pick too, so that the page shows what the row holds and not
                // just what was picked.
                enabling();
                redisplay();
            });
        });
    }
    // The two implements are left out because the loop above gives them a handler of their own.
    // These picks need no extra check, only the new enabling and a fresh showing.
    for (const char* field : {"bdopname", "bdoptrac", "bdopself", "bdsplabor"})
        b_->onPick(field, [this](const PickRow&) {
            enabling();
            redisplay();
        });
}

// The six operating inputs under their column heads.
void OperationsPage::buildInputs(QGridLayout* g, int& row, const Sources& src) {
    QWidget* page = w_;
    g->addWidget(text(page, "Category"), row, 1);
    g->addWidget(text(page, "Application"), row, 2);
    g->addWidget(text(page, "Rate"), row++, 3);
    for (int i = 1; i <= 6; ++i)
        buildInput(g, row++, i, src);
}

// One operating input: its category, the input, the rate per budget unit,
// "Clear".
void OperationsPage::buildInput(QGridLayout* g, int row, int i, const Sources& src) {
    QWidget* page = w_;
    auto bbud = t_.bbud;
    const std::string n = std::to_string(i);
    const std::string field = "bdop" + n + "oi";
    // Named after the line and not bound to b_, as the row has no field for a category. Its text
    // is set with setShown() and its enabling in shown().
    Picker* cat = picker(page, "opcat" + n);
    cat->setRows(table_rows(src.catOrder, {"name"}));
    cats_[i - 1] = cat;
    connect(cat, &Picker::picked, this, [this, i](const PickRow& r) {
        // A picked row without columns counts as a blank name, so columns[0] is not read from an
        // empty list.
        guarded(&form_, [&] { category(i, r.recno, r.columns.isEmpty() ? QString() : r.columns[0]); });
    });
    Picker* in = picker(page, field);
    in->setRows(table_rows(opinOrder_, {"name", "unit"}));
    b_->bindPicker(in, field, refshow(bbud, field, opinputs_));
    // The unit label follows the redisplay, but the category picker is unbound and needs its own
    // refresh, or it would keep the category of the input held before.
    b_->onPick(field, [this](const PickRow&) {
        redisplay();
        showCategories();
    });
    // The rate's field name is the input's with a "q" added: "bdop3oi" has its rate in "bdop3oiq".
    QLineEdit* rate = edit(page, (field + "q").c_str());
    b_->bindLine(rate, field + "q");
    rate->setMinimumWidth(80);
    auto* um = text(page, "", q("opi" + n + "_um"));
    b_->bindShow(um, refshow(bbud, field, opinputs_, "unit"));
    QPushButton* c = clearRef(field);
    auto* cap = caption(page, QString("%1 Operating Input ").arg(ordinal[i - 1]), in);
    cat->setAccessibleName(QString("%1 Operating Input category").arg(ordinal[i - 1]));
    rate->setAccessibleName(QString("%1 Operating Input rate").arg(ordinal[i - 1]));
    g->addWidget(cap, row, 0);
    g->addWidget(cat, row, 1);
    g->addWidget(in, row, 2);
    auto* h = new QHBoxLayout;
    h->addWidget(text(page, "at"));
    h->addWidget(rate);
    h->addWidget(um);
    h->addWidget(text(page, "/"));
    h->addWidget(budUnit(page));
    g->addLayout(h, row, 3);
    g->addWidget(c, row, 4);
}

void OperationsPage::shown() {
    // The category chosen last belongs to what was shown before, so it is not carried over.
    opcat_.clear();
    // The category pickers are unbound, so they are switched off here when there is no record to
    // put an input into.
    for (Picker* p : cats_)
        p->setEnabled(view_.current() != 0);
    showCategories();
    ok_->setEnabled(!view_.empty());
    enabling();
}

void OperationsPage::enabling() {
    int r = view_.current();
    // Without a record the defaults of OpEnabling apply, and the table is not read.
    OpEnabling e = r ? op_enabling(*table_, r) : OpEnabling{};
    b_->setFieldEnabled("bdoptrac", e.tractor);
    b_->setFieldEnabled("bdopimpl2", e.impl2);
}

void OperationsPage::category(int line, int catRec, const QString& name) {
    int r = view_.current();
    if (!r)
        return;
    // The result is 0 when the category has no input. The line then keeps the input it holds, and
    // still shows the chosen name until showCategories() next runs.
    int found = first_input_of_category(*opinputs_, opinOrder_->recs(), catRec);
    if (found) {
        setref(*table_, r, "bdop" + std::to_string(line) + "oi", found);
        redisplay();
    }
    // Each input line shows its own category: the one just chosen here, the
    // others keep theirs.
    opcat_ = name;
    // Set after redisplay(), so that nothing shown there can replace the name just chosen. Lines
    // count from 1 and cats_ from 0.
    cats_[line - 1]->setShown(name);
}

void OperationsPage::showCategories() {
    // Every line shows the category of the input it holds (blank without
    // one), so one line's choice never shows beside another line's input.
    int r = view_.current();
    for (int i = 1; i <= 6; ++i) {
        QString name;
        if (r) {
            // Two steps lead to the name: the line's reference finds the input in opinputs_, whose
            // catnum in turn finds the category in opincats_. The name is trimmed on the right
            // before it is shown.
            const std::string ref = table_->raw(r, "bdop" + std::to_string(i) + "oi");
            const std::string cat = refname(*opinputs_, ref, "catnum");
            name = QString::fromStdString(rtrim(refname(*opincats_, cat)));
        }
        cats_[i - 1]->setShown(name);
    }
}

void OperationsPage::clearField(const std::string& field) {
    // Pending edits are stored first, as load() below fills the fields from the row again. If one
    // is refused, nothing is cleared and the typed text stays.
    if (!form_.commitCurrent())
        return;
    // Asked only after the commit, so the record cleared is the one current at that point.
    int r = view_.current();
    if (!r)
        return;
    op_clear(*table_, r, field);
    // A cleared machine can change what else may be chosen, so the enabling is worked out again
    // from the row.
    enabling();
    b_->load();
    showCategories();
}

} // namespace tavo
