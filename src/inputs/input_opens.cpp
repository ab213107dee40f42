#include "inputs/input_opens.h"

#include "datasets/inputtables.h"

#include <iterator>
#include <stdexcept>

namespace tavo {

namespace {

struct InputCommands {
    CommandId editor;
    CommandId browse; // CommandId::count: the table has no browse form
};

// Row k holds the commands of input_tables[k].
constexpr InputCommands commands[] = {
    {CommandId::UniversalParameters, CommandId::count},
    {CommandId::Labor, CommandId::BrowseLabor},
    {CommandId::TractorsHarvesters, CommandId::BrowseTractors},
    {CommandId::SelfPropelledMachines, CommandId::BrowseSelfPropelled},
    {CommandId::Implements, CommandId::BrowseImplements},
    {CommandId::SingleDurableInputs, CommandId::BrowseDurableInputs},
    {CommandId::OperationActivityNames, CommandId::BrowseOperationNames},
    {CommandId::OperatingInputCategories, CommandId::BrowseInputCategories},
    {CommandId::OperatingInputs, CommandId::BrowseOperatingInputs},
    {CommandId::Residuals, CommandId::BrowseResiduals},
    {CommandId::Products, CommandId::BrowseProducts},
};
static_assert(std::size(commands) == input_tables.size());

// A name missing here is a fault of the program, not of the data.
const InputCommands& commands_of(const InputTableDef* t, const std::string& name, const char* what) {
    if (!t)
        throw std::logic_error(std::string("no opener for the ") + what + " " + name);
    return commands[t - input_tables.data()];
}

} // namespace

CommandId editor_opens(const std::string& form) {
    return commands_of(input_table_of_form(form), form, "input form").editor;
}

CommandId browse_opens(const std::string& bar) {
    return commands_of(input_table_of_browse_bar(bar), bar, "browse bar").browse;
}

} // namespace tavo
