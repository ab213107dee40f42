/*
 * Presents the tabs of a QTabBar to accessibility clients as separate page tabs that can be read,
 * located and pressed. Once the factory is installed, Qt calls it for a tab bar and gets a list
 * interface, which creates a tab interface the first time an index is asked for and keeps its id.
 * A tab interface stores just the bar and a position and asks the bar again on each call, so it
 * describes whichever tab is at that position now.
 */
#include "app/common/tabaccess.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTabBar>
#include <QWidget>
#include <QWindow>

#include <map>

namespace tavo {

namespace {

// One tab of a tab bar. It has no object of its own: it reads the bar.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) {}

    // With three tabs index 2 is valid; once one is removed the count is 2 and the same interface
    // turns invalid.
    bool isValid() const override { return bar_ && index_ >= 0 && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return bar_ && bar_->window() ? bar_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return bar_ ? QAccessible::queryAccessibleInterface(bar_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            QString s = bar_->accessibleTabName(index_);
            if (s.isEmpty()) {
                s = bar_->tabText(index_);
                // "&" marks the access key; "&&" is a shown "&".
                s.replace(QLatin1String("&&"), QString(QChar(0x1)));
                // Doubled ampersands were swapped for U+0001 beforehand, or this removal would
                // take them too: "&Fuel && Oil" ends as "Fuel & Oil".
                s.remove(QLatin1Char('&'));
                s.replace(QChar(0x1), QLatin1Char('&'));
            }
            return s;
        }
        case QAccessible::Description: return bar_->tabToolTip(index_);
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = bar_->tabRect(index_);
        // tabRect is relative to the bar while clients expect screen coordinates, so the corner is
        // mapped and the size kept.
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.disabled = !bar_->isTabEnabled(index_) || !bar_->isEnabled();
        s.focusable = !s.disabled;
        s.selectable = !s.disabled;
        s.selected = index_ == bar_->currentIndex();
        // Keyboard focus belongs to the bar as a whole, so its current tab reports it.
        s.focused = s.selected && bar_->hasFocus();
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        s.offscreen = !bar_->rect().intersects(bar_->tabRect(index_));
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        // With two base classes the action part has its own address, which a plain this converted
        // to void* would miss.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override {
        return state().disabled ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && bar_->isTabEnabled(index_))
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null when the bar is destroyed, as a client may still hold this interface.
    QPointer<QTabBar> bar_;
    int index_;
};

// The tab bar: its children are its tabs.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~TabBarAccessible() override {
        // The tabs report no object, so Qt cannot drop them along with a widget; they are deleted
        // here by id.
        for (auto& [i, id] : tabs_)
            QAccessible::deleteAccessibleInterface(id);
    }
    QTabBar* bar() const { return static_cast<QTabBar*>(object()); }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        // A repeated request must return the same interface, because indexOfChild compares
        // pointers.
        auto it = tabs_.find(index);
        if (it == tabs_.end())
            it = tabs_
                     .emplace(index,
                              QAccessible::registerAccessibleInterface(new TabAccessible(bar(), index)))
                     .first;
        return QAccessible::accessibleInterface(it->second);
    }
    int indexOfChild(const QAccessibleInterface* c) const override {
        for (const auto& [i, id] : tabs_)
            if (QAccessible::accessibleInterface(id) == c)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint p = bar()->mapFromGlobal(QPoint(x, y));
        const int i = bar()->tabAt(p);
        return i >= 0 ? child(i) : nullptr;
    }

private:
    mutable std::map<int, QAccessible::Id> tabs_;
};

QAccessibleInterface* tab_factory(const QString& className, QObject* o) {
    // Qt tries the class name first and then those of its base classes, so subclasses of QTabBar
    // arrive here too.
    if (className == QLatin1String("QTabBar"))
        if (auto* bar = qobject_cast<QTabBar*>(o))
            return new TabBarAccessible(bar);
    return nullptr;
}

} // namespace

void install_tab_accessibility() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt caches interfaces per object, so a bar queried before this call keeps the one it has.
    QAccessible::installFactory(tab_factory);
}

} // namespace tavo
