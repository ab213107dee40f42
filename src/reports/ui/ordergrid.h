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
#include "datasets/dbf.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <memory>

class QTableView;

namespace tavo {

enum class OrderGridKind { whichtabord, whichfmord, whichapxord };

struct OrderGridText {
    const char* form;   // objectName
    const char* title;
    const char* prompt;
    HelpTopic help;
    const char* table;  // selection table
    int area;           // work area it is opened in
};
const OrderGridText& order_grid_text(OrderGridKind k);

// The grid's model over a selection table.
class OrderModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OrderModel(std::shared_ptr<Table> table, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Accepts whole numbers 0..999 in the "Number" column and writes them
    // into `taborder` at once; anything else is refused (false).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    std::shared_ptr<Table> table_;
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
