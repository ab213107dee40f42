// Import v5.x Files (`ximp_input_form`, `ximp_bud_form`): an old set of the
// trees of drive C and a new name; the old set is converted into a new set
// of the current layout. Nothing is opened.
#pragma once

#include "app/common/commands.h"
#include "app/core/setops.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tavo {

class XimpForm : public QDialog {
    Q_OBJECT
public:
    XimpForm(AppContext& ctx, SetKind kind, QWidget* parent = nullptr);
    void ok();
    // Leaving the name box: a blank inside the name, or the box of blanks
    // it opens with, is refused and the box set to ten blanks; otherwise
    // the name loses its outer blanks. Returns false when refused.
    bool leaveName();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AppContext& ctx_;
    SetKind kind_;
    QComboBox* old_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool refused_ = false; // leaveName refused the box in this event
};

} // namespace tavo
