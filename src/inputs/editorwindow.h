// The input editor window: one record of one table at a time, with its
// heading, its fields built from a declarative field table, the record bar
// (First, Next, Previous, Last, Add, Delete, Close) and "Browse".
//
// Use (a simple editor is a field table plus a few hooks):
//   EditorDef s;
//   s.form = "residual"; s.caption = "RESIDUALS"; s.heading = "Residual Cost Items";
//   s.help = help_topic::residual_cost_items; s.deleteTitle = "DELETE RESIDUAL";
//   s.fields = {{"name", "Name", Entry::Mask, 20}, {"comment", "Comment", Entry::Box}};
//   s.browseColumns = {{"name", "Name"}}; s.browseTitle = "Allocated Items";
//   auto* w = new EditorWindow(s, table, own_order(ctx.areas, area::residual), ctx.mainWindow);
//   w->start();                                   // first record, redisplay
//   show_editor(ctx, w);                          // centred, tracked in ctx.editors
//
// A richer editor subclasses EditorWindow: it adds controls to formLayout()
// or bodyLayout() in its constructor (binding them through binder(); a
// field table row of Entry::Picker creates an unbound Picker named after the
// field), overrides the hooks below, and calls start() last.
//
// Behaviour:
// - Every button first commits the field being typed in (and stops when a
//   check refuses it); so does closing the window, which offers to put
//   back the stored value of a refused text instead of staying open. A DbfError thrown by a
//   button's work is shown as a message and the form redisplayed.
// - Moves follow RecordCursor; after every move, Add, Delete and Browse the
//   form is redisplayed: bound controls and display values re-read, then
//   afterRedisplay().
// - Add appends a blank record (number = count including deleted + 1),
//   makes it current, runs addDefaults(recno), redisplays and puts the
//   cursor in the "name" field.
// - Delete does nothing without a current record; otherwise deleteAllowed(),
//   then "Are you sure?" (deleteTitle, stop icon, Yes/No); Yes marks the
//   record deleted and shows the next one in the order (none after the last).
// - Browse opens the grid of browseColumns over the visible records in the
//   editor's order; the record selected there becomes current.
// - With no current record every field is blank and disabled.
// - F1 emits helpRequested(help topic); the window's property "helpTopic"
//   holds the topic too. Escape closes the window as its close box does.
// - Object names: the window = form, heading label "heading", buttons
//   "first", "next", "previous", "last", "add", "delete", "close", "browse",
//   each field control = its field name, its label = field + "_label" (the
//   control is the label's buddy), its unit text = field + "_unit".
#pragma once

#include "app/common/help_topics.h"
#include "inputs/browsegrid.h"
#include "inputs/fieldbinder.h"
#include "inputs/picker.h"
#include "inputs/recordcursor.h"

#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QGridLayout;
class QVBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

struct AppContext;
class WorkAreas;

// What brought the current record on screen; the machine and durable
// editors do different work after a move, an Add, a Delete or a Browse.
enum class EditorAction { Open, Move, Add, Delete, Browse };

enum class Entry {
    Mask,    // line edit with `mask` "X"s (at most `mask` characters)
    Box,     // line edit as wide as the field
    Text,    // multi-line text box
    YesNo,   // one character, Y or N (hint "Y or N")
    Picker,  // a Picker, bound by the editor itself
    Options, // option buttons over a numeric field (EditorField::options)
};

struct EditorField {
    std::string field;
    QString label;
    Entry entry = Entry::Mask;
    int mask = 0; // count of "X" for Entry::Mask
    QString unit; // text shown after the control
    QString hint; // tool tip and status tip ("Y or N" for YesNo when empty)
    // Entry::Options: each button's text and the value it stores. The
    // buttons are named field + "_" + value; the QButtonGroup is named field.
    std::vector<std::pair<QString, int>> options;

    EditorField(std::string f, QString l, Entry e = Entry::Mask, int m = 0, QString u = {}, QString h = {})
        : field(std::move(f)), label(std::move(l)), entry(e), mask(m), unit(std::move(u)),
          hint(std::move(h)) {}
    EditorField(std::string f, QString l, std::vector<std::pair<QString, int>> opts)
        : field(std::move(f)), label(std::move(l)), entry(Entry::Options), options(std::move(opts)) {}
};

struct EditorDef {
    std::string form;      // the form's name, also the window's objectName
    QString caption;       // window caption
    QString heading;       // heading above the fields
    HelpTopic help{};      // help topic
    bool recordBar = true; // false: no bar and no Browse (Universal Parameters)
    QString deleteTitle;   // title of "Are you sure?"
    std::vector<EditorField> fields;
    std::vector<BrowseColumn> browseColumns;
    QString browseTitle;            // empty: the caption
    std::string nameField = "name"; // Add puts the cursor here
};

class EditorWindow : public QWidget {
    Q_OBJECT
public:
    EditorWindow(EditorDef def, std::shared_ptr<Table> table, std::shared_ptr<Order> order, QWidget* parent);
    ~EditorWindow() override;

    const EditorDef& def() const { return def_; }
    RecordCursor& cursor() { return cursor_; }
    FieldBinder& binder() { return *binder_; }
    const std::shared_ptr<Table>& table() const { return cursor_.table(); }

    QGridLayout* formLayout() const { return form_; } // columns: label, control, unit, extra
    QVBoxLayout* bodyLayout() const { return body_; }
    int rowOf(const std::string& field) const; // -1 when not in the field table
    QWidget* control(const std::string& field) const;
    template <class W>
    W* controlAs(const std::string& field) const {
        return qobject_cast<W*>(control(field));
    }
    QPushButton* button(const QString& name) const;

    // Opening: shows the first record of the order (or what the subclass
    // made current in opening()) and redisplays.
    void start();
    void redisplay();
    bool commit();

    // The record bar.
    void first();
    void next();
    void previous();
    void last();
    void add();
    void remove();
    void browse();

    // Closes even when the text being typed in is refused: the stored value
    // is put back and the user told so; the shell's close path.
    void closeForShell();

signals:
    void helpRequested(HelpTopic topic);
    void moved(int recno);

protected:
    EditorAction lastAction() const { return lastAction_; } // valid in afterMove()

    virtual void opening() {}                     // before the first redisplay
    virtual void addDefaults(int recno) {}        // defaults of a new record
    virtual bool deleteAllowed() { return true; } // may show its own message
    virtual void afterMove() {}                   // after every move, Add, Delete, Browse
    virtual void afterRedisplay() {}
    virtual void afterBrowse() {}
    virtual void activated() {} // each time the window becomes active
    virtual void backgroundClicked() {}

    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void buildField(const EditorField& f, int row);
    void moveDone();
    void moveBy(int (RecordCursor::*step)()); // First, Next, Previous, Last

    EditorDef def_;
    RecordCursor cursor_;
    std::unique_ptr<FieldBinder> binder_;
    QVBoxLayout* body_ = nullptr;
    QGridLayout* form_ = nullptr;
    std::map<std::string, int> rows_;
    std::map<std::string, QWidget*> controls_;
    std::map<QString, QPushButton*> buttons_;
    bool forceClose_ = false;
    EditorAction lastAction_ = EditorAction::Open;
};

// Shows an editor centred over the main window and registers it in
// ctx.editors (removed again when the window is destroyed); the shell closes
// it through closeForShell().
void show_editor(AppContext& ctx, EditorWindow* w);
// The same for any modeless window: `closer` is the window's close path.
void track_window(AppContext& ctx, QWidget* w, std::function<void()> closer);

// A read-only box `ems` letters M wide, out of the tab chain, for a value the
// user sees but cannot type into (a unit copied beside a price, a size).
QLineEdit* read_only_box(QWidget* parent, const QString& name, int ems);

// Starts a new editor and returns it; one whose start throws is deleted and
// the error goes on to the caller.
EditorWindow* start_editor(EditorWindow* w);

// The table open in work area `n`; DbfError naming `name`.dbf ("the table is
// not open") when the area is empty.
std::shared_ptr<Table> need_table(const WorkAreas& wa, int n, const char* name);

} // namespace tavo
