// The synthetic data sets of the benchmarks: a realistic input set and a
// budget set of N budgets (40 operations with 6 operating inputs each, 3
// products, 2 single durables per budget), written straight as DBF files
// (one write per table), so the setup does not dominate a benchmark.
#pragma once

#include "datasets/dbf.h"
#include "datasets/numtext.h"
#include "datasets/schema.h"

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tavo::bench {

using Row = std::map<std::string, std::string>;

// Writes a dBase III table with the given layout and rows in one go.
inline void write_dbf(const fs::path& file, const std::vector<FieldDef>& fields,
                      const std::vector<Row>& rows) {
    std::string out;
    // The final 1 is the carriage return after the descriptors, so a table of 3 fields has its
    // first record at offset 32 + 96 + 1 = 129. The header carries this number, so it must change
    // together with the bytes written below.
    const int hlen = 32 + 32 * static_cast<int>(fields.size()) + 1;
    // Starts at 1 for the deletion flag in front of each record: widths 10, 8 and 6 give records
    // of 25 bytes.
    int rlen = 1;
    for (const FieldDef& f : fields)
        rlen += f.width;
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 124;
    h[2] = 1;
    h[3] = 1;
    const uint32_t n = static_cast<uint32_t>(rows.size());
    std::memcpy(&h[4], &n, 4);
    // Both lengths are 16-bit with the low byte first: 129 is stored as 0x81, 0x00.
    h[8] = static_cast<char>(hlen & 0xff);
    h[9] = static_cast<char>(hlen >> 8);
    h[10] = static_cast<char>(rlen & 0xff);
    h[11] = static_cast<char>(rlen >> 8);
    h[29] = 0x03;
    out += h;
    for (const FieldDef& f : fields) {
        std::string d(32, '\0');
        std::string name = upper(f.name);
        // At most 10 bytes are copied, so byte 10 keeps the zero it was filled with and ends the
        // name before the type at byte 11.
        std::memcpy(&d[0], name.data(), std::min<size_t>(name.size(), 10));
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        d[17] = static_cast<char>(f.decimals);
        out += d;
    }
    out += '\r';
    out.reserve(out.size() + rows.size() * rlen + 1);
    for (const Row& r : rows) {
        out += ' ';
        for (const FieldDef& f : fields) {
            // The lookup uses the layout's own spelling, not the upper-case form in the
            // descriptor. A field without an entry is left blank, and a key that is not in the
            // layout is ignored, so a mistyped key shows up only as a blank column.
            auto it = r.find(f.name);
            std::string v = it == r.end() ? std::string() : it->second;
            // Cutting first keeps f.width - v.size() from wrapping round as an unsigned number.
            // The left end is kept: 9.370000 in a field 6 wide becomes 9.3700, which loses only
            // decimals as long as the integer part fits.
            if (static_cast<int>(v.size()) > f.width)
                v.resize(f.width);
            if (f.type == 'N')
                out += std::string(f.width - v.size(), ' ') + v;
            else
                out += v + std::string(f.width - v.size(), ' ');
        }
    }
    out += '\x1a';
    std::ofstream(file, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

inline const std::vector<FieldDef>& layout(const std::string& table) { return schema_of(table).fields; }

inline std::string s(double v) { return std::to_string(v); }
inline std::string i(int v) { return std::to_string(v); }

// Each record count also serves as a modulus when references are generated, so none may be 0. Pass
// the same Sizes to write_input_set and write_budget_set, or budgets may refer to records that do
// not exist.
struct Sizes {
    int labor = 30, tractors = 40, selfpros = 30, implmnts = 150, durinv = 60, opnames = 100, opincats = 15,
        opinputs = 300, residual = 20, products = 60;
    // Distinct operating inputs in one budget: 0 gives each of its 240
    // input slots its own input; n > 0 lets the slots share n inputs, as
    // budgets that use the same seed and chemicals in many operations do.
    int inputPool = 0;
};

// Tables refer to one another by record number, which equals the loop's k because rows are written
// in that order from 1. A reference such as 1 + k % z.labor stays between 1 and the count: with 30
// labor records, k = 29 gives 30 and k = 30 gives 1.
inline void write_input_set(const fs::path& dir, const Sizes& z) {
    // clang-format off
    write_dbf(dir / "param.dbf", layout("param"),
              {{{"diefuel", "3.05"}, {"elec", "0.11"}, {"gas", "3.40"}, {"lpgas", "1.75"},
                {"natgas", "0.95"}, {"stint", "8"}, {"itint", "7.5"}, {"location", "Bench County"}}});
    std::vector<Row> rows;
    for (int k = 1; k <= z.labor; ++k)
        rows.push_back({{"name", "Labor " + i(k)}, {"unit", "hour"}, {"price", s(9 + k * 0.37)}});
    write_dbf(dir / "labor.dbf", layout("labor"), rows);
    rows.clear();
    static const char* fuels[5] = {"DI", "EL", "GA", "LP", "NG"};
    for (int k = 1; k <= z.tractors; ++k)
        rows.push_back({{"name", "Tractor " + i(k)}, {"size", i(80 + k * 5)}, {"torpu", k % 7 == 0 ? "2" : "1"},
                        {"purprice", s(40000 + 1500.0 * k)}, {"ftcode", fuels[k % 3 == 0 ? 2 : 0]},
                        {"fcrate", s(4 + k * 0.1)}, {"ltcode", i(1 + k % z.labor)}, {"lmult", "1.1"},
                        {"svrate", "15"}, {"rmrate", "100"}, {"uselife", "12"}, {"annuse", "450"},
                        {"oorl", k % 5 == 0 ? "2" : "1"}, {"leaseamt", "3000"}, {"lrmrate", "10"},
                        {"leasetime", "100"}});
    write_dbf(dir / "tractors.dbf", layout("tractors"), rows);
    rows.clear();
    for (int k = 1; k <= z.selfpros; ++k)
        rows.push_back({{"name", "Self " + i(k)}, {"size", i(20 + k)}, {"purprice", s(90000 + 1000.0 * k)},
                        {"perfrate", s(0.05 + k * 0.003)}, {"ftcode", fuels[k % 2 ? 0 : 2]},
                        {"fcrate", "8"}, {"ltcode", i(1 + k % z.labor)}, {"lmult", "1.2"},
                        {"addltcod", i(1 + (k + 3) % z.labor)}, {"addlab", "0.5"}, {"svrate", "20"},
                        {"rmrate", "60"}, {"uselife", "10"}, {"annuse", "300"}, {"oorl", k % 4 == 0 ? "2" : "1"},
                        {"leaseamt", "5000"}, {"lrmrate", "5"}, {"leasetime", "200"}});
    write_dbf(dir / "selfpros.dbf", layout("selfpros"), rows);
    rows.clear();
    // Two of three implements get ltcode 0; implement 3 gets 1 + 3 % 30 = 4. The formula of
    // tracnum is repeated for bdoptrac in write_budget_set, so changing one alone makes them
    // disagree.
    for (int k = 1; k <= z.implmnts; ++k)
        rows.push_back({{"name", "Implement " + i(k)}, {"size", i(10 + k % 30)}, {"purprice", s(5000 + 210.0 * k)},
                        {"perfrate", s(0.08 + (k % 20) * 0.01)}, {"tracnum", i(1 + k % z.tractors)},
                        {"tmult", s(1 + (k % 5) * 0.1)}, {"fmult", "1"}, {"ltcode", i(k % 3 ? 0 : 1 + k % z.labor)},
                        {"addlab", "1"}, {"svrate", "10"}, {"rmrate", "80"}, {"uselife", "10"}, {"annuse", "200"}});
    write_dbf(dir / "implmnts.dbf", layout("implmnts"), rows);
    rows.clear();
    for (int k = 1; k <= z.durinv; ++k)
        rows.push_back({{"name", "Durable " + i(k)}, {"unit", "unit"}, {"transftn", k % 2 ? "0.5" : "0"},
                        {"fullut", "120"}, {"ftcode", "EL"}, {"fcrate", "15"}, {"ltcode", i(1 + k % z.labor)},
                        {"labuse", "0.3"}, {"purprice", s(15000 + 300.0 * k)}, {"svrate", "5"},
                        {"rmrate", "40"}, {"uselife", "15"}});
    write_dbf(dir / "durinv.dbf", layout("durinv"), rows);
    rows.clear();
    for (int k = 1; k <= z.opnames; ++k) rows.push_back({{"name", "Operation " + i(k)}});
    write_dbf(dir / "opnames.dbf", layout("opnames"), rows);
    rows.clear();
    for (int k = 1; k <= z.opincats; ++k) rows.push_back({{"name", "Category " + i(k)}});
    write_dbf(dir / "opincats.dbf", layout("opincats"), rows);
    rows.clear();
    for (int k = 1; k <= z.opinputs; ++k)
        rows.push_back({{"name", "Input " + i(k)}, {"unit", "lb"}, {"price", s(0.1 + k * 0.137)},
                        {"catnum", i(1 + k % z.opincats)}, {"costyld", k % 4 ? "N" : "Y"}});
    write_dbf(dir / "opinputs.dbf", layout("opinputs"), rows);
    rows.clear();
    for (int k = 1; k <= z.residual; ++k)
        rows.push_back({{"name", "Residual " + i(k)}, {"calnum", i(1 + k % 4)}, {"costacre", "12"},
                        {"pincome", "5"}, {"pdirexp", "3"}, {"ptotexp", "2"}});
    write_dbf(dir / "residual.dbf", layout("residual"), rows);
    rows.clear();
    for (int k = 1; k <= z.products; ++k)
        rows.push_back({{"name", "Product " + i(k)}, {"unit", "bu"}, {"budprice", s(2 + k * 0.11)},
                        {"highprice", "9"}, {"lowprice", "1"}});
    // clang-format on
    write_dbf(dir / "products.dbf", layout("products"), rows);
}

// Collects the rows of all budgets before writing, as write_dbf replaces a whole table at a time.
// Rows of different tables belong together through budid alone.
inline void write_budget_set(const fs::path& dir, int nbud, const Sizes& z) {
    std::vector<Row> abud, bbud, cbud, dbud, ebud;
    for (int b = 1; b <= nbud; ++b) {
        // The result is dereferenced directly, so nbud must stay within the numbers budkey can
        // give a key for.
        const std::string key = *budkey(b);
        // clang-format off
        abud.push_back({{"budid", key}, {"title1", "Budget " + i(b)}, {"bcfm", i(1 + b % 12)}, {"ulm", "0.15"},
                        {"budnum", "1"}, {"acrebud", "10"}, {"budunit", "acre"},
                        {"r1num", i(1 + b % z.residual)}, {"r2num", i(1 + (b + 5) % z.residual)}, {"entordur", "1"}});
        // clang-format on
        for (int o = 0; o < 40; ++o) {
            // The month wraps after 12, so operations are not in date order. One-digit months get
            // a zero in front: o = 8 gives 20240915, o = 9 gives 20241015.
            Row r{{"budid", key},
                  {"bdopdate", "2024" + std::string(o % 12 < 9 ? "0" : "") + i(1 + o % 12) + "15"},
                  {"bdoptimes", o % 3 ? "1" : "2"},
                  {"bdopname", i(1 + (b + o) % z.opnames)}};
            const int kind = o % 4;
            if (kind == 0 || kind == 1) {
                // For budget 1 and operation 0, im is 1 + 7 % 150 = 8 and the tractor 1 + 8 % 40 =
                // 9, which is also the tracnum of implement 8.
                const int im = 1 + (b * 7 + o) % z.implmnts;
                r["bdopimpl1"] = i(im);
                r["bdoptrac"] = i(1 + im % z.tractors);
                if (kind == 1)
                    r["bdopimpl2"] = i(1 + (im + 11) % z.implmnts);
            } else if (kind == 2) {
                r["bdopself"] = i(1 + (b + o) % z.selfpros);
            } else {
                r["bdsplabor"] = i(1 + (b + o) % z.labor);
                r["bdsplabiq"] = "0.75";
            }
            for (int k = 1; k <= 6; ++k) {
                // Slots run from 1 to 240 within a budget. Without a pool they differ only while
                // opinputs is at least 240. With a pool of 8, slots 1 and 9 both give pick 1,
                // which for budget 1 is input 1 + 14 % 300 = 15.
                const int slot = o * 6 + k;
                const int pick = z.inputPool > 0 ? slot % z.inputPool : slot;
                r["bdop" + i(k) + "oi"] = i(1 + (b * 13 + pick) % z.opinputs);
                r["bdop" + i(k) + "oiq"] = s(0.5 + k);
            }
            bbud.push_back(r);
        }
        // The month is padded with a fixed zero, which fits months 7 to 9 only, so a fourth
        // product would need another date rule.
        for (int p = 0; p < 3; ++p)
            cbud.push_back({{"budid", key},
                            {"bdpddate", "2024" + std::string("0") + i(7 + p) + "01"},
                            {"bdpdnum", i(1 + (b + p) % z.products)},
                            {"bdpdquan", s(50 + 10.0 * p)}});
        // clang-format off
        for (int d = 0; d < 2; ++d)
            dbud.push_back({{"budid", key}, {"bdopdate", "20240301"}, {"bdopodi", i(1 + (b + d) % z.durinv)},
                            {"bdoptimes", "100"}, {"bdopbudus", "160"}, {"bdopdate1", "20240601"},
                            {"bdopodiq1", "2"}, {"bdopdate2", "20240701"}, {"bdopodiq2", "3"}, {"appl1", "5"}});
        // clang-format on
    }
    write_dbf(dir / "abud.dbf", layout("abud"), abud);
    write_dbf(dir / "bbud.dbf", layout("bbud"), bbud);
    write_dbf(dir / "cbud.dbf", layout("cbud"), cbud);
    write_dbf(dir / "dbud.dbf", layout("dbud"), dbud);
    // No row is added to ebud, so its file holds the header, the descriptors and the end mark
    // alone.
    write_dbf(dir / "ebud.dbf", layout("ebud"), ebud);
}

} // namespace tavo::bench
