#include "reports/reportlines.h"

#include "core/utf8.h"
#include "core/text.h"

#include "core/appstate.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "datasets/worktables.h"
#include "reports/devicefile.h"
#include "reports/selection.h"
#include "reports/textcols.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cctype>
#include <stdexcept>

namespace tavo {

namespace {

// The number n of a name "<prefix><n>" with n in 1..max, else 0.
int numbered(std::string_view name, std::string_view prefix, int max) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return 0;
    auto rest = name.substr(prefix.size());
    if (rest.size() > 2 || rest[0] == '0')
        return 0;
    int n = 0;
    for (char c : rest) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n <= max ? n : 0;
}

// The text of one printed line as `rptline` stores it, into `out`. A name
// read from a table of another code page may hold a character that this
// table's code page cannot store (a box-drawing character of a cp437 table
// in a cp1252 table); it prints as "?" instead of failing the whole report.
void printable(const Table& rpt, const std::string& text, std::string& out) {
    if (ascii_only(text) || rpt.canHold(text)) {
        out.assign(text);
        return;
    }
    out.clear();
    for (char32_t c : to_u32(text)) {
        const std::string ch = to_utf8(std::u32string_view(&c, 1));
        out += c >= 0x80 && !rpt.canHold(ch) ? std::string("?") : ch;
    }
}

} // namespace

LoadRule load_rule_for(std::string_view table) {
    const std::string n = lower(table);
    if (numbered(n, "table", 10) > 0)
        return LoadRule::TableGroups;
    if (n == "ops_table")
        return LoadRule::BudgetGroups;
    return LoadRule::Plain;
}

bool opens_group(std::string_view line, LoadRule rule) {
    switch (rule) {
    case LoadRule::Plain: return false;
    case LoadRule::BudgetGroups: return line.substr(0, 9) == "Budget #:";
    case LoadRule::TableGroups: {
        if (line.substr(0, 6) != "Table ")
            return false;
        std::size_t i = 6;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9')
            ++i;
        return i > 6 && i < line.size() && line[i] == '.';
    }
    }
    return false;
}

namespace {

// Loads the lines (the device file's, as UTF-8) into `rpt`; see
// load_report_lines.
void load_lines(const std::vector<std::string>& lines, const DeviceFile& dev, Table& rpt, LoadRule rule) {
    const bool hasTn = rule != LoadRule::Plain && rpt.hasField(tn_field);
    const bool hasMark = rpt.hasField(pgstart_field);
    std::vector<std::string> fields{rptline_field};
    if (hasMark)
        fields.push_back(pgstart_field);
    const std::size_t tnAt = fields.size();
    if (hasTn)
        fields.push_back(tn_field);
    // The lines are built in memory and the table rewritten once, so a
    // failure leaves the report of the run before whole. The table is the
    // work folder's copy of this one report, made again from the device
    // file by every run and holding nothing of the user's: its rewrite
    // still goes through a temporary file and a rename, but is not forced
    // to the disk (see Table::Durability).
    const std::vector<int>& starts = dev.pageStarts();
    std::size_t nextStart = 0;
    int counter = 0;
    rpt.replaceRecords(
        fields, static_cast<int>(lines.size()),
        [&](int rec, std::vector<std::string>& texts) {
            const int i = rec - 1;
            const std::string& text = lines[i];
            printable(rpt, text, texts[0]);
            while (nextStart < starts.size() && starts[nextStart] < i)
                ++nextStart;
            if (hasMark && nextStart < starts.size() && starts[nextStart] == i)
                texts[1] = "T";
            if (hasTn) {
                if (opens_group(text, rule))
                    ++counter;
                char digits[16];
                const auto res = std::to_chars(digits, digits + sizeof digits, counter);
                texts[tnAt].assign(digits, res.ptr);
            }
        },
        Table::Durability::Scratch);
}

} // namespace

void load_report_lines(const DeviceFile& dev, Table& rpt, LoadRule rule) {
    load_lines(dev.lines(), dev, rpt, rule);
}

std::vector<FieldDef> report_line_fields(std::string_view table) { return report_line_layout(table); }

std::shared_ptr<Table> load_device_file(DeviceFile& dev, const AppState& st, WorkAreas& wa,
                                        const std::string& name) {
    const fs::path file = work_table(st, name);
    if (!Table::exists(file))
        Table::create(file, report_line_fields(name));
    // The last report's lines are never read again, and reading them would
    // take as long as writing the new ones: the table is opened for its
    // layout alone and its records replaced.
    std::shared_ptr<Table> rpt;
    try {
        rpt = Table::openToReplace(file);
    } catch (const DbfError&) {
        // The table is not forced to the disk when it is written, so a power
        // loss may leave it short or unreadable; it holds nothing but the
        // last report, so it is made again. When the file cannot be replaced
        // either, that error is the one shown.
        Table::create(file, report_line_fields(name));
        rpt = Table::openToReplace(file);
    }
    // A table of an older layout gets the fields the road relies on, and a
    // `rptline` narrower than the widest line is widened (up to the 254 a
    // text field holds) so no line is cut. Those rewrites keep the lines of
    // the last report, so until the new ones are in the table holds those.
    const LoadRule rule = load_rule_for(name);
    std::vector<FieldDef> missing;
    if (rule != LoadRule::Plain && !rpt->hasField(tn_field))
        missing.push_back({tn_field, 'C', 5, 0});
    if (!rpt->hasField(pgstart_field))
        missing.push_back({pgstart_field, 'L', 1, 0});
    const std::vector<std::string>& lines = dev.lines();
    const int widest = dev.widestLine();
    const FieldDef& line = rpt->field(rptline_field);
    const bool narrow = line.type == 'C' && widest > line.width && line.width < rptline_width;
    if (!missing.empty() || narrow) {
        rpt = Table::open(file);
        if (!missing.empty())
            rpt->addFields(missing);
        if (narrow)
            rpt->widenField(rptline_field, std::min(widest, rptline_width));
    }
    load_lines(lines, dev, *rpt, rule);
    rpt = wa.open(area::reportlines, file);
    wa.current = area::reportlines;
    dev.clear();
    DeviceFile::eraseTempfile(st.work_path);
    return rpt;
}

std::vector<ReportLine> read_report_lines(const Table& rpt) {
    std::vector<ReportLine> out;
    // The fields are looked up once, not on every row.
    const int line = rpt.fieldIndex(rptline_field);
    const int tn = rpt.fieldIndex(tn_field);
    const int mark = rpt.fieldIndex(pgstart_field);
    const auto recs = rpt.scan();
    if (line < 0 && !recs.empty())
        (void)rpt.field(rptline_field); // throws the store's message for a missing field
    out.reserve(recs.size());
    std::string tnText;
    for (int rec : recs) {
        ReportLine& l = out.emplace_back();
        rpt.strAt(rec, line, l.text);
        if (tn >= 0) {
            rpt.strAt(rec, tn, tnText);
            l.tn.assign(trim_view(tnText));
        }
        if (mark >= 0)
            l.pageStart = rpt.logicalAt(rec, mark);
    }
    return out;
}

ReportLayout layout_named(std::string_view name) {
    const std::string n = lower(name);
    if (int k = numbered(n, "table", 14); k > 0) {
        std::string t = k <= 10 ? n : budget_table_of_row(k);
        return {n, t, true};
    }
    if (int k = numbered(n, "wftable", 4); k > 0)
        return {n, n, false};
    for (const char* t : input_list_tables)
        if (n == t)
            return {n, n, false};
    for (const char* t : input_report_tables)
        if (n == t)
            return {n, n, false};
    if (n == "list_ops")
        return {n, "Ops_table", false};
    throw std::invalid_argument("no report layout named " + std::string(name));
}

std::vector<int> paginate(const std::vector<ReportLine>& lines, int linesPerPage, bool breakOnTn) {
    linesPerPage = std::max(linesPerPage, 1);
    std::vector<int> starts;
    int onPage = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const bool start = i == 0 || lines[i].pageStart || onPage >= linesPerPage ||
                           (breakOnTn && lines[i].tn != lines[i - 1].tn);
        if (start) {
            starts.push_back(i);
            onPage = 0;
        }
        ++onPage;
    }
    return starts;
}

int widest_line(const std::vector<ReportLine>& lines) {
    int w = 0;
    for (const auto& l : lines)
        w = std::max(w, columns(rtrim_view(l.text)));
    return w;
}

std::string report_text(const std::vector<ReportLine>& lines) {
    std::size_t size = 0;
    for (const auto& l : lines)
        size += l.text.size() + 1;
    std::string out;
    out.reserve(size);
    for (const auto& l : lines) {
        out += rtrim_view(l.text);
        out += '\n';
    }
    return out;
}

} // namespace tavo
