#include "reports/ui/ordergrid.h"

#include "app/common/fieldentry.h"
#include "core/text.h"
#include "datasets/rounding.h"
#include "datasets/workareas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace tavo {

const OrderGridText& order_grid_text(OrderGridKind k) {
    static const OrderGridText texts[] = {
        {"whichtabord", "Budget Report  Order ", "Enter the Budget Report Order Numbers",
         help_topic::budget_report_order, "whichtab", area::whichtab_order},
        {"whichfmord", "Whole Farm  Report  Order", "Enter the Whole Farm Report Order Numbers.",
         help_topic::whole_farm_report_order, "whichwftab", area::whichwftab_order},
        {"whichapxord", "Input Report Order ", "Enter the Input Report Order Numbers",
         help_topic::input_report_order, "whichappx", area::whichappx_order},
    };
    return texts[static_cast<int>(k)];
}

namespace {

constexpr int title_col = 0, number_col = 1;

// The number cell takes a whole number, typed whole and judged when the
// cell is left (the model refuses anything else with a message).
class NumberDelegate : public QStyledItemDelegate {
public:
    NumberDelegate(TableModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& i) const override {
        auto* e = new QLineEdit(parent);
        e->setObjectName("taborder");
        if (const TableColumn* c = model_->column(i)) {
            e->setProperty("caption", c->heading);
            apply_number_entry(e, model_->table().field(c->field), FieldUse::WholeNumber);
        }
        return e;
    }

private:
    TableModel* model_;
};

// Keeps Return and Enter pressed in the grid, outside an edit, from
// reaching the dialog, which would press its default button and close.
class GridReturnFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Returning true ends the event here, so neither the view nor its parents see the
                // key.
                e->accept();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }
};

// Every record of the table, in record order.
std::vector<int> all_records(const std::shared_ptr<Table>& table) {
    // Record numbers start at 1, so a table of three records gives 1, 2, 3. A null table gives an
    // empty list.
    std::vector<int> recs(table ? static_cast<size_t>(table->recCount()) : 0);
    for (size_t i = 0; i < recs.size(); ++i)
        recs[i] = static_cast<int>(i) + 1;
    return recs;
}

// The grid's columns: the title, read-only, and the order number.
std::vector<TableColumn> order_columns() {
    TableColumn number{"taborder", "Number"};
    number.digits = true; // an order number: blank (0) or up to three digits
    return {{"title", "Table", 0, true}, number};
}

} // namespace

OrderModel::OrderModel(std::shared_ptr<Table> table, QObject* parent)
    : TableModel(parent, table, all_records(table), order_columns(), {.selectReadOnly = false}) {}

QVariant OrderModel::data(const QModelIndex& index, int role) const {
    // The number column is answered wholly below; the title column and invalid indexes go to the
    // base class.
    if (!index.isValid() || index.column() != number_col)
        return TableModel::data(index, role);
    // Display and edit share one value, so the editor opens with the same whole number the cell
    // shows.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const double v = table().num(recnoAt(index.row()), "taborder");
        return static_cast<int>(std::lround(round_half_away(v, 0)));
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool OrderModel::write(const TableColumn& c, int recno, const std::string& text) {
    // Blank is 0; anything but a whole number is refused with a message.
    if (trim(text).empty())
        return TableModel::write(c, recno, "0");
    return TableModel::write(c, recno, text);
}

OrderGridDialog::OrderGridDialog(OrderGridKind kind, std::shared_ptr<Table> table, QWidget* parent)
    : QDialog(parent), kind_(kind) {
    const OrderGridText& t = order_grid_text(kind);
    setObjectName(t.form);
    setWindowTitle(QString::fromUtf8(t.title));
    setModal(true);
    setProperty("helpTopic", t.help);

    auto* top = new QVBoxLayout(this);
    auto* prompt = new QLabel(QString::fromUtf8(t.prompt), this);
    prompt->setObjectName("prompt");
    top->addWidget(prompt);

    model_ = new OrderModel(std::move(table), this);
    view_ = new QTableView(this);
    view_->setObjectName(t.table);
    view_->setModel(model_);
    view_->setItemDelegateForColumn(number_col, new NumberDelegate(model_, view_));
    view_->installEventFilter(new GridReturnFilter(view_));
    view_->verticalHeader()->hide();
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->resizeColumnsToContents();
    view_->horizontalHeader()->setStretchLastSection(true);
    // No scroll bars: the grid is as tall as all its rows.
    int h = view_->horizontalHeader()->sizeHint().height() + 2 * view_->frameWidth();
    for (int r = 0; r < model_->rowCount(); ++r)
        h += view_->rowHeight(r);
    view_->setMinimumHeight(h);
    view_->setMinimumWidth(view_->columnWidth(title_col) + 80 + 2 * view_->frameWidth());
    prompt->setBuddy(view_);
    top->addWidget(view_);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("ok");
    // Enter presses OK when it has the focus; in the grid it ends an edit
    // and never closes the window (GridReturnFilter).
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    row->addStretch();
    top->addLayout(row);
}

} // namespace tavo
