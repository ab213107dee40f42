// The simple input editors: Universal Parameters (`param`), Labor (`labor`),
// Operation/Activity Names (`opnames`), Operating Input Categories
// (`opincats`), Operating Inputs (`opinputs`), Residual Cost Items
// (`residual`) and Products (`products`).
//
// Each is built over the tables that its menu command has opened in their
// work areas (open_for_command), keeps its own cursor and its own copy of
// the area's order, and is started (first record shown) but not yet shown.
// register_input_commands (commands.h) runs them from the "Inputs" bars.
#pragma once

#include "inputs/editorwindow.h"

#include <string>

namespace tavo {

class WorkAreas;

// form: "param", "labor", "opnames", "opincats", "opinputs", "residual",
// "products", and the machine and durable editors "tractors", "selfpros",
// "implmnts", "durableinv" (machine_editors.h). Returns nullptr for another name; throws DbfError when a table
// it needs is not open.
EditorWindow* make_input_editor(const std::string& form, WorkAreas& wa, QWidget* parent);

// The menu bar's text of each form's command ("Universal Parameters", ...).
const char* input_command_of(const std::string& form);

} // namespace tavo
