// Combine Budget Data Sets (`combform`): two budget sets of drive C and a
// new name; the result is opened as the budget set.
#pragma once

#include "app/common/commands.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tavo {

class CombForm : public QDialog {
    Q_OBJECT
public:
    CombForm(AppContext& ctx, QWidget* parent = nullptr);
    void ok();

    void done(int r) override; // either button closes every table

private:
    AppContext& ctx_;
    QComboBox* set1_ = nullptr;
    QComboBox* set2_ = nullptr;
    QLineEdit* name_ = nullptr;
};

} // namespace tavo
