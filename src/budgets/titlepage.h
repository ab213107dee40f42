// The Title page of the budget editor (page "title"): the `abud` row of the
// budget on which the window's budget cursor stands, its type with the type
// rule that enables the other pages, the two month checks and the four
// residual item pickers.
#pragma once

#include "budgets/budgetform.h"

#include <QObject>

#include <memory>
#include <string>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QWidget;

namespace tavo {

class FieldBinder;

class TitlePage : public QObject {
public:
    TitlePage(BudgetForm& form, AppContext& ctx, BudEditorState& es);
    ~TitlePage() override;

    QWidget* widget() const { return page_; }
    FieldBinder& binder() const { return *b_; }

    // Shows the budget the cursor stands on and applies the type rule (with
    // its exception when the editor opens).
    void show(bool opening = false);
    // A click on the tab: the current budget shown, else the first.
    void enter();
    // The key of the budget shown, four blanks when none.
    std::string shownKey() const;

private:
    void act(const QString& what);
    void spin(int steps);
    void applyTypeRule(bool opening);
    bool monthCheck(const std::string& field, const std::string& text);

    BudgetForm& form_;
    AppContext& ctx_;
    BudgetTables t_; // a copy of the window's: the same open tables
    BudEditorState& es_;
    RecordCursor& cur_;
    QWidget* page_ = nullptr;
    std::unique_ptr<FieldBinder> b_;
    QLabel* budid_ = nullptr;
    QLineEdit* title1_ = nullptr;
    QLineEdit* bcfm_ = nullptr;
    QButtonGroup* type_ = nullptr;
    std::string refusing_; // month field whose refusal is taking the focus back
};

} // namespace tavo
