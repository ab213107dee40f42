// The change log a table keeps of its edits, and the orders (Order) that
// read it to rebuild only when a key may have changed.
#include "datasets/dbf.h"

#include <algorithm>
#include <numeric>

namespace tavo {

// ---------------------------------------------------------------- change log

void Table::noteEdit(int recno) {
    ++changes_;
    if (edits_.size() >= 512) {
        // The current edit is logged after the clear, so a reader one change behind is still
        // served: at change 513 editsFrom_ becomes 512, and an order built at 512 gets its one
        // edit while one built at 511 must rebuild.
        edits_.clear();
        editsFrom_ = changes_ - 1;
    }
    edits_.emplace_back(changes_, recno);
}

void Table::noteStructural() {
    ++changes_;
    lastStructural_ = changes_;
    edits_.clear();
    editsFrom_ = changes_;
}

// False means the log no longer reaches back to since, not that nothing changed. On true, a record
// edited twice is listed twice.
bool Table::editsSince(uint64_t since, std::vector<int>& recnos) const {
    recnos.clear();
    if (since < lastStructural_ || since < editsFrom_)
        return false;
    for (const auto& [change, recno] : edits_)
        if (change > since)
            recnos.push_back(recno);
    return true;
}

// ---------------------------------------------------------------- Order

Order::Order(std::shared_ptr<Table> table, KeyFn key, bool showDeleted)
    : table_(std::move(table)), keyFn_(std::move(key)), showDeleted_(showDeleted) {}

void Order::refresh() const {
    uint64_t now = table_->changeCount();
    if (builtAt_ == now)
        return;
    if (builtAt_ != UINT64_MAX) {
        // Edits that left every key as it was need no rebuild.
        std::vector<int> edited;
        if (table_->editsSince(builtAt_, edited)) {
            bool same = true;
            for (int r : edited) {
                if (r < 0 || r >= static_cast<int>(pos_.size())) {
                    same = false;
                    break;
                }
                int p = pos_[r];
                // An edit cannot bring a hidden record in, since setDeleted logs a structural
                // change.
                if (p < 0)
                    continue; // not in this order
                if (keyFn_(*table_, r) != keys_[p]) {
                    same = false;
                    break;
                }
            }
            if (same) {
                // Moving the mark forward spares the next call these key checks and keeps the
                // order within the log's reach.
                builtAt_ = now;
                return;
            }
        }
    }
    std::vector<int> rows = table_->scan(showDeleted_);
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    // Keys are computed into locals first, so a key function that throws leaves the previous order
    // intact.
    for (int r : rows)
        keys.push_back(keyFn_(*table_, r));
    std::vector<size_t> idx(rows.size());
    std::iota(idx.begin(), idx.end(), size_t{0});
    // Stable, so records with equal keys stay in ascending record number, as scan lists them.
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    recs_.clear();
    keys_.clear();
    recs_.reserve(rows.size());
    keys_.reserve(rows.size());
    for (size_t k : idx) {
        recs_.push_back(rows[k]);
        keys_.push_back(std::move(keys[k]));
    }
    // Record numbers start at 1, so slot 0 stays -1, as do records scan left out.
    pos_.assign(static_cast<size_t>(table_->recCount()) + 1, -1);
    for (size_t p = 0; p < recs_.size(); ++p)
        pos_[recs_[p]] = static_cast<int>(p);
    builtAt_ = now;
}

// The reference is to the order's own list, which a later rebuild overwrites.
const std::vector<int>& Order::recs() const {
    refresh();
    return recs_;
}

std::string Order::key(int recno) const { return keyFn_(*table_, recno); }

int Order::seek(std::string_view prefix) const {
    refresh();
    auto it = std::lower_bound(keys_.begin(), keys_.end(), prefix,
                               [](const std::string& k, std::string_view p) {
                                   return std::string_view(k) < p;
                               });
    // Keys sharing a prefix are adjacent, so the first key not below it decides: with AB1, AB2 and
    // B, seeking AB gives AB1's record and AC gives 0.
    if (it == keys_.end() || std::string_view(*it).substr(0, prefix.size()) != prefix)
        return 0;
    return recs_[static_cast<size_t>(it - keys_.begin())];
}

int Order::seekExact(std::string_view key) const {
    refresh();
    // Among duplicates this finds the lowest record number.
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, [](const std::string& k, std::string_view p) {
        return std::string_view(k) < p;
    });
    if (it == keys_.end() || *it != key)
        return 0;
    return recs_[static_cast<size_t>(it - keys_.begin())];
}

int Order::position(int recno) const {
    refresh();
    if (recno < 0 || recno >= static_cast<int>(pos_.size()))
        return -1;
    return pos_[recno];
}

void Order::setShowDeleted(bool show) {
    if (show == showDeleted_)
        return;
    showDeleted_ = show;
    // The flag does not move the table's change count, so only this mark forces the rebuild.
    builtAt_ = UINT64_MAX;
}

} // namespace tavo
