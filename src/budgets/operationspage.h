// The Operations page of the budget editor (page "operations"): the `bbud`
// rows of the current budget, each an operation performed on a date with its
// implements, tractor or self-propelled machine, special labor and six
// operating inputs, each input chosen through its category. "OK" applies the
// row on screen to more budgets.
#pragma once

#include "budgets/childpage.h"

class QPushButton;

namespace tavo {

class Picker;

class OperationsPage : public ChildPage {
public:
    OperationsPage(BudgetForm& form, AppContext& ctx, BudEditorState& es);

protected:
    void shown() override;

private:
    struct Sources;
    Sources sources();
    // The blocks of the page, top to bottom.
    void buildTimes(QGridLayout* g, int& row);
    Picker* pickRow(QGridLayout* g, int& row, const std::string& field, const QString& label,
                    std::shared_ptr<Order> order, std::vector<std::string> cols,
                    std::shared_ptr<Table> target, const char* sizeName);
    QPushButton* clearRef(const std::string& field);
    void buildMachines(QGridLayout* g, int& row, const Sources& src);
    void hookMachines();
    void buildInputs(QGridLayout* g, int& row, const Sources& src);
    void buildInput(QGridLayout* g, int row, int i, const Sources& src);
    // The tractor and second implement enabled as the row's implements allow.
    void enabling();
    void category(int line, int catRec, const QString& name);
    void showCategories();
    void clearField(const std::string& field);

    Picker* cats_[6] = {};
    QPushButton* ok_ = nullptr;
    std::shared_ptr<Table> opinputs_, opincats_, implmnts_, tractors_;
    std::shared_ptr<Order> opinOrder_;
    QString opcat_;
};

} // namespace tavo
