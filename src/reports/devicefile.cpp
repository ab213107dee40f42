#include "reports/devicefile.h"

#include "datasets/dbf.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

namespace tavo {

inline std::string& DeviceFile::lineAt(int absRow) {
    if (static_cast<int>(lines_.size()) <= absRow) [[unlikely]] {
        lines_.resize(absRow + 1);
        cols_.resize(absRow + 1, 0);
    }
    return lines_[absRow];
}

namespace {

constexpr std::size_t line_room = 96;

// True when `text` is printable ASCII throughout: written as it is, one
// column per byte.
bool plain_ascii(std::string_view text) {
    // Eight bytes at a time: a byte at or above 0x80, below 0x20 or equal
    // to 0x7F sets the high bit of its place in `bad`.
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        const std::uint64_t del = w ^ (0x7F * ones);
        const std::uint64_t bad = w | ((w - 0x20 * ones) & ~w) | ((del - ones) & ~del);
        if (bad & highs)
            return false;
    }
    for (; i < text.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x20 || ch >= 0x7F)
            return false;
    }
    return true;
}

// `text` as the device file holds it: each character (an invalid byte
// counting as its Latin-1 character, as textcols.h decodes it) in UTF-8,
// and a control character (a tab, a line end in a stored name) as a blank,
// so one row stays one line. Returns the number of characters.
std::size_t printable_text(std::string_view text, std::string& out) {
    out.clear();
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n) {
        const Utf8Char u = utf8_next(text, i);
        i += u.len;
        utf8_append(out, u.cp < U' ' || u.cp == U'\x7F' ? U' ' : u.cp);
    }
    return n;
}

} // namespace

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
    std::string& line = lineAt(base_ + row);
    if (line.empty())
        makeRoom(base_ + row);
    int& lineCols = cols_[static_cast<std::size_t>(base_ + row)];
    std::string_view t = text;
    std::size_t tcols = text.size();
    if (!plain_ascii(text)) {
        tcols = printable_text(text, text_);
        t = text_;
    }
    if (t.empty())
        return;
    // Columns count characters; blanks are one byte each, so a run of
    // leading blanks is as many bytes as columns.
    const std::size_t end = static_cast<std::size_t>(lineCols);
    const std::size_t c = static_cast<std::size_t>(col);
    if (c >= end) {
        // The gap and the text in one step: blanks up to the new end, then
        // the text over its own places.
        const std::size_t at = line.size() + (c - end);
        line.resize(at + t.size(), ' ');
        std::memcpy(line.data() + at, t.data(), t.size());
        lineCols = static_cast<int>(c + tcols);
        return;
    }
    // The write begins inside text already on the row: never overwrite it.
    const std::size_t k = t.find_first_not_of(' ');
    if (k == std::string_view::npos) {
        if (c + tcols > end) {
            line.append(c + tcols - end, ' ');
            lineCols = static_cast<int>(c + tcols);
        }
    } else if (c + k >= end) {
        line.append(c + k - end, ' ');
        line.append(t.substr(k));
        lineCols = static_cast<int>(c + tcols);
    } else {
        line += ' ';
        line.append(t.substr(k));
        lineCols = static_cast<int>(end + 1 + tcols - k);
    }
}

void DeviceFile::makeRoom(int absRow) {
    // A printed row is mostly one table wide, as wide as the row above it:
    // room for that at its first write spares the string growing in steps.
    const std::size_t above = absRow > 0 ? lines_[static_cast<std::size_t>(absRow - 1)].size() : 0;
    lines_[static_cast<std::size_t>(absRow)].reserve(std::max(line_room, above));
}

int DeviceFile::firstFree(int row) const {
    row = std::max(row, 0);
    if (pending_ || row_ < 0 || row < row_)
        return 0; // the write starts a row of a new page
    const std::size_t i = static_cast<std::size_t>(base_ + row);
    if (i >= lines_.size())
        return 0;
    const std::string& line = lines_[i];
    const std::size_t last = line.find_last_not_of(' ');
    if (last == std::string::npos)
        return 0;
    // The blanks after the last non-blank character are one byte each.
    const std::size_t trailing = line.size() - 1 - last;
    return cols_[i] - static_cast<int>(trailing) + 1;
}

void DeviceFile::fitFigure(int row, int col, double v, const Picture& pic) {
    col = std::max(col, 0);
    // Columns of some tables are exactly as wide as their pictures, and a
    // long text can run into the next column: a figure that would print
    // right after a non-blank character gives up the places it cannot have
    // and prints, still right-aligned in its column, through the rest of
    // its picture, so it drops its separators, then its decimals. When that
    // does not make it fit (a picture with nothing to give up, such as the
    // eight whole-dollar places of a month column), the figure is printed
    // in its own places as laid out: asterisks mean that a figure does not
    // fit its picture, never that its neighbour is wide. A figure left no
    // place at all is written as it is (say() then puts it one blank after
    // the text).
    const int free = firstFree(row);
    if (free <= col)
        return; // the usual case: the figure's column is clear
    const int width = static_cast<int>(pic.size());
    const std::size_t first = num_.find_first_not_of(' ');
    if (first == std::string::npos || col + static_cast<int>(first) >= free)
        return;
    const int drop = free - col;
    if (drop >= width)
        return;
    picture_into(fit_, v, pic.text().substr(static_cast<std::size_t>(drop)));
    if (fit_.find('*') != std::string::npos && num_.find('*') == std::string::npos)
        return; // fits only as laid out
    num_.assign(static_cast<std::size_t>(drop), ' ');
    num_ += fit_;
}

void DeviceFile::sayNum(int row, int col, double v, std::string_view pic) {
    sayNum(row, col, v, Picture(pic));
}

bool DeviceFile::figureInPlace(int row, int col, double v, const Picture& pic) {
    row = std::max(row, 0);
    col = std::max(col, 0);
    if (pending_ || row_ < 0 || row < row_ || pic.size() == 0)
        return false; // a new page, or nothing to write
    const std::size_t i = static_cast<std::size_t>(base_ + row);
    if (i >= lines_.size() || cols_[i] > col || !pic.plain())
        return false;
    // What say() does with the figure's text here: the row continues with
    // blanks up to the column and then the figure.
    std::string& line = lines_[i];
    // The row's text ends with a non-blank character just left of the
    // column (firstFree(row) > col).
    const bool touching = cols_[i] == col && !line.empty() && line.back() != ' ';
    if (line.empty())
        makeRoom(base_ + row);
    const std::size_t before = line.size();
    const std::size_t at = before + static_cast<std::size_t>(col - cols_[i]);
    line.resize(at + pic.size(), ' ');
    picture_to(line.data() + at, v, pic);
    // A figure that would print right after that character must give up
    // places (fitFigure): taken back, for the general way.
    if (touching && line[at] != ' ') {
        line.resize(before);
        return false;
    }
    cols_[i] = col + static_cast<int>(pic.size());
    row_ = row;
    return true;
}

void DeviceFile::sayNum(int row, int col, double v, const Picture& pic) {
    if (figureInPlace(row, col, v, pic))
        return;
    picture_into(num_, v, pic);
    fitFigure(row, col, v, pic);
    say(row, col, num_);
}

void DeviceFile::sayNumNz(int row, int col, double v, std::string_view pic) {
    sayNumNz(row, col, v, Picture(pic));
}

void DeviceFile::sayNumNz(int row, int col, double v, const Picture& pic) {
    if (!nonzero_printed(v, pic) || figureInPlace(row, col, v, pic))
        return;
    picture_into(num_, v, pic);
    fitFigure(row, col, v, pic);
    say(row, col, num_);
}

void DeviceFile::newPage() { pending_ = true; }

std::string DeviceFile::line(int i) const {
    if (i < 0 || i >= lineCount())
        return {};
    return lines_[i];
}

int DeviceFile::widestLine() const {
    int w = 0;
    for (int c : cols_)
        w = std::max(w, c);
    return w;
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
            out << l << '\n';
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
