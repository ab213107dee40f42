/*
 * Shows the stored wallpaper and alternate drive letter and writes them back on Apply. The
 * constructor lists the wallpaper files and then selects the values of the options row; apply()
 * checks the letter, stores both values, refreshes the main window and closes. The stored options
 * change only through apply(), so closing the window any other way leaves them alone.
 */
#include "app/setupform.h"

#include "app/common/buttonrows.h"
#include "app/common/enterkeys.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/setops.h"
#include "datasets/dbf.h"
#include "datasets/usermessage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavo {

SetupForm::SetupForm(AppContext& ctx, QWidget* parent) : QWidget(parent, Qt::Window), ctx_(ctx) {
    setObjectName("setupform");
    setWindowTitle(QStringLiteral("Options "));
    // Closing destroys the form, so a pointer kept elsewhere has to notice that; MainForm holds it
    // in a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* lay = new QGridLayout(this);
    auto* picLabel = new QLabel(QStringLiteral("Wallpaper file:"), this);
    pic_ = new QComboBox(this);
    pic_->setObjectName("walpaper");
    pic_->setMinimumContentsLength(20);
    picLabel->setBuddy(pic_);
    auto* letterLabel = new QLabel(QStringLiteral("Alternate data drive letter:"), this);
    letter_ = new QLineEdit(this);
    letter_->setObjectName("alt_drive");
    letter_->setMaxLength(1);
    letter_->setFixedWidth(letter_->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    letterLabel->setBuddy(letter_);
    auto* buttons = button_row(this);
    QPushButton* applyBtn = add_row_button(buttons, "apply", QStringLiteral("Apply"),
                                           QDialogButtonBox::ApplyRole);
    applyBtn->setDefault(true);

    lay->addWidget(picLabel, 0, 0);
    lay->addWidget(pic_, 0, 1);
    lay->addWidget(letterLabel, 1, 0);
    lay->addWidget(letter_, 1, 1, Qt::AlignLeft);
    lay->addWidget(buttons, 2, 0, 1, 2);

    for (const auto& f : wallpaper_files(ctx_.state.work_path))
        pic_->addItem(QString::fromStdString(f));
    // Drops the first entry that the combo box selected while it was filled. If the options row
    // cannot be read, the form still opens, with no wallpaper chosen and no letter.
    pic_->setCurrentIndex(-1);
    try {
        OptionsRow row = read_options_row(ctx_.state);
        // findText() gives -1 for a file that is no longer in the list, which leaves the box
        // without a selection.
        pic_->setCurrentIndex(pic_->findText(QString::fromStdString(row.walpaper)));
        letter_->setText(QString::fromStdString(row.alt_drive));
    } catch (const DbfError& e) {
        inform(this, error_text(e), "ERROR");
    }

    connect(applyBtn, &QPushButton::clicked, this, &SetupForm::apply);
    // A window of its own, not a dialog: Enter presses Apply itself.
    enter_presses_buttons(this, applyBtn);
    install_help_key(this, ctx_.state.work_path, help_topic::options);
}

void SetupForm::apply() {
    // Trimmed first, so a box holding one space counts as blank.
    std::string letter = letter_->text().trimmed().toStdString();
    if (!valid_drive_letter(letter)) {
        inform(this, "Drive Letter Must Be One Letter, A to Z", "ERROR");
        letter_->setFocus();
        return;
    }
    // On a failed store the window stays open with the entries intact, so Apply can be tried
    // again.
    try {
        apply_setup(ctx_.state, pic_->currentIndex() >= 0 ? pic_->currentText().toStdString() : "", letter);
    } catch (const DbfError& e) {
        inform(this, error_text(e), "ERROR");
        return;
    }
    // The refresh comes before close(), while the form is certain to exist, and lets the main
    // window take up the new background.
    ctx_.refresh();
    close();
}

void SetupForm::keyPressEvent(QKeyEvent* e) {
    // Escape closes the window as its close box does: nothing is stored.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        close();
        return;
    }
    // Other keys, and Escape together with a modifier, get the usual widget handling.
    QWidget::keyPressEvent(e);
}

} // namespace tavo
