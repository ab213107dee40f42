/*
 * Implements a combo box whose model holds real rows only while its list is open, plus the helpers
 * that feed such lists and tie them to record fields. Opening calls the row source, keeps the
 * result in built_ and fills the model from it. A choice copies its row, collapses the model to
 * the single shown text and then emits picked, so handlers already find the picker closed. The
 * flags open_ and restoring_ decide which index signals count as a choice. The bind functions join
 * a row source, a display function and the pick callbacks on one FieldBinder.
 */
#include "inputs/picker.h"

#include "app/common/comboaccess.h"
#include "app/common/msgbox.h"
#include "core/appstate.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"
#include "inputs/fieldbinder.h"
#include "inputs/recordcursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

namespace tavo {

Picker::Picker(QWidget* parent) : QComboBox(parent), model_(new QStandardItemModel(this)) {
    // A picker keeps its caption as its name when a value is chosen.
    install_combo_accessibility();
    setEditable(false);
    setModel(model_);
    setFocusPolicy(Qt::StrongFocus);
    // Qt emits activated only for user interaction, so the setCurrentIndex calls in restore() and
    // showPopup() do not count as choices.
    connect(this, qOverload<int>(&QComboBox::activated), this, &Picker::activatedRow);
    restore();
}

void Picker::setRows(RowsFn rows) { rows_ = std::move(rows); }

std::vector<PickRow> Picker::buildRows() const {
    std::vector<PickRow> out = rows_ ? rows_() : std::vector<PickRow>{};
    // The source's own index values are overwritten, so index always equals the place in the list.
    for (size_t i = 0; i < out.size(); ++i)
        out[i].index = static_cast<int>(i);
    return out;
}

void Picker::setShown(const QString& text) {
    shown_ = text;
    // While the list is open only the text is stored; rebuilding the model now would remove the
    // rows the user is looking at. The restore after closing picks the new text up.
    if (!open_)
        restore();
}

// While closed the list holds the one shown text, so nothing can move it.
void Picker::restore() {
    // Clearing and refilling the model moves the current index; the flag makes activatedRow ignore
    // anything that arrives meanwhile.
    restoring_ = true;
    model_->clear();
    model_->appendRow(new QStandardItem(shown_));
    setModelColumn(0);
    setCurrentIndex(0);
    // Callers that still need a row must copy it before calling restore().
    built_.clear();
    restoring_ = false;
}

void Picker::showPopup() {
    built_ = buildRows();
    restoring_ = true;
    model_->clear();
    // The widest row sets the column count and shorter rows are padded with empty items: rows of 2
    // and 1 texts give two columns, the second blank in the shorter row.
    int cols = 1;
    for (auto& r : built_)
        cols = std::max(cols, static_cast<int>(r.columns.size()));
    for (auto& r : built_) {
        QList<QStandardItem*> items;
        for (int c = 0; c < cols; ++c)
            items.append(new QStandardItem(c < r.columns.size() ? r.columns[c] : QString()));
        model_->appendRow(items);
    }
    // The table view is installed at the first opening that needs it; later openings find it
    // through the cast and keep it.
    if (cols > 1 && !qobject_cast<QTableView*>(view())) {
        auto* tv = new QTableView(this);
        tv->horizontalHeader()->hide();
        tv->verticalHeader()->hide();
        tv->setSelectionBehavior(QAbstractItemView::SelectRows);
        tv->setShowGrid(false);
        setView(tv);
        tv->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    // Without a match nothing is highlighted, as when the shown name belongs to a deleted record
    // that the rows leave out. With duplicate names the first row wins.
    setCurrentIndex(-1);
    // Highlight the row of the shown text, when there is one.
    for (size_t i = 0; i < built_.size(); ++i)
        if (!built_[i].columns.isEmpty() && built_[i].columns[0] == shown_ && !shown_.isEmpty()) {
            setCurrentIndex(static_cast<int>(i));
            break;
        }
    restoring_ = false;
    // Set before the base call because activatedRow rejects every choice while open_ is false.
    open_ = true;
    QComboBox::showPopup();
}

void Picker::hidePopup() {
    QComboBox::hidePopup();
    // The choice (activated) arrives around this call; restore the closed
    // look afterwards, from the display value the choice has set by then.
    QTimer::singleShot(0, this, [this] {
        if (open_) {
            open_ = false;
            restore();
        }
    });
}

void Picker::activatedRow(int index) {
    if (restoring_ || !open_ || index < 0 || index >= static_cast<int>(built_.size()))
        return;
    // A copy, since restore() empties built_. Clearing open_ before the signal lets a handler's
    // setShown() redraw the closed text at once.
    PickRow row = built_[index];
    open_ = false;
    restore();
    emit picked(row);
}

// Works without the popup by building the rows itself. A row outside the list emits nothing: with
// the five fuel rows, choose(5) and choose(-1) only restore the closed look.
void Picker::choose(int row) {
    built_ = buildRows();
    if (row < 0 || row >= static_cast<int>(built_.size())) {
        restore();
        return;
    }
    PickRow r = built_[row];
    open_ = false;
    restore();
    emit picked(r);
}

// Ignoring the event hands it to the parent widget, so a surrounding scroll area can still scroll.
void Picker::wheelEvent(QWheelEvent* e) {
    if (open_)
        QComboBox::wheelEvent(e);
    else
        e->ignore();
}

void Picker::keyPressEvent(QKeyEvent* e) {
    if (open_) {
        QComboBox::keyPressEvent(e);
        return;
    }
    const int k = e->key();
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (k == Qt::Key_F4 || k == Qt::Key_Space || (alt && (k == Qt::Key_Down || k == Qt::Key_Up))) {
        showPopup();
        e->accept();
        return;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape || k == Qt::Key_Return ||
        k == Qt::Key_Enter) {
        e->ignore(); // the form moves the focus or closes
        return;
    }
    // Arrows, Home/End, page keys and letters would change the choice of a
    // closed list: they do nothing here.
    e->accept();
}

// The returned function shares ownership of the order and reads recs() anew at each call. A null
// order yields an empty list.
Picker::RowsFn table_rows(std::shared_ptr<Order> order, std::vector<std::string> fields) {
    return [order = std::move(order), fields = std::move(fields)] {
        std::vector<PickRow> out;
        if (!order)
            return out;
        const Table& t = *order->table();
        for (int r : order->recs()) {
            PickRow row;
            for (auto& f : fields)
                row.columns << QString::fromStdString(t.str(r, f));
            row.value = reftext(r);
            row.recno = r;
            out.push_back(std::move(row));
        }
        return out;
    };
}

// fuelarray and fuel_codes are paired by position, so both need the same five entries in the same
// order.
Picker::RowsFn fuel_rows() {
    return [] {
        std::vector<PickRow> out;
        for (int i = 0; i < 5; ++i) {
            PickRow row;
            row.columns << QString::fromUtf8(fuelarray[i]);
            row.value = fuel_codes[i];
            out.push_back(std::move(row));
        }
        return out;
    };
}

// The deleted mark is not tested, which is why a reference to a deleted record still gives its
// name. A target lacking the field gives a blank.
QString ref_name(const Table& target, std::string_view ref, std::string_view field) {
    int r = refnum(ref, target.recCount());
    if (r <= 0 || !target.hasField(field))
        return {};
    return QString::fromStdString(target.str(r, field));
}

std::function<QString(int)> ref_display(std::shared_ptr<Table> bound, std::string refField,
                                        std::shared_ptr<Table> target, std::string field) {
    // Both tables are held by shared pointer, and the reference is read at each call, so a newly
    // stored value shows at the next display. A recno of 0, meaning no current record, gives a
    // blank.
    return [bound = std::move(bound), refField = std::move(refField), target = std::move(target),
            field = std::move(field)](int recno) -> QString {
        if (!bound->valid(recno) || !target)
            return {};
        return ref_name(*target, bound->raw(recno, refField), field);
    };
}

QString fuel_name(std::string_view code) {
    int i = fuel_index(code);
    return i < 0 ? QString() : QString::fromUtf8(fuelarray[i]);
}

// The test is case-sensitive and starts at the first character: "hourly" passes, while "Hour", "
// hour" and an empty unit fail. Taking substr from position 0 is valid even for a shorter text.
bool hourly_unit(std::string_view rawUnit) { return rawUnit.substr(0, 4) == "hour"; }

void bind_labor_picker(FieldBinder& binder, Picker* picker, const std::string& field,
                       std::shared_ptr<Table> labor, std::function<void()> redisplay) {
    picker->setRows(table_rows(physical_order(labor), {"name"}));
    binder.bindPicker(picker, field, ref_display(binder.table(), field, labor));
    QWidget* owner = picker->window();
    // The callback returns nothing, so it can warn about the unit but not refuse the choice.
    binder.beforePick(field, [labor, picker](const PickRow& row) {
        if (!labor->valid(row.recno))
            return;
        if (!hourly_unit(labor->raw(row.recno, "unit")))
            inform(picker->window(), "Selected labor type unit of measure NOT hourly basis!", "ERROR",
                   MsgIcon::Stop);
    });
    (void)owner;
    if (redisplay)
        binder.onPick(field, [redisplay](const PickRow&) { redisplay(); });
}

void bind_fuel_picker(FieldBinder& binder, Picker* picker, const std::string& field,
                      std::function<void()> redisplay) {
    picker->setRows(fuel_rows());
    auto table = binder.table();
    // Captures the table rather than the binder, so the display function does not depend on the
    // binder's lifetime.
    binder.bindPicker(picker, field, [table, field](int recno) -> QString {
        if (!table->valid(recno))
            return {};
        return fuel_name(table->raw(recno, field));
    });
    if (redisplay)
        binder.onPick(field, [redisplay](const PickRow&) { redisplay(); });
}

} // namespace tavo
