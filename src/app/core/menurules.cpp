#include "app/core/menurules.h"

namespace tavo {

MenuEnables menu_enables(const AppState& st) {
    const bool inp = st.inputOpen();
    const bool bud = st.budgetOpen();
    const bool editor = st.budgetEditorOpen();

    MenuEnables e;
    e.files = !editor;
    // The input editors reopen their own tables, so Inputs stays usable while
    // the budget editor is up.
    e.inputs = inp;
    e.budgets = inp && bud && !editor;
    e.wholefarm = bud && !editor;
    e.reports = inp && bud && !editor;
    e.utilities = inp && bud && !editor;
    e.options = e.about = e.help = e.exit = true;

    e.close = inp || bud;
    e.saveas = inp || bud;
    e.saveas_input = inp;
    e.saveas_budget = bud;
    return e;
}

} // namespace tavo
