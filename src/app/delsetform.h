// Delete Input Data Sets (`del_input_form`) and Delete Budget Data Sets
// (`del_bud_form`): a drive, a list of the sets of its tree, and OK, which
// moves the chosen set folders into the trash.
#pragma once

#include "app/common/commands.h"
#include "app/core/setops.h"

#include <QDialog>
#include <filesystem>

class QButtonGroup;
class QListWidget;
class QRadioButton;

namespace tavo {

class DelSetForm : public QDialog {
    Q_OBJECT
public:
    DelSetForm(AppContext& ctx, SetKind kind, QWidget* parent = nullptr);
    void chooseDrive(int option); // a click on drive option 0..3 (a: to d:)
    void ok();

protected:
    // The arrow keys on a drive option check the option before or after it.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showDrive(); // checks the option of the kind's drive, or none
    void fillList();
    AppContext& ctx_;
    SetKind kind_;
    QRadioButton* drives_[4] = {};
    QListWidget* list_ = nullptr;
    std::filesystem::path tree_; // the tree the list shows
};

} // namespace tavo
