#include "app/delsetform.h"

#include "app/common/buttonrows.h"
#include "app/common/help.h"
#include "app/common/listkeys.h"
#include "app/common/msgbox.h"
#include "app/core/delsets.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavo {

DelSetForm::DelSetForm(AppContext& ctx, SetKind kind, QWidget* parent)
    : QDialog(parent), ctx_(ctx), kind_(kind) {
    const bool in = kind == SetKind::Input;
    setObjectName(in ? "del_input_form" : "del_bud_form");
    setWindowTitle(in ? QStringLiteral("Delete Input Data Sets") : QStringLiteral("Delete Budget Data Sets"));
    setModal(true);

    tree_ = delete_begin(ctx_.state, kind_);

    auto* lay = new QGridLayout(this);
    auto* locate = new QLabel(QStringLiteral("Locate and Click on "), this);
    auto* what = new QLabel(QStringLiteral("Data Sets to Delete:"), this);
    auto* hint = new QLabel(QStringLiteral("(Hold Down Ctrl and Click to\nMake Multiple Selections)"), this);
    hint->setObjectName("hint");
    list_ = new QListWidget(this);
    list_->setObjectName("sel_file");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_keys(list_);
    what->setBuddy(list_);
    list_->setAccessibleName(what->text());
    auto* left = new QVBoxLayout;
    left->addWidget(locate);
    left->addWidget(what);
    left->addWidget(list_);
    left->addWidget(hint);
    lay->addLayout(left, 0, 0);

    auto* right = new QVBoxLayout;
    auto* drvLabel = new QLabel(QStringLiteral("Drive:"), this);
    right->addWidget(drvLabel);
    for (int i = 0; i < 4; ++i) {
        drives_[i] = new QRadioButton(QString::fromLatin1(delete_drives[i]), this);
        drives_[i]->setObjectName(QStringLiteral("drv_%1").arg(QChar('a' + i)));
        // One of a set: the options exclude each other, and assistive
        // technology reports them as radio buttons.
        drives_[i]->setAutoExclusive(true);
        drives_[i]->installEventFilter(this);
        right->addWidget(drives_[i]);
        connect(drives_[i], &QRadioButton::clicked, this, [this, i] { chooseDrive(i); });
    }
    drvLabel->setBuddy(drives_[0]);
    right->addStretch();
    lay->addLayout(right, 0, 1);

    const OkCancelRow buttons = ok_cancel_row(this);
    lay->addWidget(buttons.box, 1, 0, 1, 2);
    connect(buttons.ok, &QPushButton::clicked, this, &DelSetForm::ok);

    showDrive();
    fillList();
    install_help_key(this, ctx_.state.work_path, help_topic::delete_sets);
}

void DelSetForm::showDrive() {
    const std::string& drv = kind_ == SetKind::Input ? ctx_.state.input_drv : ctx_.state.bud_drv;
    const int opt = delete_drive_option(drv);
    // The dialog decides which option is checked (a drive without data
    // leaves the choice as it was, and an unknown drive checks none), so the
    // exclusion is lifted while it sets them.
    for (int i = 0; i < 4; ++i)
        drives_[i]->setAutoExclusive(false);
    for (int i = 0; i < 4; ++i)
        drives_[i]->setChecked(i == opt);
    for (int i = 0; i < 4; ++i)
        drives_[i]->setAutoExclusive(true);
    // Tab stops at the checked option only (at the first when none is), as
    // in any set of options; the arrows go on from there.
    const int stop = opt >= 0 ? opt : 0;
    for (int i = 0; i < 4; ++i)
        drives_[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool DelSetForm::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    const auto* k = static_cast<QKeyEvent*>(e);
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::eventFilter(o, e);
    for (int i = 0; i < 4; ++i) {
        if (o != drives_[i])
            continue;
        int to;
        switch (k->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left: to = i - 1; break;
        case Qt::Key_Down:
        case Qt::Key_Right: to = i + 1; break;
        default: return QDialog::eventFilter(o, e);
        }
        // The next option is checked as a click checks it, also after a
        // drive without data left the focus on an unchecked option.
        if (to >= 0 && to < 4) {
            drives_[to]->setFocus(Qt::OtherFocusReason);
            drives_[to]->click();
        }
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void DelSetForm::fillList() {
    list_->clear();
    for (const auto& s : list_set_folders(tree_))
        list_->addItem(QString::fromStdString(s));
    list_->clearSelection();
}

void DelSetForm::chooseDrive(int option) {
    if (option < 0 || option > 3)
        return;
    // By now Qt has already marked the clicked option. On a refusal showDrive() moves the mark
    // back to the drive in the state, while tree_ and the list stay as they were.
    if (!delete_choose_drive(ctx_.state, kind_, delete_drives[option])) {
        inform(this, msg_no_data_on_drive, "WARNING");
        showDrive();
        return;
    }
    tree_ = kind_ == SetKind::Input ? ctx_.state.input_path : ctx_.state.budget_path;
    showDrive();
    fillList();
}

void DelSetForm::ok() {
    // Exactly the entries selected now, in list order.
    std::vector<std::string> names;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            names.push_back(list_->item(i)->text().toStdString());
    // OK with nothing selected just closes the dialog, without a question, a delete or a refresh.
    if (names.empty()) {
        accept();
        return;
    }
    // Any answer but yes returns with the dialog still open, so the selection can be changed.
    if (!askYesNo(this, msg_are_you_sure, "Delete Files", MsgAnswer::No))
        return;
    const DeleteResult res = delete_sets(tree_, names, trash_dir(ctx_.state));
    // Failures are gathered into one message, one to a line. The refresh and the close follow
    // either way, since other sets may have been moved.
    if (!res.failed.empty()) {
        std::string text = "Not deleted:";
        for (const auto& f : res.failed)
            text += "\n" + f;
        inform(this, text, "Delete Files");
    }
    ctx_.refresh();
    accept();
}

} // namespace tavo
