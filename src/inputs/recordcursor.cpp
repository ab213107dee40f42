/*
 * Keeps one current record in an ordered view of a table and builds the orders such cursors use.
 * The moves look up the neighbour in recs() and finish in go(), which sets recno_ and, if the
 * record is visible, its place in lastPos_. That remembered place lets next() and previous() carry
 * on when the current record has vanished from the order.
 */
#include "inputs/recordcursor.h"

#include "datasets/numtext.h"
#include "datasets/workareas.h"

#include <algorithm>

namespace tavo {

std::shared_ptr<Order> physical_order(std::shared_ptr<Table> table) {
    // Every key is equal, so the tie rule alone decides and leaves the records in number order.
    return std::make_shared<Order>(std::move(table), [](const Table&, int) { return std::string(); });
}

std::shared_ptr<Order> own_order(const WorkAreas& wa, int area, Order::KeyFn fallback) {
    auto table = wa.at(area);
    if (!table)
        return nullptr;
    // An order over a different Table instance is passed over, since its record numbers would not
    // belong to this table.
    if (auto o = wa.order(area); o && o->table() == table)
        return std::make_shared<Order>(*o);
    if (fallback)
        return std::make_shared<Order>(table, std::move(fallback));
    return physical_order(table);
}

Order::KeyFn opinputs_key() {
    // Only the category is trimmed: " Seed " with the name "Corn" gives "SEEDCORN".
    return [](const Table& t, int r) { return upper(trim(t.raw(r, "category"))) + upper(t.raw(r, "name")); };
}

// The fallback reads table_, which is already set because it is declared before order_.
RecordCursor::RecordCursor(std::shared_ptr<Table> table, std::shared_ptr<Order> order)
    : table_(std::move(table)), order_(order ? std::move(order) : physical_order(table_)) {
    first();
}

const std::vector<int>& RecordCursor::recs() const { return order_->recs(); }

int RecordCursor::position() const { return recno_ == 0 ? -1 : order_->position(recno_); }

int RecordCursor::go(int recno) {
    recno_ = table_->valid(recno) ? recno : 0;
    if (recno_) {
        // A record outside the order becomes current but leaves lastPos_ at the last visible
        // place.
        int p = order_->position(recno_);
        if (p >= 0)
            lastPos_ = p;
    }
    return recno_;
}

int RecordCursor::first() {
    const auto& r = recs();
    lastPos_ = 0;
    return go(r.empty() ? 0 : r.front());
}

int RecordCursor::last() {
    const auto& r = recs();
    return go(r.empty() ? 0 : r.back());
}

int RecordCursor::next() {
    const auto& r = recs();
    if (r.empty())
        return go(0);
    if (recno_ == 0)
        return last(); // past the end: step back onto the last record
    int p = position();
    if (p < 0) // the current record was hidden meanwhile: what followed it now sits at its place
        return go(r[std::min<size_t>(lastPos_, r.size() - 1)]);
    if (p + 1 < static_cast<int>(r.size()))
        return go(r[p + 1]);
    return recno_;
}

int RecordCursor::previous() {
    const auto& r = recs();
    if (r.empty())
        return go(0);
    if (recno_ == 0)
        return last();
    int p = position();
    // With records 3, 5, 8 and the cursor on 5, lastPos_ is 1. If 5 gets hidden, recs() is 3, 8:
    // previous() takes place 0, record 3, and next() takes place 1, record 8. The clamp covers a
    // list that has shrunk further.
    if (p < 0)
        return go(r[std::clamp<int>(lastPos_ - 1, 0, static_cast<int>(r.size()) - 1)]);
    if (p > 0)
        return go(r[p - 1]);
    return recno_;
}

int RecordCursor::append() {
    int n = table_->appendBlank();
    return go(n);
}

bool RecordCursor::remove() {
    if (recno_ == 0 || table_->deleted(recno_))
        return false;
    // Must be read before the deletion, which takes the record out of the order.
    int p = position();
    int old = recno_;
    table_->setDeleted(old, true);
    const auto& r = recs(); // rebuilt without the deleted record
    // Deleting 5 from 3, 5, 8 gives p = 1 and lands on 8. Deleting 8 gives p = 2 with two records
    // left, so no record is current.
    if (p >= 0 && p < static_cast<int>(r.size()))
        go(r[p]);
    else
        recno_ = 0, lastPos_ = static_cast<int>(r.size());
    return true;
}

} // namespace tavo
