// The drive row of the data-set dialogs (Open, Save As): the option "c:\",
// the option of the alternate drive and the alternate drive's letter box
// followed by ":\".
//
// Object names: the options are `<prefix>_c` and `<prefix>_alt` (Open uses
// "drv", Save As "exportdrv"), the letter box is "alt_data_drive" with the
// accessible name "Alternate drive letter". Choice 1 is drive C, 2 the
// alternate drive, as in the drv_button of the options table.
#pragma once

#include <QWidget>

class QLineEdit;
class QRadioButton;

namespace tavo {

class DriveChoice : public QWidget {
    Q_OBJECT
public:
    DriveChoice(const QString& prefix, QWidget* parent);

    QRadioButton* driveC() const { return c_; }
    QRadioButton* alternate() const { return alt_; }
    QLineEdit* letterBox() const { return letter_; }

    // The letter in the box, upper case ("" when none is typed).
    QString letter() const;
    void setLetter(const QString& letter);
    // Checks the option of choice 1 (drive C) or 2 (the alternate drive).
    void setChoice(int choice);

signals:
    // The user clicked an option.
    void chosen(int choice);
    // The user typed in the letter box; `letter` is upper case.
    void letterEdited(const QString& letter);

private:
    QRadioButton* c_ = nullptr;
    QRadioButton* alt_ = nullptr;
    QLineEdit* letter_ = nullptr;
};

} // namespace tavo
