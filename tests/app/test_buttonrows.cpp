// The button rows of the dialogs: names, captions, roles, the default button
// and Enter.
#include "app/common/buttonrows.h"
#include "app/common/enterkeys.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tavo;

namespace {

// A dialog with a text box above an OK/Cancel row; OK counts its presses.
struct RowDialog {
    // The dialog owns the box and the button row as child widgets and deletes them itself, so the
    // raw pointers below are valid only as long as it lives.
    QDialog dlg;
    QLineEdit* box = nullptr;
    OkCancelRow row{};
    int oks = 0;

    RowDialog() {
        auto* lay = new QVBoxLayout(&dlg);
        box = new QLineEdit(&dlg);
        lay->addWidget(box);
        row = ok_cancel_row(&dlg);
        lay->addWidget(row.box);
        // The connection ends with the dialog, its context object. The lambda keeps a pointer to
        // this RowDialog, so the object has to stay where it was built.
        QObject::connect(row.ok, &QPushButton::clicked, &dlg, [this] { ++oks; });
    }
};

TEST(ButtonRows, OkCancelHaveTheirNamesCaptionsAndRoles) {
    RowDialog d;
    EXPECT_EQ(d.dlg.findChild<QPushButton*>("ok"), d.row.ok);
    EXPECT_EQ(d.dlg.findChild<QPushButton*>("cancel"), d.row.cancel);
    EXPECT_EQ(d.row.ok->text(), "OK");
    EXPECT_EQ(d.row.cancel->text(), "Cancel");
    EXPECT_EQ(d.row.box->buttonRole(d.row.ok), QDialogButtonBox::AcceptRole);
    EXPECT_EQ(d.row.box->buttonRole(d.row.cancel), QDialogButtonBox::RejectRole);
    EXPECT_TRUE(d.row.ok->isDefault());
    EXPECT_FALSE(d.row.cancel->isDefault());
    EXPECT_TRUE(d.row.box->centerButtons());
}

TEST(ButtonRows, OkDoesOnlyWhatItIsConnectedToAndCancelRejects) {
    RowDialog d;
    d.dlg.show();
    d.row.ok->click();
    EXPECT_EQ(d.oks, 1);
    EXPECT_TRUE(d.dlg.isVisible()); // OK does not close the dialog by itself
    // Nothing in RowDialog connects Cancel, so the closing seen here has to come from the row's
    // own wiring.
    d.row.cancel->click();
    EXPECT_FALSE(d.dlg.isVisible());
    EXPECT_EQ(d.dlg.result(), QDialog::Rejected);
    EXPECT_EQ(d.oks, 1);
}

TEST(ButtonRows, EnterPressesTheFocusedButtonOrOkFromTheBox) {
    RowDialog d;
    enter_presses_buttons(&d.dlg, d.row.ok);
    d.dlg.show();
    QApplication::setActiveWindow(&d.dlg);
    // Key focus needs an active window, so the test stops here if the window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d.dlg));
    d.box->setFocus();
    QTest::keyClick(d.box, Qt::Key_Return);
    // OK is also the default button, which a dialog presses on Return by itself; a count of
    // exactly 1 shows that the two ways do not add up to a double press.
    EXPECT_EQ(d.oks, 1);
    EXPECT_TRUE(d.dlg.isVisible());
    d.row.cancel->setFocus();
    QTest::keyClick(d.row.cancel, Qt::Key_Return);
    // With the focus on Cancel, Return must not fall through to the default button, so the count
    // stays at 1 while the dialog closes.
    EXPECT_EQ(d.oks, 1);
    EXPECT_FALSE(d.dlg.isVisible());
}

TEST(ButtonRows, AddedButtonsKeepTheirNameAndRole) {
    QWidget w;
    auto* box = button_row(&w);
    QPushButton* apply = add_row_button(box, "apply", QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    EXPECT_EQ(w.findChild<QPushButton*>("apply"), apply);
    EXPECT_EQ(apply->text(), "Apply");
    EXPECT_EQ(box->buttonRole(apply), QDialogButtonBox::ApplyRole);
}

} // namespace
