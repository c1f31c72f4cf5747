// What the user can do, as the front-ends deliver it to the form model: every front-end
// (and a program acting as the user in the headless one) goes through these, so a click
// fires the same events whichever front-end made it.
//
// Each returns false, and changes nothing, when a real user could not do it: the
// control is disabled (itself or a parent), not showing, on a form behind a modal one, or
// on a form whose input is held while the program is busy (Application::HoldInput).
#pragma once

#include <string_view>

#include "ui/Types.h"

namespace ui {

class Control;
class Form;
class Edit;
class CheckBox;
class ComboBox;

namespace input {

// A mouse click: focuses a focusable control, then does what its kind does
// (Control::Clicked): a radio button is checked (its siblings unchecked) and OnClick
// fires only if it was not checked yet; a check box toggles and fires OnClick; a button
// sets its modal result on the form, then fires OnClick; anything else fires OnClick.
// A key standing for a click (an accelerator) passes FocusCause::Keyboard.
bool Click(Control& control, FocusCause cause = FocusCause::Mouse);
// The mouse pressed on a control that takes the focus, without a click's action (a
// front-end whose native control took the focus from a press reports it this way).
bool FocusByMouse(Control& control);
// Replaces the edit's whole text with what the user types, cut to its maximum length
// (as clicking into it, selecting everything and typing would); focuses it and fires
// OnChange when the text changed. Refused on a read-only edit.
bool TypeText(Edit& edit, std::string_view text);
// Keys typed into the focused control, which must be an edit that is not read-only:
// each character replaces the selection, or goes in at the caret, as long as the text
// stays within the maximum length (characters beyond it are refused, as a text field
// refuses them); OnChange fires for each change.
bool TypeKeys(Form& form, std::string_view text);
// Clicks the check box when its state differs from the one wanted.
bool SetCheck(CheckBox& box, bool checked);
// Chooses an item of a combo box; focuses it and fires OnChange (every choice, also of
// the item already selected, as a list does).
bool ChooseItem(ComboBox& combo, int index);
// Moves the mouse over a control (nullptr: off our windows). Any showing control can be
// hovered, disabled ones included. The hint follows when the application falls idle.
bool Hover(Control* control);
// Enter: clicks the focused button (Control::ClickedByEnter); a control that keeps
// Enter (Control::TakesEnter) gets it, and nothing is clicked (false); else the form's
// default button (visible, enabled) is clicked.
bool PressEnter(Form& form);
// Escape: clicks the form's cancel button (visible, enabled).
bool PressEscape(Form& form);
// Alt+key: the first showing, enabled control whose caption has that accelerator
// (Control::HasAccelerator) acts: a label moves the focus to its focus control; a
// button, radio button or check box is clicked.
bool PressAccelerator(Form& form, char key);
// Tab or Shift+Tab: the next (previous) tab stop takes the focus (Form::TabStops).
bool PressTab(Form& form, bool forward = true);
// An arrow key (forward: Down or Right) for the focused control (Control::ArrowPressed):
// in a group of options it moves to the next option and chooses it. False when the
// model does nothing with it.
bool PressArrow(Form& form, bool forward);
// The title bar's close box or Alt+F4: the form's close request; also taken while
// input is held.
bool RequestClose(Form& form);

}  // namespace input
}  // namespace ui
