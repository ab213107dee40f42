/*
 * Builds the windows that edit the single input tables. For each form a function fills an
 * EditorDef with captions, help topic and field rows, and an EditorWindow subclass adds what the
 * rows cannot express: a first record, default values, a delete veto or a linked display.
 * make_input_editor ties these together: it takes the table and an order from the work areas,
 * constructs the matching editor and passes it through start_editor. The tables must already be
 * open in their areas by then, which the command that calls it sees to.
 */
#include "inputs/input_editors.h"

#include "inputs/inputgrids.h"
#include "inputs/machine_editors.h"

#include "app/common/msgbox.h"
#include "datasets/inputtables.h"
#include "datasets/numtext.h"
#include "datasets/workareas.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace tavo {

namespace {

const QString price_unit = "$/unit of measure";

// ---------------------------------------------------------------- param

EditorDef param_def() {
    EditorDef s;
    s.form = "param";
    s.caption = "PARAMETERS";
    s.heading = "Universal Parameters";
    s.help = help_topic::universal_parameters;
    // The form works on record 1 alone, so it goes without the record bar and sets no delete title
    // or browse columns.
    s.recordBar = false;
    s.fields = {
        {"diefuel", "Diesel Fuel Price ", Entry::Mask, 8, "$/gallon"},
        {"elec", "Electricity Price ", Entry::Mask, 8, "$/killowattt hour"},
        {"gas", "Gasoline Price", Entry::Mask, 8, "$/gallon"},
        {"lpgas", "LP Gas Price ", Entry::Mask, 8, "$/gallon"},
        {"natgas", "Natural Gas Price ", Entry::Mask, 8, "$/thousand cubic feet"},
        {"stint", "Short Term Interest Rate ", Entry::Mask, 8, "percent"},
        {"itint", "Intermediate Int Rate ", Entry::Mask, 8, "percent"},
        {"location", "Budget Title Extension", Entry::Mask, 30},
        {"comment", "Footnote for Budget Reports", Entry::Text},
    };
    return s;
}

class ParamEditor : public EditorWindow {
public:
    using EditorWindow::EditorWindow;

protected:
    // The one record: appended when the table has none; readers use record 1.
    void opening() override {
        // This comes before go(1) because an empty table has no record 1 to go to. A table that
        // already has records gets none added.
        if (table()->recCount() == 0)
            table()->appendBlank();
        cursor().go(1);
    }
};

// ---------------------------------------------------------------- labor

EditorDef labor_def() {
    EditorDef s;
    s.form = "labor";
    s.caption = "Special Labor";
    s.heading = "Labor";
    s.help = help_topic::labor;
    s.deleteTitle = "DELETE LABOR";
    s.fields = {
        {"name", "Name/Type", Entry::Mask, 20},
        {"unit", "Unit of Measure", Entry::Mask, 6},
        {"price", "Wage Rate", Entry::Box, 0, "$ /"},
        {"comment", "Comment", Entry::Mask, 40},
        {"displab", "Appears in Input Report?", Entry::YesNo},
    };
    s.browseColumns = input_grid_columns("labor");
    return s;
}

// The price row ends in "$ /" and the constructor puts the unit right after it, so a record whose
// unit is "hour" reads as "$ / hour".
class LaborEditor : public EditorWindow {
public:
    LaborEditor(EditorDef s, std::shared_ptr<Table> t, std::shared_ptr<Order> o, QWidget* parent)
        : EditorWindow(std::move(s), std::move(t), std::move(o), parent) {
        // The wage rate reads as dollars per unit: a read-only copy of the unit.
        auto* copy = read_only_box(this, "unit_copy", 6);
        // The row is looked up by field name, so the copy stays beside the price when the field
        // list is reordered, but "price" must remain in the list.
        formLayout()->addWidget(copy, rowOf("price"), 3);
        // The lambda holds its own shared pointer to the table, which therefore lives as long as
        // the binder keeps the display function.
        auto tab = table();
        binder().bindShow(copy, [tab](int r) { return QString::fromStdString(tab->str(r, "unit")); });
        // Display values are read again only on a load, so without this the copy would go on
        // showing the old unit after an edit. The hook ignores its flag and redisplays on every
        // leave, changed or not.
        binder().onLeave("unit", [this](bool) { redisplay(); });
    }

protected:
    void addDefaults(int r) override {
        table()->setStr(r, "unit", "hour");
        table()->setStr(r, "displab", "Y");
    }
    // Record 1 is the default labour type that new machines refer to.
    bool deleteAllowed() override {
        // The test is on the record number, not on the name or the place in the order, so renaming
        // the record does not lift the protection.
        if (cursor().recno() == 1) {
            inform(this, "Cannot delete this record!", def().deleteTitle.toStdString(), MsgIcon::None);
            return false;
        }
        return true;
    }
};

// ---------------------------------------------------------------- names

EditorDef opnames_def() {
    EditorDef s;
    s.form = "opnames";
    s.caption = "Operation/Activity Names";
    s.heading = "Operation/Activity Names";
    s.help = help_topic::operation_names;
    s.deleteTitle = "DELETE OPERATION";
    s.fields = {{"name", "Name", Entry::Mask, 20}};
    s.browseColumns = input_grid_columns("opnames");
    // The title is read straight through the returned pointer, so this form name must keep its
    // entry in the input tables.
    s.browseTitle = QString::fromUtf8(input_table_of_form("opnames")->gridTitle);
    return s;
}

// The names entered here are the ones the category picker of the operating inputs offers.
EditorDef opincats_def() {
    EditorDef s;
    s.form = "opincats";
    s.caption = "Categories";
    s.heading = "Operating Input Categories";
    s.help = help_topic::operating_input_categories;
    s.deleteTitle = "DELETE CATEGORY";
    s.fields = {{"name", "Name", Entry::Mask, 20}};
    s.browseColumns = input_grid_columns("opincats");
    s.browseTitle = QString::fromUtf8(input_table_of_form("opincats")->gridTitle);
    return s;
}

// ---------------------------------------------------------------- opinputs

EditorDef opinputs_def() {
    EditorDef s;
    s.form = "opinputs";
    s.caption = "OPERATING  INPUTS";
    s.heading = "Operating Inputs";
    s.help = help_topic::operating_inputs;
    s.deleteTitle = "DELETE INPUT";
    s.fields = {
        {"name", "Name", Entry::Mask, 20},
        {"unit", "Unit of Measure", Entry::Mask, 6},
        {"price", "Price per Unit", Entry::Mask, 8},
        {"catnum", "Category ", Entry::Picker},
        {"costyld", "Cost Proportional  to Yield ?", Entry::YesNo},
        {"comment", "Comment", Entry::Mask, 40},
        {"dispopin", "Appears in Input Report?", Entry::YesNo},
    };
    s.browseColumns = input_grid_columns("opinputs");
    s.browseTitle = QString::fromUtf8(input_table_of_form("opinputs")->gridTitle);
    return s;
}

// An input refers to its category twice: catnum holds the reference to the category record,
// category a copy of its name. The form shows only catnum, so both places that set it, the pick
// hook and addDefaults, must write category as well, or the two drift apart.
class OpinputsEditor : public EditorWindow {
public:
    OpinputsEditor(EditorDef s, std::shared_ptr<Table> t, std::shared_ptr<Order> o,
                   std::shared_ptr<Table> cats, std::shared_ptr<Order> catOrder, QWidget* parent)
        : EditorWindow(std::move(s), std::move(t), std::move(o), parent), cats_(std::move(cats)),
          catOrder_(std::move(catOrder)) {
        // This relies on opinputs_def declaring catnum as Entry::Picker.
        auto* p = controlAs<Picker>("catnum");
        p->setRows(table_rows(catOrder_, {"name"}));
        // opcats: the name of the category that catnum names.
        binder().bindPicker(p, "catnum", ref_display(table(), "catnum", cats_));
        // The hook runs once the binder has stored the choice in catnum. Two tables are involved:
        // row.recno is a record of the category table, since the rows come from catOrder_, while
        // cursor().recno() is the input being edited.
        binder().onPick("catnum", [this](const PickRow& row) {
            // The name copy files the input under its category in the order.
            table()->setStr(cursor().recno(), "category", cats_->str(row.recno, "name"));
            redisplay();
        });
    }

protected:
    void addDefaults(int r) override {
        // 0 stands for "none found yet", which works because record numbers start at 1. Otherwise
        // the first category in name order is taken: with "Seed" in record 2 and "Fertilizer" in
        // record 4 the order lists 4, 2, so cat becomes 4.
        int cat = 0;
        if (cats_->recCount() >= 1) {
            const auto& recs = catOrder_->recs();
            if (!recs.empty())
                cat = recs.front();
        }
        // No category at all (or none that is not deleted): file it under "None".
        if (cat == 0) {
            // Adding an input can thus also add a record to the category table.
            cat = cats_->appendBlank();
            cats_->setStr(cat, "name", "None");
        }
        // By now cat is a real record on every path, so the reference and the name copy come from
        // the same category.
        table()->setStr(r, "catnum", reftext(cat));
        table()->setStr(r, "category", cats_->str(cat, "name"));
        table()->setStr(r, "dispopin", "Y");
    }

private:
    std::shared_ptr<Table> cats_;
    std::shared_ptr<Order> catOrder_;
};

// ---------------------------------------------------------------- residual

EditorDef residual_def() {
    // calnum takes one character, the number that leads one of the four captions below it: 3
    // points at pdirexp, the percent of direct expenses. Renumbering the captions would change
    // what the stored numbers tell the user.
    EditorDef s;
    s.form = "residual";
    s.caption = "RESIDUALS";
    s.heading = "Residual Cost Items";
    s.help = help_topic::residual_cost_items;
    s.deleteTitle = "DELETE RESIDUAL";
    s.fields = {
        {"name", "Name", Entry::Mask, 20},
        {"calnum", "Calculation Number Below", Entry::Mask, 1},
        {"costacre", "   1. Cost/Budget Unit ", Entry::Mask, 6, "Dollars"},
        {"pincome", "   2. Percent of Income", Entry::Mask, 6, "Percent"},
        {"pdirexp", "   3. Percent of Direct Expenses", Entry::Mask, 6, "Percent"},
        {"ptotexp", "   4. Percent of Total Expenses", Entry::Mask, 6, "Percent"},
        {"comment", "Comment", Entry::Box},
    };
    s.browseColumns = input_grid_columns("residual");
    s.browseTitle = QString::fromUtf8(input_table_of_form("residual")->gridTitle);
    return s;
}

// ---------------------------------------------------------------- products

EditorDef products_def() {
    EditorDef s;
    s.form = "products";
    s.caption = "PRODUCTS";
    s.heading = "Products";
    s.help = help_topic::products;
    s.deleteTitle = "DELETE PRODUCT";
    s.fields = {
        {"name", "Name", Entry::Mask, 20},
        {"unit", "Unit of Measure", Entry::Mask, 4},
        {"budprice", "Budget Price ", Entry::Mask, 8, price_unit},
        {"highprice", "High Price ", Entry::Mask, 8, price_unit},
        {"targprice", "Contract Price ", Entry::Mask, 8, price_unit},
        {"futrprice", "Futures Price", Entry::Mask, 8, price_unit},
        {"averprice", "Average Price ", Entry::Mask, 8, price_unit},
        {"loanprice", "Loan Rate ", Entry::Mask, 8, price_unit},
        {"lowprice", "Low Price .", Entry::Mask, 8, price_unit},
        {"comment", "Comment", Entry::Mask, 40},
        {"dispprod", "Appears in Input Report?", Entry::YesNo},
    };
    s.browseColumns = input_grid_columns("products");
    return s;
}

// Plain editor whose only addition is a list of field and text pairs written into each new record.
// With an empty list the new record is left as it was added.
class DefaultsEditor : public EditorWindow {
public:
    DefaultsEditor(EditorDef s, std::shared_ptr<Table> t, std::shared_ptr<Order> o, QWidget* parent,
                   std::vector<std::pair<std::string, std::string>> defaults)
        : EditorWindow(std::move(s), std::move(t), std::move(o), parent), defaults_(std::move(defaults)) {}

protected:
    void addDefaults(int r) override {
        for (auto& [f, v] : defaults_)
            table()->setStr(r, f, v);
    }

private:
    // Kept by value, because addDefaults needs the list long after the constructor's argument is
    // gone.
    std::vector<std::pair<std::string, std::string>> defaults_;
};

} // namespace

// Returns the title under which the form's command is registered, or nullptr for a form not in the
// input tables. The text belongs to the table definition, so the caller must not free it.
const char* input_command_of(const std::string& form) {
    const InputTableDef* t = input_table_of_form(form);
    return t ? t->title : nullptr;
}

// Returns nullptr for a form it does not know, so callers test the result before showing it.
EditorWindow* make_input_editor(const std::string& form, WorkAreas& wa, QWidget* parent) {
    // These four forms are handed over before the lookup below and do not pass through the
    // start_editor call at the end.
    if (form == "tractors" || form == "selfpros" || form == "implmnts" || form == "durableinv")
        return make_machine_editor(form, wa, parent);
    const InputTableDef* it = input_table_of_form(form);
    // The lambdas below dereference the definition, so this test has to come before any use of
    // them.
    if (!it)
        return nullptr;
    // Each editor reads its table from the area its command opened it in.
    auto table_of = [&wa](const InputTableDef& d) { return need_table(wa, d.area, d.table); };
    // A plain editor: the table in name order, Add writing `defaults`.
    auto by_name = [&](EditorDef def,
                       std::vector<std::pair<std::string, std::string>> defaults) -> EditorWindow* {
        return new DefaultsEditor(std::move(def), table_of(*it),
                                  own_order(wa, it->area, keys::upper({"name"})), parent,
                                  std::move(defaults));
    };
    // Stays null when a form is in the input tables but has no branch below; the last line then
    // returns nullptr.
    EditorWindow* w = nullptr;
    if (form == "param") {
        // One pointer serves both the editor and its order, so the two work on the same table
        // object.
        auto t = table_of(*it);
        w = new ParamEditor(param_def(), t, physical_order(t), parent);
    } else if (form == "labor") {
        w = new LaborEditor(labor_def(), table_of(*it), own_order(wa, it->area), parent);
    } else if (form == "opnames") {
        w = by_name(opnames_def(), {});
    } else if (form == "opincats") {
        w = by_name(opincats_def(), {});
    } else if (form == "opinputs") {
        const InputTableDef& catDef = *input_table_of_form("opincats");
        auto cats = table_of(catDef);
        auto t = table_of(*it);
        // The inputs follow their own key, while the categories are ordered by name; that second
        // order supplies the picker's rows and decides which category a new input gets.
        w = new OpinputsEditor(opinputs_def(), t, own_order(wa, it->area, opinputs_key()), cats,
                               own_order(wa, catDef.area, keys::upper({"name"})), parent);
    } else if (form == "residual") {
        w = by_name(residual_def(), {});
    } else if (form == "products") {
        w = by_name(products_def(), {{"dispprod", "Y"}});
    }
    // start_editor receives a fully constructed object, so a virtual call made from there reaches
    // the subclass's override, which a call from the base constructor would not.
    return w ? start_editor(w) : nullptr;
}

} // namespace tavo
