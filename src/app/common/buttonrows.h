// The rows of buttons at the foot of the program's dialogs and windows, laid
// out by QDialogButtonBox: centred, each button with its role, so the row
// follows the platform's order and assistive technology knows which button
// accepts and which one leaves.
//
// Use:
//   auto* box = button_row(dlg);
//   QPushButton* ok = add_row_button(box, "ok", "OK", QDialogButtonBox::AcceptRole);
//   connect(ok, &QPushButton::clicked, dlg, &MyDialog::ok);
//   layout->addWidget(box);
//
// or, for the usual pair, ok_cancel_row(dlg). The buttons are children of
// the box, so findChild on the window finds them by name, and
// enter_presses_buttons (enterkeys.h) covers them like any other button.
#pragma once

#include <QDialogButtonBox>

class QDialog;
class QPushButton;
class QWidget;

namespace tavo {

// An empty centred row.
QDialogButtonBox* button_row(QWidget* parent);

// Adds a button with the caption `caption` and the object name `name`.
QPushButton* add_row_button(QDialogButtonBox* box, const char* name, const QString& caption,
                            QDialogButtonBox::ButtonRole role);

// "OK" (`ok`, the dialog's default button) and "Cancel" (`cancel`, which
// rejects the dialog). The caller connects OK to what it does.
struct OkCancelRow {
    QDialogButtonBox* box;
    QPushButton* ok;
    QPushButton* cancel;
};
OkCancelRow ok_cancel_row(QDialog* dlg);

} // namespace tavo
