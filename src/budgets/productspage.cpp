/*
 * Lays out the Products page in its constructor and hands the record handling to ChildPage, which
 * receives the cbud table and the member that holds the page's record number. A product is stored
 * as a reference in bdpdnum; the picker text and the unit label are both looked up through it in
 * the products table.
 */
#include "budgets/productspage.h"

#include "budgets/pagekit.h"
#include "datasets/workareas.h"
#include "inputs/editorwindow.h"
#include "inputs/fieldbinder.h"
#include "inputs/picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace tavo {

using namespace pagekit;

ProductsPage::ProductsPage(BudgetForm& form, AppContext& ctx, BudEditorState& es)
    : ChildPage(form, ctx, es,
                {BudPage::Products, "products", form.tables().cbud, "DELETE PRODUCT", "Products",
                 &BudEditorState::prod_recno}) {
    columns_ = {{"budid", "BudID", 0, true},
                {"bdpddate", "Date"},
                {"bdpdnum", "Prod Num"},
                {"bdpdquan", "Quant"}};
    QWidget* page = w_;
    auto cbud = t_.cbud;
    auto products = need_table(ctx_.areas, area::products, "products");
    auto prodOrder = orderOf(ctx_.areas, area::products, "products", keys::upper({"name"}));

    auto* g = new QGridLayout(page);
    int row = 0;
    buildHeader(page, g, row, "prod_budid", 3);
    buildDate(page, g, row, "bdpddate", "Date Sold ", 1);

    Picker* p = picker(page, "bdpdnum");
    p->setRows(table_rows(prodOrder, {"name"}));
    b_->bindPicker(p, "bdpdnum", refshow(cbud, "bdpdnum", products));
    // The unit beside the quantity is read through the same reference, so a new product can change
    // it too.
    b_->onPick("bdpdnum", [this](const PickRow&) { redisplay(); });
    g->addWidget(caption(page, "Product Item ", p), row, 0);
    g->addWidget(p, row++, 1, 1, 2);

    QLineEdit* quan = edit(page, "bdpdquan");
    b_->bindLine(quan, "bdpdquan");
    quan->setMaximumWidth(120);
    auto* unit = text(page, "", "prod_unit");
    b_->bindShow(unit, refshow(cbud, "bdpdnum", products, "unit"));
    QLabel* budunit = budUnit(page);
    g->addWidget(caption(page, "Quantity Sold", quan), row, 0);
    g->addWidget(quan, row, 1);
    // The three labels read as one phrase after the quantity: a unit of "cwt" and a budget unit of
    // "acre" give "cwt per acre".
    auto* per = new QHBoxLayout;
    per->addWidget(unit);
    per->addWidget(text(page, "per"));
    per->addWidget(budunit);
    per->addStretch();
    g->addLayout(per, row++, 2, 1, 2);

    buildCounter(page, g, row++, "prod_recno", -1);
    g->setRowStretch(row++, 1);
    buildBar(page, g, row);
}

} // namespace tavo
