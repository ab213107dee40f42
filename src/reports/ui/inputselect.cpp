#include "reports/ui/inputselect.h"

#include "app/common/help.h"
#include "app/common/msgbox.h"
#include "datasets/workareas.h"
#include "reports/inlist_printers.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

namespace {
constexpr int help_topic = 340;
}

InputSelectDialog::InputSelectDialog(AppContext& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName("inputselect");
    setWindowTitle("Input Lists");
    setModal(true);
    // No close box and no minimise button: Exit is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* which = new QLabel("Which File ?", this);
    which->setObjectName("which_label");
    list_ = new QListWidget(this);
    list_->setObjectName("yorn");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    which->setBuddy(list_);
    auto* hint = new QLabel("Select the Input List that you want.", this);
    hint->setObjectName("hint_label");
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("ok");
    ok_->setAutoDefault(false);
    exit_ = new QPushButton("Exit", this);
    exit_->setObjectName("exit");
    exit_->setAutoDefault(false);

    auto* lay = new QGridLayout(this);
    lay->addWidget(which, 0, 0);
    lay->addWidget(list_, 1, 0, 3, 1);
    lay->addWidget(hint, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    buttons->addStretch();
    lay->addLayout(buttons, 2, 1);

    list_->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, &InputSelectDialog::ok);
    connect(exit_, &QPushButton::clicked, this, &InputSelectDialog::exitDialog);

    install_help_key(this, ctx_.state.work_path, help_topic);

    output = [this](AppContext& c, const std::string& layout) {
        return run_output_step(this, c, OutputForm::inprepo_print, layout, c.output);
    };

    // The dialog opens with the Parameters list chosen, so OK at once builds it.
    fillList(1);
    writeMarks();
}

void InputSelectDialog::fillList(int selectRow) {
    list_->clear();
    auto sel = ctx_.areas.at(area::whichinptab);
    if (!sel)
        return;
    const int rows = std::min(sel->recCount(), InputListTabs::rows);
    for (int n = 1; n <= rows; ++n)
        list_->addItem(QString::fromStdString(sel->str(n, "title")));
    if (selectRow >= 1 && selectRow <= rows) {
        list_->setCurrentRow(selectRow - 1);
        list_->item(selectRow - 1)->setSelected(true);
    }
}

int InputSelectDialog::selectedRow() const {
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected())
            return i + 1;
    return 0;
}

void InputSelectDialog::writeMarks() {
    auto sel = ctx_.areas.at(area::whichinptab);
    if (!sel)
        return;
    const int chosen = selectedRow();
    try {
        for (int n = 1; n <= sel->recCount(); ++n) {
            const char* want = n == chosen ? "Y" : "N";
            if (sel->str(n, "yorn") != want)
                sel->setStr(n, "yorn", want);
        }
    } catch (const DbfError& e) {
        inform(this, e.what(), "ERROR", MsgIcon::Stop);
    }
}

bool InputSelectDialog::eventFilter(QObject* o, QEvent* e) {
    // The marks follow the list whenever it loses the focus.
    if (o == list_ && e->type() == QEvent::FocusOut && !ended_)
        writeMarks();
    return QDialog::eventFilter(o, e);
}

void InputSelectDialog::setBusy(bool busy) {
    list_->setEnabled(!busy);
    ok_->setEnabled(!busy);
    exit_->setEnabled(!busy);
}

void InputSelectDialog::ok() {
    if (running_ || ended_)
        return;
    running_ = true;
    lastLayout_.clear();
    // The marks are taken from what the list shows when OK is pressed.
    const int chosen = selectedRow();
    writeMarks();
    setBusy(true);
    try {
        lastLayout_ = build_input_lists(ctx_.state, ctx_.areas);
    } catch (const DbfError& e) {
        lastLayout_.clear();
        inform(this, e.what(), "ERROR", MsgIcon::Stop);
    }
    if (!lastLayout_.empty() && output)
        output(ctx_, lastLayout_);
    setBusy(false);
    // Ready for another list, with the same list chosen.
    fillList(chosen);
    writeMarks();
    running_ = false;
}

void InputSelectDialog::exitDialog() {
    if (running_ || ended_)
        return;
    ended_ = true;
    if (auto sel = ctx_.areas.at(area::whichinptab)) {
        try {
            clear_marks(*sel);
        } catch (const DbfError& e) {
            inform(this, e.what(), "ERROR", MsgIcon::Stop);
        }
    }
    ctx_.areas.closeAll();
    QDialog::reject();
}

void InputSelectDialog::reject() {
    if (!running_)
        exitDialog();
}

void InputSelectDialog::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    exitDialog();
    e->accept();
}

void run_inputselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    try {
        open_inp(ctx.state, ctx.areas);
        require_rows(*ctx.areas.at(area::whichinptab), InputListTabs::rows);
    } catch (const DbfError& e) {
        ctx.areas.closeAll();
        inform(ctx.mainWindow, e.what(), "ERROR", MsgIcon::Stop);
        return;
    }
    InputSelectDialog dlg(ctx, ctx.mainWindow);
    if (exec)
        exec(dlg);
    else
        dlg.exec();
    if (!dlg.ended())
        dlg.exitDialog();
}

} // namespace tavo
