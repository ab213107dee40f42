// Return in a grid: it edits a cell that can be edited, ends an edit, and
// does nothing on a read-only cell; in no case does it press the window's
// default button or print anything on the terminal.
#include "app/common/enterkeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo {
namespace {

// Everything Qt prints (warnings included) while it lives.
class Printed {
public:
    Printed() {
        lines().clear();
        previous_ = qInstallMessageHandler(&Printed::keep);
    }
    ~Printed() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> v;
        return v;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& m) {
        lines().push_back(m.toStdString());
    }
    QtMessageHandler previous_;
};

struct Grid {
    QDialog dlg;
    QStandardItemModel model{2, 2};
    QTableView* view = new QTableView(&dlg);
    QPushButton* ok = new QPushButton("OK", &dlg);
    int pressed = 0;
    Grid() {
        for (int r = 0; r < 2; ++r) {
            auto* title = new QStandardItem(QStringLiteral("Budget %1").arg(r + 1));
            title->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled); // read-only
            model.setItem(r, 0, title);
            model.setItem(r, 1, new QStandardItem(QString::number(r + 1)));
        }
        view->setModel(&model);
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
        auto* lay = new QVBoxLayout(&dlg);
        lay->addWidget(view);
        lay->addWidget(ok);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++pressed; });
        grid_return_edits(view);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        view->setFocus();
    }
    void returnKey() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QLineEdit* editor() const { return view->findChild<QLineEdit*>(); }
};

TEST(GridReturn, EditsEndsAndPassesOverReadOnlyCellsSilently) {
    Grid g;
    Printed printed;
    // A read-only cell: nothing opens, nothing is pressed.
    g.view->setCurrentIndex(g.model.index(0, 0));
    g.returnKey();
    EXPECT_EQ(g.editor(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), g.view);
    // An editable cell: Return edits it, and Return in its editor ends the
    // edit with the typed value stored.
    g.view->setCurrentIndex(g.model.index(1, 1));
    g.returnKey();
    ASSERT_NE(g.editor(), nullptr);
    EXPECT_TRUE(g.editor()->isVisible());
    g.editor()->selectAll();
    QTest::keyClicks(g.editor(), "7");
    g.returnKey();
    EXPECT_EQ(g.model.item(1, 1)->text(), "7");
    EXPECT_TRUE(g.editor() == nullptr || !g.editor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), g.view);
    // Back on the read-only cell of that row.
    g.view->setCurrentIndex(g.model.index(1, 0));
    g.returnKey();
    EXPECT_TRUE(g.editor() == nullptr || !g.editor()->isVisible());
    EXPECT_EQ(g.pressed, 0);
    EXPECT_EQ(printed.lines(), std::vector<std::string>{});
}

} // namespace
} // namespace tavo
