// What a line edit over a field takes as the user types, shared by the
// one-record forms (the field binder), the budget pages and the cells of
// every grid.
//
// - apply_number_entry: a box over a field used as a number (an N or F
//   field, a character field the program reads as a number, digits only).
//   It drops no keystroke: what is typed stays as typed, and a tip says
//   what the field takes as soon as the text can no longer become a number
//   the field holds ("Efficiency takes a whole number up to 999"). The
//   window judges the whole text when the box is left and refuses a text
//   that does not fit, so 85.5 is never joined into 855 nor 12 cut to 1.
// - apply_text_entry: a text box stops at the field's width, with a tip.
// - apply_mask: an entry mask (n "X" = at most n characters; "Y" = one
//   character, Y or N, lower case turned to capitals; n "9" = up to n
//   digits; empty = as many characters as the field is wide).
// - apply_field_entry: the entry a field's use calls for (a grid's cell
//   editor); a date box takes any length, so a text too long for a date is
//   refused whole.
// - field_caption: the caption a message uses for a control.
#pragma once

#include "datasets/dbf.h"
#include "datasets/fieldtext.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace tavo {

// Applies an entry mask to a line edit (see above).
void apply_mask(QLineEdit* edit, const QString& mask, int fieldWidth);
// Lets a line edit take a number for a field used as `use` (see above).
void apply_number_entry(QLineEdit* edit, const FieldDef& field, FieldUse use = FieldUse::Number);
// Lets a line edit take at most `width` characters (a shorter limit stays).
void apply_text_entry(QLineEdit* edit, int width);
// The entry of field `f` used as `use`: a number entry, a date box
// ("mm/dd/yy") or a text box as wide as the field.
void apply_field_entry(QLineEdit* edit, const FieldDef& f, FieldUse use);

// The caption a message uses for a control: its "caption" property, else
// its accessible name, else the text of the label whose buddy it is (without
// a trailing unit in parentheses or a colon); "This entry" when none.
QString field_caption(QWidget* control);

// A short tip under a control that says what it takes.
void show_entry_tip(QWidget* control, const QString& text);

} // namespace tavo
