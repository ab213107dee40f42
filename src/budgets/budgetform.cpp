#include "budgets/budgetform.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/common/tabaccess.h"
#include "app/core/command_opens.h"
#include "budgets/budutil_ui.h"
#include "budgets/core/budpack.h"
#include "budgets/core/budutil.h"
#include "budgets/datefield.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "inputs/browsegrid.h"
#include "inputs/editorwindow.h"
#include "inputs/fieldbinder.h"
#include "inputs/picker.h"
#include "inputs/recordcursor.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tavo {

namespace {

const int help_topics[5] = {120, 90, 80, 630, 30};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The budget spinner: an up/down arrow control without a value of its own.
// The up arrow moves to the previous budget, the down arrow to the next.
class BudSpinner : public QAbstractSpinBox {
public:
    explicit BudSpinner(QWidget* parent) : QAbstractSpinBox(parent) {
        setObjectName("spinner");
        setReadOnly(true);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        setFixedWidth(24);
        setToolTip("Previous / next budget");
        setAccessibleName("Previous / next budget");
    }
    std::function<void(int)> stepped;
    void stepBy(int steps) override {
        if (stepped)
            stepped(steps);
    }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

QLabel* text(QWidget* parent, const QString& t, const QString& name = {}) {
    auto* l = new QLabel(t, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

// A caption with the field's control as its buddy.
QLabel* caption(QWidget* parent, const QString& t, QWidget* buddy) {
    auto* l = new QLabel(t, parent);
    l->setObjectName(buddy->objectName() + "_label");
    l->setBuddy(buddy);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* field) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(field);
    return e;
}

Picker* picker(QWidget* parent, const std::string& field) {
    auto* p = new Picker(parent);
    p->setObjectName(q(field));
    p->setMinimumContentsLength(20);
    return p;
}

QPushButton* clearButton(QWidget* parent, const std::string& field) {
    auto* b = new QPushButton("Clear", parent);
    b->setObjectName(q(field + "_clear"));
    b->setAutoDefault(false);
    return b;
}

// The window is made wide enough, once, for every label that shows a unit
// read from a table at that field's whole width, so filling the labels
// later never widens the window (the labels keep their natural width, so
// no gaps open beside short units).
void reserveShownValues(QWidget* form, const BudgetTables& t, const WorkAreas& wa) {
    struct Shown { const char* prefix; std::shared_ptr<Table> table; const char* field; };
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
    form->setMinimumWidth(form->minimumSizeHint().width());
    for (auto& [l, text] : filled)
        l->setText(text);
}

// The order the Budgets command left in an area, copied for this window.
std::shared_ptr<Order> orderOf(const WorkAreas& wa, int n, const char* name,
                               Order::KeyFn fallback = nullptr) {
    need_table(wa, n, name);
    return own_order(wa, n, std::move(fallback));
}

// Display value: the field `col` of the row that reference `ref` of the shown
// row names in `target`.
FieldBinder::DisplayFn refshow(std::shared_ptr<Table> bound, std::string ref,
                               std::shared_ptr<Table> target, std::string col = "name") {
    return [bound, ref, target, col](int r) {
        if (!bound->valid(r))
            return QString();
        return q(refname(*target, bound->str(r, ref), col));
    };
}

const char* ordinal[6] = {"1st", "2nd", "3rd", "4th", "5th", "6th"};

// Runs a function on one kind of event of a widget, which then goes on as
// usual.
class EventTap : public QObject {
public:
    EventTap(QObject* target, QEvent::Type type, std::function<void(QEvent*)> fn)
        : QObject(target), type_(type), fn_(std::move(fn)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_ && fn_)
            fn_(e);
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(QEvent*)> fn_;
};

} // namespace

struct BudgetForm::Title {
    QWidget* page = nullptr;
    std::unique_ptr<RecordCursor> cur;
    std::unique_ptr<FieldBinder> b;
    QLabel* budid = nullptr;
    QLineEdit* title1 = nullptr;
    QLineEdit* bcfm = nullptr;
    QButtonGroup* type = nullptr;
};

struct BudgetForm::Child {
    BudPage page = BudPage::Products;
    int tab = 0;
    QWidget* w = nullptr;
    std::shared_ptr<Table> table;
    PageView view;
    std::unique_ptr<FieldBinder> b;
    DateField* date = nullptr;
    QLabel* budid = nullptr;
    QLabel* title1 = nullptr;
    QLabel* title2 = nullptr;
    std::vector<QLabel*> units;
    QLabel* recno = nullptr;
    QLabel* recnos = nullptr;
    std::string deleteTitle;
    QString browseTitle;
    std::vector<BrowseColumn> columns;
    std::vector<DateField*> moreDates; // the application dates of page 4
    int* counter = nullptr;
    virtual ~Child() = default;
};

struct BudgetForm::ProductsPage : BudgetForm::Child {};

struct BudgetForm::OperationsPage : BudgetForm::Child {
    Picker* cats[6] = {};
    QPushButton* ok = nullptr;
    std::shared_ptr<Table> opinputs, opincats, implmnts, tractors;
    std::shared_ptr<Order> opinOrder;
    QString opcat;
};

struct BudgetForm::DurablesPage : BudgetForm::Child {
    QPushButton* ok = nullptr;
    std::shared_ptr<Table> durinv;
};

struct BudgetForm::DurBudgetsPage : BudgetForm::Child {
    QPushButton* ok = nullptr;
    Picker* durbud = nullptr;
    QButtonGroup* method = nullptr;
    std::vector<DurBudEntry> list; // the list of durable input budgets
};

BudgetForm::BudgetForm(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), t_(BudgetTables::from(ctx.areas)) {
    setObjectName("budgetform");
    setWindowTitle("Budget Data");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Pages that are off show greyed tabs; assistive technology hears them off too.
    install_tab_accessibility();
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("pages");
    tabs_->addTab(buildTitle(), "Title");
    tabs_->addTab(buildProducts(), "Products");
    tabs_->addTab(buildOperations(), "Operations");
    tabs_->addTab(buildDurables(), "Single Durables");
    tabs_->addTab(buildDurBudgets(), "Durable Budgets");
    for (int i = 0; i < 5; ++i)
        tabs_->widget(i)->setProperty("helpTopic", help_topics[i]);
    setProperty("helpTopic", help_topics[0]);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs_);
    reserveShownValues(this, t_, ctx_.areas);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { guarded([&] { onTab(i); }); });
}

BudgetForm::~BudgetForm() {
    // The pages go before the tab widget emits its last signals.
    disconnect(tabs_, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- building

void BudgetForm::buildBar(QWidget* page, QGridLayout* grid, int row,
                          std::function<void(const QString&)> act) {
    auto* bar = new QHBoxLayout;
    const std::pair<const char*, const char*> buttons[] = {
        {"top", "Top"},       {"previous", "Previous"}, {"next", "Next"},
        {"bottom", "Bottom"}, {"add", "Add"},           {"delete", "Delete"},
        {"browse", "Browse"}, {"exit", "Exit"}};
    for (auto [name, label] : buttons) {
        auto* b = new QPushButton(label, page);
        b->setObjectName(name);
        b->setAutoDefault(false);
        QString n = name;
        connect(b, &QPushButton::clicked, this, [this, act, n] { guarded([&] { act(n); }); });
        bar->addWidget(b);
    }
    grid->addLayout(bar, row, 0, 1, -1);
}

QWidget* BudgetForm::buildTitle() {
    title_ = std::make_unique<Title>();
    Title& T = *title_;
    auto* page = new QWidget;
    page->setObjectName("title");
    T.page = page;
    auto abud = t_.abud;
    T.cur = std::make_unique<RecordCursor>(abud, orderOf(ctx_.areas, area::abud, "abud", keys::budid()));
    T.b = std::make_unique<FieldBinder>(abud, [this] { return title_->cur->recno(); }, this);
    auto residual = need_table(ctx_.areas, area::residual, "residual");
    auto residOrder = orderOf(ctx_.areas, area::residual, "residual", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    T.budid = text(page, "", "budid");
    g->addWidget(caption(page, "Budget ID", T.budid), row, 0);
    g->addWidget(T.budid, row, 1);
    auto* spin = new BudSpinner(page);
    spin->stepped = [this](int s) { guarded([&] { titleSpin(s); }); };
    g->addWidget(spin, row++, 2);

    auto line = [&](const char* field, const QString& label, const QString& after = {}) {
        QLineEdit* e = edit(page, field);
        T.b->bindLine(e, field, field == std::string("title1") || field == std::string("title2")
                                    ? QString(55, 'X')
                                    : QString());
        g->addWidget(caption(page, label, e), row, 0);
        g->addWidget(e, row, 1);
        if (!after.isEmpty())
            g->addWidget(text(page, after), row, 2);
        ++row;
        return e;
    };
    T.title1 = line("title1", "Title 1");
    line("title2", "Title 2");
    line("budunit", "Budget Unit");
    g->addWidget(text(page, "Budget Parameters:"), row++, 0, 1, 2);
    T.bcfm = line("bcfm", "Beginning Cash Flow Month ", "(1-12)");
    line("eim", "Ending Interest  Month ", "(1-12)");
    line("ulm", "Unallocated Labor Multiplier");
    T.b->setCheck("bcfm", [this](const std::string& t) { return monthCheck("bcfm", t); });
    T.b->setCheck("eim", [this](const std::string& t) { return monthCheck("eim", t); });

    T.type = new QButtonGroup(page);
    T.type->setObjectName("entordur");
    auto* ent = new QRadioButton("Enterprise Budget", page);
    ent->setObjectName("entordur1");
    auto* dur = new QRadioButton("Durable Input Budget", page);
    dur->setObjectName("entordur2");
    T.type->addButton(ent, 1);
    T.type->addButton(dur, 2);
    T.b->bindOptions(T.type, "entordur");
    // After the binder has stored the choice: the type rule, then the month.
    connect(T.type, &QButtonGroup::idClicked, this, [this](int) {
        if (!title_->cur->recno())
            return;
        applyTypeRule(false);
        title_->bcfm->setFocus(Qt::OtherFocusReason);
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
        const std::string field = "r" + std::to_string(i) + "num";
        Picker* p = picker(page, field);
        p->setRows(table_rows(residOrder, {"name"}));
        T.b->bindPicker(p, field, refshow(abud, field, residual));
        QPushButton* c = clearButton(page, field);
        connect(c, &QPushButton::clicked, this, [this, field] {
            guarded([&] {
                if (!commitCurrent())
                    return;
                int r = title_->cur->recno();
                if (!r)
                    return;
                t_.abud->setStr(r, field, "    ");
                title_->b->load();
            });
        });
        g->addWidget(caption(page, QString("Item # %1").arg(i), p), row, 0);
        g->addWidget(p, row, 1);
        g->addWidget(c, row++, 2);
    }
    g->setRowStretch(row++, 1);
    g->setColumnStretch(1, 1);
    buildBar(page, g, row, [this](const QString& w) { titleAct(w); });
    return page;
}

QWidget* BudgetForm::buildProducts() {
    prod_ = std::make_unique<ProductsPage>();
    Child& C = *prod_;
    C.page = BudPage::Products;
    C.tab = 1;
    C.table = t_.cbud;
    C.deleteTitle = "DELETE PRODUCT";
    C.browseTitle = "Products";
    C.counter = &es_.prod_recno;
    C.columns = {{"budid", "BudID", 0, true},
                 {"bdpddate", "Date"},
                 {"bdpdnum", "Prod Num"},
                 {"bdpdquan", "Quant"}};
    auto* page = new QWidget;
    page->setObjectName("products");
    C.w = page;
    auto cbud = t_.cbud;
    C.b = std::make_unique<FieldBinder>(cbud, [this] { return prod_->view.current(); }, this);
    auto products = need_table(ctx_.areas, area::products, "products");
    auto prodOrder = orderOf(ctx_.areas, area::products, "products", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(C, page, g, row, "prod_budid", 3);
    buildDate(C, page, g, row, "bdpddate", "Date Sold ", 1);

    Picker* p = picker(page, "bdpdnum");
    p->setRows(table_rows(prodOrder, {"name"}));
    C.b->bindPicker(p, "bdpdnum", refshow(cbud, "bdpdnum", products));
    C.b->onPick("bdpdnum", [this](const PickRow&) { redisplay(*prod_); });
    g->addWidget(caption(page, "Product Item ", p), row, 0);
    g->addWidget(p, row++, 1, 1, 2);

    QLineEdit* quan = edit(page, "bdpdquan");
    C.b->bindLine(quan, "bdpdquan");
    quan->setMaximumWidth(120);
    auto* unit = text(page, "", "prod_unit");
    C.b->bindShow(unit, refshow(cbud, "bdpdnum", products, "unit"));
    auto* budunit = text(page, "", "bud_unit");
    C.units.push_back(budunit);
    g->addWidget(caption(page, "Quantity Sold", quan), row, 0);
    g->addWidget(quan, row, 1);
    auto* per = new QHBoxLayout;
    per->addWidget(unit);
    per->addWidget(text(page, "per"));
    per->addWidget(budunit);
    per->addStretch();
    g->addLayout(per, row++, 2, 1, 2);

    buildCounter(C, page, g, row++, "prod_recno", -1);
    g->setRowStretch(row++, 1);
    buildBar(page, g, row, [this](const QString& w) { pageAct(*prod_, w); });
    return page;
}

QWidget* BudgetForm::buildOperations() {
    ops_ = std::make_unique<OperationsPage>();
    OperationsPage& C = *ops_;
    C.page = BudPage::Operations;
    C.tab = 2;
    C.table = t_.bbud;
    C.deleteTitle = "DELETE OPERATION";
    C.browseTitle = "Operations";
    C.counter = &es_.op_recno;
    C.columns = {{"budid", "Bud ID", 0, true}, {"bdopdate", "Date"},       {"bdoptimes", "T. O."},
                 {"bdopname", "Op Name"},      {"bdopimpl1", "Implmnt1"}, {"bdopimpl2", "Implmnt2"},
                 {"bdoptrac", "Tractor"},      {"bdopself", "SelfProp"},  {"bdsplabor", "Sp Labor"},
                 {"bdsplabiq", "Sp Lab Quant"}};
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        C.columns.push_back({"bdop" + n + "oi", q("OpIn" + n)});
        C.columns.push_back({"bdop" + n + "oiq", q("OpIn" + n + "Q")});
    }
    auto* page = new QWidget;
    page->setObjectName("operations");
    C.w = page;
    auto bbud = t_.bbud;
    C.b = std::make_unique<FieldBinder>(bbud, [this] { return ops_->view.current(); }, this);
    auto& wa = ctx_.areas;
    auto opnames = need_table(wa, area::opnames, "opnames");
    C.implmnts = need_table(wa, area::implmnts, "implmnts");
    C.tractors = need_table(wa, area::tractors, "tractors");
    auto selfpros = need_table(wa, area::selfpros, "selfpros");
    auto labor = need_table(wa, area::labor, "labor");
    C.opinputs = need_table(wa, area::opinputs, "opinputs");
    auto opincats = need_table(wa, area::opincats, "opincats");
    C.opincats = opincats;
    auto nameKey = keys::upper({"name"});
    auto nameSize = keys::upper({"name", "size"});
    auto opnOrder = orderOf(wa, area::opnames, "opnames", nameKey);
    auto implOrder = orderOf(wa, area::implmnts, "implmnts", nameSize);
    auto tracOrder = orderOf(wa, area::tractors, "tractors", nameSize);
    auto selfOrder = orderOf(wa, area::selfpros, "selfpros", nameSize);
    auto laborOrder = orderOf(wa, area::labor, "labor");
    C.opinOrder = orderOf(wa, area::opinputs, "opinputs", opinputs_key());
    auto catOrder = orderOf(wa, area::opincats, "opincats", nameKey);

    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(C, page, g, row, "op_budid", 6);

    auto unitLabel = [&](QWidget* parent) {
        auto* l = text(parent, "", C.units.empty() ? QString("bud_unit")
                                                   : QString("bud_unit_%1").arg(C.units.size()));
        C.units.push_back(l);
        return l;
    };

    buildDate(C, page, g, row, "bdopdate", "Date Performed", 2);

    QLineEdit* times = edit(page, "bdoptimes");
    C.b->bindLine(times, "bdoptimes");
    times->setMaximumWidth(100);
    g->addWidget(caption(page, "Times Over", times), row, 0);
    g->addWidget(times, row, 1);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(text(page, "number /"));
        h->addWidget(unitLabel(page));
        h->addStretch();
        g->addLayout(h, row++, 2, 1, 3);
    }

    // A picker row: caption, picker, an optional size, "Clear".
    auto pickRow = [&](const std::string& field, const QString& label,
                       std::shared_ptr<Order> order, std::vector<std::string> cols,
                       std::shared_ptr<Table> target, const char* sizeName) {
        Picker* p = picker(page, field);
        p->setRows(table_rows(order, cols));
        C.b->bindPicker(p, field, refshow(bbud, field, target));
        g->addWidget(caption(page, label, p), row, 0);
        g->addWidget(p, row, 1, 1, 2);
        if (sizeName) {
            auto* s = text(page, "", sizeName);
            C.b->bindShow(s, refshow(bbud, field, target, "size"));
            g->addWidget(s, row, 3);
        }
        QPushButton* c = clearButton(page, field);
        connect(c, &QPushButton::clicked, this, [this, field] { guarded([&] { opClear(field); }); });
        g->addWidget(c, row, 4);
        ++row;
        return p;
    };
    pickRow("bdopname", "Operation/Activity ", opnOrder, {"name"}, opnames, nullptr);
    g->addWidget(text(page, "(name is optional)"), row - 1, 5);
    pickRow("bdopimpl1", "Implement # 1", implOrder, {"name", "size"}, C.implmnts, "impl1_size");
    pickRow("bdopimpl2", "Implement # 2", implOrder, {"name", "size"}, C.implmnts, "impl2_size");
    pickRow("bdoptrac", "Tractor/Harvester", tracOrder, {"name", "size"}, C.tractors, "trac_size");
    pickRow("bdopself", "Self-Propelled", selfOrder, {"name", "size"}, selfpros, "self_size");
    pickRow("bdsplabor", "Special Labor", laborOrder, {"name"}, labor, nullptr);
    {
        QLineEdit* hours = edit(page, "bdsplabiq");
        C.b->bindLine(hours, "bdsplabiq");
        hours->setMaximumWidth(90);
        auto* h = new QHBoxLayout;
        h->addWidget(hours);
        h->addWidget(text(page, "hours"));
        h->addWidget(text(page, "/"));
        h->addWidget(unitLabel(page));
        h->addStretch();
        auto* hl = text(page, "", "bdsplabiq_label");
        hl->setBuddy(hours);
        hours->setAccessibleName("Special Labor hours");
        g->addWidget(hl, row, 0);
        g->addLayout(h, row++, 1, 1, 4);
    }
    for (int slot : {1, 2}) {
        const std::string field = slot == 1 ? "bdopimpl1" : "bdopimpl2";
        C.b->onPick(field, [this, slot](const PickRow& r) {
            guarded([&] {
                int row = ops_->view.current();
                if (!row)
                    return;
                bool ok = pick_implement(*ops_->table, row, slot, r.recno, *ops_->implmnts,
                                         *ops_->tractors);
                if (!ok)
                    inform(this, "Bad Tractor Number in Tractor File", "ERROR", MsgIcon::Stop);
                opEnabling();
                redisplay(*ops_);
            });
        });
    }
    for (const char* field : {"bdopname", "bdoptrac", "bdopself", "bdsplabor"})
        C.b->onPick(field, [this](const PickRow&) {
            opEnabling();
            redisplay(*ops_);
        });

    g->addWidget(text(page, "Category"), row, 1);
    g->addWidget(text(page, "Application"), row, 2);
    g->addWidget(text(page, "Rate"), row++, 3);
    for (int i = 1; i <= 6; ++i) {
        const std::string n = std::to_string(i);
        const std::string field = "bdop" + n + "oi";
        Picker* cat = picker(page, "opcat" + n);
        cat->setRows(table_rows(catOrder, {"name"}));
        C.cats[i - 1] = cat;
        connect(cat, &Picker::picked, this, [this, i](const PickRow& r) {
            guarded([&] { opCategory(i, r.recno, r.columns.isEmpty() ? QString() : r.columns[0]); });
        });
        Picker* in = picker(page, field);
        in->setRows(table_rows(C.opinOrder, {"name", "unit"}));
        C.b->bindPicker(in, field, refshow(bbud, field, C.opinputs));
        C.b->onPick(field, [this](const PickRow&) {
            redisplay(*ops_);
            opShowCategories();
        });
        QLineEdit* rate = edit(page, (field + "q").c_str());
        C.b->bindLine(rate, field + "q");
        rate->setMinimumWidth(80);
        auto* um = text(page, "", q("opi" + n + "_um"));
        C.b->bindShow(um, refshow(bbud, field, C.opinputs, "unit"));
        QPushButton* c = clearButton(page, field);
        connect(c, &QPushButton::clicked, this, [this, field] { guarded([&] { opClear(field); }); });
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
        h->addWidget(unitLabel(page));
        g->addLayout(h, row, 3);
        g->addWidget(c, row++, 4);
    }

    buildCounter(C, page, g, row, "op_recno", 3);
    C.ok = buildApply(page, g, row++, 3, 3, [this] { opApply(); });
    buildBar(page, g, row, [this](const QString& w) { pageAct(*ops_, w); });
    return page;
}

// The header of pages 2 to 5: "Budget ID" with the spinner, "Budget Title".
void BudgetForm::buildHeader(Child& c, QWidget* page, QGridLayout* g, int& row, const char* budidName,
                             int span) {
    c.budid = text(page, "", budidName);
    g->addWidget(caption(page, "Budget ID", c.budid), row, 0);
    g->addWidget(c.budid, row, 1);
    auto* spin = new BudSpinner(page);
    Child* cp = &c;
    spin->stepped = [this, cp](int s) { guarded([&] { pageSpin(*cp, s); }); };
    g->addWidget(spin, row++, 2);
    c.title1 = text(page, "", "budgettitle1");
    c.title2 = text(page, "", "budgettitle2");
    g->addWidget(caption(page, "Budget Title", c.title1), row, 0);
    g->addWidget(c.title1, row++, 1, 1, span);
    g->addWidget(c.title2, row++, 1, 1, span);
}

// The page's date: required, and the page view in date order again once it
// is written.
QLineEdit* BudgetForm::buildDate(Child& c, QWidget* page, QGridLayout* g, int& row, const char* field,
                                 const QString& label, int noteSpan) {
    auto* date = edit(page, field);
    date->setMaximumWidth(100);
    Child* cp = &c;
    c.date = new DateField(date, c.table, field, [cp] { return cp->view.current(); }, this);
    const std::string f = field;
    c.date->written = [this, cp, f] {
        cp->b->commit();
        cp->view.rebuild(*cp->table, f, es_.curbud, cp->view.current());
        pageShow(*cp);
    };
    g->addWidget(caption(page, label, date), row, 0);
    g->addWidget(date, row, 1);
    g->addWidget(text(page, "mm/dd/yy"), row, 2);
    g->addWidget(text(page, "(date is required)"), row++, 3, 1, noteSpan);
    return date;
}

// The two reciprocal unit counts of pages 4 and 5: budget units serviced by
// one durable unit, OR durable units used on one budget unit.
void BudgetForm::buildUnitPair(Child& c, QWidget* page, QGridLayout* g, int& row,
                               const std::function<QLabel*()>& budUnit, const QString& usHead,
                               const QString& vsHead, const QString& usName, const QString& vsText) {
    QLineEdit* us = edit(page, "bdopbudus");
    c.b->bindLine(us, "bdopbudus");
    us->setMaximumWidth(110);
    QLineEdit* vs = edit(page, "bdopbudvs");
    c.b->bindLine(vs, "bdopbudvs");
    vs->setMaximumWidth(110);
    Child* cp = &c;
    c.b->onLeave("bdopbudus", [this, cp](bool ch) { reciprocalLeave(*cp, "bdopbudus", "bdopbudvs", ch); });
    c.b->onLeave("bdopbudvs", [this, cp](bool ch) { reciprocalLeave(*cp, "bdopbudvs", "bdopbudus", ch); });
    // Each column head sits straight over the field it names: the first
    // field in column 1, the second (after "OR") in column 3.
    g->addWidget(text(page, usHead), row, 1);
    g->addWidget(text(page, vsHead), row++, 3);
    auto* usLabel = text(page, "", "bdopbudus_label");
    usLabel->setBuddy(us);
    us->setAccessibleName(usName);
    g->addWidget(usLabel, row, 0);
    auto* h = new QHBoxLayout;
    h->addWidget(us);
    h->addWidget(budUnit());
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
    h2->addWidget(budUnit());
    h2->addWidget(text(page, "."));
    h2->addStretch();
    g->addLayout(h2, row++, 3, 1, 4);
}

// "Clear" of a picker on pages 4 and 5: the fields of the row on screen
// blanked (after the field being typed in is stored).
void BudgetForm::pageClear(Child& c, const std::vector<std::string>& fields) {
    guarded([&] {
        if (!commitCurrent())
            return;
        int r = c.view.current();
        if (!r)
            return;
        for (const auto& f : fields)
            c.table->setBlank(r, f);
        c.b->load();
    });
}

void BudgetForm::buildCounter(Child& c, QWidget* page, QGridLayout* g, int row, const char* recnoName,
                              int span) {
    auto* counter = new QHBoxLayout;
    c.recno = text(page, "0", recnoName);
    c.recnos = text(page, "0", "rec_nos");
    counter->addWidget(text(page, "Record #"));
    counter->addWidget(c.recno);
    counter->addWidget(text(page, "of"));
    counter->addWidget(c.recnos);
    counter->addWidget(text(page, "record(s)"));
    counter->addStretch();
    g->addLayout(counter, row, 0, 1, span);
}

QPushButton* BudgetForm::buildApply(QWidget* page, QGridLayout* g, int row, int col, int span,
                                    std::function<void()> ok) {
    auto* apply = new QVBoxLayout;
    apply->addWidget(text(page, "Apply This Operation to Other Budgets"));
    apply->addWidget(text(page, "After Completing Data Entries"));
    auto* click = new QHBoxLayout;
    click->addWidget(text(page, "Click"));
    auto* b = new QPushButton("OK", page);
    b->setObjectName("ok");
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, ok] { guarded(ok); });
    click->addWidget(b);
    click->addWidget(text(page, "to Select More Budgets"));
    click->addStretch();
    apply->addLayout(click);
    g->addLayout(apply, row, col, 1, span);
    return b;
}

namespace {
const char* ordinal8[8] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
} // namespace

QWidget* BudgetForm::buildDurables() {
    durs_ = std::make_unique<DurablesPage>();
    DurablesPage& C = *durs_;
    C.page = BudPage::Durables;
    C.tab = 3;
    C.table = t_.dbud;
    C.deleteTitle = "DELETE DURABLE";
    C.browseTitle = "S. Durables";
    C.counter = &es_.odur_recno;
    C.columns = {{"budid", "Bud ID", 0, true}, {"bdopdate", "Date"},     {"bdopodi", "S Dur #"},
                 {"bdoptimes", "% Alloc"},     {"bdopbudus", "# Units"}};
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k);
        C.columns.push_back({"bdopdate" + n, q("App Date" + n)});
        C.columns.push_back({"bdopodiq" + n, q("App Quan" + n)});
    }
    auto* page = new QWidget;
    page->setObjectName("durables");
    C.w = page;
    auto dbud = t_.dbud;
    auto recno = [this] { return durs_->view.current(); };
    C.b = std::make_unique<FieldBinder>(dbud, recno, this);
    auto& wa = ctx_.areas;
    C.durinv = need_table(wa, area::durinv, "durinv");
    auto opnames = need_table(wa, area::opnames, "opnames");
    auto durOrder = orderOf(wa, area::durinv, "durinv", keys::upper({"name", "unit"}));
    auto opnOrder = orderOf(wa, area::opnames, "opnames", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(C, page, g, row, "dur_budid", 6);

    int units = 0, ums = 0;
    auto budUnit = [&] {
        auto* l = text(page, "", units == 0 ? QString("bud_unit") : QString("bud_unit_%1").arg(units));
        ++units;
        C.units.push_back(l);
        return l;
    };
    auto durUnit = [&] {
        auto* l = text(page, "", ums == 0 ? QString("dur_um") : QString("dur_um_%1").arg(ums));
        ++ums;
        C.b->bindShow(l, refshow(dbud, "bdopodi", C.durinv, "unit"));
        return l;
    };
    auto clear = [this](const std::vector<std::string>& fields) { pageClear(*durs_, fields); };

    buildDate(C, page, g, row, "bdopdate", "Budget Allocation Date", 2);

    Picker* dur = picker(page, "bdopodi");
    dur->setRows(table_rows(durOrder, {"name", "unit"}));
    C.b->bindPicker(dur, "bdopodi", refshow(dbud, "bdopodi", C.durinv));
    C.b->onPick("bdopodi", [this](const PickRow&) { redisplay(*durs_); });
    QPushButton* durClear = clearButton(page, "bdopodi");
    connect(durClear, &QPushButton::clicked, this, [clear] { clear({"bdopodi"}); });
    g->addWidget(caption(page, "Single Durable Name", dur), row, 0);
    g->addWidget(dur, row, 1, 1, 2);
    g->addWidget(durClear, row, 3);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(text(page, "Unit "));
        h->addWidget(durUnit());
        h->addWidget(text(page, "Budget Unit"));
        h->addWidget(budUnit());
        h->addStretch();
        g->addLayout(h, row++, 4, 1, 3);
    }

    g->addWidget(text(page, "Fixed Cost Portion:"), row++, 0, 1, 2);
    QLineEdit* share = edit(page, "bdoptimes");
    C.b->bindLine(share, "bdoptimes");
    share->setMaximumWidth(90);
    {
        auto* cap = caption(page, "Proportion of this durable allocated to this budget", share);
        g->addWidget(cap, row, 0, 1, 3);
        auto* h = new QHBoxLayout;
        h->addWidget(share);
        h->addWidget(text(page, "percent"));
        h->addStretch();
        g->addLayout(h, row++, 3, 1, 3);
    }
    buildUnitPair(C, page, g, row, budUnit, "Budget Unit", "Units ", "budget units serviced by this durable",
                  "single durable unit(s) used on/with one");

    g->addWidget(text(page, "Direct Cost Portion:"), row++, 0, 1, 2);
    g->addWidget(text(page, "Date"), row, 1);
    g->addWidget(text(page, "Amount"), row, 3);
    g->addWidget(text(page, "Activity Name"), row++, 5);
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k);
        auto* d = edit(page, ("bdopdate" + n).c_str());
        d->setMaximumWidth(100);
        auto* df = new DateField(d, dbud, "bdopdate" + n, recno, this);
        C.moreDates.push_back(df);
        QLineEdit* amt = edit(page, ("bdopodiq" + n).c_str());
        C.b->bindLine(amt, "bdopodiq" + n);
        amt->setMaximumWidth(100);
        const std::string appl = "appl" + n;
        Picker* act = picker(page, appl);
        act->setRows(table_rows(opnOrder, {"name"}));
        C.b->bindPicker(act, appl, refshow(dbud, appl, opnames));
        C.b->onPick(appl, [this](const PickRow&) { redisplay(*durs_); });
        QPushButton* c = clearButton(page, appl);
        connect(c, &QPushButton::clicked, this, [clear, appl] { clear({appl}); });
        g->addWidget(caption(page, QString("%1  Application ").arg(ordinal8[k - 1]), d), row, 0);
        g->addWidget(d, row, 1);
        g->addWidget(text(page, "mm/dd/yy"), row, 2);
        // The amount sits straight under its column head "Amount", its
        // units right after it.
        auto* h = new QHBoxLayout;
        amt->setAccessibleName(QString("%1 Application Amount").arg(ordinal8[k - 1]));
        act->setAccessibleName(QString("%1 Application Activity Name").arg(ordinal8[k - 1]));
        h->addWidget(amt);
        h->addWidget(durUnit());
        h->addWidget(text(page, "/"));
        h->addWidget(budUnit());
        h->addStretch();
        g->addLayout(h, row, 3, 1, 2);
        g->addWidget(act, row, 5);
        g->addWidget(c, row++, 6);
    }
    // A click into the first application date warns when the durable has
    // no operation time: its applications cost nothing.
    QLineEdit* first = C.moreDates.front()->edit();
    new EventTap(first, QEvent::MouseButtonPress, [this](QEvent*) {
        guarded([&] {
            int r = durs_->view.current();
            if (r && durable_without_application_cost(*durs_->durinv, durs_->table->str(r, "bdopodi")))
                inform(this, "Selected single durable item has NO appliction costs!", "ERROR", MsgIcon::Stop);
        });
    });

    buildCounter(C, page, g, row, "odur_recno", 3);
    C.ok = buildApply(page, g, row++, 3, 4, [this] { pageApply(*durs_, "singledur"); });
    buildBar(page, g, row, [this](const QString& w) { pageAct(*durs_, w); });
    return page;
}

QWidget* BudgetForm::buildDurBudgets() {
    durb_ = std::make_unique<DurBudgetsPage>();
    DurBudgetsPage& C = *durb_;
    C.page = BudPage::DurBudgets;
    C.tab = 4;
    C.table = t_.ebud;
    C.deleteTitle = "DELETE DURABLE";
    C.browseTitle = "Bud Durables";
    C.counter = &es_.buddur_recno;
    C.columns = {{"budid", "Bud ID", 0, true}, {"bdopdate", "Date"},       {"bdoptimes", "% Alloc"},
                 {"bdopname", "Op Name"},      {"bdodbudid", "Dur BudID"}, {"calcmethod", "Calc Meth"},
                 {"bdodbudyr", "Rec Yrs"},     {"bdopbudus", "# Units"}};
    auto* page = new QWidget;
    page->setObjectName("durbudgets");
    C.w = page;
    auto ebud = t_.ebud;
    auto abud = t_.abud;
    auto recno = [this] { return durb_->view.current(); };
    C.b = std::make_unique<FieldBinder>(ebud, recno, this);
    auto opnames = need_table(ctx_.areas, area::opnames, "opnames");
    auto opnOrder = orderOf(ctx_.areas, area::opnames, "opnames", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(C, page, g, row, "bud_budid", 5);
    int units = 0;
    auto budUnit = [&] {
        auto* l = text(page, "", units == 0 ? QString("bud_unit") : QString("bud_unit_%1").arg(units));
        ++units;
        C.units.push_back(l);
        return l;
    };

    QLineEdit* date = buildDate(C, page, g, row, "bdopdate", "Budget Allocation Date", 2);
    // Leaving the date enables the method options and the durable budget
    // picker (after the date has been written and the page shown again).
    // Only for the row that was left: a click that leaves the date can also
    // show another row at once (the spinner steps on the press), and that
    // row keeps the enabling it was shown with.
    new EventTap(date, QEvent::FocusOut, [this](QEvent* e) {
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason)
            return;
        QPointer<BudgetForm> self = this;
        const int left = durb_->view.current();
        QTimer::singleShot(0, this, [self, left] {
            if (!self || !left || self->durb_->view.current() != left)
                return;
            self->durb_->b->setFieldEnabled("calcmethod", true);
            self->durb_->b->setFieldEnabled("bdodbudid", true);
        });
    });

    C.durbud = picker(page, "bdodbudid");
    C.durbud->setMinimumContentsLength(30);
    C.durbud->setRows([this] {
        std::vector<PickRow> rows;
        int i = 0;
        for (const DurBudEntry& e : durb_->list)
            rows.push_back(PickRow{QStringList{q(e.text)}, e.key, e.recno, i++});
        return rows;
    });
    C.b->bindPicker(C.durbud, "bdodbudid", [ebud, abud](int r) {
        return ebud->valid(r) ? q(linked_budget(*abud, ebud->str(r, "bdodbudid")).title) : QString();
    });
    C.b->onPick("bdodbudid", [this](const PickRow&) { redisplay(*durb_); });
    auto* durUnit = text(page, "", "durbud_unit");
    C.b->bindShow(durUnit, [ebud, abud](int r) {
        return ebud->valid(r) ? q(linked_budget(*abud, ebud->str(r, "bdodbudid")).unit) : QString();
    });
    QPushButton* durClear = clearButton(page, "bdodbudid");
    connect(durClear, &QPushButton::clicked, this, [this] { pageClear(*durb_, {"bdodbudid", "bdodbudyr"}); });
    g->addWidget(text(page, "Budget  ID"), row, 1);
    g->addWidget(text(page, "Budget Unit"), row++, 4);
    g->addWidget(caption(page, "Durable Budget", C.durbud), row, 0);
    g->addWidget(C.durbud, row, 1, 1, 2);
    g->addWidget(durClear, row, 3);
    g->addWidget(durUnit, row++, 4);

    QLineEdit* share = edit(page, "bdoptimes");
    C.b->bindLine(share, "bdoptimes");
    share->setMaximumWidth(90);
    g->addWidget(caption(page, "Proportion of this durable allocated to this enterprise", share), row, 0, 1, 2);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(share);
        h->addWidget(text(page, "percent"));
        h->addWidget(budUnit());
        h->addStretch();
        g->addLayout(h, row++, 2, 1, 4);
    }

    C.method = new QButtonGroup(page);
    C.method->setObjectName("calcmethod");
    auto* m1 = new QRadioButton("Capital Recovery for Whole Budget", page);
    m1->setObjectName("calcmethod1");
    auto* m2 = new QRadioButton("Annual Expenditure", page);
    m2->setObjectName("calcmethod2");
    C.method->addButton(m1, 1);
    C.method->addButton(m2, 2);
    C.b->bindOptions(C.method, "calcmethod");
    connect(C.method, &QButtonGroup::idClicked, this, [this](int id) { guarded([&] { durbMethod(id); }); });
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
    C.b->bindLine(years, "bdodbudyr");
    years->setMaximumWidth(60);
    g->addWidget(caption(page, "Capital Recovery Period", years), row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(years);
        h->addWidget(text(page, "Year(s)"));
        h->addStretch();
        g->addLayout(h, row++, 1, 1, 3);
    }

    buildUnitPair(C, page, g, row, budUnit, "Enterprise", "Durable",
                  "units of this budget serviced by this durable", "durable budget unit(s) used on/with one");

    Picker* op = picker(page, "bdopname");
    op->setRows(table_rows(opnOrder, {"name"}));
    C.b->bindPicker(op, "bdopname", refshow(ebud, "bdopname", opnames));
    C.b->onPick("bdopname", [this](const PickRow&) { redisplay(*durb_); });
    QPushButton* opClearB = clearButton(page, "bdopname");
    connect(opClearB, &QPushButton::clicked, this, [this] { pageClear(*durb_, {"bdopname"}); });
    g->addWidget(caption(page, "Operation/Activity", op), row, 0);
    g->addWidget(op, row, 1, 1, 2);
    g->addWidget(opClearB, row++, 3);

    g->setRowStretch(row++, 1);
    buildCounter(C, page, g, row, "buddur_recno", 3);
    C.ok = buildApply(page, g, row++, 3, 3, [this] { pageApply(*durb_, "budgetdur"); });
    buildBar(page, g, row, [this](const QString& w) { pageAct(*durb_, w); });
    return page;
}

// ---------------------------------------------------------------- opening

void BudgetForm::start() {
    es_ = BudEditorState{};
    // A budget still marked deleted comes from a close whose packing failed:
    // this close finishes it, so the numbering becomes contiguous again.
    if (t_.abud->scan(false).size() != static_cast<size_t>(t_.abud->recCount()))
        es_.packbuds = "Y";
    ctx_.state.budform = "open";
    title_->cur->first();
    titleShow(true);
    tab_ = 0;
    tabs_->setCurrentIndex(0);
}

int BudgetForm::budgetRec(const std::string& key) const {
    const std::string k = rtrim(key);
    if (k.empty())
        return 0;
    for (int r : title_->cur->recs())
        if (rtrim(t_.abud->raw(r, "budid")) == k)
            return r;
    return 0;
}

std::string BudgetForm::shownKey() const {
    int r = title_->cur->recno();
    return r ? t_.abud->raw(r, "budid") : std::string("    ");
}

// ---------------------------------------------------------------- Title page

void BudgetForm::titleShow(bool opening) {
    title_->b->load();
    title_->budid->setText(q(rtrim(shownKey()).empty() ? "" : shownKey()));
    applyTypeRule(opening);
}

void BudgetForm::applyTypeRule(bool opening) {
    int r = title_->cur->recno();
    if (!r)
        return;
    auto e = type_rule(t_.abud->num(r, "entordur"), opening);
    if (!e)
        return;
    tabs_->setTabEnabled(1, e->products);
    tabs_->setTabEnabled(2, e->others);
    tabs_->setTabEnabled(3, e->others);
    tabs_->setTabEnabled(4, e->durbudgets);
    for (const char* f : {"r1num", "r2num", "r3num", "r4num"})
        title_->b->setFieldEnabled(f, e->residuals);
}

void BudgetForm::titleEnter() {
    int r = budgetRec(es_.curbud);
    if (r)
        title_->cur->go(r);
    else
        title_->cur->first();
    titleShow();
}

bool BudgetForm::monthCheck(const std::string& field, const std::string& textTyped) {
    // While the focus goes back to a month field that was just refused, the
    // field it passes through is not checked: two refusing fields would
    // otherwise send the focus to and fro for ever.
    if (!refusing_.empty() && refusing_ != field)
        return true;
    if (valid_month(textTyped))
        return true;
    if (!force_) {
        MsgAnswer a = message(this, MsgRequest{"Not a valid month!", "TAVO Error Message", MsgIcon::None,
                                               MsgButtons::OkCancel, MsgAnswer::Ok});
        if (a != MsgAnswer::Cancel) {
            // Back into the field with the text as typed. The binder moves
            // the focus in a queued call; the guard ends after it.
            refusing_ = field;
            QPointer<BudgetForm> self = this;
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
    title_->b->load();
    return true;
}

void BudgetForm::titleSpin(int steps) {
    if (!commitCurrent())
        return;
    if (steps > 0)
        title_->cur->previous();
    else if (steps < 0)
        title_->cur->next();
    es_.curbud = shownKey();
    titleShow();
}

void BudgetForm::titleAct(const QString& what) {
    if (what == "exit") {
        close();
        return;
    }
    if (!commitCurrent())
        return;
    RecordCursor& cur = *title_->cur;
    if (what == "top")
        cur.first();
    else if (what == "bottom")
        cur.last();
    else if (what == "next")
        cur.next();
    else if (what == "previous")
        cur.previous();
    else if (what == "add") {
        if (!next_budget_key(*t_.abud)) {
            inform(this, "No budget can be added: a budget set holds at most 9999 budgets.", "WARNING",
                   MsgIcon::Stop);
            return;
        }
        int r = add_budget(*t_.abud);
        cur.go(r);
        titleShow();
        title_->title1->setFocus(Qt::OtherFocusReason);
        return;
    } else if (what == "delete") {
        int r = cur.recno();
        if (!r) {
            inform(this, "No Budgets!", "WARNING", MsgIcon::Stop);
            return;
        }
        if (!askYesNo(this, "Are you sure?", "DELETE BUDGET", MsgAnswer::No, MsgIcon::Stop))
            return;
        es_.packbuds = "Y";
        int pos = cur.position();
        delete_budget(t_, r);
        const std::vector<int> recs = cur.recs();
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
        browse_table(this, t_.abud, cur.recs(), cols, "Titles", cur.recno());
    }
    titleShow();
}

// ---------------------------------------------------------------- pages 2 and 3

BudgetForm::Child* BudgetForm::child(int tab) const {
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

bool BudgetForm::pageCommit(Child& c) {
    if (force_) {
        c.b->commit();
        c.date->commit(false);
        for (DateField* d : c.moreDates)
            d->commit(false);
        return true;
    }
    if (!c.b->commit() || !c.date->commit())
        return false;
    for (DateField* d : c.moreDates)
        if (!d->commit())
            return false;
    return true;
}

void BudgetForm::pageLoad(Child& c) {
    c.recno->setText("0");
    c.recnos->setText("0");
    es_.wantedbud = es_.curbud;
    int r = budgetRec(es_.curbud);
    c.budid->setText(r ? q(es_.curbud) : QString());
    c.title1->setText(r ? q(t_.abud->str(r, "title1")) : QString());
    c.title2->setText(r ? q(t_.abud->str(r, "title2")) : QString());
    for (QLabel* u : c.units)
        u->setText(r ? q(t_.abud->str(r, "budunit")) : QString());
    c.view.rebuild(*c.table, page_date_field(c.page), es_.curbud);
    pageShow(c);
}

void BudgetForm::redisplay(Child& c) {
    // What is being typed elsewhere on the page is written before the page
    // shows the row again.
    c.b->commit();
    c.b->load();
}

void BudgetForm::pageShow(Child& c) {
    c.b->load();
    c.date->load();
    for (DateField* d : c.moreDates)
        d->load();
    c.recno->setText(QString::number(c.view.pos));
    c.recnos->setText(QString::number(c.view.count()));
    es_.rec_nos = c.view.count();
    *c.counter = c.view.pos;
    if (&c == ops_.get()) {
        ops_->opcat.clear();
        for (Picker* p : ops_->cats)
            p->setEnabled(c.view.current() != 0);
        opShowCategories();
        ops_->ok->setEnabled(!c.view.empty());
        opEnabling();
    } else if (&c == durs_.get()) {
        durs_->ok->setEnabled(!c.view.empty());
    } else if (&c == durb_.get()) {
        durb_->ok->setEnabled(!c.view.empty());
        durbEnabling();
    }
}

void BudgetForm::pageSpin(Child& c, int steps) {
    if (!commitCurrent())
        return;
    const std::vector<int>& recs = title_->cur->recs();
    int cur = budgetRec(es_.curbud);
    auto it = std::find(recs.begin(), recs.end(), cur);
    if (it == recs.end())
        return;
    if (steps > 0 && it != recs.begin())
        --it;
    else if (steps < 0 && it + 1 != recs.end())
        ++it;
    es_.curbud = t_.abud->raw(*it, "budid");
    if (&c == durb_.get())
        durbBuildList();
    pageLoad(c);
}

void BudgetForm::pageAct(Child& c, const QString& what) {
    if (what == "exit") {
        close();
        return;
    }
    if (!commitCurrent())
        return;
    const char* df = page_date_field(c.page);
    if (what == "top")
        c.view.top();
    else if (what == "bottom")
        c.view.bottom();
    else if (what == "next")
        c.view.next();
    else if (what == "previous")
        c.view.previous();
    else if (what == "add") {
        if (budnumber(es_.curbud) == 0 || budgetRec(es_.curbud) == 0) {
            inform(this, "No Budget Specified", "WARNING", MsgIcon::Stop);
            return;
        }
        int r = add_child_row(*c.table, c.page, es_.curbud);
        c.view.rebuild(*c.table, df, es_.curbud, r);
        pageShow(c);
        c.date->edit()->setFocus(Qt::OtherFocusReason);
        return;
    } else if (what == "delete") {
        if (c.view.empty()) {
            inform(this, "No Data!", "WARNING", MsgIcon::Stop);
            return;
        }
        if (!askYesNo(this, "Are you sure?", c.deleteTitle, MsgAnswer::Yes, MsgIcon::Stop))
            return;
        const std::vector<int> before = c.view.rows;
        const int pos = c.view.pos;
        c.table->setDeleted(c.view.current(), true);
        const int show = pos >= 2 ? before[pos - 2] : 0;
        c.view.rebuild(*c.table, df, es_.curbud, show);
    } else if (what == "browse") {
        browse_table(this, c.table, c.view.rows, c.columns, c.browseTitle, c.view.current());
        c.view.rebuild(*c.table, df, es_.curbud, c.view.current());
    }
    pageShow(c);
}

void BudgetForm::opEnabling() {
    int r = ops_->view.current();
    OpEnabling e = r ? op_enabling(*ops_->table, r) : OpEnabling{};
    ops_->b->setFieldEnabled("bdoptrac", e.tractor);
    ops_->b->setFieldEnabled("bdopimpl2", e.impl2);
}

void BudgetForm::opCategory(int line, int catRec, const QString& name) {
    int r = ops_->view.current();
    if (!r)
        return;
    int found = first_input_of_category(*ops_->opinputs, ops_->opinOrder->recs(), catRec);
    if (found) {
        setref(*ops_->table, r, "bdop" + std::to_string(line) + "oi", found);
        redisplay(*ops_);
    }
    // Each input line shows its own category: the one just chosen here, the
    // others keep theirs.
    ops_->opcat = name;
    ops_->cats[line - 1]->setShown(name);
}

void BudgetForm::opShowCategories() {
    // Every line shows the category of the input it holds (blank without
    // one), so one line's choice never shows beside another line's input.
    int r = ops_->view.current();
    for (int i = 1; i <= 6; ++i) {
        QString name;
        if (r) {
            const std::string ref = ops_->table->raw(r, "bdop" + std::to_string(i) + "oi");
            const std::string cat = refname(*ops_->opinputs, ref, "catnum");
            name = QString::fromStdString(rtrim(refname(*ops_->opincats, cat)));
        }
        ops_->cats[i - 1]->setShown(name);
    }
}

void BudgetForm::opClear(const std::string& field) {
    if (!commitCurrent())
        return;
    int r = ops_->view.current();
    if (!r)
        return;
    op_clear(*ops_->table, r, field);
    opEnabling();
    ops_->b->load();
    opShowCategories();
}

void BudgetForm::opApply() {
    pageApply(*ops_, "operations");
}

void BudgetForm::pageApply(Child& c, const char* which) {
    if (!commitCurrent())
        return;
    if (c.view.empty())
        return;
    ctx_.state.which_bud_tab = which;
    applyRec_ = c.view.current();
    if (applyToMore)
        applyToMore(*this);
    else
        sel_across(this, ctx_.state, t_, es_.wantedbud, applyRec_);
    // The dialog may have changed any budget: the page is built again for
    // the current budget, on its first row.
    title_->cur->go(budgetRec(es_.curbud));
    pageLoad(c);
}

// ---------------------------------------------------------------- pages 4 and 5

void BudgetForm::reciprocalLeave(Child& c, const char* left, const char* other, bool changed) {
    // Only a value the user changed rewrites its partner: tabbing through
    // the pair must not turn 3 into 3.00003 by way of 0.33333.
    if (!changed)
        return;
    int r = c.view.current();
    if (!r)
        return;
    auto v = reciprocal(c.table->str(r, left));
    if (!v)
        return;
    c.table->setStr(r, other, *v);
    if (auto* e = qobject_cast<QLineEdit*>(c.b->widget(other))) {
        e->setText(q(c.table->str(r, other)));
        e->setCursorPosition(0);
    }
}

void BudgetForm::durbBuildList() {
    durb_->list = durable_budget_list(*t_.abud, es_.curbud);
}

void BudgetForm::durbEnabling() {
    int r = durb_->view.current();
    const bool dated = r && !t_.ebud->date(r, "bdopdate").empty();
    durb_->b->setFieldEnabled("calcmethod", dated);
    durb_->b->setFieldEnabled("bdodbudid", dated);
    durb_->b->setFieldEnabled("bdodbudyr", dated && t_.ebud->num(r, "calcmethod") == 1);
}

void BudgetForm::durbMethod(int method) {
    int r = durb_->view.current();
    if (!r)
        return;
    if (method == 1) {
        durb_->b->setFieldEnabled("bdodbudyr", true);
        redisplay(*durb_);
        durb_->b->widget("bdodbudyr")->setFocus(Qt::OtherFocusReason);
    } else if (method == 2) {
        durb_->b->commit();
        t_.ebud->setStr(r, "bdodbudyr", "0");
        durb_->b->setFieldEnabled("bdodbudyr", false);
        durb_->b->load();
        durb_->b->widget("bdopbudus")->setFocus(Qt::OtherFocusReason);
    }
}

// ---------------------------------------------------------------- tabs, closing

void BudgetForm::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR", MsgIcon::Stop);
    }
}

bool BudgetForm::commitCurrent() {
    if (tab_ == 0)
        return title_->b->commit();
    if (Child* c = child(tab_))
        return pageCommit(*c);
    return true;
}

void BudgetForm::onTab(int index) {
    if (switching_)
        return;
    const int prev = tab_;
    if (!commitCurrent()) {
        switching_ = true;
        tabs_->setCurrentIndex(prev);
        switching_ = false;
        return;
    }
    if (prev == 0)
        es_.curbud = shownKey();
    tab_ = index;
    setProperty("helpTopic", help_topics[std::clamp(index, 0, 4)]);
    if (index == 0)
        titleEnter();
    else if (Child* c = child(index)) {
        if (c == durb_.get())
            durbBuildList();
        pageLoad(*c);
    }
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
        return title_->b->commitToClose(fromShell);
    Child* c = child(tab_);
    if (!c)
        return true;
    if (!c->b->commitToClose(fromShell))
        return false;
    std::vector<DateField*> dates{c->date};
    dates.insert(dates.end(), c->moreDates.begin(), c->moreDates.end());
    for (DateField* d : dates) {
        if (!d)
            continue;
        // Refused quietly: the offer tells why.
        while (!d->commit(false)) {
            if (!ask_put_back(this, d->refusal(), fromShell))
                return false;
            d->putBack();
        }
    }
    return true;
}

void BudgetForm::runClose() {
    done_ = true;
    CloseOutcome out = close_budget_set(ctx_.state, ctx_.areas, es_.packbuds == "Y");
    if (out.status == CloseStatus::Failed)
        message(this, MsgRequest{"Error encountered while packing files", "TAVO v6.0", MsgIcon::None,
                                 MsgButtons::Ok, MsgAnswer::Ok});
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
    BudgetForm* f = nullptr;
    try {
        open_for_command(ctx.state, ctx.areas, CommandId::Budgets);
        f = new BudgetForm(ctx, ctx.mainWindow);
        f->start();
    } catch (const std::exception& e) {
        delete f;
        inform(ctx.mainWindow, e.what(), "ERROR", MsgIcon::Stop);
        return nullptr;
    }
    QPointer<BudgetForm> p = f;
    track_window(ctx, f, [p] {
        if (p)
            p->closeForShell();
    });
    f->adjustSize();
    if (ctx.mainWindow) {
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
