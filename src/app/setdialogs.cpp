/*
 * Runs the two dialogs that produce a new set folder, one from a typed name and one from a copy of
 * the open set. Both follow the same path in ok(): check the name, ask before using a folder that
 * already exists, close the work areas, call the set operation, then refresh the main window and
 * accept. A refusal or a DbfError leaves the dialog open for another try. The name check and its
 * messages are shared through nameAccepted(), while the drive handling belongs to SaveAsDialog
 * alone and writes to the shared AppState.
 */
#include "app/setdialogs.h"
#include "app/drivechoice.h"

#include "app/common/buttonrows.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/dbf.h"
#include "datasets/usermessage.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <system_error>

namespace tavo {

namespace {

const QString kTenBlanks(10, QLatin1Char(' '));

// Puts the OK and Cancel row across both grid columns and returns only OK, the one button the
// callers connect themselves.
QPushButton* addButtons(QDialog* dlg, QGridLayout* lay, int row) {
    const OkCancelRow buttons = ok_cancel_row(dlg);
    lay->addWidget(buttons.box, row, 0, 1, 2);
    return buttons.ok;
}

QLabel* heading(QDialog* dlg, const QString& text) {
    auto* h = new QLabel(text, dlg);
    h->setObjectName("heading");
    QFont f = h->font();
    f.setBold(true);
    h->setFont(f);
    return h;
}

// A path that cannot be examined counts as absent and does not throw, so the caller then skips its
// question about an existing set.
bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Shows the message of a refused name; returns true when the name may be
// used.
bool nameAccepted(QWidget* w, QLineEdit* box, SetKind kind, NameCheck check) {
    // Only Blank resets the box to ten blanks; after Empty or Unsafe the text stays for the user
    // to correct. The caller must stop on false, as the message has already been shown.
    switch (check) {
    case NameCheck::Ok: return true;
    case NameCheck::Blank:
        inform(w, msg_name_blank, "ERROR");
        box->setText(kTenBlanks);
        return false;
    case NameCheck::Empty: inform(w, msg_name_not_given(kind), "WARNING"); return false;
    case NameCheck::Unsafe: inform(w, msg_name_unsafe, "ERROR"); return false;
    }
    // Reached only by a value outside the listed cases, which is refused without a message.
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Create New

NewSetDialog::NewSetDialog(AppContext& ctx, SetKind kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
    const bool in = kind == SetKind::Input;
    setObjectName(in ? "newinpdata" : "newbuddata");
    setWindowTitle(in ? QStringLiteral("New Input Data Set") : QStringLiteral("New Budget Set "));
    setModal(true);
    auto* lay = new QGridLayout(this);
    lay->addWidget(heading(this, in ? QStringLiteral("Create New Input Data Set")
                                    : QStringLiteral("Create New Budget Data Set")),
                   0, 0, 1, 2, Qt::AlignHCenter);
    auto* label = new QLabel(in ? QStringLiteral("New Input Data Set Name")
                                : QStringLiteral("New Budget Set Name: "),
                             this);
    name_ = new QLineEdit(kTenBlanks, this);
    name_->setObjectName(in ? "new_input_set" : "new_budget_set");
    // The limit equals the length of kTenBlanks, so the blanks fill the box completely and must be
    // selected or deleted before anything can be typed.
    name_->setMaxLength(10);
    name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWW")));
    name_->installEventFilter(this);
    label->setBuddy(name_);
    lay->addWidget(label, 1, 0);
    lay->addWidget(name_, 1, 1);
    auto* where = new QLabel(in ? QStringLiteral("(Creates data set on drive C:\\ only)")
                                : QStringLiteral("(Creates new data set on drive C:\\ only)"),
                             this);
    where->setObjectName("driveonly");
    lay->addWidget(where, 2, 0, 1, 2, Qt::AlignHCenter);
    auto* ok = addButtons(this, lay, 3);
    connect(ok, &QPushButton::clicked, this, &NewSetDialog::ok);
    install_help_key(this, ctx_.state.work_path, help_topic::create_set);
}

bool NewSetDialog::eventFilter(QObject* o, QEvent* e) {
    // The box opens full of blanks: entering it selects them, so what is
    // typed replaces them.
    if (o == name_ && e->type() == QEvent::FocusIn)
        QTimer::singleShot(0, name_, [box = name_] {
            // Run from a zero timer because the filter sees the focus event before the line edit
            // does, and a mouse click that gives the focus then places the cursor, which would
            // undo a selection made at once. A box that already holds a name is left alone.
            if (box->text().trimmed().isEmpty())
                box->selectAll();
        });
    return QDialog::eventFilter(o, e);
}

// Checks the text as typed, but builds the folder from the name that set_name_of() makes of it.
// The tree is taken on drive C whatever data drive is in force.
void NewSetDialog::ok() {
    const std::string typed = name_->text().toStdString();
    if (!nameAccepted(this, name_, kind_, check_set_name(typed)))
        return;
    const std::string name = set_name_of(typed);
    AppState& st = ctx_.state;
    const fs::path folder = tree_of(st, kind_, "c:\\") / name;
    // No is the preset answer, so a careless Enter does not touch the existing set. Declining
    // empties the box and keeps the dialog open.
    if (pathExists(folder) && !askYesNo(this, msg_set_exists, "CAUTION", MsgAnswer::No)) {
        name_->clear();
        return;
    }
    // The work areas are closed only once the name is settled, so a refused name or a declined
    // question leaves them as they were.
    ctx_.areas.closeAll();
    try {
        create_set(st, kind_, name);
    } catch (const DbfError& e) {
        inform(this, error_text(e), "ERROR");
        return;
    }
    ctx_.refresh();
    accept();
}

// ---------------------------------------------------------------------------
// Save As

SaveAsDialog::SaveAsDialog(AppContext& ctx, SetKind kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
    const bool in = kind == SetKind::Input;
    AppState& st = ctx_.state;
    setObjectName(in ? "exporti_set" : "exportb_set");
    setWindowTitle(in ? QStringLiteral("Save Input Data Set  As")
                      : QStringLiteral("Save Budget Data Set  As"));
    setModal(true);
    auto* lay = new QGridLayout(this);

    auto* openLabel = new QLabel(in ? QStringLiteral("Input Data Set Open:")
                                    : QStringLiteral("Budget Data Set Open:"),
                                 this);
    // The name of the open set fills both boxes: the first only shows it and cannot take the
    // focus, the second is the starting point for the new name.
    const std::string& sub = in ? st.input_sub_dir : st.budget_sub_dir;
    auto* openBox = new QLineEdit(QString::fromStdString(sub).trimmed(), this);
    openBox->setObjectName(in ? "input_sub_dir" : "budget_sub_dir");
    openBox->setReadOnly(true);
    openBox->setFocusPolicy(Qt::NoFocus);
    openLabel->setBuddy(openBox);
    lay->addWidget(openLabel, 0, 0);
    lay->addWidget(openBox, 0, 1);

    auto* nameLabel = new QLabel(in ? QStringLiteral("New Data Set  Name:")
                                    : QStringLiteral("New Data Set Name:"),
                                 this);
    name_ = new QLineEdit(QString::fromStdString(sub).trimmed(), this);
    name_->setObjectName(in ? "new_in_sub_dir" : "new_bud_sub_dir");
    if (in)
        name_->setMaxLength(10);
    name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWW")));
    nameLabel->setBuddy(name_);
    lay->addWidget(nameLabel, 1, 0);
    lay->addWidget(name_, 1, 1);

    auto* drvLabel = new QLabel(QStringLiteral("Save As _ _on Drive:"), this);
    drive_ = new DriveChoice(QStringLiteral("exportdrv"), this);
    drive_->setLetter(QString::fromStdString(st.alt_data_drive));
    drvLabel->setBuddy(drive_->driveC());
    lay->addWidget(drvLabel, 2, 0);
    lay->addWidget(drive_, 2, 1);

    auto* ok = addButtons(this, lay, 3);

    // The drive choice starts on drive C each time the dialog opens.
    st.drv_button = 1;
    exportdrv_ = "c:\\";
    drive_->setChoice(1);

    // The name box takes the keys first, its text selected so that typing
    // replaces it.
    name_->setFocus();
    name_->selectAll();

    // Connected after setChoice(1) above, so preparing the dialog does not run chooseDrive() and
    // its drive check.
    connect(drive_, &DriveChoice::letterEdited, this,
            [this](const QString& t) { ctx_.state.alt_data_drive = t.toStdString(); });
    connect(drive_, &DriveChoice::chosen, this, &SaveAsDialog::chooseDrive);
    connect(name_, &QLineEdit::editingFinished, this, &SaveAsDialog::leaveName);
    connect(ok, &QPushButton::clicked, this, &SaveAsDialog::ok);
    install_help_key(this, st.work_path, help_topic::save_set_as);
}

// The target drive, the choice in the shared state and the option on screen have to agree, so the
// three are reset together.
void SaveAsDialog::backToC() {
    exportdrv_ = "c:\\";
    ctx_.state.drv_button = 1;
    drive_->setChoice(1);
}

// Turns the option into the drive that ok() will write to. The letter in the box goes into the
// state before driveFor(2) is asked for the drive.
void SaveAsDialog::chooseDrive(int choice) {
    AppState& st = ctx_.state;
    if (choice == 2) {
        st.alt_data_drive = drive_->letter().toStdString();
        exportdrv_ = st.driveFor(2);
    } else {
        exportdrv_ = "c:\\";
    }
    st.drv_button = choice;
    const fs::path root = st.drives.root(exportdrv_);
    std::error_code ec;
    // An empty root and a root that is no readable directory are treated alike. After the warning
    // the dialog stands on drive C again, so exportdrv_ is not left on a drive that failed this
    // test.
    if (root.empty() || !fs::is_directory(root, ec)) {
        inform(this, msg_drive_not_ready, "WARNING");
        backToC();
    }
}

// Runs on editingFinished, which a line edit sends on Return as well as on losing the focus. An
// empty name passes without a message here; ok() is the one that reports it.
void SaveAsDialog::leaveName() {
    const std::string typed = name_->text().toStdString();
    const std::string name = set_name_of(typed);
    if (!name.empty() && check_set_name(typed) == NameCheck::Blank) {
        justRefused_ = true;
        QTimer::singleShot(0, this, [this] { justRefused_ = false; });
        inform(this, msg_name_blank, "ERROR");
        name_->setText(kTenBlanks);
    }
}

void SaveAsDialog::ok() {
    if (justRefused_)
        return;
    AppState& st = ctx_.state;
    const fs::path root = st.drives.root(exportdrv_);
    std::error_code ec;
    // The drive is tested again because it may have gone since it was chosen, for example a
    // removable disk. The user is put back on drive C and has to press OK again, so nothing is
    // saved to a drive that was not asked for.
    if (root.empty() || !fs::is_directory(root, ec)) {
        inform(this, msg_drive_not_ready, "WARNING");
        backToC();
        return;
    }
    const std::string typed = name_->text().toStdString();
    const std::string name = set_name_of(typed);
    // An empty name is put down as Empty before check_set_name() is asked, so it gets the "not
    // given" warning and the box keeps its text.
    NameCheck check = name.empty() ? NameCheck::Empty : check_set_name(typed);
    if (!nameAccepted(this, name_, kind_, check))
        return;
    const fs::path target = tree_of(st, kind_, exportdrv_) / name;
    // The question depends on name and drive together: a name taken on drive C may be free on the
    // alternate drive. Answering No blanks the name and saves nothing.
    if (pathExists(target) && !askYesNo(this, msg_set_exists, "CAUTION", MsgAnswer::No)) {
        name_->setText(kTenBlanks);
        return;
    }
    // The work areas are closed before the copy starts. If the copy fails they stay closed, and
    // the dialog remains with the name still in its box.
    ctx_.areas.closeAll();
    try {
        save_set_as(st, kind_, exportdrv_, name);
    } catch (const DbfError& e) {
        inform(this, error_text(e), "ERROR");
        return;
    }
    ctx_.refresh();
    accept();
}

} // namespace tavo
