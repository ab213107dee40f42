// Statement tables C, D, E and F (income statements in five money columns)
// and the semicolon-delimited twins of C and E.
//
// Each table is built once, for the budget just calculated, as a list of
// abstract statement lines (sections, groups, items with their five values,
// sum rules, totals, returns, empty rows, the closing rule and the
// footnote). Two renderers draw such a list: the fixed-column one (title
// block, headings, item lines at fixed columns with the YOUR FARM blank) and
// the semicolon one (five fields per line, each ended by ";"). The twins use
// the same list, so they cannot drift apart.
//
//   LinePrinter lp; lp.tn = tabs.tabincost; lp.tbn = st.prtinitab;
//   tchead(ctx, st, dev, lp, budt_titleprt);   // table C
//   cdtchead(ctx, st, dev, lp);                // delimited C
//
// The printers read the run state and the context's labor rows and abud row
// (key st.rbud); they check nothing and print whatever the run state holds.
#pragma once

#include "reports/budt_tables.h"
#include "reports/devicefile.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavo {

struct RunContext;
struct RunState;

enum class StmtKind {
    Section,  // heading of a section at column 0 ("INCOME", "DIRECT EXPENSES", ...)
    Group,    // heading of a group inside a section, at column 2
    Item,     // item line: text at `indent`, unit, price, quantity, amount
    SumRule,  // "---------" above a total
    Total,    // total line: text at 0, amount (totals and RESIDUAL RETURNS)
    Returns,  // returns above direct / total specified expenses
    Empty,    // an empty row
    Rule,     // the closing title rule
    Footnote, // the parameters' footnote
};

// The texts of a line are views into the run state and the context (or
// into constant texts), which the statement is drawn from: a statement is
// valid while they are unchanged.
struct StmtLine {
    StmtKind kind = StmtKind::Empty;
    std::string_view text; // item, heading or total text
    int delimWidth = 0;    // the delimited form pads the text with blanks to this width
    int indent = 0;        // item lines: 2 or 4
    std::string_view unit;
    double price = 0, quantity = 0, amount = 0;
    bool narrow = false; // Returns of table D: one column right, one digit less
};

enum class StmtTable { C, D, E, F };

// The whole statement of one budget: its title text and its lines (body,
// closing rule and footnote).
struct Statement {
    StmtTable table = StmtTable::C;
    std::string t2;
    std::vector<StmtLine> lines;
};

// Title texts of the four tables.
const char* stmt_title(StmtTable t);

// The statement lines of a table for the budget just calculated (views into
// `ctx` and `st`, see StmtLine).
Statement build_statement(const RunContext& ctx, const RunState& st, StmtTable t);

// The pieces, exposed for tests (each appends to `out`).
void incomeprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out);
void direxpprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out);
void dirsumprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out);
void fixexpprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out);
void fixsumprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out);
void resdprt(const RunContext& ctx, const RunState& st, std::vector<StmtLine>& out);

// Labour records with a cost in name order (upper-case name, ties by record
// number), deleted records included, so D and F add up to their totals.
std::vector<int> labor_name_order(const RunContext& ctx, const RunState& st);

// --- fixed-column renderer --------------------------------------------------
inline constexpr int stmt_ts = 71;
// One item line (prtexp) at lp.x from lp.y and the five values; lp.x + 1.
void prtexp(DeviceFile& dev, LinePrinter& lp, std::string_view y1, std::string_view y2, double y3, double y4,
            double y5);
// Title block and headings of the table (rows 0 to 6); lp.linenumber = 7.
void stmt_heading(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp, StmtTable t,
                  const TitleBlockFn& title);
// Draws the statement from row 0 of a new page.
void render_fixed(const RunContext& ctx, const RunState& st, const Statement& s, DeviceFile& dev,
                  LinePrinter& lp, const TitleBlockFn& title);

void tchead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);
void tdhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);
void tehead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);
void tfhead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp,
            const TitleBlockFn& title);

// --- semicolon renderer -----------------------------------------------------
inline constexpr int cd_ts = 61;
// Table letter of the delimited title: 1..12 "A".."L", 13 "M", 14 "N",
// any other number "?".
std::string cd_letter(int tn);
// A field as the delimited tables write it: in double quotes, inner quotes
// doubled, when it holds ";" or a double quote; else unchanged.
std::string cd_field(std::string_view s);
// A number as text of `width` characters with `decimals` decimals, leading
// blanks removed (picture rules otherwise). A number too wide for `width`
// keeps all its digits and its decimals (cd_num(123456.5, 8, 2) is
// "123456.50"), since a delimited field has no column to fit.
std::string cd_num(double v, int width, int decimals);
// One delimited item line (cdprtexp) at lp.x; lp.x + 1.
void cdprtexp(DeviceFile& dev, LinePrinter& lp, std::string_view y1, std::string_view y2, double y3,
              double y4, double y5);
// The delimited title block (rows 0 to 3); lp.x = 4.
void cdtitleprt(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp);
void render_delimited(const RunContext& ctx, const RunState& st, const Statement& s, DeviceFile& dev,
                      LinePrinter& lp);

void cdtchead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp);
void cdtehead(const RunContext& ctx, const RunState& st, DeviceFile& dev, LinePrinter& lp);

} // namespace tavo
