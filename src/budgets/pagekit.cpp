/*
 * Makes the small controls the budget pages share and gives them object names derived from one
 * field name, so a page can place and bind them without naming each itself. The widget helpers
 * create and set up controls; layout and data binding are left to the caller, except for the
 * record bar, which adds itself to the grid. Behaviour is passed in as functions: the spinner, the
 * bar and the event tap report to a callback, and a page wraps its own actions in guarded().
 */
#include "budgets/pagekit.h"

#include "app/common/msgbox.h"
#include "budgets/core/budcore.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"
#include "inputs/editorwindow.h"
#include "inputs/picker.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace tavo::pagekit {

const char* const ordinal[8] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};

BudSpinner::BudSpinner(QWidget* parent) : QAbstractSpinBox(parent) {
    setObjectName("spinner");
    // A read-only spin box offers no steps by default; the arrows work because stepEnabled() is
    // overridden to allow both.
    setReadOnly(true);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFixedWidth(24);
    setToolTip("Previous / next budget");
    setAccessibleName("Previous / next budget");
}

void BudSpinner::stepBy(int steps) {
    if (stepped)
        stepped(steps);
}

QLabel* text(QWidget* parent, const QString& t, const QString& name) {
    auto* l = new QLabel(t, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLabel* caption(QWidget* parent, const QString& t, QWidget* buddy) {
    auto* l = new QLabel(t, parent);
    // The name is read from the buddy here, so the buddy must be named first: "bdpdquan" gives
    // "bdpdquan_label".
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
    // In a dialog, Enter in a text field could otherwise press this button and clear a reference.
    b->setAutoDefault(false);
    return b;
}

QButtonGroup* optionGroup(QWidget* parent, const char* field, const QStringList& captions) {
    auto* group = new QButtonGroup(parent);
    group->setObjectName(field);
    int id = 0;
    for (const QString& c : captions) {
        auto* b = new QRadioButton(c, parent);
        // The id is raised before use, so "entordur" gives "entordur1" with id 1, then "entordur2"
        // with id 2.
        b->setObjectName(QString("%1%2").arg(field).arg(++id));
        group->addButton(b, id);
    }
    return group;
}

std::shared_ptr<Order> orderOf(const WorkAreas& wa, int n, const char* name, Order::KeyFn fallback) {
    need_table(wa, n, name);
    return own_order(wa, n, std::move(fallback));
}

FieldBinder::DisplayFn refshow(std::shared_ptr<Table> bound, std::string ref, std::shared_ptr<Table> target,
                               std::string col) {
    // The tables are captured as shared pointers, which keeps them alive as long as the function;
    // the reference is looked up at each call, so a changed row shows its new name.
    return [bound, ref, target, col](int r) {
        if (!bound->valid(r))
            return QString();
        return q(refname(*target, bound->str(r, ref), col));
    };
}

// Catches DbfError alone, and whatever fn did before the throw stays done.
void guarded(QWidget* owner, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbfError& e) {
        inform(owner, error_text(e), "ERROR", MsgIcon::Stop);
    }
}

void buildBar(QWidget* page, QGridLayout* grid, int row, QObject* context,
              std::function<void(const QString&)> act) {
    auto* bar = new QHBoxLayout;
    // clang-format off
    const std::pair<const char*, const char*> buttons[] = {
        {"top", "Top"},       {"previous", "Previous"}, {"next", "Next"},
        {"bottom", "Bottom"}, {"add", "Add"},           {"delete", "Delete"},
        {"browse", "Browse"}, {"exit", "Exit"}};
    // clang-format on
    for (auto [name, label] : buttons) {
        auto* b = new QPushButton(label, page);
        b->setObjectName(name);
        b->setAutoDefault(false);
        QString n = name;
        // Exit closes the editor, which asks about a refused text itself.
        if (n == "exit")
            mark_closing_button(b);
        QObject::connect(b, &QPushButton::clicked, context, [act, n] { act(n); });
        bar->addWidget(b);
    }
    grid->addLayout(bar, row, 0, 1, -1);
}

EventTap::EventTap(QObject* target, QEvent::Type type, std::function<void(QEvent*)> fn)
    : QObject(target), type_(type), fn_(std::move(fn)) {
    // The target is also the parent, so the tap is deleted with the widget and callers need not
    // keep it.
    target->installEventFilter(this);
}

bool EventTap::eventFilter(QObject*, QEvent* e) {
    if (e->type() == type_ && fn_)
        fn_(e);
    return false;
}

} // namespace tavo::pagekit
