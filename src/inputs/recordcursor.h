// A record cursor: the current record of one editor window over one table in
// one order. No Qt.
//
// Use:
//   auto order = own_order(ctx.areas, area::opinputs, fallbackKey);  // a copy
//   RecordCursor cur(table, order);      // starts on the first record
//   cur.next(); cur.recno();             // 0 means "past the end": no record
//   cur.append();                        // blank record, made current
//   cur.remove();                        // mark deleted, move to the next one
//
// The cursor remembers the record number, not a position, so when a field of
// the order's key is written the order rebuilds itself (Order watches the
// table's change count) and the cursor stays on the same record at its new
// place. Deleted rows are hidden from moves. Each editor window holds its own
// cursor and its own copy of the order, so two windows over one table never
// move each other; the Table instance itself is shared.
//
// End of file: after the last record in the order has been deleted (or on an
// empty table) there is no current record (recno() == 0). Next and Previous
// then make the last record current; First and Last behave as usual.
#pragma once

#include "datasets/dbf.h"

#include <memory>
#include <vector>

namespace tavo {

class WorkAreas;

class RecordCursor {
public:
    // `order` nullptr means record order (physical), deleted rows hidden.
    // The cursor starts on the first record of the order (0 when none).
    explicit RecordCursor(std::shared_ptr<Table> table, std::shared_ptr<Order> order = nullptr);

    const std::shared_ptr<Table>& table() const { return table_; }
    const std::shared_ptr<Order>& order() const { return order_; }

    int recno() const { return recno_; } // 0 when no record is current
    bool eof() const { return recno_ == 0; }
    const std::vector<int>& recs() const; // visible records in order
    int count() const { return static_cast<int>(recs().size()); }
    // 0-based place of the current record in recs(); -1 when none or hidden.
    int position() const;

    // Moves; each returns the new record number (0 when none).
    int first();
    int last();
    int next();     // stays on the last record; from end of file: the last
    int previous(); // stays on the first record; from end of file: the last
    // Makes any record current, deleted or not (following a reference);
    // 0 or an invalid number gives "no record".
    int go(int recno);

    // Appends a blank record (number = count including deleted + 1) and
    // makes it current.
    int append();
    // Marks the current record deleted and moves to the record that followed
    // it in the order; no current record when it was the last. Returns false
    // (and does nothing) when no record is current.
    bool remove();

private:
    std::shared_ptr<Table> table_;
    std::shared_ptr<Order> order_;
    int recno_ = 0;
    int lastPos_ = 0; // place of the current record when it was made current
};

// Record order over a table: an Order whose key is empty (ties keep record
// order), deleted rows hidden.
std::shared_ptr<Order> physical_order(std::shared_ptr<Table> table);

// A private copy of the order that the opener left in force for an area, so
// a window can keep its own; when the area has no order, a new order over
// the area's table with `fallback` as key (nullptr: record order). Returns
// nullptr when the area holds no table.
std::shared_ptr<Order> own_order(const WorkAreas& wa, int area, Order::KeyFn fallback = nullptr);

// Key of the operating inputs order: the category name copy upper-cased and
// trimmed at both ends, immediately followed by the name upper-cased.
Order::KeyFn opinputs_key();

} // namespace tavo
