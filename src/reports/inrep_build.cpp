// Building the input reports: the values from param, the tables of the work
// areas, the order of building and the layout of a run.
#include "reports/inrep_detail.h"
#include "reports/inrep_print.h"

#include "datasets/numtext.h"
#include "datasets/workareas.h"
#include "reports/reportlines.h"

#include <array>
#include <stdexcept>

namespace tavo {

AppxValues appx_values(const Table& param) {
    AppxValues v;
    if (param.recCount() < 1)
        return v;
    v.prdi = inrep::num(param, 1, "diefuel");
    v.prel = inrep::num(param, 1, "elec");
    v.prgas = inrep::num(param, 1, "gas");
    v.prlpg = inrep::num(param, 1, "lpgas");
    v.prnat = inrep::num(param, 1, "natgas");
    v.intint = inrep::num(param, 1, "itint"); // a percent here
    v.locat = rtrim(inrep::text(param, 1, "location"));
    return v;
}

AppxData appx_data(const WorkAreas& wa) {
    auto at = [&wa](int n, const char* name) {
        auto t = wa.at(n);
        if (!t)
            throw DbfError(std::string(name) + ".dbf", "table is not open");
        return t;
    };
    AppxData d;
    d.param = at(area::param, "param");
    d.labor = at(area::labor, "labor");
    d.tractors = at(area::tractors, "tractors");
    d.selfpros = at(area::selfpros, "selfpros");
    d.implmnts = at(area::implmnts, "implmnts");
    d.durinv = at(area::durinv, "durinv");
    d.opnames = at(area::opnames, "opnames");
    d.opincats = at(area::opincats, "opincats");
    d.opinputs = at(area::opinputs, "opinputs");
    d.residual = at(area::residual, "residual");
    d.products = at(area::products, "products");
    d.tractorsOrder = wa.order(area::tractors);
    d.selfprosOrder = wa.order(area::selfpros);
    d.implmntsOrder = wa.order(area::implmnts);
    d.durinvOrder = wa.order(area::durinv);
    d.opnamesOrder = wa.order(area::opnames);
    d.opincatsOrder = wa.order(area::opincats);
    d.opinputsOrder = wa.order(area::opinputs);
    d.residualOrder = wa.order(area::residual);
    d.productsOrder = wa.order(area::products);
    d.values = appx_values(*d.param);
    return d;
}

std::vector<int> appx_listed(const Table& t, const Order* order, const char* flag) {
    std::vector<int> recs;
    if (order && order->table().get() == &t) {
        for (int rec : order->recs())
            if (!t.deleted(rec))
                recs.push_back(rec);
    } else {
        recs = t.scan(false);
    }
    if (!flag)
        return recs;
    if (!t.hasField(flag))
        return {};
    std::vector<int> shown;
    shown.reserve(recs.size());
    // The display flag works as a filter for the length of the report: only
    // "Y" rows are listed ("N", blank or anything else is left out).
    for (int rec : recs)
        if (upper(trim(t.str(rec, flag))) == "Y")
            shown.push_back(rec);
    return shown;
}

void print_appx_row(int row, DeviceFile& dev, const AppxData& d, int tn) {
    using Printer = void (*)(DeviceFile&, LinePrinter&, const AppxData&);
    static constexpr std::array<Printer, 11> printers = {paramapx, laborapx, tracapx,    selfapx,
                                                         implapx,  odurapx,  opnamesapx, opcatapx,
                                                         opinapx,  residapx, prodapx};
    if (row < 1 || row > 11)
        throw std::out_of_range("input report row " + std::to_string(row));
    LinePrinter lp;
    lp.tn = tn;
    lp.locat = d.values.locat;
    printers[static_cast<size_t>(row - 1)](dev, lp, d);
}

namespace {

// whichappx rows in the order the reports are built, and in the order that
// decides the layout of a run.
constexpr std::array<int, 11> build_order = {1, 2, 4, 3, 5, 9, 6, 8, 11, 10, 7};
constexpr std::array<int, 11> layout_order = {1, 4, 3, 5, 9, 6, 8, 11, 10, 2, 7};

} // namespace

std::vector<int> appx_build_rows(const AppxTabs& t) {
    std::vector<int> rows;
    for (int r : build_order)
        if (t.row(r) > 0)
            rows.push_back(r);
    return rows;
}

std::string appx_layout(const AppxTabs& t) {
    std::string layout;
    for (int r : layout_order)
        if (t.row(r) > 0)
            layout = input_report_tables[static_cast<size_t>(r - 1)];
    return layout;
}

std::vector<std::string> prntappxout(const AppxTabs& t, const AppxData& d, const AppState& st,
                                     WorkAreas& wa) {
    AppxData data = d;
    data.values = appx_values(inrep::need(d.param, "param"));
    std::vector<std::string> loaded;
    for (int r : appx_build_rows(t)) {
        DeviceFile dev;
        print_appx_row(r, dev, data, t.row(r));
        const std::string name = input_report_tables[static_cast<size_t>(r - 1)];
        load_device_file(dev, st, wa, name);
        loaded.push_back(name);
    }
    return loaded;
}

std::string appx_run(const AppState& st, WorkAreas& wa) {
    auto sel = wa.at(area::whichappx);
    if (!sel)
        throw DbfError("whichappx.dbf", "table is not open");
    AppxTabs t;
    prntappx(*sel, t);
    if (t.sum() == 0)
        return {};
    const auto loaded = prntappxout(t, appx_data(wa), st, wa);
    const std::string layout = appx_layout(t);
    // The output step prints the table in area 25: make it the layout's, also
    // when the marks chose several reports and another was built last.
    if (loaded.empty() || loaded.back() != layout) {
        wa.open(area::reportlines, work_table(st, layout));
        wa.current = area::reportlines;
    }
    return layout;
}

} // namespace tavo
