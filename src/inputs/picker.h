// Pickers: drop-down lists from which the user can only choose.
//
// Use:
//   auto* p = new Picker(this);
//   p->setRows(table_rows(laborOrder, {"name"}));   // rebuilt at every opening
//   binder.bindPicker(p, "ltcode", ref_display(labor));
//   // or, for the two standard pickers of the machine and durable editors:
//   bind_labor_picker(binder, p, "ltcode", labor, [&] { redisplay(); });
//   bind_fuel_picker(binder, p, "ftcode", [&] { redisplay(); });
//
// Behaviour:
// - The rows are rebuilt from their source every time the list opens, so a
//   record added or deleted elsewhere shows at once. Deleted rows are not
//   listed (the source's order hides them).
// - While closed the picker shows one text only: the display value set by
//   setShown() (the binder sets it from the record on every load). A
//   reference to a deleted record still shows that record's name; a blank,
//   0 or out-of-range reference shows blank.
// - Only a choice made in the open list stores anything (signal picked). The
//   wheel, the arrow keys and typed letters over the closed list do nothing;
//   Space, F4 or Alt+Down opens the list.
// - choose(row) does what the user's choice of row `row` (0-based) of the
//   freshly built list does; tests and keyboard shortcuts use it.
// - Rows of more than one column show in a table view (the implements'
//   tractor picker: name and size).
#pragma once

#include "datasets/dbf.h"

#include <QComboBox>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QStandardItemModel;

namespace tavo {

class FieldBinder;

struct PickRow {
    QStringList columns; // the texts shown (column 0 is the name)
    std::string value;   // what a choice stores: reftext(recno), a fuel code
    int recno = 0;       // the record of the row (0 for array rows)
    int index = 0;       // 0-based row of the list
};

class Picker : public QComboBox {
    Q_OBJECT
public:
    using RowsFn = std::function<std::vector<PickRow>()>;

    explicit Picker(QWidget* parent = nullptr);

    void setRows(RowsFn rows);
    std::vector<PickRow> buildRows() const; // the rows as the list would show them now

    void setShown(const QString& text);
    QString shown() const { return shown_; }
    bool isOpen() const { return open_; }

    void choose(int row);

    void showPopup() override;
    void hidePopup() override;

signals:
    void picked(const tavo::PickRow& row);

protected:
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void restore();
    void activatedRow(int index);

    RowsFn rows_;
    std::vector<PickRow> built_;
    QString shown_;
    QStandardItemModel* model_;
    bool open_ = false;
    bool restoring_ = false;
};

// Rows: the records of a table in an order (deleted rows hidden), one column
// per field (text with trailing blanks removed); each row stores reftext(recno).
Picker::RowsFn table_rows(std::shared_ptr<Order> order, std::vector<std::string> fields);
// Rows: the five texts of fuelarray, storing "DI", "EL", "GA", "LP", "NG".
Picker::RowsFn fuel_rows();

// Name of the record a reference names, deleted or not; blank when the
// reference is blank, reads as 0 or lies past the table's record count.
QString ref_name(const Table& target, std::string_view ref, std::string_view field = "name");
// Display value of a reference field of the bound table: the named record's
// `field` in `target`.
std::function<QString(int recno)> ref_display(std::shared_ptr<Table> bound, std::string refField,
                                              std::shared_ptr<Table> target, std::string field = "name");
// fuelarray row of a fuel code, blank when the code is blank or unknown.
QString fuel_name(std::string_view code);

// The labour picker: rows are the names of `labor` in record order; a choice
// of a labour type whose unit does not begin with "hour" (a blank unit
// included) shows "Selected labor type unit of measure NOT hourly basis!"
// ("ERROR", stop, OK); in every case the record number is then stored in
// `field`, the name shown and `redisplay` run.
void bind_labor_picker(FieldBinder& binder, Picker* picker, const std::string& field,
                       std::shared_ptr<Table> labor, std::function<void()> redisplay);
// The fuel picker: rows are fuelarray; a choice stores the row's fuel code in
// `field` and runs `redisplay`; it always shows the row of the stored code.
void bind_fuel_picker(FieldBinder& binder, Picker* picker, const std::string& field,
                      std::function<void()> redisplay);

// True when a labour unit counts as hourly (begins with "hour").
bool hourly_unit(std::string_view rawUnit);

} // namespace tavo
