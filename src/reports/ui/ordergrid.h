// The order grids: whichtabord, whichfmord and whichapxord. Each shows every
// row of its selection table in record order with the columns "Table" (the
// row's title, read-only, in the normal text colour) and "Number" (its taborder, edited in
// place: whole numbers 0 to 999; the value is written into the table as
// soon as the cell is left).
//
//   OrderGridDialog dlg(OrderGridKind::whichtabord, wa.at(area::whichtab_order), parent);
//   dlg.exec();
#pragma once

#include "app/common/help_topics.h"
#include "app/common/tablemodel.h"
#include "datasets/dbf.h"

#include <QDialog>

#include <memory>

class QTableView;

namespace tavo {

enum class OrderGridKind { whichtabord, whichfmord, whichapxord };

struct OrderGridText {
    const char* form; // objectName
    const char* title;
    const char* prompt;
    HelpTopic help;
    const char* table; // selection table
    int area;          // work area it is opened in
};
const OrderGridText& order_grid_text(OrderGridKind k);

// The grid's model over a selection table: every record in record order,
// the title read-only and not selectable, the order number shown whole.
class OrderModel : public TableModel {
    Q_OBJECT
public:
    explicit OrderModel(std::shared_ptr<Table> table, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    // Accepts whole numbers 0..999 (blank is 0) in the "Number" column and
    // writes them into `taborder` at once; anything else is refused with a
    // message that says what the column takes.
    bool write(const TableColumn& c, int recno, const std::string& text) override;
};

class OrderGridDialog : public QDialog {
    Q_OBJECT
public:
    OrderGridDialog(OrderGridKind kind, std::shared_ptr<Table> table, QWidget* parent = nullptr);
    OrderGridKind kind() const { return kind_; }
    QTableView* grid() const { return view_; }
    OrderModel* model() const { return model_; }

private:
    OrderGridKind kind_;
    OrderModel* model_ = nullptr;
    QTableView* view_ = nullptr;
};

} // namespace tavo
