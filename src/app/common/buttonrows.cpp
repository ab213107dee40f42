/*
 * Creates centred button rows and fills them with named buttons. ok_cancel_row builds on the other
 * two functions and returns the pieces, which the dialog owns through the box.
 */
#include "app/common/buttonrows.h"

#include <QDialog>
#include <QPushButton>

namespace tavo {

QDialogButtonBox* button_row(QWidget* parent) {
    auto* box = new QDialogButtonBox(Qt::Horizontal, parent);
    box->setCenterButtons(true);
    return box;
}

QPushButton* add_row_button(QDialogButtonBox* box, const char* name, const QString& caption,
                            QDialogButtonBox::ButtonRole role) {
    QPushButton* b = box->addButton(caption, role);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

OkCancelRow ok_cancel_row(QDialog* dlg) {
    OkCancelRow row{button_row(dlg), nullptr, nullptr};
    row.ok = add_row_button(row.box, "ok", QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    row.ok->setDefault(true);
    row.cancel = add_row_button(row.box, "cancel", QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // Only the reject side is connected, so a dialog that ignores row.ok has an OK button that
    // does nothing.
    QObject::connect(row.box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return row;
}

} // namespace tavo
