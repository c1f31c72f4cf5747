// The names a screen reader reads for controls that carry no text of their own. A field,
// a list or a bar is read with the text of a label, as a desktop dialog's label names its
// field; every front-end exposes the label chosen here, each in its toolkit's way.
#pragma once

#include <vector>

namespace ui {

class Control;
class Form;
class Label;

// Whether a screen reader reads the control by a label's text: edits, memos, drop-down
// lists, list boxes and progress bars.
bool NamedByLabel(const Control& control);

// The label right before a control among its siblings (depth first, in the order the
// controls were made), if it has a text: the caption of a field or a group of options
// that no label names by its focus control. Null when there is none.
Label* LabelRightBefore(Control& control);

// The label that names an input: the one whose accelerator focuses it (its focus
// control); else the label right before it; else the nearest label with a text before it
// in the form that is shown (the confirmation page's explanation names the summary, the
// step text the progress list while the explanation is hidden). Null when none, or when
// the control belongs to no form.
Label* NamingLabel(Control& input);

// A label framed by a bevel of its own: a status line (the hint bar, the busy window's
// progress line), whose changes are read out as they come.
bool IsStatusLine(const Label& label);

// A bold label that names no field: it heads its page.
bool IsHeading(const Label& label);

// Whether the form has a control the user can focus below it (a page, the password
// prompt), or only tells (the busy window).
bool HasFocusable(const Control& root);

// The texts that explain a window as a whole, as a screen reader reads a dialog's
// description when it appears: the shown labels at the window's own level (a page's
// headline, step and explanation, the prompt's reason, the busy window's notice and
// status line), the headline first, then in the order of the layout. Texts that name or
// explain one input sit deeper and are read with it; a page's hint bar follows the mouse
// and the focus and is no part of it.
std::vector<Label*> ExplainingLabels(Form& form);

}  // namespace ui
