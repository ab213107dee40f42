/*
 * Shared base for dialogs that pick rows from a list, store the choice as Y/N marks in a table and
 * build a report from it. ok() takes the selected rows, writes the marks, builds and refills the
 * list for another run; exitDialog() clears the marks and closes the tables. The flags running_
 * and ended_ guard both, so that neither starts during a run or after the end. The free functions
 * below convert between list rows, counted from 0, and table records, counted from 1.
 */
#include "reports/ui/selectdialog.h"

#include "app/common/listkeys.h"
#include "app/common/msgbox.h"
#include "datasets/numtext.h"
#include "datasets/usermessage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QItemSelection>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace tavo {

SelectDialog::SelectDialog(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {}

// Makes the main list, the one that selectedRows(), setBusy() and ok() work on. Lists made by
// addList() alone are only watched for loss of focus.
QListWidget* SelectDialog::makeList(const char* name, QAbstractItemView::SelectionMode mode, QLabel* buddy) {
    list_ = addList(name, mode, buddy);
    return list_;
}

QListWidget* SelectDialog::addList(const char* name, QAbstractItemView::SelectionMode mode, QLabel* buddy) {
    auto* list = new QListWidget(this);
    list->setObjectName(name);
    list->setSelectionMode(mode);
    if (buddy) {
        buddy->setBuddy(list);
        // A list is named by its own accessible name only, not by its label.
        list->setAccessibleName(buddy->text());
    }
    list_keys(list);
    list->installEventFilter(this);
    watched_.push_back(list);
    return list;
}

void SelectDialog::makeButtons(const char* runName, const char* runText) {
    // Enter presses the button that has the focus, and the run button when
    // the focus is elsewhere (in the list, say).
    ok_ = new QPushButton(QString::fromUtf8(runText), this);
    ok_->setObjectName(runName);
    ok_->setAutoDefault(true);
    ok_->setDefault(true);
    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    exit_->setObjectName("exit");
    exit_->setAutoDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { ok(); });
    connect(exit_, &QPushButton::clicked, this, [this] { exitDialog(); });
}

// Rows come back in ascending order, whatever order they were selected in; the result is empty
// before makeList() has run.
std::vector<int> SelectDialog::selectedRows() const {
    std::vector<int> rows;
    if (!list_)
        return rows;
    const std::vector<char> on = selected_flags(*list_);
    for (int i = 0; i < static_cast<int>(on.size()); ++i)
        if (on[static_cast<std::size_t>(i)])
            rows.push_back(i);
    return rows;
}

void SelectDialog::showError(const DbfError& e) { inform(this, error_text(e), "ERROR", MsgIcon::Stop); }

// The default accepts any selection, even an empty one. On false, ok() returns before it writes
// marks or disables anything.
bool SelectDialog::startRun(const std::vector<int>&) { return true; }

void SelectDialog::setBusy(bool busy) {
    if (list_)
        list_->setEnabled(!busy);
    if (ok_)
        ok_->setEnabled(!busy);
    if (exit_)
        exit_->setEnabled(!busy);
}

void SelectDialog::ok() {
    if (running_ || ended_)
        return;
    // The marks are taken from what the list shows when OK is pressed.
    const std::vector<int> rows = selectedRows();
    if (!startRun(rows))
        return;
    // Set before setBusy(): disabling the list takes its focus away, and eventFilter() would
    // otherwise write the marks at that moment.
    running_ = true;
    setBusy(true);
    if (writeMarks())
        build();
    // Ready for another run.
    refill(rows);
    // Must come while the widgets are still disabled and running_ is set, so that clicks and keys
    // queued during the build find nothing to act on. After setBusy(false) a second click on the
    // run button would start another run.
    drop_queued_input();
    setBusy(false);
    // The list had the focus taken when it was disabled.
    if (list_)
        list_->setFocus();
    running_ = false;
}

// The exit button, reject(), closeEvent() and exec_select_dialog() all end here; ended_ lets the
// work happen once.
void SelectDialog::exitDialog() {
    if (running_ || ended_)
        return;
    ended_ = true;
    try {
        clearMarks();
    } catch (const DbfError& e) {
        showError(e);
    }
    // Reached also when clearing the marks has failed, so the tables do not stay open behind a
    // closed dialog.
    ctx_.areas.closeAll();
    // The base version is called by name: this class's own reject() would come back here, return
    // at ended_ and leave the dialog open.
    QDialog::reject();
}

void SelectDialog::reject() {
    if (!running_)
        exitDialog();
}

void SelectDialog::closeEvent(QCloseEvent* e) {
    // A run cannot be interrupted by closing the window, since build() still uses the tables.
    if (running_) {
        e->ignore();
        return;
    }
    exitDialog();
    e->accept();
}

bool SelectDialog::eventFilter(QObject* o, QEvent* e) {
    // Leaving a list writes its marks, as pressing OK does.
    if (e->type() == QEvent::FocusOut && !running_ && !ended_ &&
        std::find(watched_.begin(), watched_.end(), o) != watched_.end())
        writeMarks();
    // The event is passed on, so the list still handles its own loss of focus.
    return QDialog::eventFilter(o, e);
}

void drop_queued_input() { QCoreApplication::processEvents(); }

int ProcessingSinks::choose(OutputForm form) {
    label_->setEnabled(false);
    const int loc = inner_.choose(form);
    label_->setEnabled(true);
    // Painted at once, without waiting for the event loop, which may not run again until the
    // output is done.
    label_->repaint();
    return loc;
}

bool ProcessingSinks::print(const std::vector<ReportLine>& l, const ReportLayout& lay) {
    return inner_.print(l, lay);
}

void ProcessingSinks::preview(const std::vector<ReportLine>& l, const ReportLayout& lay) {
    inner_.preview(l, lay);
}

std::optional<std::string> ProcessingSinks::fileName() { return inner_.fileName(); }

bool ProcessingSinks::writeFile(const std::filesystem::path& f, const std::string& text) {
    return inner_.writeFile(f, text);
}

// Shows at most `rows` titles and returns the row of the first record marked Y, or -1 when there
// is none. Marks of N, y, Y give 1, as case and blanks do not count.
int fill_titles(QListWidget& list, const Table& sel, int rows) {
    list.clear();
    const int n = std::min(sel.recCount(), rows);
    int chosen = -1;
    for (int rec = 1; rec <= n; ++rec) {
        list.addItem(QString::fromStdString(sel.str(rec, "title")));
        if (chosen < 0 && upper(trim(sel.str(rec, "yorn"))) == "Y")
            chosen = rec - 1;
    }
    return chosen;
}

void select_row(QListWidget& list, int row) {
    if (row < 0 || row >= list.count())
        return;
    list.setCurrentRow(row);
    // Whether setCurrentRow() also selects the row depends on the selection mode, so it is
    // selected explicitly.
    list.item(row)->setSelected(true);
}

// Joins neighbouring rows into ranges and applies them in one call, replacing the old selection:
// flags 1, 1, 0, 1 become the ranges 0-1 and 3-3. Flags beyond the end of the list are ignored.
void set_selected_rows(QListWidget& list, const std::vector<char>& on) {
    QItemSelection sel;
    const QAbstractItemModel* m = list.model();
    const int n = std::min(list.count(), static_cast<int>(on.size()));
    for (int r = 0; r < n;) {
        if (!on[static_cast<std::size_t>(r)]) {
            ++r;
            continue;
        }
        int last = r;
        while (last + 1 < n && on[static_cast<std::size_t>(last) + 1])
            ++last;
        sel.append(QItemSelectionRange(m->index(r, 0), m->index(last, 0)));
        r = last + 1;
    }
    list.selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

std::vector<char> selected_flags(const QListWidget& list) {
    std::vector<char> on(static_cast<std::size_t>(list.count()), 0);
    for (const QItemSelectionRange& range : list.selectionModel()->selection())
        for (int r = std::max(range.top(), 0); r <= range.bottom() && r < list.count(); ++r)
            on[static_cast<std::size_t>(r)] = 1;
    return on;
}

// Row r belongs to record r + 1, so selected rows 0 and 2 mark records 1 and 3 with Y and the
// others up to `rows` with N. Records that already hold the right mark are not written.
void write_yorn_marks(Table& sel, const std::vector<int>& selected, int rows) {
    const int n = std::min(sel.recCount(), rows);
    for (int rec = 1; rec <= n; ++rec) {
        const bool on = std::find(selected.begin(), selected.end(), rec - 1) != selected.end();
        const char* yorn = on ? "Y" : "N";
        if (sel.str(rec, "yorn") != yorn)
            sel.setStr(rec, "yorn", yorn);
    }
}

bool open_select_tables(AppContext& ctx, const std::function<void()>& open) {
    try {
        open();
        return true;
    } catch (const DbfError& e) {
        // `open` may have opened some tables before it failed; they are closed before the message
        // is shown.
        ctx.areas.closeAll();
        inform(ctx.mainWindow, error_text(e), "ERROR", MsgIcon::Stop);
        return false;
    }
}

void exec_select_dialog(SelectDialog& dlg, const std::function<int(QDialog&)>& exec) {
    if (exec)
        exec(dlg);
    else
        dlg.exec();
    // However the dialog ended, its marks go back to "N" and the tables are
    // closed (nothing happens when Exit has done so already).
    dlg.exitDialog();
}

} // namespace tavo
