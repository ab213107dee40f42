#include "app/titlefit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace tavo {

namespace {

// Window icon, three buttons and the frame's margins of a usual title bar.
constexpr int kTitleBarExtra = 120;

const char* const kFittedProperty = "tavo_title_fitted";

} // namespace

int title_width(const QWidget* w) {
    QString text = w->windowTitle();
    const QString outer = QGuiApplication::applicationDisplayName();
    if (!outer.isEmpty() && text != outer)
        text += QStringLiteral(" \u2014 ") + outer;
    // Title bars draw in bold; measure bold so that the estimate errs wide.
    QFont f = QApplication::font();
    f.setBold(true);
    return QFontMetrics(f).horizontalAdvance(text) + kTitleBarExtra;
}

void fit_title(QWidget* w) {
    if (!w || !w->isWindow() || w->windowTitle().isEmpty())
        return;
    const int need = title_width(w);
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        // A message box sets its own fixed size from its layout when it is
        // shown; a spacer across the layout's bottom row gives it the width.
        if (box->property(kFittedProperty).toBool())
            return;
        if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
            grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
            box->setProperty(kFittedProperty, true);
        }
        return;
    }
    if (w->maximumWidth() < need || w->minimumWidth() >= need)
        return;
    w->setMinimumWidth(std::max(need, w->minimumSizeHint().width()));
}

bool TitleFitter::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
        auto* w = static_cast<QWidget*>(o);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !w->isMaximized() &&
            !w->isFullScreen())
            fit_title(w);
    }
    return QObject::eventFilter(o, e);
}

} // namespace tavo
