#include "reports/devicefile.h"

#include "datasets/dbf.h"
#include "reports/picture.h"
#include "reports/textcols.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace tavo {

std::u32string& DeviceFile::lineAt(int absRow) {
    if (static_cast<int>(lines_.size()) <= absRow)
        lines_.resize(absRow + 1);
    return lines_[absRow];
}

void DeviceFile::say(int row, int col, std::string_view text) {
    row = std::max(row, 0);
    col = std::max(col, 0);
    if (pending_ || (row_ >= 0 && row < row_)) {
        // A new page continues on the line after the current row.
        if (row_ >= 0) {
            base_ += row_ + 1;
            row_ = -1;
        }
        pending_ = false;
    }
    if (row_ < 0) {
        if (pageStarts_.empty() || pageStarts_.back() != base_)
            pageStarts_.push_back(base_);
        lineAt(base_);
    }
    row_ = row;
    std::u32string& line = lineAt(base_ + row);
    std::u32string t = to_u32(text);
    // A control character (a line end in a stored name) would split the
    // line; it prints as a blank.
    for (auto& ch : t)
        if (ch < U' ' || ch == U'\x7F')
            ch = U' ';
    if (t.empty())
        return;
    const std::size_t end = line.size();
    const std::size_t c = static_cast<std::size_t>(col);
    if (c >= end) {
        line.append(c - end, U' ');
        line += t;
        return;
    }
    // The write begins inside text already on the row: never overwrite it.
    const std::size_t k = t.find_first_not_of(U' ');
    if (k == std::u32string::npos) {
        if (c + t.size() > end)
            line.append(c + t.size() - end, U' ');
    } else if (c + k >= end) {
        line.append(c + k - end, U' ');
        line.append(t, k, std::u32string::npos);
    } else {
        line += U' ';
        line.append(t, k, std::u32string::npos);
    }
}

int DeviceFile::firstFree(int row) const {
    row = std::max(row, 0);
    if (pending_ || row_ < 0 || row < row_)
        return 0; // the write starts a row of a new page
    const std::size_t i = static_cast<std::size_t>(base_ + row);
    if (i >= lines_.size())
        return 0;
    const std::u32string& line = lines_[i];
    const std::size_t last = line.find_last_not_of(U' ');
    return last == std::u32string::npos ? 0 : static_cast<int>(last) + 2;
}

std::string DeviceFile::figure(int row, int col, double v, std::string_view pic) const {
    std::string s = picture(v, pic);
    col = std::max(col, 0);
    // Columns of some tables are exactly as wide as their pictures, and a
    // long text can run into the next column: a figure that would print
    // right after a non-blank character gives up the places it cannot have
    // and prints, still right-aligned in its column, through the rest of
    // its picture, so it drops its separators, then its decimals, before it
    // shows asterisks. A figure left no place at all is written as it is
    // (say() then puts it one blank after the text).
    const int free = firstFree(row);
    const int width = static_cast<int>(pic.size());
    const std::size_t first = s.find_first_not_of(' ');
    if (free <= col || first == std::string::npos || col + static_cast<int>(first) >= free)
        return s;
    const int drop = free - col;
    if (drop >= width)
        return s;
    return std::string(static_cast<std::size_t>(drop), ' ') + picture(v, pic.substr(static_cast<std::size_t>(drop)));
}

void DeviceFile::sayNum(int row, int col, double v, std::string_view pic) {
    say(row, col, figure(row, col, v, pic));
}

void DeviceFile::sayNumNz(int row, int col, double v, std::string_view pic) {
    if (nonzero_printed(v, pic))
        say(row, col, figure(row, col, v, pic));
}

void DeviceFile::newPage() { pending_ = true; }

std::string DeviceFile::line(int i) const {
    if (i < 0 || i >= lineCount())
        return {};
    return to_utf8(lines_[i]);
}

std::vector<std::string> DeviceFile::lines() const {
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_)
        out.push_back(to_utf8(l));
    return out;
}

bool DeviceFile::pageStart(int i) const {
    return std::binary_search(pageStarts_.begin(), pageStarts_.end(), i);
}

void DeviceFile::clear() { *this = DeviceFile{}; }

std::filesystem::path DeviceFile::writeTempfile(const std::filesystem::path& workFolder) const {
    const auto file = workFolder / tempfile_name;
    auto tmp = file;
    tmp += ".part";
    {
        // One left behind (or a link planted under its name) is removed,
        // not written through.
        std::error_code gone;
        std::filesystem::remove(tmp, gone);
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw DbfError(file, "cannot be written");
        for (const auto& l : lines_)
            out << to_utf8(l) << '\n';
        // Closing writes what the stream still holds; its failure (a full
        // disk) counts like that of any write.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            throw DbfError(file, "cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw DbfError(file, "cannot be written");
    }
    return file;
}

void DeviceFile::eraseTempfile(const std::filesystem::path& workFolder) {
    std::error_code ec;
    std::filesystem::remove(workFolder / tempfile_name, ec);
}

} // namespace tavo
