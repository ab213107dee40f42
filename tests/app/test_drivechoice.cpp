// The drive row that the Open and Save As dialogs share.
#include "app/drivechoice.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavo;

namespace {

// Clicks and types into the drive row as a user would and checks its texts, object names and
// signals. The row can be changed by the setters or by the user, and the signal spies rest on that
// difference: a setter changes what is shown without a signal, while a click or a typed letter is
// reported.
TEST(DriveChoice, NamesFollowThePrefixAndTheLetterBoxIsShared) {
    QWidget dlg;
    auto* d = new DriveChoice(QStringLiteral("exportdrv"), &dlg);
    EXPECT_EQ(dlg.findChild<QRadioButton*>("exportdrv_c"), d->driveC());
    EXPECT_EQ(dlg.findChild<QRadioButton*>("exportdrv_alt"), d->alternate());
    EXPECT_EQ(dlg.findChild<QLineEdit*>("alt_data_drive"), d->letterBox());
    EXPECT_EQ(d->driveC()->text(), "c:\\");
    EXPECT_EQ(d->letterBox()->accessibleName(), "Alternate drive letter");
}

TEST(DriveChoice, OneOptionAtATimeAndClicksSayWhich) {
    DriveChoice d(QStringLiteral("drv"), nullptr);
    QSignalSpy chosen(&d, &DriveChoice::chosen);
    d.setChoice(2);
    EXPECT_TRUE(d.alternate()->isChecked());
    EXPECT_FALSE(d.driveC()->isChecked());
    EXPECT_EQ(chosen.count(), 0); // setting the choice is not a click
    d.driveC()->click();
    EXPECT_FALSE(d.alternate()->isChecked());
    d.alternate()->click();
    ASSERT_EQ(chosen.count(), 2);
    // The clicks came in the order C, alternate, so the spy holds 1 and then 2, the same numbers
    // setChoice() takes.
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 2);
}

TEST(DriveChoice, TheLetterBoxTakesOneLetterAndReportsItUpperCase) {
    DriveChoice d(QStringLiteral("drv"), nullptr);
    QSignalSpy edited(&d, &DriveChoice::letterEdited);
    QTest::keyClicks(d.letterBox(), "7");
    EXPECT_EQ(d.letterBox()->text(), ""); // no digit
    // The "7" left the box empty, so "e" goes in and "f" finds it full: one edit, one signal.
    QTest::keyClicks(d.letterBox(), "ef");
    EXPECT_EQ(d.letterBox()->text(), "e"); // one character
    EXPECT_EQ(d.letter(), "E");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), "E");
    d.setLetter(QStringLiteral("g"));
    EXPECT_EQ(d.letter(), "G");
    EXPECT_EQ(edited.count(), 1); // setting the letter is not an edit
}

} // namespace
