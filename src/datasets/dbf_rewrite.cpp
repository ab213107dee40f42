// Rewriting a table whole: the new file is written under a temporary name
// beside the original and put in its place only when complete; and the
// structural changes built on it (replaceRecords, zap, pack, added and
// widened fields, sort).
#include "datasets/dbf.h"
#include "datasets/dbf_internal.h"
#include "core/text.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace tavo {

using namespace detail;

std::string Table::headerBytes(const std::vector<FieldDef>& fields, const std::vector<std::string>& descs,
                               int recLen, uint32_t count) const {
    size_t headerLen = 32 + 32 * fields.size() + 1 + headerExtra_.size();
    std::string h(headerLen, '\0');
    h[0] = static_cast<char>(version_);
    auto today = todayBytes();
    std::memcpy(h.data() + 1, today.data(), 3);
    put32(h, 4, count);
    put16(h, 8, static_cast<uint16_t>(headerLen));
    put16(h, 10, static_cast<uint16_t>(recLen));
    std::string fixed = headerFixed_;
    fixed.resize(20, '\0');
    std::memcpy(h.data() + 12, fixed.data(), 20);
    h[29] = static_cast<char>(codepage_);
    int offset = 1;
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        std::string d = i < descs.size() && descs[i].size() == 32 ? descs[i] : std::string(32, '\0');
        const std::string name = upper(f.name);
        std::string encName;
        try {
            encName = encode(name, file_);
        } catch (const DbfError&) {
            encName = name;
        }
        encName.resize(11, '\0');
        encName[10] = '\0';
        std::memcpy(d.data(), encName.data(), 11);
        d[11] = f.type;
        put32(d, 12, static_cast<uint32_t>(offset));
        d[16] = static_cast<char>(f.width & 0xFF);
        d[17] = static_cast<char>(f.decimals & 0xFF);
        std::memcpy(h.data() + 32 + 32 * i, d.data(), 32);
        offset += f.width;
    }
    h[32 + 32 * fields.size()] = 0x0D;
    std::memcpy(h.data() + 33 + 32 * fields.size(), headerExtra_.data(), headerExtra_.size());
    return h;
}

namespace {

// Puts a complete temporary file in the place of an existing one by
// swapping the two names in one step, then removes the old file, now under
// the temporary name. ext4 writes the whole new file out at once when a
// plain rename replaces an existing file (its guard for programs that do
// not sync before they replace), which on a large report costs about as
// long as writing it; a scratch table does not want that, and a swap is
// not such a replace. Returns false, with nothing changed, where the
// system cannot swap (another file system, an older kernel) or there is no
// old file: the caller then renames.
bool swapInto(const fs::path& tmp, const fs::path& file) {
#ifdef RENAME_EXCHANGE
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    // A removal that fails leaves only the old report under the temporary
    // name, which the next rewrite truncates.
    ::unlink(tmp.c_str());
    return true;
#else
    (void)tmp;
    (void)file;
    return false;
#endif
}

} // namespace

void Table::rewrite(const std::vector<FieldDef>& fields, Records records, Durability durability,
                    bool overwrite) {
    // The new file is built from the memory, so it may only replace the file
    // the memory was read from: the one the table read or last wrote, as it
    // was then (writes of this command are the table's own: its stamp is
    // taken from its descriptor first). A scratch table holds nothing of the
    // user's and is made anew whatever is there.
    std::optional<FileStamp> expected;
    if (!overwrite && durability == Durability::Synced) {
        if (stampPending_ && fd_ >= 0) {
            restamp(fd_);
            stampPending_ = false;
        }
        expected = stamp();
    }
    int recLen = 1;
    for (const auto& f : fields)
        recLen += f.width;
    if (records.count() == 0)
        records = Records(recLen);
    if (records.recLen() != static_cast<size_t>(recLen))
        throw std::logic_error("Table::rewrite: records of " + std::to_string(records.recLen()) +
                               " bytes for fields of " + std::to_string(recLen));
    std::vector<std::string> descs = fieldDesc_;
    descs.resize(fields.size());
    std::string header = headerBytes(fields, descs, recLen, static_cast<uint32_t>(records.count()));

    fs::path tmp = file_;
    tmp += ".tmp~";
    Fd out;
    ++io().open;
    out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out.fd < 0)
        throw DbfError(file_, "cannot create the temporary file " + tmp.string() + ": " + sysError());
    try {
        // Written about a megabyte at a time, each piece straight from the
        // records' own block (not copied into another buffer): the header
        // with the first records, then whole records until a piece reaches a
        // megabyte, the end mark with the last piece.
        constexpr size_t chunk = size_t{1} << 20;
        std::string_view head = header;
        const char* next = records.bytes().data();
        size_t left = records.count();
        off_t at = 0;
        for (;;) {
            const size_t missing = head.size() >= chunk ? 0 : chunk - head.size();
            const size_t take = std::max<size_t>(1, (missing + recLen - 1) / recLen);
            if (take > left)
                break;
            const std::string_view recs(next, take * recLen);
            writeAll(out.fd, {head, recs}, at, file_);
            at += static_cast<off_t>(head.size() + recs.size());
            head = {};
            next += recs.size();
            left -= take;
        }
        writeAll(out.fd, {head, std::string_view(next, left * recLen), std::string_view("\x1A", 1)}, at,
                 file_);
        // A data-set table is on the disk before it replaces the old one; a
        // scratch table (see Durability) is left to the system's own
        // writeback, which the rename does not wait for.
        if (durability == Durability::Synced) {
            ++io().sync;
            if (::fsync(out.fd) != 0)
                throw DbfError(file_, "cannot write the temporary file: " + sysError());
        }
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    try {
        if (auto& hook = beforeReplaceHook())
            hook(tmp);
        std::error_code ec;
        ++io().rename;
        if (expected) {
            if (!replace_if_unchanged(tmp, file_, *expected, ec) && !ec)
                throw TableChangedError(file_);
        } else if (!(durability == Durability::Scratch && swapInto(tmp, file_))) {
            fs::rename(tmp, file_, ec);
        }
        if (ec)
            throw DbfError(file_, "cannot replace the table file: " + ec.message());
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
    // The temporary file is now the table's file: its descriptor becomes the
    // table's, and its stamp the one later writes are checked against.
    closeFile();
    fd_ = out.fd;
    out.fd = -1;
    restamp(fd_);
    stampPending_ = false;
    checkedIn_ = currentCommand();
    headOnDisk_ = header.substr(1, 7);

    std::vector<int> offsets;
    int o = 0;
    for (const auto& f : fields) {
        offsets.push_back(o);
        o += f.width;
    }
    fields_ = fields;
    fieldDesc_ = descs;
    offsets_ = std::move(offsets);
    recs_ = std::move(records);
    unread_ = false;
    recLen_ = recLen;
    headerLen_ = static_cast<int>(header.size());
    noteStructural();
}

// ---------------------------------------------------------------- rewrites

void Table::replaceRecords(const std::vector<std::string>& fields, int count,
                           const std::function<void(int recno, std::vector<std::string>& texts)>& fill,
                           Durability durability) {
    std::vector<int> idx;
    idx.reserve(fields.size());
    for (const auto& name : fields)
        idx.push_back(requireField(name));
    count = std::max(count, 0);
    // The new records are built straight into one block, each blank first.
    Records recs(recLen_);
    recs.reserve(static_cast<size_t>(count));
    std::vector<std::string> texts(fields.size());
    for (int r = 1; r <= count; ++r) {
        for (auto& t : texts)
            t.clear();
        fill(r, texts);
        char* rec = recs.appendBlank();
        for (size_t k = 0; k < idx.size(); ++k) {
            const std::string& text = texts[k];
            if (text.empty())
                continue; // blank, as every type stores an empty text
            const FieldDef& f = fields_[idx[k]];
            char* at = rec + 1 + offsets_[idx[k]];
            if (f.type == 'C') {
                // As fieldBytes stores text, without padding a copy first;
                // ASCII is the same bytes in every code page.
                if (ascii_only(text)) {
                    std::memcpy(at, text.data(), std::min<size_t>(text.size(), f.width));
                } else {
                    const std::string bytes = encode(text, file_);
                    std::memcpy(at, bytes.data(), fitted(bytes, static_cast<size_t>(f.width)));
                }
            } else {
                const std::string bytes = fieldBytes(f, text);
                std::memcpy(at, bytes.data(), std::min<size_t>(bytes.size(), f.width));
            }
        }
    }
    rewrite(fields_, std::move(recs), durability);
}

void Table::zap() { rewrite(fields_, {}); }

void Table::pack() {
    requireRead();
    Records keep(recLen_);
    keep.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r)
        if (*recs_.at(r) != '*')
            keep.append(recs_.at(r));
    rewrite(fields_, std::move(keep));
}

void Table::addFields(const std::vector<FieldDef>& fields) { addFields(fields, nullptr); }

void Table::addFields(const std::vector<FieldDef>& fields,
                      const std::function<std::vector<std::string>(int recno)>& fill) {
    requireRead();
    if (fields.empty())
        return;
    std::vector<FieldDef> all = fields_;
    std::vector<FieldDef> fresh;
    int added = 0;
    for (const auto& f0 : fields) {
        const FieldDef f = newField(file_, f0);
        for (const auto& g : all)
            if (g.name == f.name)
                throw DbfError(file_, "the table already has a field " + f.name);
        all.push_back(f);
        fresh.push_back(f);
        added += f.width;
    }
    if (all.size() > 254 || recLen_ + added > 65535)
        throw DbfError(file_, "too many fields or records too long");
    const size_t oldLen = static_cast<size_t>(recLen_);
    Records recs(recLen_ + added);
    recs.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r) {
        char* rec = recs.grow(1);
        std::memcpy(rec, recs_.at(r), oldLen);
        char* tail = rec + oldLen;
        std::memset(tail, ' ', static_cast<size_t>(added));
        if (fill) {
            const std::vector<std::string> values = fill(static_cast<int>(r) + 1);
            size_t at = 0;
            for (size_t k = 0; k < fresh.size(); ++k) {
                const auto width = static_cast<size_t>(fresh[k].width);
                if (k < values.size()) {
                    const std::string bytes = fieldBytes(fresh[k], values[k]);
                    std::memcpy(tail + at, bytes.data(), std::min(bytes.size(), width));
                }
                at += width;
            }
        }
    }
    rewrite(all, std::move(recs));
}

void Table::widenField(std::string_view field, int newWidth) {
    requireRead();
    int i = requireField(field);
    FieldDef f = fields_[i];
    if (f.type != 'C')
        throw DbfError(file_, "field " + f.name + " is not a character field and cannot be widened");
    if (newWidth == f.width)
        return;
    if (newWidth < f.width)
        throw DbfError(file_, "field " + f.name + " cannot be narrowed to " + std::to_string(newWidth));
    if (newWidth > 254)
        throw DbfError(file_, "field " + f.name + ": width " + std::to_string(newWidth) + " is too large");
    int extra = newWidth - f.width;
    if (recLen_ + extra > 65535)
        throw DbfError(file_, "records too long");
    std::vector<FieldDef> all = fields_;
    all[i].width = newWidth;
    // Each record: the bytes up to the field's end, the new blanks, the rest.
    const size_t at = 1 + offsets_[i] + f.width;
    const size_t rest = static_cast<size_t>(recLen_) - at;
    Records recs(recLen_ + extra);
    recs.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r) {
        char* rec = recs.grow(1);
        std::memcpy(rec, recs_.at(r), at);
        std::memset(rec + at, ' ', static_cast<size_t>(extra));
        std::memcpy(rec + at + extra, recs_.at(r) + at, rest);
    }
    rewrite(all, std::move(recs));
}

void Table::widenNumber(std::string_view field, int newWidth, int newDecimals) {
    requireRead();
    const int i = requireField(field);
    const FieldDef old = fields_[i];
    if (old.type != 'N' && old.type != 'F')
        throw DbfError(file_, "field " + old.name + " is not a numeric field");
    if (newWidth < old.width)
        throw DbfError(file_, "field " + old.name + " cannot be narrowed to " + std::to_string(newWidth));
    FieldDef f = old;
    f.width = newWidth;
    f.decimals = newDecimals;
    checkNewField(file_, f);
    if (recLen_ + (newWidth - old.width) > 65535)
        throw DbfError(file_, "records too long");
    std::vector<FieldDef> all = fields_;
    all[i] = f;
    const size_t at = 1 + offsets_[i];
    const size_t rest = static_cast<size_t>(recLen_) - at - static_cast<size_t>(old.width);
    const auto width = static_cast<size_t>(newWidth);
    Records recs(recLen_ + (newWidth - old.width));
    recs.reserve(recs_.count());
    for (size_t r = 0; r < recs_.count(); ++r) {
        const char* from = recs_.at(r);
        char* rec = recs.grow(1);
        std::memcpy(rec, from, at);
        std::string_view b(from + at, static_cast<size_t>(old.width));
        // Each value is written again with the new decimals; a blank stays
        // blank, and text that is not a number keeps the value it reads as.
        std::memset(rec + at, ' ', width);
        if (!allBlank(b)) {
            const std::string bytes = numberBytes(file_, f, leadingNumber(b, true));
            std::memcpy(rec + at, bytes.data(), std::min(bytes.size(), width));
        }
        std::memcpy(rec + at + width, from + at + old.width, rest);
    }
    rewrite(all, std::move(recs));
}

void Table::sort(const std::function<std::string(const Table&, int)>& key) {
    requireRead();
    std::vector<std::string> keys;
    keys.reserve(recs_.count());
    for (int r = 1; r <= recCount(); ++r)
        keys.push_back(key(*this, r));
    std::vector<size_t> idx(recs_.count());
    std::iota(idx.begin(), idx.end(), size_t{0});
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    Records recs(recLen_);
    recs.reserve(recs_.count());
    for (size_t k : idx)
        recs.append(recs_.at(k));
    rewrite(fields_, std::move(recs));
}

} // namespace tavo
