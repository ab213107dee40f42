// The table of what each command opens.
#include "app/core/command_opens.h"

#include <array>
#include <stdexcept>
#include <string>

namespace tavo {

namespace {

using K = TableKind;
using O = TableOpen;

// One input table opened for a browse/undelete form: deleted rows shown,
// physical order unless `order` says otherwise.
TableOpen browsed(int area, const char* name, O::OrderKind order = O::Physical) {
    // The last value, true, sets these entries apart from the editors' entries further down, which
    // leave it at its default: an undelete form has to show the rows marked deleted to bring them
    // back. The area is a parameter because a table need not have the same one everywhere; opnames
    // is browsed in area::opnames_browse but edited in area::opnames.
    return {area, K::Input, name, order, true};
}

// The five budget tables as the budget utilities open them: the budgets by
// key, their rows in physical order.
std::vector<TableOpen> budget_set() {
    // Only abud names an order; the other four leave theirs to TableOpen's default. CopyBudgets
    // and IncreaseDatesOneYear share this list, while the Budgets entry spells out the same five
    // tables itself because its input tables follow them, so a change here does not reach that
    // entry.
    return {{area::abud, K::Budget, "abud", O::Key},
            {area::bbud, K::Budget, "bbud"},
            {area::cbud, K::Budget, "cbud"},
            {area::dbud, K::Budget, "dbud"},
            {area::ebud, K::Budget, "ebud"}};
}

CommandOpens tables(CommandId id, std::vector<TableOpen> list, int current) {
    return {id, std::move(list), current};
}
CommandOpens shared(CommandId id, void (*opener)(const AppState&, WorkAreas&)) { return {id, {}, 0, opener}; }
CommandOpens closes(CommandId id) { return {id, {}, 0, nullptr, true}; }
CommandOpens none(CommandId id) { return {id, {}}; }

using Entries = std::array<CommandOpens, command_id_count>;

// In the order of the enum, so that an id is its entry's index.
Entries make_entries() {
    using C = CommandId;
    return {{
        none(C::Open),
        none(C::Close),
        none(C::CreateNew),
        closes(C::SaveAs),
        none(C::Combine),
        closes(C::Delete),
        closes(C::ImportV5),

        tables(C::UniversalParameters, {{area::param, K::Input, "param"}}, area::param),
        tables(C::Labor, {{area::labor, K::Input, "labor"}}, area::labor),
        tables(C::TractorsHarvesters,
               {{area::param, K::Input, "param"},
                {area::labor, K::Input, "labor"},
                {area::tractors, K::Input, "tractors", O::NameSize},
                {area::costhour, K::Work, "traccost"}},
               area::tractors),
        tables(C::SelfPropelledMachines,
               {{area::labor, K::Input, "labor"},
                {area::costhour, K::Work, "selfcost"},
                {area::param, K::Input, "param"},
                {area::selfpros, K::Input, "selfpros", O::NameSize}},
               area::selfpros),
        tables(C::Implements,
               {{area::labor, K::Input, "labor"},
                {area::param, K::Input, "param"},
                {area::implmnts, K::Input, "implmnts", O::NameSize},
                {area::tractors, K::Input, "tractors", O::NameSize},
                {area::costhour, K::Work, "implcost"}},
               area::implmnts),
        tables(C::SingleDurableInputs,
               {{area::labor, K::Input, "labor"}, {area::durinv, K::Input, "durinv", O::NameUnit}},
               area::durinv),
        tables(C::OperationActivityNames, {{area::opnames, K::Input, "opnames", O::Name}}, area::opnames),
        tables(C::OperatingInputCategories, {{area::opincats, K::Input, "opincats", O::Name}},
               area::opincats),
        tables(C::OperatingInputs,
               {{area::opincats, K::Input, "opincats", O::Name},
                {area::opinputs, K::Input, "opinputs", O::Category}},
               area::opinputs),
        tables(C::Residuals, {{area::residual, K::Input, "residual", O::Name}}, area::residual),
        tables(C::Products, {{area::products, K::Input, "products", O::Name}}, area::products),

        tables(C::Budgets,
               {{area::abud, K::Budget, "abud", O::Key},
                {area::bbud, K::Budget, "bbud"},
                {area::cbud, K::Budget, "cbud"},
                {area::dbud, K::Budget, "dbud"},
                {area::ebud, K::Budget, "ebud"},
                {area::residual, K::Input, "residual", O::Name},
                {area::products, K::Input, "products", O::Name},
                {area::implmnts, K::Input, "implmnts", O::NameSize},
                {area::tractors, K::Input, "tractors", O::NameSize},
                {area::selfpros, K::Input, "selfpros", O::NameSize},
                {area::durinv, K::Input, "durinv", O::NameUnit},
                {area::opincats, K::Input, "opincats", O::Name},
                {area::opinputs, K::Input, "opinputs", O::Category},
                {area::opnames, K::Input, "opnames", O::Name},
                {area::labor, K::Input, "labor"}},
               area::abud),
        tables(C::WholeFarm, {{area::abud, K::Budget, "abud", O::Key}}, area::abud),

        tables(C::BudgetReports,
               {{area::abud, K::Budget, "abud", O::Key}, {area::whichtab, K::Work, "whichtab"}},
               area::whichtab),
        shared(C::WholeFarmReports, open_all),
        shared(C::BudgetLists, open_all),
        shared(C::InputReports, open_appx),
        shared(C::InputLists, open_inp),

        tables(C::CopyBudgets, budget_set(), area::ebud),
        tables(C::RenumberBudgets, {{area::abud, K::Budget, "abud", O::Key}}, area::abud),
        tables(C::IncreaseDatesOneYear, budget_set(), area::ebud),
        tables(C::BudgetReportOrder, {{area::whichtab_order, K::Work, "whichtab"}}, area::whichtab_order),
        tables(C::WholeFarmReportOrder, {{area::whichwftab_order, K::Work, "whichwftab"}},
               area::whichwftab_order),
        tables(C::InputReportOrder, {{area::whichappx_order, K::Work, "whichappx"}}, area::whichappx_order),

        tables(C::BrowseLabor, {browsed(area::labor, "labor")}, area::labor),
        tables(C::BrowseTractors, {browsed(area::tractors, "tractors")}, area::tractors),
        tables(C::BrowseSelfPropelled, {browsed(area::selfpros, "selfpros")}, area::selfpros),
        // The implements name their tractors, so the tractors come too.
        tables(C::BrowseImplements,
               {browsed(area::tractors, "tractors"), browsed(area::implmnts, "implmnts")}, area::implmnts),
        tables(C::BrowseDurableInputs, {browsed(area::durinv, "durinv")}, area::durinv),
        tables(C::BrowseOperationNames, {browsed(area::opnames_browse, "opnames", O::Name)},
               area::opnames_browse),
        tables(C::BrowseInputCategories, {browsed(area::opincats, "opincats")}, area::opincats),
        // The categories first: an older opinputs gets its category names
        // from them.
        tables(C::BrowseOperatingInputs,
               {browsed(area::opincats, "opincats"), browsed(area::opinputs, "opinputs")}, area::opinputs),
        tables(C::BrowseResiduals, {browsed(area::residual, "residual")}, area::residual),
        tables(C::BrowseProducts, {browsed(area::products, "products")}, area::products),

        tables(C::Options, {{area::options, K::Work, "options"}}, area::options),
        none(C::About),
        none(C::Help),
        none(C::Exit),
    }};
}

} // namespace

const CommandOpens& command_opens(CommandId id) {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and later calls only index.
    static const Entries table = make_entries();
    const int n = static_cast<int>(id);
    // The range is tested first because the third test already indexes the table. That third test
    // catches entries out of step with the enum: Combine is 4 and Delete 5, so with their entries
    // swapped, asking for Combine would find Delete's id and throw instead of closing the areas.
    if (n < 0 || n >= command_id_count || table[static_cast<size_t>(n)].id != id)
        throw std::logic_error("no opener for command id " + std::to_string(n));
    return table[static_cast<size_t>(n)];
}

void open_for_command(const AppState& st, WorkAreas& wa, CommandId id) {
    // The lookup comes before anything is done to `wa`, so an id without an entry throws with the
    // areas untouched.
    const CommandOpens& c = command_opens(id);
    if (c.closeAll) {
        wa.closeAll();
        return;
    }
    if (c.opener) {
        c.opener(st, wa);
        return;
    }
    if (c.tables.empty())
        return; // the command opens no table
    // The list goes over whole and in the order written, which BrowseOperatingInputs relies on.
    run_opens(st, wa, c.tables, c.current);
}

} // namespace tavo
