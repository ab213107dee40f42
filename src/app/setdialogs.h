// The dialogs that make a data-set folder and open it as the set of its kind:
// Create New (`newinpdata`, `newbuddata`) from the blank templates, always
// on drive C, and Save As (`exporti_set`, `exportb_set`), which copies the
// open set to another name or drive and carries on with the copy.
#pragma once

#include "app/common/commands.h"
#include "app/core/setops.h"

#include <QDialog>

class QLineEdit;

namespace tavo {

class DriveChoice;

class NewSetDialog : public QDialog {
    Q_OBJECT
public:
    NewSetDialog(AppContext& ctx, SetKind kind, QWidget* parent = nullptr);
    void ok();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AppContext& ctx_;
    SetKind kind_;
    QLineEdit* name_ = nullptr;
};

class SaveAsDialog : public QDialog {
    Q_OBJECT
public:
    SaveAsDialog(AppContext& ctx, SetKind kind, QWidget* parent = nullptr);
    void chooseDrive(int choice); // a click on a drive option
    void ok();
    void leaveName(); // leaving the name box

private:
    void backToC();
    AppContext& ctx_;
    SetKind kind_;
    QLineEdit* name_ = nullptr;
    DriveChoice* drive_ = nullptr;
    std::string exportdrv_ = "c:\\";
    // Set while the refusal of the name box is on screen, so the Return
    // that left the box does not also run OK on the blanked name.
    bool justRefused_ = false;
};

} // namespace tavo
