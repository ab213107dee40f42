/*
 * Holds the text of the built-in help pages as HTML constants compiled into the program, and finds
 * a page by its topic number. The table is private to this source and is reached through four
 * small functions: a begin and end pair for walking it, a count, and a lookup by topic. The lookup
 * runs over the same begin and end pair, so a page added to the table shows up in all four without
 * further edits. Nothing is built or changed at run time, so the calls have no required order, and
 * the pointers they hand out stay valid for the whole run.
 */
#include "app/common/help_pages.h"

#include <algorithm>
#include <iterator>

namespace tavo {

namespace {

// Every page is a small HTML document with the same head and tail.
// clang-format off
#define TAVO_PAGE(title, body)                                                       \
    "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>" title            \
    "</title></head>\n<body>\n" body "</body>\n</html>\n"

// Kept in topic order: help_page_html looks topics up by binary search.
const HelpPage kPages[] = {

{help_topic::about, TAVO_PAGE("About TAVO", R"(<h1>About TAVO</h1>
<p>This window names the program, Corvale Budget Generator v6.0, the people who
developed it and the date of its last update.</p>
<p>Press <b>Continue</b> or the Escape key to close it and go back to the main
window.</p>
)")},

{help_topic::browse_undelete, TAVO_PAGE("Browse/Undelete Input Files", R"(<h1>Browse and undelete input records</h1>
<p>Utilities &gt; <b>Browse/Undelete Input Files...</b> opens this form for one
table of the open input data set. When you delete a record in an input editor
it is only marked as deleted; this form lets you bring it back.</p>
<ul>
<li><b>Undelete All Records in File Automatically</b> clears the deleted mark
of every record of the table and says "All record undeleted".</li>
<li><b>Browse/Undelete/Delete Records</b> shows every record in a grid, deleted
ones included. The button at the left of a record is black while the record is
deleted; click it to delete or undelete that record. Values you type in the grid
are stored at once. Records cannot be added here.</li>
<li><b>Quit</b> closes the form.</li>
</ul>
<p>Budgets refer to input records by their position in the table, so undeleting
a record puts it back where it was.</p>
)")},

{help_topic::durable_budgets_page, TAVO_PAGE("Durable Budgets page", R"(<h1>Budget Data: Durable Budgets</h1>
<p>This page charges part of a durable input budget (for example an irrigation
system or a building, set up as a budget of type "Durable Input Budget") to the
current enterprise budget. Each row links one durable input budget. The page is
not available while the current budget is itself a durable input budget.</p>
<ul>
<li><b>Budget Allocation Date</b>: the date the cost is charged (required).</li>
<li><b>Durable Budget</b>: pick the durable input budget; <b>Clear</b> removes it.</li>
<li><b>Proportion of this durable allocated to this enterprise</b>: the percent
of the durable budget that this budget bears (Add starts it at 100).</li>
<li><b>Calculation Method</b>: <b>Capital Recovery for Whole Budget</b> spreads
the whole durable budget over the <b>Capital Recovery Period</b> in years;
<b>Annual Expenditure</b> charges its yearly costs.</li>
<li>The two unit fields say how many units of this budget one durable unit
serves, <b>OR</b> how many durable units one unit of this budget uses; filling
one fills the other.</li>
<li><b>Operation/Activity</b>: an optional activity name for the row.</li>
</ul>
<p><b>OK</b> copies the row on screen to other budgets that you choose. Top,
Previous, Next, Bottom, Add, Delete, Browse and Exit work as on the other pages.
Add without a budget says "No Budget Specified"; Delete with no row says
"No Data!".</p>
)")},

{help_topic::fuel_multiplier, TAVO_PAGE("Fuel Multiplier", R"(<h1>Fuel Multiplier</h1>
<p>The fuel multiplier of an implement adjusts the fuel use of the tractor or
harvester that pulls it. The tractor's fuel consumption rate (units per hour) is
multiplied by this number for every hour the implement is used.</p>
<p>Enter 1 when the implement loads the tractor normally, a number below 1 for a
light load (for example 0.7) and above 1 for a heavy load. A blank or 0 gives no
tractor fuel cost for the implement.</p>
)")},

{help_topic::budget_data_list, TAVO_PAGE("Budget Data List", R"(<h1>Budget Data List</h1>
<p>Reports &gt; <b>Budget Lists</b> lists what was entered for each budget: the
title data, products sold, operations with their machines, labor and operating
inputs, single durables and durable budget links, as they were entered.</p>
<ul>
<li>Select one or more budgets under <b>Which Budgets ?</b> (hold down Ctrl and
click to select several).</li>
<li><b>OK</b> builds the list and asks where to send it: <b>Print</b>,
<b>Preview</b>, <b>File</b> or <b>Cancel</b>. The form stays open; choose budgets
anew for the next list.</li>
<li><b>Exit</b> closes the form.</li>
</ul>
)")},

{help_topic::operations_page, TAVO_PAGE("Operations page", R"(<h1>Budget Data: Operations</h1>
<p>Each row is one field operation or activity of the current budget, per
budget unit (for example per acre).</p>
<ul>
<li><b>Date Performed</b> and <b>Times Over</b> (how many times the operation
is done).</li>
<li><b>Operation/Activity</b>: the name of the operation.</li>
<li><b>Implement # 1</b> and <b>Implement # 2</b>: picking an implement also
fills in its <b>Tractor/Harvester</b>, which you may change. If the implement's
tractor is not a valid tractor the message "Bad Tractor Number in Tractor File"
appears; pick a tractor yourself.</li>
<li><b>Self-Propelled</b>: a self-propelled machine used instead.</li>
<li><b>Special Labor</b> and its hours per budget unit and time over.</li>
<li><b>1st</b> to <b>6th Operating Input</b>: choose a category to jump to its
inputs, pick the input and enter its rate in the input's unit per budget unit
and time over.</li>
</ul>
<p><b>Clear</b> beside a field removes that entry. <b>OK</b> copies the row on
screen to other budgets you choose ("Operation Applied"). Add without a budget
says "No Budget Specified"; Delete with no row says "No Data!".</p>
)")},

{help_topic::products_page, TAVO_PAGE("Products page", R"(<h1>Budget Data: Products</h1>
<p>Each row is one sale of a product by the current budget: the income side of
the budget.</p>
<ul>
<li><b>Product Item</b>: pick the product; its prices come from the Products
editor of the input data set.</li>
<li><b>Date Sold</b>: the date of the sale, which places the income in the
monthly cash flow.</li>
<li><b>Quantity Sold</b>: the amount sold per budget unit, in the product's
unit.</li>
</ul>
<p>Top, Previous, Next and Bottom move through the rows in date order; Add
starts a new row, Delete removes the row shown after you confirm, Browse lists
the rows, Exit closes the budget editor. Add without a budget says "No Budget
Specified"; Delete with no row says "No Data!".</p>
)")},

{help_topic::budget_report_order, TAVO_PAGE("Budget Report Order", R"(<h1>Budget Report Order</h1>
<p>Each budget report table is printed with an order number in its title. The
grid lists the tables under <b>Table</b>; type the number each table should
carry under <b>Number</b>. What you type is stored at once.</p>
<p><b>OK</b> closes the window.</p>
)")},

{help_topic::title_page, TAVO_PAGE("Budget Title page", R"(<h1>Budget Data: Title</h1>
<p>The Title page holds one budget at a time: its identity and the settings used
when it is calculated.</p>
<ul>
<li><b>Budget ID</b>: the budget's number, set by the program.</li>
<li><b>Title 1</b> and <b>Title 2</b>: the names shown on reports.</li>
<li><b>Budget Unit</b>: the unit everything is entered per, for example acre,
head or cow.</li>
<li><b>Beginning Cash Flow Month</b> and <b>Ending Interest Month</b> (1-12):
where the monthly cash flow starts and the month up to which interest on
operating capital is charged. Another number gives "Not a valid month!".</li>
<li><b>Unallocated Labor Multiplier</b>: hours of labor not tied to a machine
(checking fields, repairs, travel) for each operator hour of the budget's
machines, for example 0.25.</li>
<li><b>Type of Budget</b>: an <b>Enterprise Budget</b>, or a <b>Durable Input
Budget</b> whose costs other budgets share through their Durable Budgets page.</li>
<li><b>Residual Cost Items</b>: up to four allocated cost items; <b>Clear</b>
removes one.</li>
</ul>
<p>Add makes a new budget at the end; Delete removes the budget shown and all
its rows after you confirm ("No Budgets!" when there is none). Budgets are
renumbered when the editor closes.</p>
)")},

{help_topic::combine_sets, TAVO_PAGE("Combine Budget Data Sets", R"(<h1>Combine Budget Data Sets</h1>
<p>Joins two budget data sets on drive C into one. Choose <b>Budget Set 1</b> and
<b>Budget Set 2</b> and type a <b>New Budget Set Name</b> (no blanks). The budgets
of set 2 are numbered after those of set 1, and links between budgets follow the
new numbers. If the new name is set 2's name, set 2 keeps its numbers and set 1
is added after it. The combined set is then opened.</p>
<p>Messages: "New Name Cannot Include Blank Spaces"; "New Data Set Name Not
Given"; "Choose Budget Set 1 and Budget Set 2" when a set is missing. When a set
of the new name exists, "Data Set Already Exists: Replace it?" asks before it is
replaced; if that set is neither of the two being combined, "Are You Sure About
the Names: Replace it?" asks once more. No lets you type another name.</p>
<p><b>Cancel</b> closes the dialog without combining.</p>
)")},

{help_topic::copy_budgets, TAVO_PAGE("Copy Budgets", R"(<h1>Copy Budgets</h1>
<p>Utilities &gt; <b>Copy Budgets</b> makes a copy of one budget, with all its
products, operations, single durables and durable budget links, and adds it as
a new budget at the end of the open budget data set. Use it to start a new
budget from a similar one, then change the copy in the budget editor.</p>
<ul>
<li>Select one budget in the list and press <b>OK</b>. "Budget Copied" confirms
the copy; you can copy another.</li>
<li><b>OK</b> with nothing selected says "No Budget Selected".</li>
<li><b>Exit</b> closes the dialog.</li>
</ul>
)")},

{help_topic::create_set, TAVO_PAGE("Create New Data Set", R"(<h1>Create a new data set</h1>
<p>Files &gt; <b>Create New...</b> makes an empty input data set or budget data
set and opens it. New sets are always made on drive C: input sets in
<code>~/tavo60/input_data</code>, budget sets in <code>~/tavo60/bud_data</code>
(your home folder holds the installation folder <code>tavo60</code>).</p>
<p>Type the name of the new set (no blanks) and press <b>OK</b>; <b>Cancel</b>
closes the dialog without making anything.</p>
<p>Messages:</p>
<ul>
<li>"Name Cannot Include Blank Spaces": the name holds a blank (also shown when
the box was left untouched). Names may not hold \ / : or .. either.</li>
<li>"Input Set Name Not Given!" or "Budget Set Name Not Given!": the box is
empty.</li>
<li>"Data Set Already Exists: Replace it ?": a set of that name exists. Yes
empties that set; No lets you type another name.</li>
</ul>
)")},

{help_topic::delete_sets, TAVO_PAGE("Delete Data Sets", R"(<h1>Delete data sets</h1>
<p>Files &gt; <b>Delete...</b> removes whole input or budget data sets. The open
set of that kind is closed first.</p>
<ul>
<li><b>Drive:</b> choose the drive whose sets are listed. Drive C is the
<code>tavo60</code> folder in your home folder; another letter, for example d,
is <code>/mnt/d/tavo60</code>. A drive without data sets says "No Data on
Specified Drive!".</li>
<li>Click the sets to delete; hold down Ctrl and click to select several.</li>
<li><b>OK</b> asks "   Are you sure?"; Yes deletes the selected sets, No
deletes nothing. With nothing selected the dialog simply closes.</li>
<li><b>Cancel</b> closes the dialog without deleting.</li>
</ul>
<p>A deleted set is moved to the desktop trash, not destroyed: you can restore
its folder from the trash if you deleted it by mistake. A set that could not be
moved is named in a "Not deleted:" message and stays where it was.</p>
)")},

{help_topic::towed_implements, TAVO_PAGE("Towed Implements", R"(<h1>Towed Implements</h1>
<p>Inputs &gt; <b>Implements</b> keeps the implements that are pulled by a
tractor or harvester: their performance, the tractor that pulls them, labor and
ownership or lease costs. Operations in budgets name these implements.</p>
<ul>
<li><b>Name</b> and <b>Size</b> identify the implement.</li>
<li><b>Performance Rate</b>: hours per acre. The calculator (width, speed and
efficiency) can work it out; tick <b>Use this ?</b> to use its result.</li>
<li><b>Tractor/Harvester</b>: the power unit; <b>Towing Unit Multiplier</b>:
tractor hours per implement hour; <b>Fuel Multiplier</b>: see its own help
(F1 in the field).</li>
<li><b>Additional Labor Type</b> and <b>Additional Laborers</b>: extra workers.</li>
<li><b>Own or Lease</b>, <b>Purchase Price or Lease Amt</b>, salvage value,
lifetime repair and maintenance (percent of purchase price), useful life and
annual use give the ownership and repair costs; the cost grid shows the costs
per hour.</li>
</ul>
<p>The bar moves through the records (First, Next, Previous, Last), adds a
record, deletes the one shown after "Are you sure?" and closes the window.</p>
)")},

{help_topic::import_sets, TAVO_PAGE("Import v5.x Files", R"(<h1>Import version 5.x data sets</h1>
<p>Files &gt; <b>Import v5.x Files...</b> converts an input or budget data set
made by version 5.x of this program into a new data set of the current version.
Old and new sets are on drive C, in <code>~/tavo60/input_data</code> or
<code>~/tavo60/bud_data</code>. The old set is left unchanged.</p>
<p>Pick the <b>Old Data Set to Import</b>, type the new set's name (no blanks)
and press <b>OK</b>. Fields that the old version did not have are filled with
sensible values (for example every imported budget becomes an enterprise
budget). "Import Complete" tells you it is done; open the new set with
Files &gt; <b>Open</b>.</p>
<p>Messages: "Name Cannot Include Blank Spaces"; "Input Set Name Not Given!" or
"No Budget Set Name Given!"; "Data Set Already Exists: Replace it?"; and
"ERROR was encountered importing file" with a file name when one old file could
not be read: the import goes on with the other files.</p>
)")},

{help_topic::add_year, TAVO_PAGE("Add a Year", R"(<h1>Add a Year</h1>
<p>Utilities &gt; <b>Increase Dates One Year</b> moves every date of the chosen
budgets (operations, product sales, single durable applications and durable
budget links) one year later, so last year's budgets can be used for the new
year.</p>
<ul>
<li>Select the budgets (hold Ctrl and click to select several) and press
<b>OK</b>. "Year Added" confirms it. Pressing OK again adds another year.</li>
<li><b>Exit</b> closes the dialog.</li>
</ul>
)")},

{help_topic::operating_input_categories, TAVO_PAGE("Operating Input Categories", R"(<h1>Operating Input Categories</h1>
<p>Inputs &gt; <b>Operating Input Categories</b> keeps the names of the groups
that operating inputs belong to, for example Seed, Fertilizer, Herbicide or
Insecticide. Reports total operating costs by category, and in the budget
editor you pick a category first to find its inputs quickly.</p>
<p>Type the category name; use the bar to move through the records, add a new
category, delete one or close the window. A new input data set gets the
category "None" the first time operating inputs are edited.</p>
)")},

{help_topic::input_lists, TAVO_PAGE("Input Lists", R"(<h1>Input Lists</h1>
<p>Reports &gt; <b>Input Lists</b> prints the records of one table of the open
input data set as entered: parameters, machines, implements, operating inputs,
single durables, categories, products, labor, operation names or residual
items.</p>
<ul>
<li>Choose the list under <b>Which File ?</b> and press <b>OK</b>. Then choose
<b>Print</b> (the printer dialog follows; cancelling it shows "Print Job
Cancelled"), <b>Preview</b> (on screen), <b>File</b> (a text file in
<code>~/tavo60/reports</code>) or <b>Cancel</b>.</li>
<li><b>Exit</b> closes the dialog.</li>
</ul>
)")},

{help_topic::input_reports, TAVO_PAGE("Input Reports", R"(<h1>Input Reports</h1>
<p>Reports &gt; <b>Input Reports</b> prints calculated tables of the open input
data set: fuel prices and interest rates, labor, the costs per hour of
self-propelled machines, tractors and implements, operating inputs, single
durable costs, categories, products and residual items. Machines, single
durables, operating inputs and products are shown only when their "Appears in
Input Report?" is Y.</p>
<ul>
<li>Choose the report under <b>Which Report ?</b> and press <b>OK</b>, then
<b>Print</b>, <b>Preview</b>, <b>File</b> (a text file in
<code>~/tavo60/reports</code>) or <b>Cancel</b>.</li>
<li><b>Exit</b> closes the dialog. The order numbers in the titles are set with
Utilities &gt; <b>Input Report Order</b>.</li>
</ul>
)")},

{help_topic::labor, TAVO_PAGE("Labor", R"(<h1>Labor</h1>
<p>Inputs &gt; <b>Labor</b> keeps the types of labor with their wage rates, for
example operator labor, hired labor or family labor. Machines name a labor type
for their driver and additional workers, and operations may name special
labor.</p>
<ul>
<li><b>Name/Type</b>: the labor type.</li>
<li><b>Unit of Measure</b>: normally "hour".</li>
<li><b>Wage Rate</b>: dollars per unit.</li>
<li><b>Comment</b>, and <b>Appears in Input Report?</b> (Y or N).</li>
</ul>
<p>The bar moves through the records, adds a record and deletes the one shown
after "Are you sure?". The first labor record cannot be deleted: "Cannot delete
this record!".</p>
)")},

{help_topic::open_sets, TAVO_PAGE("Open Input and Budget Sets", R"(<h1>Open input and budget sets</h1>
<p>Files &gt; <b>Open</b> chooses the input data set and the budget data set to
work with. The main window then shows the folder of each open set.</p>
<ul>
<li><b>Drive:</b> C is the <code>tavo60</code> folder in your home folder; the
second option is the alternate drive letter, whose sets are in
<code>/mnt/&lt;letter&gt;/tavo60</code>. You may type another letter; the
Options dialog stores it for later runs. If the drive has no data sets, "Drive
Not Ready!" appears and the dialog goes back to drive C.</li>
<li><b>Input Data Set</b> and <b>Budget Data Set</b>: pick one of each. A kind
left empty stays closed.</li>
<li><b>OK</b> opens the chosen sets.</li>
</ul>
<p>Files &gt; <b>Close</b> closes both sets.</p>
)")},

{help_topic::operating_inputs, TAVO_PAGE("Operating Inputs", R"(<h1>Operating Inputs</h1>
<p>Inputs &gt; <b>Operating Inputs</b> keeps seed, fertilizer, chemicals, feed
and other inputs that are used up in production, with their prices. Operations
in budgets name these inputs with a rate.</p>
<ul>
<li><b>Name</b>, <b>Unit of Measure</b> and <b>Price per Unit</b>.</li>
<li><b>Category</b>: the group the input belongs to.</li>
<li><b>Cost Proportional to Yield ?</b> (Y or N): Y for inputs whose cost
rises and falls with the yield, such as hauling or drying. The price/yield and
breakeven tables treat these costs as varying with yield.</li>
<li><b>Comment</b>, and <b>Appears in Input Report?</b> (Y or N).</li>
</ul>
<p>The bar moves through the records, adds a record and deletes the one shown
after "Are you sure?".</p>
)")},

{help_topic::operation_names, TAVO_PAGE("Operation/Activity Names", R"(<h1>Operation/Activity Names</h1>
<p>Inputs &gt; <b>Operation/Activity Names</b> keeps the names of field
operations and activities, for example Plow, Disk, Plant, Spray or Harvest.
Budget operations pick their name from this list, and budget lists and reports
show it.</p>
<p>Type the name; the bar adds a name, moves through the records, deletes the
name shown and closes the window.</p>
)")},

{help_topic::options, TAVO_PAGE("Options", R"(<h1>Options</h1>
<p>The Options pad sets two choices that are kept for later runs.</p>
<ul>
<li><b>Wallpaper file:</b> the picture shown behind the main window, chosen from
the .bmp files in the work folder <code>~/tavo60/work_data</code>.</li>
<li><b>Alternate data drive letter:</b> a drive other than C whose data sets you
want to use; drive d, for example, means <code>/mnt/d/tavo60</code>. A new
letter is stored with drive C as the starting choice; choose the alternate drive
in Files &gt; <b>Open</b>.</li>
</ul>
<p><b>Apply</b> stores the choices. Closing the window without Apply stores
nothing.</p>
)")},

{help_topic::products, TAVO_PAGE("Products", R"(<h1>Products</h1>
<p>Inputs &gt; <b>Products</b> keeps what the farm sells, with its prices.
Budgets name a product and the quantity sold; the price used for income is the
<b>Budget Price</b>.</p>
<ul>
<li><b>Name</b> and <b>Unit of Measure</b>.</li>
<li><b>Budget Price</b>, <b>High Price</b>, <b>Contract Price</b>, <b>Futures
Price</b>, <b>Average Price</b>, <b>Loan Rate</b> and <b>Low Price</b>, in
dollars per unit; the other prices are used by the selected-prices, price/yield
and breakeven tables.</li>
<li><b>Comment</b>, and <b>Appears in Input Report?</b> (Y or N).</li>
</ul>
<p>The bar adds a product, moves through the records, deletes the product shown
and closes the window.</p>
)")},

{help_topic::renumber_budgets, TAVO_PAGE("Renumber Budgets", R"(<h1>Renumber Budgets</h1>
<p>Utilities &gt; <b>Renumber Budgets</b> changes the order of the budgets in the
open budget data set. The grid shows each budget's title and <b>Old Num</b>;
type its new number under <b>New Num</b>. Numbers that should not change need no
entry.</p>
<p><b>OK</b> renumbers and says "Renumber Complete". Links between budgets follow
the new numbers. <b>Exit</b> closes the dialog.</p>
<p>Messages: "Budget Number Used Twice" when two budgets get the same number;
"New budget numbers must be 1 to n, each used once." when a number is missing
or out of range; "No Budgets" when the set is empty. In each case nothing is
renumbered.</p>
)")},

{help_topic::budget_reports, TAVO_PAGE("Budget Reports", R"(<h1>Budget Reports</h1>
<p>Reports &gt; <b>Budget Reports</b> calculates the chosen budgets from the open
input and budget data sets and prints one report table for them: line items,
cost and return statements, cash flows, selected prices, price/yield and
breakeven tables, or the spreadsheet cost summary.</p>
<ul>
<li>Select one or more budgets under <b>Which Budgets ?</b> (hold down Ctrl and
click to select several) and one table under <b>Which Report ?</b>.</li>
<li><b>Continue</b> runs the calculation; "Processing" lights while it works.
Then choose <b>Print</b>, <b>Preview</b>, <b>File</b> (a text file in
<code>~/tavo60/reports</code>) or <b>Cancel</b>.</li>
<li>"No Table Format Selected!" means no report was chosen. When the data hold
errors (for example an operation whose tractor is missing) a Data Error Report
is shown instead, listing what to fix.</li>
<li><b>Exit</b> closes the dialog.</li>
</ul>
)")},

{help_topic::whole_farm_reports, TAVO_PAGE("Whole Farm Reports", R"(<h1>Whole Farm Reports</h1>
<p>First enter the number of budget units of each enterprise budget with the
<b>Whole Farm</b> pad of the main menu bar. Then choose one whole farm report
under <b>Which Report ?</b>: the budgets and units in the farm plan, the
summary of estimated costs and returns for the whole farm, the monthly income
and direct expense flows, or the resources used in the farm plan.</p>
<ul>
<li><b>OK</b> calculates every budget in the plan, times its number of units,
and builds the report; then choose <b>Print</b>, <b>Preview</b>, <b>File</b> (a
text file in <code>~/tavo60/reports</code>) or <b>Cancel</b>. If the data hold
errors the Data Error Report is shown instead.</li>
<li><b>Exit</b> closes the dialog.</li>
</ul>
)")},

{help_topic::residual_cost_items, TAVO_PAGE("Residual Cost Items", R"(<h1>Residual Cost Items</h1>
<p>Inputs &gt; <b>Residuals</b> keeps allocated costs that are not tied to an
operation, for example general farm overhead, insurance or management. A
budget names up to four of them on its Title page.</p>
<ul>
<li><b>Name</b>.</li>
<li><b>Calculation Number Below</b> (1 to 4) chooses how the cost is worked out:
1. a cost per budget unit in dollars; 2. a percent of income; 3. a percent of
direct expenses; 4. a percent of total expenses.</li>
<li>Fill in the line of the chosen calculation, and a <b>Comment</b>.</li>
</ul>
<p>The bar adds an item, deletes the one shown after "Are you sure?" and closes
the window.</p>
)")},

{help_topic::save_set_as, TAVO_PAGE("Save Data Set As", R"(<h1>Save a data set as</h1>
<p>Files &gt; <b>Save as...</b> copies the open input or budget data set into a
set of another name and goes on working with the copy. The set you copied from
stays as it was.</p>
<ul>
<li>The box at the top shows the name of the open set.</li>
<li>Type the <b>New Data Set Name</b> (no blanks).</li>
<li><b>Save As on Drive:</b> drive C (the <code>tavo60</code> folder in your
home folder) or the alternate drive (<code>/mnt/&lt;letter&gt;/tavo60</code>).
"Drive Not Ready!" means the alternate drive is not there; the choice goes back
to C.</li>
<li><b>OK</b> copies; <b>Cancel</b> closes without copying.</li>
</ul>
<p>Other messages: "Name Cannot Include Blank Spaces", "Input Set Name Not
Given!" or "Budget Set Name Not Given!", and "Data Set Already Exists: Replace it
?", where Yes replaces that set with the copy.</p>
)")},

{help_topic::self_propelled, TAVO_PAGE("Self-Propelled Machines", R"(<h1>Self-Propelled Machines</h1>
<p>Inputs &gt; <b>Self-Propelled Machines</b> keeps machines that move under their
own power, such as combines, windrowers and sprayers, with their performance,
fuel, labor and ownership or lease costs.</p>
<ul>
<li><b>Name</b> and <b>Size</b>; <b>Performance Rate</b> in hours per acre (the
calculator works it out from width, speed and efficiency; tick <b>Use this
?</b> to use it).</li>
<li><b>Fuel Type</b> and <b>Fuel Consumption Rate</b> in units per hour.</li>
<li><b>Driver Labor Type</b> and <b>Driver Labor Multiplier</b> (driver hours
per machine hour); <b>Additional Labor Type</b> and <b>Additional Laborers</b>.</li>
<li><b>Own or Lease</b>, <b>Purchase Price or Lease Amt</b>, salvage value and
lifetime repair and maintenance (percent of purchase price), useful life and
annual use. The cost grid shows the resulting costs per hour.</li>
</ul>
<p>The bar moves through the records, adds a record, deletes the one shown after
"Are you sure?" and closes the window.</p>
)")},

{help_topic::single_durables, TAVO_PAGE("Single Durable Inputs", R"(<h1>Single Durable Inputs</h1>
<p>Inputs &gt; <b>Single Durable Inputs</b> keeps durable items used over several
years that are not machines in the machine tables, for example a trailer, a
well pump or a grain bin, with their ownership and use costs.</p>
<ul>
<li><b>Name</b> and <b>Application or Usage Unit of Measure</b>.</li>
<li><b>Operation Time per Unit</b> (hours per unit) <b>OR</b> units per hour:
filling one fills the other. Leave both empty if using the item needs no
operation time.</li>
<li><b>Fuel Type</b>, <b>Fuel Consumption Rate</b>, <b>Labor Type</b> and
<b>Labor Use Rate</b>: the costs of each hour of operation.</li>
<li><b>Full Utilization Amount or Usage</b> per year, <b>Purchase Price</b>,
<b>Salvage Value</b> and <b>Lifetime Repair and Maintenance</b> (percent of
purchase price) and <b>Useful Life</b> in years.</li>
<li><b>Appears in Input Report?</b> (Y or N) and <b>Comment</b>.</li>
</ul>
<p>The bar moves through the records, adds a record and deletes the one shown
after "Are you sure?".</p>
)")},

{help_topic::single_durables_page, TAVO_PAGE("Single Durables page", R"(<h1>Budget Data: Single Durables</h1>
<p>This page charges single durable inputs to the current budget. Each row names
one durable item.</p>
<ul>
<li><b>Budget Allocation Date</b> (required) and <b>Single Durable Name</b>.</li>
<li><b>Fixed Cost Portion:</b> the <b>Proportion of this durable allocated to
this budget</b> in percent (Add starts it at 100), and how many budget units one
durable unit serves <b>OR</b> how many durable units one budget unit uses;
filling one fills the other.</li>
<li><b>Direct Cost Portion:</b> up to eight applications, each with a date, an
amount in the durable's unit per budget unit and an activity name.</li>
</ul>
<p>"Selected single durable item has NO appliction costs!" warns that the chosen
durable has no operation time per unit, so its applications cost nothing.
<b>OK</b> copies the row on screen to other budgets you choose. Add without a
budget says "No Budget Specified"; Delete with no row says "No Data!".</p>
)")},

{help_topic::tractors_harvesters, TAVO_PAGE("Tractors/Harvesters", R"(<h1>Tractors/Harvesters</h1>
<p>Inputs &gt; <b>Tractors/Harvesters</b> keeps the power units that pull
implements: tractors and harvesters, with their fuel, labor and ownership or
lease costs. Each implement names the tractor that pulls it.</p>
<ul>
<li><b>Name</b> and <b>Size</b> in horsepower.</li>
<li><b>Fuel Type</b> and <b>Fuel Consumption Rate</b> in units per hour.</li>
<li><b>Driver Labor Type</b> and <b>Driver Labor Multiplier</b>, for example 1.2
driver hours per tractor hour.</li>
<li><b>Own or Lease</b>, <b>Purchase Price or Lease Amt</b>, salvage value and
lifetime repair and maintenance (percent of purchase price), useful life and
annual use. The cost grid shows the resulting costs per hour.</li>
</ul>
<p>The bar moves through the records, adds a record, deletes the one shown after
"Are you sure?" and closes the window.</p>
)")},

{help_topic::universal_parameters, TAVO_PAGE("Universal Parameters", R"(<h1>Universal Parameters</h1>
<p>Inputs &gt; <b>Universal Parameters</b> holds the values that every budget of
the input data set uses.</p>
<ul>
<li>Fuel prices: <b>Diesel</b>, <b>Gasoline</b> and <b>LP Gas</b> in dollars per
gallon, <b>Electricity</b> per kilowatt hour and <b>Natural Gas</b> per thousand
cubic feet.</li>
<li><b>Short Term Interest Rate</b> (percent): the interest on operating
capital.</li>
<li><b>Intermediate Int Rate</b> (percent): the interest used for the
ownership costs of machines and durables.</li>
<li><b>Budget Title Extension</b>: a line added to the titles of reports, for
example the region or year.</li>
<li><b>Footnote for Budget Reports</b>: text printed under the budget
reports.</li>
</ul>
<p>There is one record of parameters; close the window when you are done.</p>
)")},

{help_topic::whole_farm_plan, TAVO_PAGE("Whole Farm Plan", R"(<h1>Whole Farm Plan</h1>
<p>The <b>Whole Farm</b> pad lists every budget of the open budget data set.
Under <b>Number Units</b> enter how many budget units of each enterprise the
farm has, for example 640 acres of wheat or 150 cows. A budget with 0 or an
empty entry is left out of the plan.</p>
<p>Whole farm reports multiply each budget in the plan by its number of units.
<b>OK</b> closes the window; what you typed is kept.</p>
)")},

{help_topic::whole_farm_report_order, TAVO_PAGE("Whole Farm Report Order", R"(<h1>Whole Farm Report Order</h1>
<p>Each whole farm report is printed with an order number in its title. The grid
lists the reports under <b>Table</b>; type the number each should carry under
<b>Number</b>. What you type is stored at once.</p>
<p><b>OK</b> closes the window.</p>
)")},

{help_topic::input_report_order, TAVO_PAGE("Input Report Order", R"(<h1>Input Report Order</h1>
<p>Each input report is printed with an order number in its title. The grid
lists the reports under <b>Table</b>; type the number each should carry under
<b>Number</b>. What you type is stored at once.</p>
<p><b>OK</b> closes the window.</p>
)")},

{help_topic::contents, R"(<!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title>TAVO v6.0</title></head>
<body>
<h1>Corvale Budget Generator v6.0</h1>
<p>TAVO builds farm enterprise budgets. It keeps two kinds of data set, each a
folder of tables:</p>
<ul>
<li>an <b>input data set</b> holds the priced resources of a farm: the universal
parameters (fuel prices, interest rates, report title and footnote), labor types,
tractors and harvesters, self-propelled machines, implements, single durable
inputs, operation names, operating input categories and inputs, residual
(allocated) cost items and products with their prices;</li>
<li>a <b>budget data set</b> holds budgets: enterprise budgets and durable input
budgets with their dated field operations, products sold, single durable inputs
and links to durable input budgets.</li>
</ul>
<p>From an open input set and an open budget set the program calculates, per
budget unit, the hours, labor, fuel, repair, lease, ownership, operating input,
durable and residual costs of each budget with its income, monthly flows and
interest on operating capital; it does the same for a whole-farm plan, and
prints the results as report tables, input reports and lists to a printer, a
preview or a file.</p>
<h2>Getting started</h2>
<ol>
<li><b>Files &gt; Create New...</b> makes an empty input or budget data set, or
<b>Files &gt; Open</b> chooses the sets to work with. The main window shows the
folders of the open sets.</li>
<li><b>Inputs</b> edits the tables of the input data set.</li>
<li><b>Budgets</b> specifies budgets; <b>Whole Farm</b> enters the number of units
of each budget in the plan.</li>
<li><b>Reports</b> calculates and prints; <b>Utilities</b> sets the report order,
copies and renumbers budgets and undeletes input records.</li>
<li><b>Files &gt; Save as...</b> copies the open set under another name;
<b>Files &gt; Close</b> closes both sets; <b>Exit</b> ends the program.</li>
</ol>
<p><b>Options</b> chooses the wallpaper and an alternate data drive letter. The
data sets live under <code>tavo60/input_data</code> and
<code>tavo60/bud_data</code> in the home folder (drive C), or under
<code>/mnt/&lt;letter&gt;/tavo60</code> for an alternate drive.</p>
<p>Press F1 on a form for help on that form, where a page is available.</p>
</body>
</html>
)"},

};
// clang-format on

#undef TAVO_PAGE

} // namespace

// Start of a half-open range over the page table, for a loop that visits the pages in ascending
// topic order. The table has internal linkage, so code elsewhere walks it through this pointer and
// its partner below. It points into static storage: the caller must not free it, and may keep it
// as long as the program runs.
const HelpPage* help_pages_begin() { return std::begin(kPages); }

// One past the last page, so it marks where a loop stops and must not be dereferenced. The
// position comes from the array's own type, so there is no sentinel entry at the end of the table
// and no length to update when a page is added or removed.
const HelpPage* help_pages_end() { return std::end(kPages); }

// The length is taken from the array type at compile time, so it equals the distance from
// help_pages_begin() to help_pages_end(). With the table as it stands that is 39: 38 pages wrapped
// by TAVO_PAGE plus the contents page, which spells out its own head and tail. A new entry changes
// the count by itself.
std::size_t help_page_count() { return std::size(kPages); }

// Returns the whole HTML document of a topic, or null when the table has no page with that number,
// so a caller has to test the result before making a string of it. Any int may be passed: negative
// numbers and numbers beyond the last topic simply find nothing. The text is a string literal
// owned by the program, so it is neither copied nor freed. If two entries carried the same topic,
// the first of them would be returned and the second could not be reached through this function.
const char* help_page_html(int topic) {
    // Finds the first page whose topic is not below the one asked for, halving the range at each
    // step, so 39 entries take about six comparisons instead of up to 39. This holds only while
    // the entries ascend by topic: one put in the wrong place can make the search turn the wrong
    // way and miss a page that is in the table, with no error to show for it. The comparison takes
    // the page first and the number second because lower_bound calls it in that order, which also
    // lets it search by a plain int without building a HelpPage.
    const HelpPage* it = std::lower_bound(help_pages_begin(), help_pages_end(), topic,
                                          [](const HelpPage& p, int t) { return p.topic < t; });
    // The search gives a position, not a match, so both tests are needed. A topic above the last
    // entry yields the end pointer, which must be ruled out before the topic is read through it;
    // swapping the two tests would read past the table. A topic that falls in a gap yields the
    // next higher page: a number between combine_sets and copy_budgets, for instance, lands on
    // copy_budgets, and without the equality test the reader would get that page instead of null.
    // The conditional applies to the two tests taken together, since && binds tighter than ?:.
    return it != help_pages_end() && it->topic == topic ? it->html : nullptr;
}

} // namespace tavo
