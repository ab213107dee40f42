// The device file: the row-and-column text that every report printer writes.
//
// One DeviceFile lives for one build of a report. Printers write texts and
// numbers at (row, col) of the current page; the builder then loads the
// lines into a report-line table (reportlines.h: load_device_file), which
// empties the device file again. Everything stays in memory; writeTempfile()
// makes a disk copy named tempfile.txt in the work folder when one is wanted.
//
// Rules of writing:
//   - rows and columns count from 0; texts are UTF-8 and columns count
//     characters, not bytes;
//   - within a row, the gap before a write is filled with blanks and a line
//     ends with its last written character; a row that receives no write is
//     an empty line;
//   - a write to a row above the current row (the row of the last write)
//     starts a new page; newPage() makes the next write start one whatever
//     its row. A new page simply continues on the next line after the
//     current row: no page-break character is written, but the line where
//     each page begins is remembered (pageStart()), so a report layout can
//     start a printed page there;
//   - a write that begins left of the end of the text already on its row
//     destroys nothing: when its first non-blank character still lands at
//     or after the end of the existing text, that character and the rest are
//     written at their own columns (only the overlapping leading blanks are
//     dropped); otherwise the write, without its leading blanks, is appended
//     one blank after the existing text.
//   - a number written through a picture keeps a blank between itself and
//     whatever ends just left of its column where giving up separators or
//     decimals makes room for one (sayNum);
//   - a negative row or column is taken as 0; a control character in a
//     text (a tab, a line end) prints as one blank, so one row stays one
//     line.
//
// Typical use by a table printer:
//
//   DeviceFile& dev = ...;                 // one per build
//   dev.say(0, 0, "Table 3.");             // title at row 0: new page
//   dev.sayNum(5, 40, amount, "###,###.##");
//   dev.sayNumNz(5, 52, qty, "#####.##");  // blank when zero as printed
//   ...
//   load_device_file(dev, st, areas, "table4");   // reportlines.h
#pragma once

#include "reports/picture.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

class DeviceFile {
public:
    // Writes `text` unchanged at (row, col) of the current page.
    void say(int row, int col, std::string_view text);
    // Writes `v` through a picture (picture.h) at (row, col). A figure keeps
    // apart from what ends left of it where it can: when it would print
    // right after a non-blank character, it gives up the leading places of
    // its picture up to a blank after that character and prints through the
    // rest, still right-aligned in its column, dropping its separators, then
    // its decimals. A figure that fits its picture but not the rest (a
    // picture with no separators or decimals to give up) prints in its own
    // places as laid out; asterisks only ever mean that a figure does not
    // fit its picture.
    // A printer's own pictures are best passed as Picture constants, which
    // are scanned once, not at every figure.
    void sayNum(int row, int col, double v, std::string_view pic);
    void sayNum(int row, int col, double v, const Picture& pic);
    // Like sayNum, but writes nothing when `v` is zero as printed.
    void sayNumNz(int row, int col, double v, std::string_view pic);
    void sayNumNz(int row, int col, double v, const Picture& pic);
    // The next write starts a new page, at its row of that page.
    void newPage();

    // Row of the current page that was written last (-1 before any write on
    // the page).
    int row() const { return row_; }
    // Number of lines so far (every page, empty rows included).
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // Line `i` (0-based over the whole file) as UTF-8, without a line end.
    std::string line(int i) const;
    // Every line as UTF-8, without line ends.
    const std::vector<std::string>& lines() const { return lines_; }
    // Width of the widest line in characters (0 for none).
    int widestLine() const;
    // True when line `i` is the first line of a page. Line 0 is, once any
    // line exists.
    bool pageStart(int i) const;
    // 0-based line indexes where pages begin, ascending.
    const std::vector<int>& pageStarts() const { return pageStarts_; }
    bool empty() const { return lines_.empty(); }

    // Starts afresh (an empty device file, no pages).
    void clear();

    // Disk copy: writes the lines as `tempfile.txt` in `workFolder` (LF line
    // ends), replacing an old copy, and returns its path. Throws DbfError
    // naming the file when it cannot be written.
    std::filesystem::path writeTempfile(const std::filesystem::path& workFolder) const;
    // Removes `tempfile.txt` from `workFolder` when it is there.
    static void eraseTempfile(const std::filesystem::path& workFolder);
    static constexpr const char* tempfile_name = "tempfile.txt";

private:
    // The line at `absRow` (made, with the empty lines before it, when
    // missing); its width in characters is cols_[absRow].
    inline std::string& lineAt(int absRow);
    // The first column of `row` that the next write there may fill and
    // still leave a blank after the text already on the row (0 for an
    // empty row or a row of a new page).
    int firstFree(int row) const;
    // Makes num_, the picture of `v` through `pic`, the text to write at
    // (row, col): unchanged when the column is clear, else through the part
    // of the picture that leaves a blank after the text on its left.
    void fitFigure(int row, int col, double v, const Picture& pic);
    // sayNum() straight into the row, without making the figure's text
    // first, when say() would only append it: the write continues the page
    // on a row whose text ends at or before the column, the picture is
    // plain ASCII, and the figure does not start right after a non-blank
    // character. False, writing nothing, when not.
    bool figureInPlace(int row, int col, double v, const Picture& pic);
    // Room for the row at `absRow`, at its first write.
    void makeRoom(int absRow);

    // Lines are held as UTF-8 with their width in characters beside them:
    // a line is mostly ASCII, and stored as it is written out, so a write
    // appends bytes and no line is converted back and forth.
    std::vector<std::string> lines_;
    std::vector<int> cols_;
    std::string text_; // a written text with its control characters blanked
    std::string num_;  // the figure being written
    std::string fit_;  // the figure through the places it may have
    std::vector<int> pageStarts_;
    int base_ = 0;         // line index of row 0 of the current page
    int row_ = -1;         // last row written on the current page
    bool pending_ = false; // newPage() asked for
};

// The shared values of the line printer protocol that the table printers
// pass between their header, body and closing routines. Each build makes one
// and hands it with the DeviceFile to its printers.
struct LinePrinter {
    int x = 0;            // row of the current page for the next line
    int y = 0;            // indent: column of the item text
    std::string t2;       // title text of the table being printed
    std::string t3;       // a further title line
    int ts = 0;           // width of the table, length of its title rule
    int tn = 0;           // order number of the table being printed
    int tbn = 0;          // budget number in a budget table's title
    int wftn = 0;         // order number of the whole-farm table being printed
    int linenumber = 0;   // first body row, left by a header routine
    std::string locat;    // title extension of the parameters (rtrimmed)
    std::string comatend; // footnote of the parameters (rtrimmed)
};

} // namespace tavo
