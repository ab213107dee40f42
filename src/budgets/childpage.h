// What pages 2 to 5 of the budget editor share: each edits the rows of one
// child table that belong to the current budget (`curbud`), one row at a
// time, in date order (the page view). The base holds the page view and the
// mechanics over it: page load, the budget spinner, the record bar (Top,
// Previous, Next, Bottom, Add, Delete, Browse, Exit), the record counter,
// "OK" (Apply To More Budgets) and the building blocks of the pages.
#pragma once

#include "budgets/budgetform.h"
#include "budgets/core/budcore.h"
#include "budgets/core/budutil.h"
#include "inputs/browsegrid.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tavo {

class DateField;
class FieldBinder;

class ChildPage : public QObject {
public:
    ~ChildPage() override;

    QWidget* widget() const { return w_; }
    FieldBinder& binder() const { return *b_; }
    // The page's date and, on Single Durables, its application dates.
    std::vector<DateField*> dates() const;

    // Writes what is being typed on the page; false when refused. While the
    // shell closes the editor nothing is refused.
    bool commit();
    // The page becomes active (its tab, the spinner): the page's own
    // preparation, then the page load.
    void enter();

protected:
    // What tells the pages apart beyond their fields.
    struct Spec {
        BudPage page;
        const char* name;             // object name of the page widget
        std::shared_ptr<Table> table; // the page's child table
        const char* deleteTitle;      // title of the Delete question
        const char* browseTitle;      // window title of the Browse list
        int BudEditorState::*counter; // the counter's position in the editor state
    };
    ChildPage(BudgetForm& form, AppContext& ctx, BudEditorState& es, const Spec& spec);

    // Runs before enter() loads the page.
    virtual void entering() {}
    // Runs after show() has shown the row: the page's own enabling.
    virtual void shown() {}

    // Page load: counter 0 of 0, `wantedbud`, header, page view for `curbud`
    // and its first row shown.
    void load();
    // Shows the row of the page view that is current, with the counter.
    void show();
    void redisplay();
    void act(const QString& what);
    void spin(int steps);
    // "OK" of pages 3 to 5: Apply To More Budgets for the row on screen,
    // then the page loaded again for the current budget.
    void apply(const char* which);
    // "Clear" of a picker on pages 4 and 5.
    void clear(const std::vector<std::string>& fields);
    // The reciprocal unit counts of pages 4 and 5.
    void reciprocalLeave(const char* left, const char* other, bool changed);

    // The blocks that pages 2 to 5 share: header, date, counter, apply, the
    // record bar; the unit pair of pages 4 and 5.
    void buildHeader(QWidget* page, QGridLayout* g, int& row, const char* budidName, int span);
    QLineEdit* buildDate(QWidget* page, QGridLayout* g, int& row, const char* field, const QString& label,
                         int noteSpan);
    void buildUnitPair(QWidget* page, QGridLayout* g, int& row, const QString& usHead, const QString& vsHead,
                       const QString& usName, const QString& vsText);
    void buildCounter(QWidget* page, QGridLayout* g, int row, const char* recnoName, int span);
    QPushButton* buildApply(QWidget* page, QGridLayout* g, int row, int col, int span,
                            std::function<void()> ok);
    void buildBar(QWidget* page, QGridLayout* g, int row);
    // A label that shows the budget's unit (the page load fills each one):
    // the first named "bud_unit", the next "bud_unit_1", "bud_unit_2"...
    QLabel* budUnit(QWidget* page);

    BudgetForm& form_;
    AppContext& ctx_;
    BudgetTables t_; // a copy of the window's: the same open tables
    BudEditorState& es_;
    const BudPage page_;
    const std::shared_ptr<Table> table_;
    PageView view_;
    std::unique_ptr<FieldBinder> b_;
    QWidget* const w_;
    DateField* date_ = nullptr;
    QLabel* budid_ = nullptr;
    QLabel* title1_ = nullptr;
    QLabel* title2_ = nullptr;
    std::vector<QLabel*> units_;
    QLabel* recno_ = nullptr;
    QLabel* recnos_ = nullptr;
    const std::string deleteTitle_;
    const QString browseTitle_;
    std::vector<BrowseColumn> columns_;
    std::vector<DateField*> moreDates_; // the application dates of page 4
    int* const counter_;
};

} // namespace tavo
