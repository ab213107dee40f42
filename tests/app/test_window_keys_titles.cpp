// The pads' hot keys pressed in the program's other windows, and windows
// wide enough for their whole title bar text.
#include "app/titlefit.h"
#include "shell_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>

namespace tavo::shelltest {
namespace {

// An editor-like window of its own, with one text field that has the focus.
struct OtherWindow {
    // win owns edit through Qt's parent link, so edit is valid as long as this struct lives and
    // must not be deleted by hand.
    QWidget win;
    QLineEdit* edit = nullptr;
    OtherWindow() {
        win.setWindowTitle(QStringLiteral("Special Labor"));
        auto* lay = new QVBoxLayout(&win);
        edit = new QLineEdit(&win);
        edit->setObjectName("comment");
        edit->setText(QStringLiteral("Seasonal"));
        lay->addWidget(edit);
        win.show();
        QApplication::setActiveWindow(&win);
        edit->setFocus();
    }
};

class PadKeysTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        MainForm& mf = mainForm();
        mf.show();
        // The main window has to be up on screen before a key is sent, because the pads' menus
        // open from it while another window has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mf));
    }
    void TearDown() override {
        // A check that fails halfway can leave a menu open. It is closed before the base class
        // tears down, so that no popup outlives its test.
        if (QWidget* p = QApplication::activePopupWidget())
            p->close();
        ShellTest::TearDown();
    }
    QMenu* menu(const char* name) { return form->findChild<QMenu*>(QString::fromLatin1(name)); }
};

TEST_F(PadKeysTest, PadKeyInAnotherWindowOpensThePadAndTypesNothing) {
    ctx.state.input_sub_dir = "farm1";
    OtherWindow other;
    struct Case {
        Qt::Key key;
        const char* menu;
    };
    for (const Case& c : {Case{Qt::Key_F, "pad_files_menu"}, Case{Qt::Key_I, "pad_inputs_menu"}}) {
        SCOPED_TRACE(c.menu);
        QTest::keyClick(other.edit, c.key, Qt::AltModifier);
        QApplication::processEvents();
        ASSERT_NE(menu(c.menu), nullptr);
        EXPECT_TRUE(menu(c.menu)->isVisible());
        EXPECT_EQ(other.edit->text(), QStringLiteral("Seasonal"));
        menu(c.menu)->close();
        QApplication::processEvents();
    }
}

TEST_F(PadKeysTest, AltEInAnotherWindowEndsTheProgramAfterClosingEditors) {
    OtherWindow other;
    int closed = 0;
    // The callback notes how many exits had happened when it ran. It must read 0: the editors are
    // closed first, then the program ends. The start value -1 tells a callback that was not run
    // from that 0.
    int exitsWhenClosed = -1;
    ctx.editors.add([&] {
        ++closed;
        exitsWhenClosed = exits;
    });
    QTest::keyClick(other.edit, Qt::Key_E, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(exitsWhenClosed, 0);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(other.edit->text(), QStringLiteral("Seasonal"));
}

TEST_F(PadKeysTest, DisabledPadKeyDoesNothingAndTypesNothing) {
    // While the budget editor is up, Files, Budgets, Whole Farm, Reports and
    // Utilities are off.
    ctx.state.input_sub_dir = "farm1";
    // Both set names are filled in so that the pads below are off because of budform, not because
    // a set is missing.
    ctx.state.budget_sub_dir = "farm1";
    ctx.state.budform = "open";
    OtherWindow other;
    for (Qt::Key key : {Qt::Key_F, Qt::Key_B, Qt::Key_W, Qt::Key_R, Qt::Key_U}) {
        QTest::keyClick(other.edit, key, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    EXPECT_EQ(other.edit->text(), QStringLiteral("Seasonal"));
    EXPECT_EQ(exits, 0);
    // Inputs stays enabled.
    QTest::keyClick(other.edit, Qt::Key_I, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(menu("pad_inputs_menu")->isVisible());
}

TEST_F(PadKeysTest, KeysWithoutAPadOrWithoutAltAreLeftToTheWindow) {
    OtherWindow other;
    other.edit->selectAll();
    // F and E are pad letters, but without Alt they are plain text. The selection above makes them
    // replace Seasonal.
    QTest::keyClicks(other.edit, QStringLiteral("fe"));
    EXPECT_EQ(other.edit->text(), QStringLiteral("fe"));
    // Ctrl with Alt is not a pad key either. On Windows the AltGr key arrives as this pair, so
    // treating it as Alt would end the program while a character is typed.
    QTest::keyClick(other.edit, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// ---------------------------------------------------------------------------
// Title room

class TitleFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display name and the event filter belong to the whole application, so TearDown has
        // to undo both or later tests would run with them.
        oldName = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvale Budget Generator v6.0"));
        qApp->installEventFilter(&fitter);
    }
    void TearDown() override {
        qApp->removeEventFilter(&fitter);
        QGuiApplication::setApplicationDisplayName(oldName);
    }
    // Measures text in the bold application font without using title_width, so the test of that
    // function has a width of its own to compare with.
    static int boldWidth(const QString& s) {
        QFont f = QApplication::font();
        f.setBold(true);
        return QFontMetrics(f).horizontalAdvance(s);
    }
    QString oldName;
    TitleFitter fitter;
};

TEST_F(TitleFitTest, TitleWidthHoldsCaptionAndOuterTitle) {
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Save Input Data Set  As"));
    const int full = boldWidth(
        QStringLiteral("Save Input Data Set  As \u2014 Corvale Budget Generator v6.0"));
    EXPECT_GE(title_width(&dlg), full + 60); // room for the title-bar buttons too
}

TEST_F(TitleFitTest, SmallDialogIsWidenedWhenShown) {
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("New Input Data Set"));
    auto* lay = new QVBoxLayout(&dlg);
    lay->addWidget(new QLabel(QStringLiteral("OK"), &dlg));
    ASSERT_LT(dlg.minimumSizeHint().width(), title_width(&dlg)); // the fault this guards against
    dlg.show();
    EXPECT_GE(dlg.width(), title_width(&dlg));
    // The minimum is raised as well as the current width, so the dialog cannot be shrunk below its
    // title later.
    EXPECT_GE(dlg.minimumWidth(), title_width(&dlg));
}

TEST_F(TitleFitTest, MessageBoxIsWidenedWhenShown) {
    QMessageBox plain(QMessageBox::Critical, QStringLiteral("DELETE INPUT"), QStringLiteral("Are you sure?"),
                      QMessageBox::Yes | QMessageBox::No);
    // The first box is shown without the filter to get its natural width. A second box is used for
    // the fitted case, so that no size from the first showing carries over.
    qApp->removeEventFilter(&fitter);
    plain.show();
    const int unfitted = plain.width();
    plain.hide();
    qApp->installEventFilter(&fitter);

    QMessageBox box(QMessageBox::Critical, QStringLiteral("DELETE INPUT"), QStringLiteral("Are you sure?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.show();
    ASSERT_LT(unfitted, title_width(&box)); // the title would be cut short without the fitter
    EXPECT_GE(box.width(), title_width(&box));
    // Shown again, it is not widened a second time.
    const int w = box.width();
    box.hide();
    box.show();
    EXPECT_EQ(box.width(), w);
}

TEST_F(TitleFitTest, WideAndFixedSizeWindowsAreLeftAsTheyAre) {
    QDialog wide;
    wide.setWindowTitle(QStringLiteral("Options "));
    wide.setMinimumWidth(title_width(&wide) + 200);
    const int before = wide.minimumWidth();
    wide.show();
    EXPECT_EQ(wide.minimumWidth(), before);

    QDialog fixed;
    fixed.setWindowTitle(QStringLiteral("Open Input and Budget Sets"));
    // A fixed size has equal minimum and maximum. Raising the minimum to the title's width would
    // break it, so the window keeps 120 even if its title needs more.
    fixed.setFixedSize(120, 80);
    fixed.show();
    EXPECT_EQ(fixed.width(), 120);
}

} // namespace
} // namespace tavo::shelltest
