/*
 * Lets the user pick a drive, then one input set and one budget set listed from it, and opens the
 * picks. The constructor closes both kinds and lists the sets of the drive in force; chooseDrive()
 * switches drives and lists again; ok() opens what was picked. The dialog works directly on the
 * shared AppState, so the drive and the tree paths change there before OK is pressed. Both ok()
 * and reject() close the work areas and refresh the main window through ctx_.
 */
#include "app/open_sets.h"
#include "app/drivechoice.h"
#include "core/text.h"

#include "app/common/buttonrows.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/setops.h"
#include "datasets/dbf.h"
#include "datasets/setlock.h"
#include "datasets/usermessage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <system_error>

namespace tavo {

namespace {

// Only the start of the text counts and case is ignored, so "C:\" and "c:\data" are both drive C,
// while an empty drive is not.
bool isDriveC(const std::string& drive) { return lower(drive).rfind("c:", 0) == 0; }

// The error_code overload keeps an unreadable drive from throwing; it simply counts as a tree that
// is not there. An empty path is refused before the disk is asked.
bool treeExists(const std::filesystem::path& tree) {
    std::error_code ec;
    return !tree.empty() && std::filesystem::is_directory(tree, ec);
}

} // namespace

OpenSetsDialog::OpenSetsDialog(AppContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ctx_(ctx) {
    setObjectName("open_sets");
    setWindowTitle(QStringLiteral("Open Input and Budget Sets"));
    setModal(true);

    auto* lay = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("Select  Drive, Input , and  Budget  Data Sets"), this);
    heading->setObjectName("heading");
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    lay->addWidget(heading, 0, 0, 1, 2, Qt::AlignHCenter);

    auto* drvLabel = new QLabel(QStringLiteral("Drive:"), this);
    drive_ = new DriveChoice(QStringLiteral("drv"), this);
    drvLabel->setBuddy(drive_->driveC());
    lay->addWidget(drvLabel, 1, 0);
    lay->addWidget(drive_, 1, 1);

    auto* inLabel = new QLabel(QStringLiteral("Input Data Set"), this);
    input_ = new QComboBox(this);
    input_->setObjectName("input_sub_dir");
    input_->setMinimumContentsLength(20);
    inLabel->setBuddy(input_);
    auto* budLabel = new QLabel(QStringLiteral("Budget Data Set"), this);
    budget_ = new QComboBox(this);
    budget_->setObjectName("budget_sub_dir");
    budget_->setMinimumContentsLength(20);
    budLabel->setBuddy(budget_);
    lay->addWidget(inLabel, 2, 0);
    lay->addWidget(input_, 2, 1);
    lay->addWidget(budLabel, 3, 0);
    lay->addWidget(budget_, 3, 1);

    auto* buttons = button_row(this);
    QPushButton* okBtn = add_row_button(buttons, "ok", QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    okBtn->setDefault(true);
    lay->addWidget(buttons, 4, 0, 1, 2);

    // Opening the dialog closes both kinds until OK.
    AppState& st = ctx_.state;
    blank_set_names(st);

    // The option shows the drive whose trees are listed: the input drive in
    // force. Both lists come from that one drive.
    const int choice = isDriveC(st.input_drv) ? 1 : 2;
    // For an input drive of "d:\" the choice is 2 and the letter box shows "D". On drive C the box
    // shows the stored alternate letter instead, ready for a later switch.
    if (choice == 2) {
        std::string d = st.input_drv;
        drive_->setLetter(QString::fromStdString(d.substr(0, 1)).toUpper());
        st.bud_drv = st.input_drv;
    } else {
        drive_->setLetter(QString::fromStdString(st.alt_data_drive));
        st.bud_drv = st.input_drv;
    }
    st.drv_button = choice;
    // Both paths must be set before fillLists(), which reads them from the state.
    st.input_path = tree_of(st, SetKind::Input, st.input_drv);
    st.budget_path = tree_of(st, SetKind::Budget, st.bud_drv);
    drive_->setChoice(choice);
    fillLists();

    // The signals are connected after the controls have their first values, so setting those
    // values cannot run chooseDrive() and store a choice nobody made.
    connect(drive_, &DriveChoice::letterEdited, this,
            [this](const QString& t) { ctx_.state.alt_data_drive = t.toStdString(); });
    connect(drive_, &DriveChoice::chosen, this, &OpenSetsDialog::chooseDrive);
    connect(okBtn, &QPushButton::clicked, this, &OpenSetsDialog::ok);
    install_help_key(this, st.work_path, help_topic::open_sets);
    ctx_.refresh();
}

// Remembers the two trees along with their folder names, because ok() joins a picked name to the
// remembered tree and not to the path then in the state.
void OpenSetsDialog::fillLists() {
    inputTree_ = ctx_.state.input_path;
    budgetTree_ = ctx_.state.budget_path;
    input_->clear();
    budget_->clear();
    for (const auto& n : list_set_folders(inputTree_))
        input_->addItem(QString::fromStdString(n));
    for (const auto& n : list_set_folders(budgetTree_))
        budget_->addItem(QString::fromStdString(n));
    // A combo box selects its first entry when it is filled from empty. Without this reset, OK
    // would open a set the user never picked.
    input_->setCurrentIndex(-1);
    budget_->setCurrentIndex(-1);
}

// Stores the choice, applies it to the state and checks that both trees exist. If either is
// missing the dialog goes back to drive C, and the lists are filled again in both cases.
void OpenSetsDialog::chooseDrive(int choice) {
    AppState& st = ctx_.state;
    if (choice == 2)
        st.alt_data_drive = drive_->letter().toStdString();
    // The choice is stored at once; start-up falls back to drive C by itself
    // when the alternate tree is missing.
    try {
        store_drive_choice(st, choice);
    } catch (const DbfError& e) {
        // A choice that cannot be stored is reported but still used, since the steps below go on
        // after the message.
        inform(this, error_text(e), "ERROR");
    }
    use_drive_choice(st, choice);
    // The picks belong to the former drive, so they are dropped before the warning below can
    // appear over them.
    input_->setCurrentIndex(-1);
    budget_->setCurrentIndex(-1);
    if (!treeExists(st.input_path) || !treeExists(st.budget_path)) {
        inform(this, msg_drive_not_ready, "WARNING");
        // The fallback changes only the state and the option shown; store_drive_choice() is not
        // called again for it.
        use_drive_choice(st, 1);
        drive_->setChoice(1);
        // The lists follow the drive shown, so no pick can be combined with
        // another drive's tree.
    }
    drive_->setChoice(st.drv_button);
    fillLists();
}

// Opens the picked sets one kind at a time. A refusal of one does not stop the other, but any
// refusal keeps the dialog open.
void OpenSetsDialog::ok() {
    AppState& st = ctx_.state;
    blank_set_names(st);
    // A set that another program holds is refused by name; its kind stays
    // closed and the dialog open, so another set can be picked.
    bool refused = false;
    auto openPick = [&](SetKind kind, QComboBox* box, const std::filesystem::path& tree) {
        // No pick is no error: the kind stays closed, as blank_set_names() left it. OK with two
        // empty boxes therefore closes the dialog with no set open.
        if (box->currentIndex() < 0)
            return;
        try {
            open_picked(st, kind, tree, box->currentText().toStdString());
        } catch (const SetInUse& e) {
            inform(this,
                   set_in_use_text(kind == SetKind::Input ? "input data set" : "budget data set", e.setName(),
                                   e.holder()),
                   "WARNING");
            refused = true;
        } catch (const DbfError& e) {
            inform(this, error_text(e), "ERROR");
            refused = true;
        }
    };
    openPick(SetKind::Input, input_, inputTree_);
    openPick(SetKind::Budget, budget_, budgetTree_);
    ctx_.areas.closeAll();
    // Runs even after a refusal, so the main window already shows a set that did open while the
    // dialog waits for another pick.
    ctx_.refresh();
    if (!refused)
        accept();
}

void OpenSetsDialog::reject() {
    // Leaving without OK: no set is open, and the main window says so.
    close_sets(ctx_.state);
    ctx_.areas.closeAll();
    ctx_.refresh();
    QDialog::reject();
}

} // namespace tavo
