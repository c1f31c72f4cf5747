// The controls the wizard's windows are made of. Each holds its own properties; the
// common ones (bounds, caption, hint, enabled, visible, font, colour, focus) are in
// Control.h. Each class also declares, once, the layout properties it takes
// (SetLayoutProperty) and what the user's actions do to it (Clicked...).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/Control.h"
#include "ui/ControlVisitor.h"

namespace ui {

// A container with an optional bevel, used to group controls and to colour an area.
class Panel : public Control {
public:
    explicit Panel(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    BevelCut BevelOuter() const { return bevelOuter_; }
    BevelCut BevelInner() const { return bevelInner_; }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevel(BevelCut outer, BevelCut inner, int width);

private:
    BevelCut bevelOuter_ = BevelCut::Raised;
    BevelCut bevelInner_ = BevelCut::None;
    int bevelWidth_ = 1;
};

// A drawn frame or box; no input, no children.
class Bevel : public Control {
public:
    explicit Bevel(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    BevelShape Shape() const { return shape_; }
    BevelCut Style() const { return style_; }
    void SetShape(BevelShape shape, BevelCut style);

private:
    BevelShape shape_ = BevelShape::Box;
    BevelCut style_ = BevelCut::Lowered;
};

class Label : public Control {
public:
    explicit Label(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);
    // True: "&" marks an accelerator; false: every "&" is shown as it stands.
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool on);
    // The caption as drawn.
    std::string DisplayText() const;
    TextLayout Layout() const { return layout_; }
    void SetLayout(TextLayout layout);
    // The control that the label's accelerator focuses.
    Control* FocusControl() const { return focusControl_; }
    void SetFocusControl(Control* c) { focusControl_ = c; }
    // Alt+key moves the focus to the focus control.
    bool HasAccelerator() const override { return showAccelChar_; }
    bool AcceleratorPressed() override;

protected:
    void Forget(const Control& going) override;

private:
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TextLayout layout_ = TextLayout::Top;
    Control* focusControl_ = nullptr;
};

class Button : public Control {
public:
    explicit Button(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool Focusable() const override { return true; }
    // The default button is pressed by Enter, the cancel button by Escape.
    bool IsDefault() const { return default_; }
    void SetDefault(bool on) { default_ = on; }
    bool IsCancel() const { return cancel_; }
    void SetCancel(bool on) { cancel_ = on; }
    // A click sets the form's modal result to this before OnClick runs, so a handler
    // may still undo it (Form::SetModalResult(ModalResult::None)).
    ModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(ModalResult r) { modalResult_ = r; }
    void Clicked() override;
    bool HasAccelerator() const override { return true; }
    bool ClickedByEnter() const override { return true; }

private:
    bool default_ = false;
    bool cancel_ = false;
    ModalResult modalResult_ = ModalResult::None;
};

// A one-line text field. It selects its whole text when it takes the focus from the
// keyboard or the program; a click puts the caret where it was clicked (in the model:
// after the text) and selects nothing.
class Edit : public Control {
public:
    explicit Edit(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool Focusable() const override { return true; }
    bool HoldsInput() const override { return !readOnly_; }
    // A text set by the program puts the caret at its start, nothing selected.
    void SetText(std::string_view text) override;
    // The selection, in characters: where it starts and how long it is (0: the caret).
    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    std::string SelectedText() const;
    // Kept inside the text. The front-end hears of every call, also when the selection
    // stays the same: its native control may have moved its own since.
    void SetSelection(int start, int length);
    void SelectAll() { SetSelection(0, int(CharCount(Text()))); }
    // Limits what the user can type, in characters (0: no limit); text set by the
    // program is not cut.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n);
    // Every character is shown as this one; 0 shows the text.
    char32_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char32_t c);
    // What the user sees: the text, or one mask character per character.
    std::string DisplayText() const;
    ImeMode GetImeMode() const { return imeMode_; }
    void SetImeMode(ImeMode m) { imeMode_ = m; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    NotifyEvent OnChange;  // the user changed the text

protected:
    void FocusTaken(FocusCause cause) override;

private:
    int selStart_ = 0;
    int selLength_ = 0;
    int maxLength_ = 0;
    char32_t passwordChar_ = 0;
    ImeMode imeMode_ = ImeMode::DontCare;
    bool readOnly_ = false;
};

// An option: checking one unchecks the other radio buttons of the same parent.
class RadioButton : public Control {
public:
    explicit RadioButton(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool Focusable() const override { return true; }
    bool HoldsInput() const override { return true; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    // The radio buttons of the same parent, this one included, in tab order.
    std::vector<RadioButton*> Group() const;
    // A click checks it; OnClick fires only if it was not checked yet.
    void Clicked() override;
    bool HasAccelerator() const override { return true; }
    // The arrows move to the next (or previous) option of the group that can take the
    // focus, round from the last to the first, and choose it, as a click does.
    bool ArrowPressed(bool forward) override;

private:
    bool checked_ = false;
};

class CheckBox : public Control {
public:
    explicit CheckBox(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool Focusable() const override { return true; }
    bool HoldsInput() const override { return true; }
    bool Checked() const { return checked_; }
    void SetChecked(bool on);
    // A click toggles it, then fires OnClick.
    void Clicked() override;
    bool HasAccelerator() const override { return true; }

private:
    bool checked_ = false;
};

class ComboBox : public Control {
public:
    explicit ComboBox(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool Focusable() const override { return true; }
    bool HoldsInput() const override { return true; }
    ComboStyle Style() const { return style_; }
    void SetStyle(ComboStyle s);
    const std::vector<std::string>& Items() const { return items_; }
    void AddItem(std::string_view item);
    void ClearItems();  // also clears the selection
    // -1 when nothing is selected.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);  // out of range selects nothing
    // The selected item's text (empty when none); setting a text selects the first
    // item equal to it, or nothing.
    const std::string& Text() const override;
    void SetText(std::string_view text) override;
    NotifyEvent OnChange;  // the user chose an item

private:
    ComboStyle style_ = ComboStyle::DropDown;
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

class ListBox : public Control {
public:
    explicit ListBox(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool Focusable() const override { return true; }
    bool HoldsInput() const override { return true; }
    const std::vector<std::string>& Items() const { return items_; }
    void AddItem(std::string_view item);
    void ClearItems();
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int px) { itemHeight_ = px; }
    // The height is kept to a whole number of items.
    bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool on) { integralHeight_ = on; }
    ImeMode GetImeMode() const { return imeMode_; }
    void SetImeMode(ImeMode m) { imeMode_ = m; }

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    int itemHeight_ = 13;
    bool integralHeight_ = false;
    ImeMode imeMode_ = ImeMode::DontCare;
};

// A multi-line text box. Text() joins the lines with "\r\n"; SetText splits at "\r\n",
// "\n" or "\r". Enter stays in it (a line break, or nothing when it is read-only), so
// that it never presses the default button.
class Memo : public Control {
public:
    explicit Memo(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    bool Focusable() const override { return true; }
    bool HoldsInput() const override { return !readOnly_; }
    bool TakesEnter() const override { return true; }
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);
    void AddLine(std::string_view line);
    const std::string& Text() const override;
    void SetText(std::string_view text) override;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    ScrollBars GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(ScrollBars s);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on);

private:
    void Join();
    std::vector<std::string> lines_;
    bool readOnly_ = false;
    ScrollBars scrollBars_ = ScrollBars::None;
    bool wordWrap_ = true;
};

class ProgressBar : public Control {
public:
    explicit ProgressBar(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);  // the position is kept inside the range
    int Position() const { return position_; }
    void SetPosition(int pos);        // clamped to the range
    void StepBy(int delta) { SetPosition(position_ + delta); }

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

// A framed container with an optional caption.
class GroupBox : public Control {
public:
    explicit GroupBox(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
};

// A picture from a bitmap resource, named by its resource name ("BG00"); the front-end
// loads and draws it.
class Image : public Control {
public:
    explicit Image(std::string name);
    void Accept(ControlVisitor& v) override { v.Visit(*this); }
    bool SetLayoutProperty(std::string_view name, const LayoutValue& value) override;
    const std::string& Picture() const { return picture_; }
    void LoadPicture(std::string_view resourceName);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

private:
    std::string picture_;
    bool stretch_ = false;
    bool transparent_ = false;
};

// Adds a child of the kind a layout names ("Panel", "Edit"...) at the end of the
// parent's children; nullptr for a kind no layout can make.
Control* AddControlOfKind(Control& parent, std::string_view kind, std::string name);

}  // namespace ui
