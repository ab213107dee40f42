/*
 * Builds the editors for tractors, self-propelled machines, towed implements and single durable
 * inputs on top of the common EditorWindow. An EditorDef lists the plain fields of each form, and
 * the constructors then add what the list cannot express: paired fields, pickers, the rate
 * calculator and the cost grid. Handlers read values from the current record rather than from the
 * controls, write derived values back to it and then redisplay. For the three machine kinds,
 * recost prices the current record, writes the result to a cost table and fills the grid from
 * there. The durable editor has no cost grid; it keeps two reciprocal time fields in step and
 * enables the operation fields by them.
 */
#include "inputs/machine_editors.h"
#include "datasets/inputtables.h"
#include "inputs/inputgrids.h"

#include "app/common/msgbox.h"
#include "datasets/numtext.h"
#include "datasets/usermessage.h"
#include "datasets/workareas.h"
#include "generator/costhour.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>
#include <string>

namespace tavo {

// Gives acres per hour from feet, miles per hour and a percentage: 5280 feet to the mile make
// square feet per hour, and 43560 square feet make an acre. For example 33 ft at 5 mph is 871200
// square feet an hour; at 50 % efficiency that is 435600, or 10 acres per hour. If any of the
// three is 0 the result is 0, which useCalculated takes as no rate.
double calc_rate(double width, double speed, double eff) {
    return width * speed * 5280.0 * eff / 100.0 / 43560.0;
}

namespace {

const QString blank_rate = "     "; // the calculator's text when no result is shown

// Numeric value of a field of the editor's current record; 0 without a record.
double current_num(EditorWindow& w, const char* field) {
    // Record number 0 means there is no current record. A caller cannot tell that case from a
    // stored 0, and the handlers below rely on this: a test such as num("perfrate") > 0 also
    // proves that there is a record.
    int r = w.cursor().recno();
    return r && w.table()->valid(r) ? numval(w.table()->raw(r, field)) : 0.0;
}

// Selects the cost table, the extra controls and the pricing. Tractors have no performance rate or
// calculator; implements have no fuel type or lease fields but name the machine that tows them.
enum class Kind { Tractor, Self, Impl };

// A line edit bound to `field` beside the control of `anchor` (columns 3
// and 4 of the form), with its unit text as its label.
QLineEdit* beside(EditorWindow& w, const std::string& anchor, const std::string& field, int mask,
                  const QString& unit) {
    // The object name is the bare field name, which is how the ownership handler later finds
    // "leaseamt" by findChild. A mask length of 0 gives an empty mask, and 8 gives eight X's.
    auto* e = new QLineEdit(&w);
    e->setObjectName(QString::fromStdString(field));
    w.binder().bindLine(e, field, mask > 0 ? QString(mask, 'X') : QString());
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QChar('M')) * 7);
    auto* u = new QLabel(unit, &w);
    u->setObjectName(QString::fromStdString(field + "_unit"));
    u->setBuddy(e);
    // The row is looked up from the anchor's control, so the anchor must be one of the fields in
    // the form's EditorDef.
    int row = w.rowOf(anchor);
    w.formLayout()->addWidget(e, row, 3);
    w.formLayout()->addWidget(u, row, 4);
    // Tab goes from the anchor straight to the field beside it instead of to the end of the form.
    if (QWidget* a = w.control(anchor))
        QWidget::setTabOrder(a, e);
    return e;
}

// ------------------------------------------------------------------ defs

EditorDef tractors_def() {
    // The entry kinds matter to MachineEditor: it fetches ftcode and ltcode as Picker controls and
    // oorl as a button group. The numbers in the oorl entry are both the stored values and the
    // button ids that its click handler tests.
    EditorDef s;
    s.form = "tractors";
    s.caption = "Tractors/Harvesters";
    s.heading = "Tractors/Harvesters";
    s.help = help_topic::tractors_harvesters;
    s.deleteTitle = "DELETE TRACTOR";
    s.fields = {
        {"name", "Name", Entry::Mask, 20},
        {"size", "Size ", Entry::Mask, 10, "horsepower"},
        {"torpu", "", {{"Tractor", 1}, {"Harvester", 2}}},
        {"ftcode", "Fuel Type ", Entry::Picker},
        {"fcrate", "Fuel Consumption Rate", Entry::Mask, 8, "units/hour"},
        {"ltcode", "Driver Labor Type ", Entry::Picker},
        {"lmult", "Driver Labor Multiplier ", Entry::Mask, 8, "format #.#  ,example, 1.2"},
        {"oorl", "Own or Lease", {{"Ownership Calculation", 1}, {"Lease Calculation", 2}}},
        {"purprice", "Purchase Price or Lease Amt   $", Entry::Mask, 11, "$"},
        {"svrate", "Salvage Value ", Entry::Mask, 8, "% of pur price"},
        {"rmrate", "Lifetime Repair & Maintenance", Entry::Mask, 8, "% of purchase price"},
        {"uselife", "Useful Life ", Entry::Mask, 8, "years"},
        {"annuse", "Annual Use ", Entry::Mask, 8, "hours/year"},
        {"disptrac", "Appears in Input Report?", Entry::YesNo},
        {"comment", "Comment", Entry::Box},
    };
    // The tractor grid needs no extra columns, so it uses the shared list; the other machine kinds
    // set out their own below.
    s.browseColumns = input_grid_columns("tractors");
    s.browseTitle = QString::fromUtf8(input_table_of_form("tractors")->gridTitle);
    return s;
}

// rateperf and the lease fields are missing from the entries because the constructor sets them
// beside perfrate, purprice, rmrate and annuse. Width, speed, eff and ut are missing because the
// calculator box creates them. The grid columns still list them all.
EditorDef selfpros_def() {
    EditorDef s;
    s.form = "selfpros";
    s.caption = "Self Propelled";
    s.heading = "Self-Propelled Machines";
    s.help = help_topic::self_propelled;
    s.deleteTitle = "DELETE SELF PROPELLED";
    s.fields = {
        {"name", "Name", Entry::Mask, 20},
        {"size", "Size", Entry::Mask, 10},
        {"perfrate", "Performance Rate ", Entry::Mask, 8, "hours/acre"},
        {"ftcode", "Fuel Type ", Entry::Picker},
        {"fcrate", "Fuel Consumption Rate ", Entry::Mask, 8, "units/hour"},
        {"ltcode", "Driver Labor Type ", Entry::Picker},
        {"lmult", "Driver Labor Multiplier ", Entry::Mask, 8, "#.#"},
        {"addltcod", "Additional Labor Type ", Entry::Picker},
        {"addlab", "Additional Laborers ", Entry::Mask, 8, "number"},
        {"oorl", "Own or Lease", {{"Ownership Calculation", 1}, {"Lease Calculation", 2}}},
        {"purprice", "Purchase Price or Lease Amt $", Entry::Mask, 11, " $"},
        {"svrate", "Salvage Value ", Entry::Mask, 8, "% of pur price"},
        {"rmrate", "Lifetime Repair & Maintenance", Entry::Mask, 8, "% of purchase price"},
        {"uselife", "Useful Life ", Entry::Mask, 8, "years"},
        {"annuse", "Annual Use ", Entry::Mask, 8, "hours/year"},
        {"dispself", "Appears in Input Report?", Entry::YesNo},
        {"comment", "Comment", Entry::Box},
    };
    // clang-format off
    s.browseColumns = {{"name", "Name"},         {"size", "Size"},          {"purprice", "Pur Price"},
                       {"width", "Width"},       {"speed", "Speed"},        {"eff", "Eff"},
                       {"rateperf", "Rate Perf"}, {"ut", "UT"},             {"perfrate", "Perf Rate"},
                       {"ftcode", "Fuel Type"},  {"fcrate", "Fuel Cons"},   {"ltcode", "Lab Type"},
                       {"lmult", "Lab Mult"},    {"addltcod", "Add Type"},  {"addlab", "Add Lab"},
                       {"svrate", "Salvage"},    {"rmrate", "R & M %"},     {"uselife", "Life"},
                       {"oorl", "Ownshp"},       {"leaseamt", "Lease Amt"}, {"lrmrate", "Lse R&M"},
                       {"leasetime", "Lse time"}, {"annuse", "Ann Use"},    {"dispself", "Display"}};
    // clang-format on
    s.browseTitle = QString::fromUtf8(input_table_of_form("selfpros")->gridTitle);
    return s;
}

// Has no entry for fuel type, lease or ownership, so code shared with the other kinds must not ask
// for those controls here. The tracnum picker names the towing unit, whose record impl_cost_of
// receives through the tractors table.
EditorDef implmnts_def() {
    EditorDef s;
    s.form = "implmnts";
    s.caption = "IMPLEMENTS";
    s.heading = "Towed Implements";
    s.help = help_topic::towed_implements;
    s.deleteTitle = "DELETE IMPLEMENT";
    s.fields = {
        {"name", "Name", Entry::Mask, 20},
        {"size", "Size", Entry::Mask, 10},
        {"perfrate", "Performance Rate ", Entry::Mask, 8, "hours/acre"},
        {"tracnum", "Tractor/Harvester", Entry::Picker},
        {"tmult", "Towing Unit Multiplier ", Entry::Mask, 8},
        {"fmult", "Fuel Multiplier ", Entry::Mask, 8},
        {"ltcode", "Additional Labor Type ", Entry::Picker},
        {"addlab", "Additional Laborers ", Entry::Mask, 8, "number"},
        {"purprice", "Purchase Price ", Entry::Mask, 11, "$"},
        {"svrate", "Salvage Value", Entry::Mask, 8, "% of pur price"},
        {"rmrate", " Lifetime Repair & Maintenance", Entry::Mask, 8, "% of pur price"},
        {"uselife", "Useful Life", Entry::Mask, 8, "years"},
        {"annuse", "Annual Use", Entry::Mask, 8, "hours/year"},
        {"dispimp", "Appears in Input Report?", Entry::YesNo},
        {"comment", "Comment", Entry::Box},
    };
    s.browseColumns = {{"name", "Name"},          {"size", "Size"},       {"purprice", "Pur Price"},
                       {"width", "Width"},        {"speed", "Speed"},     {"eff", "Eff"},
                       {"rateperf", "Rate Perf"}, {"ut", "UT"},           {"perfrate", "Perf Rate"},
                       {"tracnum", "Tractor"},    {"tmult", "Trac Mult"}, {"fmult", "Fuel Mult"},
                       {"ltcode", "Lab Type"},    {"addlab", "Add Lab"},  {"svrate", "Salvage"},
                       {"rmrate", "R & M %"},     {"uselife", "Life"},    {"annuse", "Ann Use"},
                       {"dispimp", "Display"}};
    s.browseTitle = QString::fromUtf8(input_table_of_form("implmnts")->gridTitle);
    return s;
}

// ------------------------------------------------------------------ editor

// A computed value a field cannot hold, told by the field's caption; the
// table and field follow on a second line.
std::string does_not_fit(EditorWindow& w, const char* field, double v) {
    // Twelve significant digits show the value well beyond what the field could store, yet without
    // binary noise: 1.0 / 3 reads 0.333333333333.
    return field_caption(w.control(field)).toStdString() + " cannot hold the calculated value " +
           QString::number(v, 'g', 12).toStdString() + ".\n(" + w.table()->file().filename().string() +
           ", field " + upper(field) + ", " + std::to_string(w.table()->field(field).width) + " characters)";
}

// One class serves the three machine kinds, with kind_ deciding which parts exist. Its central
// step is recost, which the leave handlers, record moves and window activation all call. Two
// pieces of state outlast a single call: calcText_, the calculator's text, which afterRedisplay
// puts back in its box, and unstored_, the figures that the grid shows in place of stored ones.
class MachineEditor : public EditorWindow {
public:
    MachineEditor(Kind kind, EditorDef s, WorkAreas& wa, std::shared_ptr<Table> table,
                  std::shared_ptr<Order> order, QWidget* parent)
        : EditorWindow(std::move(s), std::move(table), std::move(order), parent), kind_(kind), wa_(wa) {
        // The base class has already built the controls from the EditorDef, so everything below
        // can look them up by field name.
        param_ = need_table(wa, area::param, "param");
        labor_ = need_table(wa, area::labor, "labor");
        const char* costName = kind == Kind::Tractor ? "traccost"
                               : kind == Kind::Self  ? "selfcost"
                                                     : "implcost";
        // All three kinds use the one costhour area, each with its own table. The path is
        // remembered because another editor may put a different table in that area while this one
        // is open.
        costTable_ = need_table(wa, area::costhour, costName);
        costFile_ = costTable_->file();
        if (kind == Kind::Impl) {
            tractors_ = need_table(wa, area::tractors, "tractors");
            tracOrder_ = own_order(wa, area::tractors, keys::upper({"name", "size"}));
        }

        auto redisplayFn = [this] { redisplay(); };
        // An implement has no ftcode control, so the fuel picker is bound for the other two kinds
        // alone.
        if (kind != Kind::Impl) {
            bind_fuel_picker(binder(), controlAs<Picker>("ftcode"), "ftcode", redisplayFn);
            bind_labor_picker(binder(), controlAs<Picker>("ltcode"), "ltcode", labor_, redisplayFn);
        } else {
            bind_labor_picker(binder(), controlAs<Picker>("ltcode"), "ltcode", labor_, redisplayFn);
        }
        if (kind == Kind::Self) {
            auto* add = controlAs<Picker>("addltcod");
            bind_labor_picker(binder(), add, "addltcod", labor_, redisplayFn);
            // addltcod holds two digits: only labour records 1 to 99 can be
            // stored there, so only they are offered.
            auto rows = table_rows(physical_order(labor_), {"name"});
            // this->table() is needed because the constructor's parameter of the same name hides
            // the method, and that pointer has already been moved into the base class.
            const int width = this->table()->field("addltcod").width;
            // The filter compares the length of the text with the field width: with a width of 2,
            // "99" stays and "100" is dropped. rows() is called inside the lambda, so the filter
            // works on the labor rows as they are when the list is asked for, not on a copy taken
            // now.
            add->setRows([rows, width] {
                std::vector<PickRow> out;
                for (auto& r : rows())
                    if (static_cast<int>(r.value.size()) <= width)
                        out.push_back(r);
                return out;
            });
        }

        // These extra fields are created before bindCostTriggers and bindRatePair attach leave
        // handlers to them.
        if (kind != Kind::Tractor)
            beside(*this, "perfrate", "rateperf", kind == Kind::Impl ? 8 : 0, "acres/hour");
        if (kind != Kind::Impl) {
            // Each lease figure sits in the row of its ownership counterpart, so both sets stay
            // visible and editable whichever way oorl is set.
            beside(*this, "purprice", "leaseamt", 0, "per lease period");
            beside(*this, "rmrate", "lrmrate", 0, "% of lease amount/period");
            beside(*this, "annuse", "leasetime", 0, "hours/lease period");
        }
        if (kind == Kind::Impl)
            buildTractorPicker();
        if (kind == Kind::Impl)
            setFieldHelp("fmult", help_topic::fuel_multiplier);

        auto* side = new QVBoxLayout;
        // Column 5 lies to the right of the paired fields and their units in columns 3 and 4. The
        // layout spans as many rows as the form has entries, so the tall grid does not stretch a
        // single row.
        formLayout()->addLayout(side, 0, 5, static_cast<int>(def().fields.size()), 1);
        if (kind != Kind::Tractor)
            side->addWidget(buildCalculator());
        buildCostGrid(side);
        side->addStretch(1);

        bindCostTriggers();
        if (kind != Kind::Tractor)
            bindRatePair();
        if (kind != Kind::Impl) {
            auto* g = findChild<QButtonGroup*>("oorl");
            // idClicked reports clicks by the user but not buttons set by code, so showing another
            // record does not move the focus. Choice 2 leads to the lease amount and choice 1 to
            // the purchase price.
            connect(g, &QButtonGroup::idClicked, this, [this](int id) {
                QWidget* to = findChild<QLineEdit*>(id == 2 ? "leaseamt" : "purprice");
                if (to && to->isEnabled())
                    to->setFocus(Qt::OtherFocusReason);
            });
        }
    }

    // Prices the current machine and shows the rows in the cost grid.
    void recost() {
        // Without a valid record nothing is computed, and the grid and cost table stay as they
        // are.
        int r = cursor().recno();
        if (r == 0 || !table()->valid(r))
            return;
        // The machine's figures, kept until the table holds them: a table
        // that refuses them must not leave the previous machine's on show.
        unstored_.clear();
        try {
            switch (kind_) {
            case Kind::Tractor: {
                const TracCost c = tractor_cost_of(*param_, *labor_, *table(), r);
                // The keys must be the cost table's own field names, since showCosts looks the
                // figures up by them. They are set before the write so that they are still there
                // if the write throws.
                unstored_ = {{"tracchr", c.tracchr}};
                write_traccost(costFile_, c);
                break;
            }
            case Kind::Self: {
                const SelfCost c = selfp_cost_of(*param_, *labor_, *table(), r);
                unstored_ = {{"selfpchr", c.selfpchr}, {"selfpcac", c.selfpcac}};
                write_selfcost(costFile_, c);
                break;
            }
            case Kind::Impl: {
                const ImplCost c = impl_cost_of(*param_, *labor_, *tractors_, *table(), r);
                unstored_ = {{"tracchr", c.tracchr}, {"traccac", c.traccac}, {"implchr", c.implchr},
                             {"implcac", c.implcac}, {"totchr", c.totchr},   {"totcac", c.totcac}};
                write_implcost(costFile_, c);
                break;
            }
            }
            // Reached when the write went through: the table now holds the figures, so the grid
            // can read them from there again.
            unstored_.clear();
            // Area 25 holds the cost table of the editor that priced last.
            auto held = wa_.at(area::costhour);
            // Paths are resolved before they are compared, so two spellings of one file count as
            // the same table and the area is not reopened for nothing.
            if (!held || Table::resolve(held->file()) != Table::resolve(costFile_))
                wa_.open(area::costhour, costFile_);
            // The table is taken again after the write, so that showCosts reads the new rows.
            // Clearing costFailed_ here, after the last step that can throw, lets a later failure
            // be reported again.
            costTable_ = Table::open(costFile_);
            costFailed_ = false;
        } catch (const DbfError& e) {
            // Told once, not at every activation that follows the message.
            if (!costFailed_) {
                // The flag is set before the message box opens. Closing the box activates this
                // window again, which runs recost once more; with the flag already set, a second
                // failure stays silent and the messages do not loop.
                costFailed_ = true;
                inform(this, error_text(e), "ERROR", MsgIcon::Stop);
            }
        }
        // Runs after success and failure alike. After a refused write the grid shows the figures
        // held in unstored_.
        showCosts();
    }

protected:
    // Fills a new record r with starting values. Implements return early because the fields below,
    // fuel type, driver multiplier and ownership, are not on their form.
    void addDefaults(int r) override {
        auto t = table();
        if (kind_ == Kind::Impl) {
            t->setStr(r, "tracnum", "1");
            t->setStr(r, "tmult", "1");
            t->setStr(r, "fmult", "1");
            t->setStr(r, "dispimp", "Y");
            return;
        }
        t->setStr(r, "ftcode", "DI");
        t->setStr(r, "ltcode", "1");
        t->setStr(r, "lmult", "1.0");
        t->setStr(r, kind_ == Kind::Self ? "dispself" : "disptrac", "Y");
        // 1 is the "Ownership Calculation" choice of the oorl entry.
        t->setNum(r, "oorl", 1);
    }

    // Runs after each action on the records and brings rates, costs and the calculator text in
    // line with it. The redisplay that follows is what puts calcText_ on screen.
    void afterMove() override {
        switch (lastAction()) {
        case EditorAction::Open:
        case EditorAction::Browse:
            // The window becomes active again when the grid closes.
            activationSteps();
            break;
        case EditorAction::Move:
            // A record with "Use this ?" ticked gets its rates worked out again from width, speed
            // and efficiency. This must come before recost, which prices from the stored record.
            // Passing false leaves the calculator's text alone.
            if (kind_ != Kind::Tractor && num("ut") == 1)
                useCalculated(false);
            // Self-propelled machines and implements are priced on a move once they have hours per
            // acre; tractors have no such field and are priced each time.
            if (kind_ == Kind::Tractor || num("perfrate") > 0)
                recost();
            calcText_ = blank_rate;
            break;
        case EditorAction::Add:
            // A new implement is priced at once from its default values, without the perfrate test
            // used for a move.
            if (kind_ == Kind::Impl)
                recost();
            calcText_ = blank_rate;
            break;
        case EditorAction::Delete:
            // The grid keeps the deleted machine's costs until the next call.
            calcText_ = blank_rate;
            break;
        }
    }

    void activated() override {
        // An empty tractor table has nothing to price or show. The other kinds need no such test,
        // as num gives 0 without a record and activationSteps then skips the pricing.
        if (kind_ == Kind::Tractor && table()->recCount() == 0)
            return;
        activationSteps();
        redisplay();
    }

    void afterRedisplay() override {
        // The box exists only where the calculator was built, so it is null for tractors. Because
        // the text is copied here, a handler can set calcText_ and call redisplay without touching
        // the box.
        if (rateBox_)
            rateBox_->setText(calcText_);
        showCosts();
    }

    // What is being typed is written first, so the redisplay loses nothing.
    void backgroundClicked() override {
        // If the typed value is refused, commit returns false and the redisplay is left out, so
        // the user's text stays in its control to be corrected.
        if (commit())
            redisplay();
    }

private:
    double num(const char* field) { return current_num(*this, field); }

    void activationSteps() {
        if (kind_ == Kind::Tractor ? table()->recCount() > 0 : num("perfrate") > 0)
            recost();
        calcText_ = blank_rate;
    }

    // Writes a computed number into a field as the program writes one.
    bool writeNum(const char* field, double v, int decimals) {
        // The record is not checked here. Callers arrive with a figure above 0 that was read from
        // it, and current_num gives 0 when there is no valid record. A value too wide for the
        // field leaves the table unchanged, and the false result tells the caller to stop.
        int r = cursor().recno();
        auto text = numtext(v, decimals, table()->field(field).width);
        if (!text) {
            inform(this, does_not_fit(*this, field, v), "ERROR", MsgIcon::Stop);
            return false;
        }
        table()->setStr(r, field, *text);
        return true;
    }

    void setUt(int v) {
        int r = cursor().recno();
        // Compares first, so an unchanged flag causes no write to the table.
        if (r && table()->valid(r) && table()->num(r, "ut") != v)
            table()->setNum(r, "ut", v);
    }

    double calculated() { return calc_rate(num("width"), num("speed"), num("eff")); }
    // Five decimals, padded on the left to ten characters: 10 becomes "  10.00000".
    static QString rateText(double v) { return QString("%1").arg(v, 10, 'f', 5); }

    // The calculated rate into rateperf and its reciprocal into perfrate. A
    // rate of 0 has no reciprocal: both fields are left as they are.
    void useCalculated(bool show) {
        // With 33 ft, 5 mph and 50 % the rate is 10, so rateperf receives 10 acres per hour and
        // perfrate 0.1 hours per acre.
        double rate = calculated();
        if (show)
            calcText_ = rateText(rate);
        // Written as a negated test so that a result that is not a number stops here as well as 0
        // or less.
        if (!(rate > 0))
            return;
        if (!writeNum("rateperf", rate, 5))
            return;
        // The reciprocal is taken from the rounded value as stored, not from the full rate, so the
        // two fields agree with each other. The test that follows guards the division: a tiny rate
        // such as 0.000004 rounds to 0 at five decimals.
        double stored = num("rateperf");
        if (stored > 0)
            writeNum("perfrate", 1.0 / stored, 5);
    }

    void bindRatePair() {
        // A partner is rewritten only when its field was really changed.
        struct Pair {
            const char* field;
            const char* partner;
            // Belongs to the partner being written, not to the field being left.
            int decimals;
        };
        // Each pair is captured by value, because the handler runs long after this loop has ended.
        // Leaving perfrate at 0.1 writes 10 to rateperf, and leaving rateperf at 10 writes 0.1 to
        // perfrate.
        for (Pair p : {Pair{"perfrate", "rateperf", 6}, Pair{"rateperf", "perfrate", 7}})
            binder().onLeave(p.field, [this, p](bool changed) {
                double x = num(p.field);
                if (changed && x > 0 && writeNum(p.partner, 1.0 / x, p.decimals)) {
                    // A rate typed by hand ends the use of the calculator. With ut still 1, the
                    // next move to this record would run useCalculated and overwrite the typed
                    // rate. If the partner could not be written, neither this nor the pricing
                    // takes place.
                    setUt(0);
                    recost();
                }
                redisplay();
            });
    }

    QGroupBox* buildCalculator() {
        // The box edits width, speed, eff and ut of the current record directly; only the
        // resulting rate is a plain display. Ticking ut is what carries that rate into the
        // record's rate fields.
        auto* g = new QGroupBox("Performance Rate Calculator", this);
        g->setObjectName("calculator");
        auto* lay = new QGridLayout(g);
        struct Row {
            const char* field;
            const char* label;
            QString mask;
        };
        const Row rows[] = {{"width", "Width (ft)", {}},
                            {"speed", "Speed (mph)", {}},
                            {"eff", "Efficiency (%)", kind_ == Kind::Self ? QString("999") : QString()}};
        int row = 0;
        for (const auto& rw : rows) {
            auto* e = new QLineEdit(g);
            e->setObjectName(rw.field);
            binder().bindLine(e, rw.field, rw.mask);
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QChar('M')) * 6);
            auto* l = new QLabel(rw.label, g);
            l->setObjectName(QString(rw.field) + "_label");
            l->setBuddy(e);
            lay->addWidget(l, row, 0);
            lay->addWidget(e, row, 1);
            // The filter lets eventFilter notice a click in one of these edits, and calcEdits_ is
            // the list it checks the click against.
            e->installEventFilter(this);
            calcEdits_.push_back(e);
            // Leaving a calculator field shows the rate; nothing is written.
            binder().onLeave(rw.field, [this](bool) {
                // calculated() reads the record, not the edits, so it relies on the binder having
                // stored the field before it calls this handler.
                calcText_ = rateText(calculated());
                if (rateBox_)
                    rateBox_->setText(calcText_);
            });
            ++row;
        }
        rateBox_ = read_only_box(g, "performance_rate", 8);
        rateBox_->setText(calcText_);
        auto* rl = new QLabel("Performance\nRate (acres/hr)", g);
        rl->setObjectName("performance_rate_label");
        rl->setBuddy(rateBox_);
        lay->addWidget(rl, row, 0);
        lay->addWidget(rateBox_, row, 1);
        ++row;
        auto* ut = new QCheckBox(" yes", g);
        ut->setObjectName("ut");
        binder().bindCheck(ut, "ut");
        auto* ul = new QLabel("        Use this ?", g);
        ul->setObjectName("ut_label");
        ul->setBuddy(ut);
        lay->addWidget(ul, row, 0);
        lay->addWidget(ut, row, 1);
        binder().onLeave("ut", [this](bool changed) {
            if (!changed || num("ut") != 1)
                return; // unticking stores 0 and does nothing else
            // The order counts: the rates are written first, recost then prices the machine with
            // them, and redisplay shows the new fields together with the calculator's text.
            useCalculated(true);
            recost();
            redisplay();
        });
        return g;
    }

    bool eventFilter(QObject* obj, QEvent* ev) override {
        // Clicking into width, speed or efficiency unticks "Use this ?".
        if (ev->type() == QEvent::MouseButtonPress) {
            // Only an enabled edit with a current record counts. The loop ends without returning
            // true, so the click still reaches the edit and places the cursor there.
            for (auto* e : calcEdits_)
                if (obj == e && e->isEnabled() && cursor().recno()) {
                    // commit stores whatever is being typed elsewhere before the redisplay could
                    // overwrite it. If it refuses, the tick stays as it is.
                    if (num("ut") != 0 && commit()) {
                        setUt(0);
                        redisplay();
                    }
                    break;
                }
        }
        if (obj == fieldHelpWidget_ && fieldHelpTopic_) {
            // Qt sends ShortcutOverride before it tries shortcuts. Accepting it for F1 keeps a
            // window-wide F1 shortcut from taking the key, which then arrives below as an ordinary
            // key press.
            if (ev->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_F1) {
                ev->accept();
                return true;
            }
            if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_F1) {
                // Returning true ends the key press here, so the form's general help does not open
                // on top of the field's own topic.
                emit helpRequested(fieldHelpTopic_);
                return true;
            }
        }
        return EditorWindow::eventFilter(obj, ev);
    }

    // There is room for one field with its own help: the widget and topic are single members, and
    // a second call would replace the first.
    void setFieldHelp(const std::string& field, HelpTopic topic) {
        fieldHelpWidget_ = control(field);
        fieldHelpTopic_ = topic;
        if (fieldHelpWidget_) {
            fieldHelpWidget_->setProperty("helpTopic", topic);
            fieldHelpWidget_->installEventFilter(this);
        }
    }

    void buildTractorPicker() {
        auto* p = controlAs<Picker>("tracnum");
        // Needs tracOrder_ and tractors_, which the constructor sets for implements before it
        // calls this. The list is sorted by name and size without regard to case.
        p->setRows(table_rows(tracOrder_, {"name", "size"}));
        binder().bindPicker(p, "tracnum", ref_display(table(), "tracnum", tractors_));
        auto* size = read_only_box(this, "trac_size", 8);
        formLayout()->addWidget(size, rowOf("tracnum"), 3);
        // Shows the size of the machine that tracnum points to, next to its name, since several
        // may share a name.
        binder().bindShow(size, ref_display(table(), "tracnum", tractors_, "size"));
        binder().onPick("tracnum", [this](const PickRow&) {
            // Picking prices the implement at once if it has an acres per hour rate; the redisplay
            // also brings the size box up to date. Leaving the field prices it again through
            // bindCostTriggers.
            if (num("rateperf") > 0)
                recost();
            redisplay();
        });
    }

    void buildCostGrid(QVBoxLayout* side) {
        auto* head = new QLabel("Cost", this);
        head->setObjectName("cost_heading");
        side->addWidget(head);
        QStringList heads;
        // The number of headings fixes the number of columns, and showCosts fills column c from
        // field c of the cost table. The headings must therefore follow the order of that table's
        // fields.
        switch (kind_) {
        case Kind::Tractor: heads = {"Item", "   $/hr"}; break;
        case Kind::Self: heads = {"Item", "     $/hr", "     $/ac"}; break;
        case Kind::Impl:
            heads = {"Item", "Trac$/hr", "Trac$/ac", "Imp$/hr", "Imp$/ac", "Total$/hr", "Total$/ac"};
            break;
        }
        grid_ = new QTableWidget(cost_row_count, static_cast<int>(heads.size()), this);
        grid_->setObjectName("costgrid");
        grid_->setHorizontalHeaderLabels(heads);
        grid_->verticalHeader()->hide();
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid_->setSelectionMode(QAbstractItemView::NoSelection);
        grid_->setFocusPolicy(Qt::NoFocus);
        grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Every cell gets an item now, because showCosts uses grid_->item() without testing it for
        // null.
        for (int r = 0; r < cost_row_count; ++r)
            for (int c = 0; c < grid_->columnCount(); ++c)
                grid_->setItem(r, c, new QTableWidgetItem);
        side->addWidget(grid_);
        // Also gives the grid its fixed size, which follows from its contents.
        showCosts();
    }

    // The grid shows the seven rows of the cost table as they are stored.
    void showCosts() {
        if (!grid_ || !costTable_)
            return;
        const Table& t = *costTable_;
        const auto& fields = t.fields();
        // Table records count from 1 and grid rows from 0, hence the r - 1 below.
        for (int r = 1; r <= cost_row_count; ++r)
            for (int c = 0; c < grid_->columnCount(); ++c) {
                QString v;
                // A record the table does not have, or a column beyond its last field, leaves the
                // cell blank.
                if (t.valid(r) && c < static_cast<int>(fields.size())) {
                    const FieldDef& f = fields[static_cast<size_t>(c)];
                    // A figure the table refused takes precedence over the stored one. It is
                    // formatted with the field's decimals but without its width limit, so a number
                    // too wide for the field can still be read here.
                    auto fig = unstored_.find(f.name);
                    if (fig != unstored_.end())
                        v = QString::fromStdString(
                            fixedtext(fig->second[static_cast<size_t>(r - 1)], f.decimals).value_or(""));
                    else
                        v = QString::fromStdString(f.type == 'N' || f.type == 'F' ? trim(t.raw(r, f.name))
                                                                                  : t.str(r, f.name));
                }
                auto* item = grid_->item(r - 1, c);
                item->setText(v);
                if (c > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        // No scroll bars: the grid is as large as its seven rows and columns.
        grid_->resizeColumnsToContents();
        grid_->resizeRowsToContents();
        // Adds up the frame on both sides, the header's height and each column and row. The sizes
        // must be measured after the two resize calls above, or they would belong to the previous
        // contents.
        int w = 2 * grid_->frameWidth(),
            h = 2 * grid_->frameWidth() + grid_->horizontalHeader()->sizeHint().height();
        for (int c = 0; c < grid_->columnCount(); ++c)
            w += grid_->columnWidth(c);
        for (int r = 0; r < grid_->rowCount(); ++r)
            h += grid_->rowHeight(r);
        grid_->setFixedSize(w, h);
    }

    // The lists name the fields whose change can alter the cost of each kind. perfrate and
    // rateperf are left out because bindRatePair prices after them itself, and the calculator
    // fields because they alter no rate until ut is ticked.
    void bindCostTriggers() {
        std::vector<std::string> fields;
        switch (kind_) {
        case Kind::Tractor:
            fields = {"fcrate",   "lmult",   "purprice",  "svrate", "rmrate", "uselife", "annuse",
                      "leaseamt", "lrmrate", "leasetime", "ltcode", "ftcode", "oorl"};
            break;
        case Kind::Self:
            fields = {"fcrate",    "lmult",   "addlab",   "purprice", "svrate",
                      "rmrate",    "uselife", "annuse",   "leaseamt", "lrmrate",
                      "leasetime", "ltcode",  "addltcod", "ftcode",   "oorl"};
            break;
        case Kind::Impl:
            fields = {"tmult",  "fmult",   "addlab", "purprice", "svrate",
                      "rmrate", "uselife", "annuse", "tracnum",  "ltcode"};
            break;
        }
        // Leaving a cost field prices the machine again, changed or not.
        for (const auto& f : fields)
            binder().onLeave(f, [this](bool) { recost(); });
    }

    Kind kind_;
    // Held by reference and used in each pricing, so the work areas must outlive the editor.
    WorkAreas& wa_;
    // tractors_, like tracOrder_ below, is set for implements and stays null for the other kinds.
    std::shared_ptr<Table> param_, labor_, tractors_, costTable_;
    std::shared_ptr<Order> tracOrder_;
    fs::path costFile_;
    // These widgets belong to their Qt parents, so the class does not delete them. The grid is
    // null until buildCostGrid has run.
    QTableWidget* grid_ = nullptr;
    QLineEdit* rateBox_ = nullptr;
    std::vector<QLineEdit*> calcEdits_;
    QString calcText_ = blank_rate;
    QWidget* fieldHelpWidget_ = nullptr;
    HelpTopic fieldHelpTopic_{}; // none until setFieldHelp
    // True from a reported pricing failure until the next pricing that succeeds.
    bool costFailed_ = false;
    // Figures of the machine on screen that its cost table refused, by
    // column; the grid shows them in place of the table's (older) values.
    std::map<std::string, CostRows> unstored_;
};

// ------------------------------------------------------------------ durables

EditorDef durable_def() {
    // transftn and ftntrans are one figure seen two ways, hours per unit and units per hour;
    // DurableEditor keeps them reciprocal. Their unit texts are missing here because unitCopy
    // builds them from the record's own unit.
    EditorDef s;
    s.form = "durableinv";
    s.caption = "DURABLES";
    s.heading = "Single Durable Inputs";
    s.help = help_topic::single_durables;
    s.deleteTitle = "DELETE DURABLE";
    s.fields = {
        {"name", "Name", Entry::Mask, 20},
        {"unit", "Application or Usage Unit of Measure", Entry::Mask, 6},
        {"transftn", "Operation Time per Unit (optional) ", Entry::Box},
        {"ftntrans", "OR", Entry::Box},
        {"ftcode", "Fuel Type                        ", Entry::Picker},
        {"fcrate", "Fuel Consumption Rate ", Entry::Mask, 8, "units/hour of operation"},
        {"ltcode", "Labor Type", Entry::Picker},
        {"labuse", "Labor Use Rate ", Entry::Mask, 8, "hours/hour of operation"},
        {"fullut", "Full Utilization Amount or Usage", Entry::Box},
        {"purprice", "Purchase Price", Entry::Mask, 8, "$"},
        {"svrate", "Salvage Value", Entry::Mask, 8, "% of purchase price"},
        {"rmrate", "Lifetime Repair and Maintenance", Entry::Box, 0, "% of  purchase price"},
        {"uselife", "Useful Life", Entry::Box, 0, "years"},
        {"dispdurb", "Appears in Input Report?", Entry::YesNo},
        {"comment", "Comment", Entry::Mask, 40},
    };
    // Has one column more than the shared "durinv" list: transftn, headed "Op Time".
    s.browseColumns = {{"name", "Name"},         {"unit", "Unit"},        {"transftn", "Op Time"},
                       {"fullut", "Full Util"},  {"ftcode", "Fuel Code"}, {"fcrate", "Consumption Rate"},
                       {"ltcode", "Labor Type"}, {"labuse", "Labor Use"}, {"purprice", "Purchase Price"},
                       {"svrate", "Salvage"},    {"rmrate", "R&M Rate"},  {"uselife", "Usefull Life"},
                       {"comment", "Comment"},   {"dispdurb", "Display"}};
    s.browseTitle = QString::fromUtf8(input_table_of_form("durableinv")->gridTitle);
    return s;
}

// Enabled and disabled together by setOperation. fullut is switched with the others, but timeLeft
// does not blank it, so its amount survives when the operation ends.
const char* const operation_fields[] = {"ftcode", "fcrate", "ltcode", "labuse", "fullut"};

// Adds two rules to the plain form: the time fields are each other's reciprocal, and fuel, labor
// and full utilization can be edited only while there is an operation time.
class DurableEditor : public EditorWindow {
public:
    DurableEditor(EditorDef s, std::shared_ptr<Table> table, std::shared_ptr<Order> order,
                  std::shared_ptr<Table> labor, QWidget* parent)
        : EditorWindow(std::move(s), std::move(table), std::move(order), parent), labor_(std::move(labor)) {
        auto redisplayFn = [this] { redisplay(); };
        bind_fuel_picker(binder(), controlAs<Picker>("ftcode"), "ftcode", redisplayFn);
        bind_labor_picker(binder(), controlAs<Picker>("ltcode"), "ltcode", labor_, redisplayFn);
        // Read-only copies of the unit: hours/<unit>, <unit>/hour, <unit>/year.
        unitCopy("transftn", "hours/", {});
        unitCopy("ftntrans", {}, "/hour");
        unitCopy("fullut", {}, "/year");
        // The copies beside the time fields come from the record, so a changed unit needs a
        // redisplay to reach them.
        binder().onLeave("unit", [this](bool) { redisplay(); });
        // The units-per-hour box is labelled "OR"; messages name it so.
        control("ftntrans")->setProperty("caption", "Units per Hour");
        // The same handler serves both directions, with the field just left first and the one to
        // rewrite second.
        binder().onLeave("transftn", [this](bool changed) { timeLeft("transftn", "ftntrans", changed); });
        binder().onLeave("ftntrans", [this](bool changed) { timeLeft("ftntrans", "transftn", changed); });
    }

protected:
    void addDefaults(int r) override { table()->setStr(r, "dispdurb", "Y"); }

    void afterMove() override {
        // The operation fields follow the record a move or Browse brings on
        // screen; Add and Delete leave them enabled or disabled as they were.
        if (lastAction() != EditorAction::Add && lastAction() != EditorAction::Delete)
            applyEnableRule();
    }

    void activated() override { redisplay(); }

private:
    // The unit text of a time field: a read-only copy of `unit` between a
    // prefix and a suffix, in the unit column of the field's row.
    void unitCopy(const std::string& field, const QString& prefix, const QString& suffix) {
        // Exactly one of prefix and suffix is expected. With the unit "ton", the prefix "hours/"
        // puts the label before the copy, and the suffix "/hour" puts it after.
        auto* box = new QWidget(this);
        auto* lay = new QHBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(2);
        auto* copy = read_only_box(box, QString::fromStdString(field + "_unitcopy"), 6);
        auto* u = new QLabel(prefix.isEmpty() ? suffix : prefix, box);
        u->setObjectName(QString::fromStdString(field + "_unit"));
        if (!prefix.isEmpty()) {
            lay->addWidget(u);
            lay->addWidget(copy);
        } else {
            lay->addWidget(copy);
            lay->addWidget(u);
        }
        lay->addStretch(1);
        formLayout()->addWidget(box, rowOf(field), 2);
        auto tab = table();
        // The lambda holds its own shared pointer to the table, so the table lives as long as the
        // binding does.
        binder().bindShow(copy, [tab](int r) { return QString::fromStdString(tab->str(r, "unit")); });
    }

    double num(const char* field) { return current_num(*this, field); }

    void setOperation(bool on) {
        for (const char* f : operation_fields)
            binder().setFieldEnabled(f, on);
    }

    // transftn alone decides. With no current record num gives 0, so the fields are disabled then
    // as well.
    void applyEnableRule() { setOperation(num("transftn") != 0); }

    // Leaving one time field after changing it rewrites the other as its
    // reciprocal; a time of 0 leaves the durable without operation: no
    // fuel, no labour. A box only tabbed through rewrites nothing, as the
    // machine editors' rate pair: its old text must not bring back an
    // operation the other box just ended, nor turn a typed time into its
    // five-decimal round trip (0.000012 into 0.00001), nor wipe a timed
    // durable's fuel and labour.
    void timeLeft(const char* field, const char* partner, bool changed) {
        int r = cursor().recno();
        if (r == 0 || !changed)
            return;
        double x = num(field);
        if (x > 0) {
            // A time of 0.25 hours per unit gives 4 units per hour. If the reciprocal does not
            // fit, the partner keeps its old text and the user is told, while the typed value
            // stays in the record.
            auto text = numtext(1.0 / x, 5, table()->field(partner).width);
            if (text)
                table()->setStr(r, partner, *text);
            else
                inform(this, does_not_fit(*this, partner, 1.0 / x), "ERROR", MsgIcon::Stop);
        }
        if (x == 0) {
            setOperation(false);
            // Blanks are stored, not zeros, so the record names no fuel or labor type once its
            // operation has ended.
            for (const char* f : {"ftcode", "ltcode", "fcrate", "labuse"})
                table()->setStr(r, f, "");
        } else {
            setOperation(true);
        }
        // Shows the rewritten partner and the blanked fields, which were changed in the table and
        // not in their controls.
        redisplay();
    }

    std::shared_ptr<Table> labor_;
};

} // namespace

// Another form name gives nullptr, so a caller can try it elsewhere. Each branch fetches its main
// table before it creates the window, and the parent widget owns the result. start_editor comes
// after construction is complete, so the first record reaches the derived class's own afterMove
// rather than the base version.
EditorWindow* make_machine_editor(const std::string& form, WorkAreas& wa, QWidget* parent) {
    EditorWindow* w = nullptr;
    if (form == "tractors") {
        auto t = need_table(wa, area::tractors, "tractors");
        w = new MachineEditor(Kind::Tractor, tractors_def(), wa, t,
                              own_order(wa, area::tractors, keys::upper({"name", "size"})), parent);
    } else if (form == "selfpros") {
        auto t = need_table(wa, area::selfpros, "selfpros");
        w = new MachineEditor(Kind::Self, selfpros_def(), wa, t,
                              own_order(wa, area::selfpros, keys::upper({"name", "size"})), parent);
    } else if (form == "implmnts") {
        auto t = need_table(wa, area::implmnts, "implmnts");
        w = new MachineEditor(Kind::Impl, implmnts_def(), wa, t,
                              own_order(wa, area::implmnts, keys::upper({"name", "size"})), parent);
    } else if (form == "durableinv") {
        auto t = need_table(wa, area::durinv, "durinv");
        auto labor = need_table(wa, area::labor, "labor");
        // Durables are sorted by name and unit, where the machines are sorted by name and size.
        w = new DurableEditor(durable_def(), t, own_order(wa, area::durinv, keys::upper({"name", "unit"})),
                              labor, parent);
    }
    return w ? start_editor(w) : nullptr;
}

} // namespace tavo
