// The small pieces the five pages of the budget editor are built from: the
// budget spinner, labels and fields named after their fields, the "Clear"
// buttons, the record bar, the display value of a reference, and the guard
// that shows a store failure of a user action.
#pragma once

#include "inputs/fieldbinder.h"

#include <QAbstractSpinBox>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tavo {

class Picker;
class WorkAreas;

namespace pagekit {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// "1st" to "8th": the captions of the numbered lines of the pages.
extern const char* const ordinal[8];

// The budget spinner: an up/down arrow control without a value of its own.
// The up arrow moves to the previous budget, the down arrow to the next.
class BudSpinner : public QAbstractSpinBox {
public:
    explicit BudSpinner(QWidget* parent);
    std::function<void(int)> stepped;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

QLabel* text(QWidget* parent, const QString& t, const QString& name = {});
// A caption with the field's control as its buddy.
QLabel* caption(QWidget* parent, const QString& t, QWidget* buddy);
QLineEdit* edit(QWidget* parent, const char* field);
Picker* picker(QWidget* parent, const std::string& field);
QPushButton* clearButton(QWidget* parent, const std::string& field);
// Option buttons over a numeric field: the group named after the field, its
// buttons field + "1", field + "2"... with the ids 1, 2... they store.
QButtonGroup* optionGroup(QWidget* parent, const char* field, const QStringList& captions);

// The order the Budgets command left in an area, copied for this window.
std::shared_ptr<Order> orderOf(const WorkAreas& wa, int n, const char* name, Order::KeyFn fallback = nullptr);

// Display value: the field `col` of the row that reference `ref` of the shown
// row names in `target`.
FieldBinder::DisplayFn refshow(std::shared_ptr<Table> bound, std::string ref, std::shared_ptr<Table> target,
                               std::string col = "name");

// Runs a user action; a store failure is shown (over `owner`), never thrown
// past the event loop.
void guarded(QWidget* owner, const std::function<void()>& fn);

// The record bar of every page: "Top" to "Exit", each button calling `act`
// with its object name; `context` ends the connections.
void buildBar(QWidget* page, QGridLayout* grid, int row, QObject* context,
              std::function<void(const QString&)> act);

// Runs a function on one kind of event of a widget, which then goes on as
// usual.
class EventTap : public QObject {
public:
    EventTap(QObject* target, QEvent::Type type, std::function<void(QEvent*)> fn);
    bool eventFilter(QObject*, QEvent* e) override;

private:
    QEvent::Type type_;
    std::function<void(QEvent*)> fn_;
};

} // namespace pagekit
} // namespace tavo
