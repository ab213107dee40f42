// The Durable Budgets page of the budget editor (page "durbudgets"): the
// `ebud` rows of the current budget, each a link to a durable input budget
// with its share, its calculation method, the capital recovery period and
// the reciprocal unit counts. "OK" applies the row on screen to more
// budgets.
#pragma once

#include "budgets/childpage.h"

#include <vector>

class QButtonGroup;
class QPushButton;

namespace tavo {

class Picker;

class DurBudgetsPage : public ChildPage {
public:
    DurBudgetsPage(BudgetForm& form, AppContext& ctx, BudEditorState& es);

protected:
    // The list of durable input budgets is built each time the page becomes
    // active.
    void entering() override;
    void shown() override;

private:
    // The blocks of the page, top to bottom.
    void buildDateLeave(QGridLayout* g, int& row);
    void buildDurBudget(QGridLayout* g, int& row);
    void buildShare(QGridLayout* g, int& row);
    void buildMethod(QGridLayout* g, int& row);
    void buildOperation(QGridLayout* g, int& row, std::shared_ptr<Order> opnOrder,
                        std::shared_ptr<Table> opnames);
    void buildList();
    void enabling();
    void methodChosen(int method);

    QPushButton* ok_ = nullptr;
    Picker* durbud_ = nullptr;
    QButtonGroup* method_ = nullptr;
    std::vector<DurBudEntry> list_; // the list of durable input budgets
};

} // namespace tavo
