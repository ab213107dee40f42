// The Single Durables page of the budget editor (page "durables"): the
// `dbud` rows of the current budget, each a single durable allocated to the
// budget on a date, its fixed cost share, the reciprocal unit counts and up
// to eight dated applications. "OK" applies the row on screen to more
// budgets.
#pragma once

#include "budgets/childpage.h"

class QPushButton;

namespace tavo {

class DurablesPage : public ChildPage {
public:
    DurablesPage(BudgetForm& form, AppContext& ctx, BudEditorState& es);

protected:
    void shown() override;

private:
    // The blocks of the page, top to bottom.
    void buildDurable(QGridLayout* g, int& row, std::shared_ptr<Order> durOrder);
    void buildFixed(QGridLayout* g, int& row);
    void buildDirect(QGridLayout* g, int& row, std::shared_ptr<Order> opnOrder,
                     std::shared_ptr<Table> opnames);
    void buildApplication(QGridLayout* g, int row, int k, std::shared_ptr<Order> opnOrder,
                          std::shared_ptr<Table> opnames);
    QLabel* durUnit();

    QPushButton* ok_ = nullptr;
    std::shared_ptr<Table> durinv_;
    int ums_ = 0; // the durable unit labels made so far
};

} // namespace tavo
