/*
 * Lets the user pick two budget sets and a new name, then combines them and opens the result. The
 * constructor fills both lists from one folder listing; ok() checks the input, asks before
 * replacing anything and only then closes the tables and runs the plan. A refusal or an error
 * leaves the dialog open for another try. Success ends in accept(), which passes through done()
 * like Cancel does.
 */
#include "app/combform.h"

#include "app/common/buttonrows.h"
#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "app/core/combine.h"
#include "app/core/setops.h"
#include "datasets/dbf.h"
#include "datasets/usermessage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavo {

CombForm::CombForm(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    AppState& st = ctx_.state;
    setObjectName("combform");
    setWindowTitle(QStringLiteral("Combine Budget Data Sets"));
    setModal(true);

    // Combine works on drive C, whatever the data drive.
    combine_begin(st);
    // Read once when the dialog opens. A folder that disappears afterwards is caught by the
    // is_directory test in ok().
    const std::vector<std::string> sets = list_set_folders(combine_tree(st));

    auto* lay = new QGridLayout(this);
    auto* heading = new QLabel(QStringLiteral("Select  Budget Data Sets to be Combined"), this);
    heading->setObjectName("heading");
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    lay->addWidget(heading, 0, 0, 1, 2, Qt::AlignHCenter);

    auto makeBox = [&](const char* name, const QString& caption, int row) {
        auto* label = new QLabel(caption, this);
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        for (const auto& s : sets)
            box->addItem(QString::fromStdString(s));
        // A combo box selects its first item when one is added. Clearing that makes the user
        // choose, and ok() recognises a missing choice by the negative index.
        box->setCurrentIndex(-1);
        label->setBuddy(box);
        lay->addWidget(label, row, 0);
        lay->addWidget(box, row, 1);
        return box;
    };
    set1_ = makeBox("old_set1", QStringLiteral("Budget Set 1"), 1);
    set2_ = makeBox("old_set2", QStringLiteral("Budget Set 2"), 2);

    auto* nameLabel = new QLabel(QStringLiteral("New Budget Set Name"), this);
    name_ = new QLineEdit(this);
    name_->setObjectName("new_set");
    name_->setMinimumWidth(name_->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWW")));
    nameLabel->setBuddy(name_);
    lay->addWidget(nameLabel, 3, 0);
    lay->addWidget(name_, 3, 1);

    auto* where = new QLabel(QStringLiteral("(Combines budget data sets on drive C:\\ only)"), this);
    where->setObjectName("driveonly");
    lay->addWidget(where, 4, 0, 1, 2, Qt::AlignHCenter);

    const OkCancelRow buttons = ok_cancel_row(this);
    lay->addWidget(buttons.box, 5, 0, 1, 2);
    connect(buttons.ok, &QPushButton::clicked, this, &CombForm::ok);
    install_help_key(this, st.work_path, help_topic::combine_sets);
}

// Both accept() and reject() arrive here, so OK, Cancel and Escape all leave with the tables
// closed.
void CombForm::done(int r) {
    ctx_.areas.closeAll();
    QDialog::done(r);
}

void CombForm::ok() {
    AppState& st = ctx_.state;
    const std::string name = set_name_of(name_->text().toStdString());
    if (name.find_first_of(" \t") != std::string::npos) {
        inform(this, msg_new_name_blank, "ERROR");
        name_->clear();
        return;
    }
    if (name.empty()) {
        inform(this, msg_new_name_not_given, "ERROR");
        name_->setText(QString(10, QLatin1Char(' ')));
        return;
    }
    if (check_set_name(name) != NameCheck::Ok) {
        inform(this, msg_name_unsafe, "ERROR");
        return;
    }
    // Both sets must be chosen from the lists; nothing is touched otherwise.
    const fs::path tree = combine_tree(st);
    const std::string s1 = set1_->currentIndex() < 0 ? "" : set1_->currentText().toStdString();
    const std::string s2 = set2_->currentIndex() < 0 ? "" : set2_->currentText().toStdString();
    std::error_code ec;
    // The empty test is needed as well: joining an empty name to tree gives the tree folder
    // itself, which would pass as a directory. With ec, a file system error counts as not found
    // instead of throwing.
    if (s1.empty() || s2.empty() || !fs::is_directory(tree / s1, ec) || !fs::is_directory(tree / s2, ec)) {
        inform(this, msg_sets_not_chosen, "ERROR");
        return;
    }

    // The plan is worked out before the questions, and the same plan is carried out below. A new
    // folder needs no question, an existing one needs one, and the OtherSet case needs two; No is
    // the default answer each time.
    const CombinePlan plan = combine_plan(tree, s1, s2, name);
    if (plan.kind != CombineCase::NewFolder) {
        if (!askYesNo(this, msg_replace_set, "CAUTION", MsgAnswer::No)) {
            name_->clear();
            return;
        }
        if (plan.kind == CombineCase::OtherSet && !askYesNo(this, msg_sure_names, "CAUTION", MsgAnswer::No)) {
            name_->clear();
            return;
        }
    }
    // Done only after the last question, so answering No leaves the open tables alone.
    ctx_.areas.closeAll();
    try {
        combine_sets(plan);
        combine_open_result(st, plan, name);
    } catch (const DbfError& e) {
        // Skips the refresh and accept(), so the choices and the name stay in the form, but the
        // tables closed above are not reopened here.
        inform(this, error_text(e), "ERROR");
        return;
    }
    ctx_.refresh();
    accept();
}

} // namespace tavo
