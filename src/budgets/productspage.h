// The Products page of the budget editor (page "products"): the `cbud` rows
// of the current budget, each a product sold on a date, its quantity per
// budget unit.
#pragma once

#include "budgets/childpage.h"

namespace tavo {

class ProductsPage : public ChildPage {
public:
    ProductsPage(BudgetForm& form, AppContext& ctx, BudEditorState& es);
};

} // namespace tavo
