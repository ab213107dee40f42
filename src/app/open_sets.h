// The Open dialog `open_sets`: the data drive and one input and one budget
// data set. Opening it closes both kinds until OK; its close box leaves both
// closed.
#pragma once

#include "app/common/commands.h"

#include <QDialog>
#include <filesystem>

class QComboBox;

namespace tavo {

class DriveChoice;

class OpenSetsDialog : public QDialog {
    Q_OBJECT
public:
    OpenSetsDialog(AppContext& ctx, QWidget* parent = nullptr);
    void chooseDrive(int choice); // a click on a drive option
    void ok();

protected:
    void reject() override; // the close box (and Escape)

private:
    void fillLists();
    AppContext& ctx_;
    DriveChoice* drive_ = nullptr;
    QComboBox* input_ = nullptr;
    QComboBox* budget_ = nullptr;
    // The trees the lists were filled from: a pick is only ever combined
    // with the tree it was listed from.
    std::filesystem::path inputTree_, budgetTree_;
};

} // namespace tavo
