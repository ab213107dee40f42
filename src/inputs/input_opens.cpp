#include "inputs/input_opens.h"

#include <stdexcept>
#include <string_view>

namespace tavo {

namespace {

struct OpensOf {
    std::string_view name;
    CommandId id;
};

constexpr OpensOf editors[] = {
    {"param", CommandId::UniversalParameters},
    {"labor", CommandId::Labor},
    {"tractors", CommandId::TractorsHarvesters},
    {"selfpros", CommandId::SelfPropelledMachines},
    {"implmnts", CommandId::Implements},
    {"durableinv", CommandId::SingleDurableInputs},
    {"opnames", CommandId::OperationActivityNames},
    {"opincats", CommandId::OperatingInputCategories},
    {"opinputs", CommandId::OperatingInputs},
    {"residual", CommandId::Residuals},
    {"products", CommandId::Products},
};

constexpr OpensOf browse_bars[] = {
    {"Labor", CommandId::BrowseLabor},
    {"Tractors/Harvesters", CommandId::BrowseTractors},
    {"Self Propelled", CommandId::BrowseSelfPropelled},
    {"Implements", CommandId::BrowseImplements},
    {"Single Durable Inputs", CommandId::BrowseDurableInputs},
    {"Operation/Activity Names", CommandId::BrowseOperationNames},
    {"Input Categories", CommandId::BrowseInputCategories},
    {"Operating Inputs", CommandId::BrowseOperatingInputs},
    {"Residuals", CommandId::BrowseResiduals},
    {"Products", CommandId::BrowseProducts},
};

// A name missing here is a fault of the program, not of the data.
template <size_t N> CommandId find(const OpensOf (&list)[N], const std::string& name, const char* what) {
    for (const auto& o : list)
        if (o.name == name)
            return o.id;
    throw std::logic_error(std::string("no opener for the ") + what + " " + name);
}

} // namespace

CommandId editor_opens(const std::string& form) { return find(editors, form, "input form"); }
CommandId browse_opens(const std::string& bar) { return find(browse_bars, bar, "browse bar"); }

} // namespace tavo
