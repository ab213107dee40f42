// A preview read from the keyboard alone: the page view has the focus as
// the preview opens, PageDown and PageUp turn the pages, the arrows scroll
// and Ctrl with plus and minus zooms.
#include "reports/ui/outputstep.h"

#include "fixture/tempdir.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tavo;

// Three pages of 40 lines each.
std::vector<ReportLine> three_pages() {
    std::vector<ReportLine> lines;
    for (int p = 1; p <= 3; ++p)
        for (int i = 0; i < 40; ++i)
            lines.push_back({"Page " + std::to_string(p) + " line " + std::to_string(i), "1", i == 0});
    return lines;
}

// The page number the preview's tool bar shows (its one text box that is
// not the zoom box).
QString shown_page(QDialog& d) {
    for (QToolBar* bar : d.findChildren<QToolBar*>())
        for (QLineEdit* e : bar->findChildren<QLineEdit*>())
            if (!qobject_cast<QComboBox*>(e->parentWidget()))
                return e->text();
    return {};
}

TEST(PreviewKeys, PageViewHasTheFocusAndTurnsScrollsAndZoomsFromTheKeyboard) {
    fixture::TempDir dir;
    QtOutputSinks sinks(nullptr, dir.path());
    bool seen = false;
    sinks.exec = [&](QDialog& d) {
        seen = true;
        d.show();
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* w = d.findChild<QPrintPreviewWidget*>();
        auto* view = w ? w->findChild<QGraphicsView*>() : nullptr;
        if (!view) {
            ADD_FAILURE() << "no page view";
            d.reject();
            return 0;
        }
        EXPECT_EQ(QApplication::focusWidget(), view);
        EXPECT_EQ(w->pageCount(), 3);
        EXPECT_EQ(w->currentPage(), 1);
        auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), k, m);
            QApplication::processEvents();
        };

        // PageDown and PageUp turn a page each, and stop at the ends.
        const std::pair<Qt::Key, int> turns[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3},
                                                 {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2},
                                                 {Qt::Key_PageUp, 1},   {Qt::Key_PageUp, 1},
                                                 {Qt::Key_PageDown, 2}};
        for (const auto& [k, page] : turns) {
            key(k);
            EXPECT_EQ(w->currentPage(), page);
            EXPECT_EQ(shown_page(d), QString::number(page));
        }
        EXPECT_EQ(QApplication::focusWidget(), view);

        // The arrows scroll the page view.
        QScrollBar* v = view->verticalScrollBar();
        const int top = v->value();
        key(Qt::Key_Down);
        EXPECT_GT(v->value(), top);
        key(Qt::Key_Up);
        EXPECT_EQ(v->value(), top);

        // Ctrl+plus (also as Ctrl+= unshifted) and Ctrl+minus zoom.
        const qreal z = w->zoomFactor();
        key(Qt::Key_Plus, Qt::ControlModifier);
        const qreal bigger = w->zoomFactor();
        EXPECT_GT(bigger, z);
        key(Qt::Key_Equal, Qt::ControlModifier);
        EXPECT_GT(w->zoomFactor(), bigger);
        key(Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_NEAR(w->zoomFactor(), bigger, bigger * 1e-6);
        EXPECT_EQ(w->zoomMode(), QPrintPreviewWidget::CustomZoom);
        d.reject();
        return 0;
    };
    sinks.preview(three_pages(), layout_named("table1"));
    EXPECT_TRUE(seen);
}

} // namespace
