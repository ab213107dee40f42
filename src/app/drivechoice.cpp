/*
 * Puts two mutually exclusive radio buttons and a one-letter edit box in one row and turns the
 * user's clicks and typing into signals. Setting the choice or the letter from code emits nothing,
 * so an owner can load its state without hearing it back.
 */
#include "app/drivechoice.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace tavo {

DriveChoice::DriveChoice(const QString& prefix, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    c_ = new QRadioButton(QStringLiteral("c:\\"), this);
    c_->setObjectName(prefix + QStringLiteral("_c"));
    alt_ = new QRadioButton(this);
    alt_->setObjectName(prefix + QStringLiteral("_alt"));
    letter_ = new QLineEdit(this);
    letter_->setObjectName("alt_data_drive");
    letter_->setMaxLength(1);
    // The pattern also matches empty text, so the letter can be deleted; digits and punctuation
    // are refused while typing.
    letter_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]?")), letter_));
    letter_->setFixedWidth(letter_->fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 12);
    letter_->setAccessibleName(QStringLiteral("Alternate drive letter"));
    auto* group = new QButtonGroup(this);
    group->addButton(c_, 1);
    group->addButton(alt_, 2);
    row->addWidget(c_);
    row->addSpacing(12);
    row->addWidget(alt_);
    row->addWidget(letter_);
    row->addWidget(new QLabel(QStringLiteral(":\\"), this));
    row->addStretch();

    // The box keeps the case as typed: with "e" in it, both this signal and letter() give "E".
    connect(letter_, &QLineEdit::textEdited, this,
            [this](const QString& t) { emit letterEdited(t.toUpper()); });
    connect(c_, &QRadioButton::clicked, this, [this] { emit chosen(1); });
    connect(alt_, &QRadioButton::clicked, this, [this] { emit chosen(2); });
}

QString DriveChoice::letter() const { return letter_->text().toUpper(); }

void DriveChoice::setLetter(const QString& letter) { letter_->setText(letter); }

// Anything but 2, even 0, checks drive C.
void DriveChoice::setChoice(int choice) { (choice == 2 ? alt_ : c_)->setChecked(true); }

} // namespace tavo
