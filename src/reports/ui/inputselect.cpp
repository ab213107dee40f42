#include "reports/ui/inputselect.h"

#include "app/common/help.h"
#include "datasets/workareas.h"
#include "reports/inlist_printers.h"
#include "reports/selection.h"
#include "reports/ui/outputstep.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavo {

InputSelectDialog::InputSelectDialog(AppContext& ctx, QWidget* parent) : SelectDialog(ctx, parent) {
    setObjectName("inputselect");
    setWindowTitle("Input Lists");
    setModal(true);
    // No close box and no minimise button: Exit is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* which = new QLabel("Which File ?", this);
    which->setObjectName("which_label");
    makeList("yorn", QAbstractItemView::SingleSelection, which);
    auto* hint = new QLabel("Select the Input List that you want.", this);
    hint->setObjectName("hint_label");
    makeButtons();

    auto* lay = new QGridLayout(this);
    lay->addWidget(which, 0, 0);
    lay->addWidget(list_, 1, 0, 3, 1);
    lay->addWidget(hint, 1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(exit_);
    buttons->addStretch();
    lay->addLayout(buttons, 2, 1);

    install_help_key(this, ctx_.state.work_path, help_topic::input_lists);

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
    fill_titles(*list_, *sel, InputListTabs::rows);
    select_row(*list_, selectRow - 1);
}

bool InputSelectDialog::writeMarks() {
    // The list is built from the marks the table holds, also when writing
    // them failed (the error has been shown).
    auto sel = ctx_.areas.at(area::whichinptab);
    if (!sel)
        return true;
    // One list at a time: the first selected row is the one marked.
    // Erasing the tail only ever shrinks the list; resize(1) would carry a
    // growing branch that this guard makes dead, but GCC 12 at -O3 cannot
    // see that and warns of an out-of-bounds construct inside it.
    std::vector<int> rows = selectedRows();
    if (rows.size() > 1)
        rows.erase(rows.begin() + 1, rows.end());
    try {
        write_yorn_marks(*sel, rows, sel->recCount());
    } catch (const DbfError& e) {
        showError(e);
    }
    return true;
}

bool InputSelectDialog::startRun(const std::vector<int>&) {
    lastLayout_.clear();
    return true;
}

void InputSelectDialog::build() {
    try {
        lastLayout_ = build_input_lists(ctx_.state, ctx_.areas);
    } catch (const DbfError& e) {
        lastLayout_.clear();
        showError(e);
    }
    if (!lastLayout_.empty() && output)
        output(ctx_, lastLayout_);
}

void InputSelectDialog::refill(const std::vector<int>& rows) {
    // The dialog becomes active again as the output step's dialogs close,
    // and each time it does the Parameters list is chosen again. With
    // nothing chosen no dialog opened, and nothing is chosen still.
    fillList(rows.empty() ? 0 : 1);
    writeMarks();
}

void InputSelectDialog::clearMarks() {
    if (auto sel = ctx_.areas.at(area::whichinptab))
        clear_marks(*sel);
}

void run_inputselect(AppContext& ctx, const std::function<int(QDialog&)>& exec) {
    run_select_dialog<InputSelectDialog>(
        ctx,
        [&] {
            open_inp(ctx.state, ctx.areas);
            require_rows(*ctx.areas.at(area::whichinptab), InputListTabs::rows);
        },
        exec);
}

} // namespace tavo
