/*
 * Replaces Qt's accessibility object for drop-down lists that cannot be typed into. Once the
 * factory is installed, Qt asks it for an interface when assistive technology queries a widget,
 * and it answers with a ComboAccessible wrapped round the box. That object keeps no state of its
 * own: text, state and child are read from the live box at each query.
 */
#include "app/common/comboaccess.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace tavo {

namespace {

class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
    // The cast holds because the constructor accepts nothing but a QComboBox.
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return box()->currentText();
        // The name: the accessible name, else the caption of its label.
        return QAccessibleWidget::text(t);
    }

    // Its one child is the list it opens.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        // Must mirror child(): the list is index 0 and anything else, null included, is -1.
        return c && c->object() == box()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }

    QStringList actionNames() const override {
        return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
    }
    // Both actions toggle the list, so pressing an open one closes it.
    void doAction(const QString& name) override {
        if (name == QAccessibleActionInterface::showMenuAction() ||
            name == QAccessibleActionInterface::pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt tries the class names from the object's own class up through its bases, so subclasses of
// QComboBox can arrive here too. Returning null leaves the object to other factories, which keeps
// Qt's handling for editable boxes.
QAccessibleInterface* combo_factory(const QString& className, QObject* o) {
    if (className == QLatin1String("QComboBox"))
        if (auto* box = qobject_cast<QComboBox*>(o); box && !box->isEditable())
            return new ComboAccessible(box);
    return nullptr;
}

} // namespace

void install_combo_accessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(combo_factory);
}

} // namespace tavo
