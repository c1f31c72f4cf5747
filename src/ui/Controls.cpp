/*
 * Implements the controls' behaviour: setters store a value and mostly report it through Changed,
 * naming the property concerned. SetLayoutProperty turns a layout's property name and value into
 * calls of those same setters, and hands names it does not know to Control. User actions arrive
 * through Clicked, ArrowPressed and AcceleratorPressed, which update the state or move the focus.
 * State that depends on other state, such as a selection inside a text or an index inside a list,
 * is brought into range where it is set. AddControlOfKind, at the end, builds a child from the
 * kind name a layout gives.
 */
#include "ui/Controls.h"

#include <algorithm>

#include "ui/Form.h"
#include "ui/LayoutValue.h"

namespace ui {

namespace {

// Writes one code point as one to four UTF-8 bytes: the lead byte carries the top bits, and the
// bytes after it carry six bits each under 0x80. U+2022, for example, takes the third branch and
// becomes E2 80 A2.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Shared by both of Panel's bevels and by Bevel's Style, so a cut added here is accepted in all
// three places.
constexpr EnumNames<BevelCut> kBevelCuts{{"None", BevelCut::None}, {"Lowered", BevelCut::Lowered},
                                        {"Raised", BevelCut::Raised}};
// Shared by Edit and ListBox.
constexpr EnumNames<ImeMode> kImeModes{{"DontCare", ImeMode::DontCare}, {"Closed", ImeMode::Closed},
                                       {"Disabled", ImeMode::Disabled}};

}  // namespace

Panel::Panel(std::string name) : Control(Kind::Panel, std::move(name)) {}

// The three values are stored before the one Changed, so whoever reacts to it reads a complete
// bevel rather than a half-updated one.
void Panel::SetBevel(BevelCut outer, BevelCut inner, int width) {
    bevelOuter_ = outer;
    bevelInner_ = inner;
    bevelWidth_ = width;
    Changed(Property::Appearance);
}

// A layout gives one part of the bevel at a time, so each line passes the other two parts as they
// stand now. The order of the three properties in a layout therefore makes no difference.
bool Panel::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "BevelOuter") return v.ToEnum(kBevelCuts, [&](BevelCut c) { SetBevel(c, bevelInner_, bevelWidth_); });
    if (name == "BevelInner") return v.ToEnum(kBevelCuts, [&](BevelCut c) { SetBevel(bevelOuter_, c, bevelWidth_); });
    if (name == "BevelWidth") return v.ToInt([&](int n) { SetBevel(bevelOuter_, bevelInner_, n); });
    return Control::SetLayoutProperty(name, v);
}

Bevel::Bevel(std::string name) : Control(Kind::Bevel, std::move(name)) {}

void Bevel::SetShape(BevelShape shape, BevelCut style) {
    shape_ = shape;
    style_ = style;
    Changed(Property::Appearance);
}

// Shape and Style are set together by SetShape, so each property passes the present value of the
// other.
bool Bevel::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Shape")
        return v.ToEnum<BevelShape>({{"Box", BevelShape::Box}, {"Frame", BevelShape::Frame}},
                                    [&](BevelShape shape) { SetShape(shape, style_); });
    if (name == "Style") return v.ToEnum(kBevelCuts, [&](BevelCut c) { SetShape(shape_, c); });
    return Control::SetLayoutProperty(name, v);
}

Label::Label(std::string name) : Control(Kind::Label, std::move(name)) {}

void Label::SetWordWrap(bool on) {
    wordWrap_ = on;
    Changed(Property::Appearance);
}

void Label::SetShowAccelChar(bool on) {
    showAccelChar_ = on;
    Changed(Property::Appearance);
}

// The markers are taken out of the returned copy; Text() keeps them, so the accelerator can still
// be found there.
std::string Label::DisplayText() const { return showAccelChar_ ? StripAccelerators(Text()) : Text(); }

void Label::SetLayout(TextLayout layout) {
    layout_ = layout;
    Changed(Property::Appearance);
}

bool Label::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "WordWrap") return v.ToBool([&](bool on) { SetWordWrap(on); });
    if (name == "ShowAccelChar") return v.ToBool([&](bool on) { SetShowAccelChar(on); });
    if (name == "Layout")
        return v.ToEnum<TextLayout>({{"Top", TextLayout::Top}, {"Center", TextLayout::Center},
                                     {"Bottom", TextLayout::Bottom}},
                                    [&](TextLayout l) { SetLayout(l); });
    // The label keeps a plain pointer and does not own the control. Forget clears it when that
    // control goes away.
    if (name == "FocusControl") return v.ToControl([this](Control& c) { SetFocusControl(&c); });
    return Control::SetLayoutProperty(name, v);
}

// Returns false when there is no focus control or it does not take the focus, so the key does not
// count as used. Keyboard is passed as the cause because an Edit then selects its whole text,
// which it does not do after a click.
bool Label::AcceleratorPressed() { return focusControl_ && focusControl_->TakeFocus(FocusCause::Keyboard); }

// Form::ControlGoing calls this for the controls of the form when one of them is going. Without it
// focusControl_ would point at a destroyed control, and the next accelerator would use it.
void Label::Forget(const Control& going) {
    if (focusControl_ == &going) focusControl_ = nullptr;
}

Button::Button(std::string name) : Control(Kind::Button, std::move(name)) { SetTabStop(true); }

bool Button::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Default") return v.ToBool([&](bool on) { SetDefault(on); });
    if (name == "Cancel") return v.ToBool([&](bool on) { SetCancel(on); });
    if (name == "ModalResult")
        return v.ToEnum<ModalResult>({{"None", ModalResult::None}, {"Ok", ModalResult::Ok},
                                      {"Cancel", ModalResult::Cancel}, {"Yes", ModalResult::Yes},
                                      {"No", ModalResult::No}},
                                     [&](ModalResult r) { SetModalResult(r); });
    return Control::SetLayoutProperty(name, v);
}

// A button with a modal result must be on a form when it is clicked, since OwnerForm() is used
// directly. With None the form's result is left as it is, not reset. Form::ShowModal looks at the
// result when its loop comes round again, after the click has been handled.
void Button::Clicked() {
    // Before OnClick, so that the handler may still take the result back.
    if (modalResult_ != ModalResult::None) OwnerForm()->SetModalResult(modalResult_);
    Control::Clicked();
}

Edit::Edit(std::string name) : Control(Kind::Edit, std::move(name)) {
    SetTabStop(true);
    SetColor(ColorWindow);
}

// A negative limit is stored as 0, which means no limit: -5 becomes 0.
void Edit::SetMaxLength(int n) {
    maxLength_ = std::max(0, n);
    Changed(Property::MaxLength);
}

void Edit::SetPasswordChar(char32_t c) {
    passwordChar_ = c;
    Changed(Property::Appearance);
}

// The mask is counted in characters, not bytes, so a two-byte letter gives one mask character. The
// mask character may itself need several bytes, hence AppendUtf8: three letters masked with U+2022
// give a string of nine bytes.
std::string Edit::DisplayText() const {
    if (!passwordChar_) return Text();
    std::string masked;
    for (std::size_t i = CharCount(Text()); i > 0; --i) AppendUtf8(masked, passwordChar_);
    return masked;
}

void Edit::SetText(std::string_view text) {
    // The same text again leaves the caret and the selection where the user has them.
    if (Text() == text) return;
    Control::SetText(text);
    // Must follow the change of text, because SetSelection clamps against the characters of the
    // text now stored.
    SetSelection(0, 0);
}

// The selection is counted in characters but substr needs bytes, so the byte offsets are the sizes
// of the leading parts that FirstChars returns. In "añb" with start 1 and length 1, the first
// character takes 1 byte and the first two take 3, so substr(1, 2) gives "ñ".
std::string Edit::SelectedText() const {
    const std::size_t from = FirstChars(Text(), std::size_t(selStart_)).size();
    return Text().substr(from, FirstChars(Text(), std::size_t(selStart_ + selLength_)).size() - from);
}

// The start is clamped first because the room left for the length depends on it. In a text of 5
// characters, (3, 10) becomes start 3, length 2, and (9, 1) becomes start 5, length 0. An empty
// text always gives 0 and 0.
void Edit::SetSelection(int start, int length) {
    const int count = int(CharCount(Text()));
    selStart_ = std::clamp(start, 0, count);
    selLength_ = std::clamp(length, 0, count - selStart_);
    Changed(Property::Selection);
}

void Edit::FocusTaken(FocusCause cause) {
    if (cause == FocusCause::Mouse)
        SetSelection(int(CharCount(Text())), 0);
    else
        SelectAll();
}

void Edit::SetReadOnly(bool on) {
    readOnly_ = on;
    Changed(Property::ReadOnly);
}

bool Edit::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "MaxLength") return v.ToInt([&](int n) { SetMaxLength(n); });
    // A layout must give exactly one byte here. An empty or longer text is refused before its
    // first byte is read, and the mask stays as it was.
    if (name == "PasswordChar")
        return v.text.size() == 1 && v.ToText([&](std::string_view t) { SetPasswordChar(char32_t(t[0])); });
    if (name == "ImeMode") return v.ToEnum(kImeModes, [&](ImeMode m) { SetImeMode(m); });
    if (name == "ReadOnly") return v.ToBool([&](bool on) { SetReadOnly(on); });
    return Control::SetLayoutProperty(name, v);
}

RadioButton::RadioButton(std::string name) : Control(Kind::RadioButton, std::move(name)) { SetTabStop(true); }

// Setting an option on calls this method again with false for the others; those calls end at the
// test of on, so the recursion goes one level deep. The new option is stored and reported before
// the old one goes off, so for a moment two may be checked. Setting one off checks no other, which
// can leave the group with none.
void RadioButton::SetChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    Changed(Property::Checked);
    if (!on) return;
    // One group per parent: the other options of the same parent go off.
    for (RadioButton* other : Group())
        if (other != this) other->SetChecked(false);
}

// An option without a parent is a group by itself. Otherwise just the parent's direct children are
// looked at, so options inside a nested panel form a group of their own.
std::vector<RadioButton*> RadioButton::Group() const {
    if (!Parent()) return {const_cast<RadioButton*>(this)};
    std::vector<RadioButton*> group;
    for (Control* sibling : Parent()->ChildrenInTabOrder())
        if (auto* option = dynamic_cast<RadioButton*>(sibling)) group.push_back(option);
    return group;
}

bool RadioButton::ArrowPressed(bool forward) {
    std::vector<RadioButton*> group;
    // This option stays in the list even if it cannot take the focus itself, because the search
    // below must find it to know where to move from.
    for (RadioButton* other : Group())
        if (other == this || other->CanFocus()) group.push_back(other);
    // With no other option to go to, the key is reported as not used.
    if (group.size() < 2) return false;
    std::size_t i = std::size_t(std::find(group.begin(), group.end(), this) - group.begin());
    // Adding the size before subtracting 1 keeps the unsigned index from going below zero: with 3
    // options, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    i = forward ? (i + 1) % group.size() : (i + group.size() - 1) % group.size();
    RadioButton& next = *group[i];
    next.TakeFocus(FocusCause::Keyboard);
    // Clicked checks the next option, and through its SetChecked turns this one off. If the next
    // option was already checked, just the focus moves.
    next.Clicked();
    return true;
}

bool RadioButton::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Checked") return v.ToBool([&](bool on) { SetChecked(on); });
    return Control::SetLayoutProperty(name, v);
}

void RadioButton::Clicked() {
    if (checked_) return;  // clicking the checked option changes nothing
    // Comes before Control::Clicked so that an OnClick handler already finds this option checked
    // and the others off.
    SetChecked(true);
    Control::Clicked();
}

CheckBox::CheckBox(std::string name) : Control(Kind::CheckBox, std::move(name)) { SetTabStop(true); }

void CheckBox::SetChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    Changed(Property::Checked);
}

bool CheckBox::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Checked") return v.ToBool([&](bool on) { SetChecked(on); });
    return Control::SetLayoutProperty(name, v);
}

// The state is toggled first, so a handler reads the new value. Layouts and the program call
// SetChecked, which does not pass through here.
void CheckBox::Clicked() {
    SetChecked(!checked_);
    Control::Clicked();
}

ComboBox::ComboBox(std::string name) : Control(Kind::ComboBox, std::move(name)) {
    SetTabStop(true);
    SetColor(ColorWindow);
}

void ComboBox::SetStyle(ComboStyle s) {
    style_ = s;
    Changed(Property::Appearance);
}

bool ComboBox::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Style")
        return v.ToEnum<ComboStyle>({{"DropDown", ComboStyle::DropDown}, {"DropDownList", ComboStyle::DropDownList}},
                                    [&](ComboStyle style) { SetStyle(style); });
    return Control::SetLayoutProperty(name, v);
}

// Items are added at the end, so an index already selected still means the same item.
void ComboBox::AddItem(std::string_view item) {
    items_.emplace_back(item);
    Changed(Property::Items);
}

// The index must go with the items, or Text() would read from an empty list. Items is the one
// property reported, so whoever reacts to it should read the selection again too.
void ComboBox::ClearItems() {
    items_.clear();
    itemIndex_ = -1;
    Changed(Property::Items);
}

// The index is brought to -1 before the comparison, so a wrong index while nothing is selected
// reports nothing. With 3 items, 2 is kept, while 3 and -7 both become -1.
void ComboBox::SetItemIndex(int index) {
    if (index < 0 || index >= int(items_.size())) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    Changed(Property::ItemIndex);
}

// The result is a reference, so the case without a selection needs a string that outlives the
// call. A reference to an item is good until the list changes.
const std::string& ComboBox::Text() const {
    static const std::string none;
    return itemIndex_ < 0 ? none : items_[std::size_t(itemIndex_)];
}

// The match is exact, including case, and of equal items the first is taken. A text that is not in
// the list clears the selection; it is not kept or added.
void ComboBox::SetText(std::string_view text) {
    auto it = std::find(items_.begin(), items_.end(), text);
    SetItemIndex(it == items_.end() ? -1 : int(it - items_.begin()));
}

ListBox::ListBox(std::string name) : Control(Kind::ListBox, std::move(name)) {
    SetTabStop(true);
    SetColor(ColorWindow);
}

void ListBox::AddItem(std::string_view item) {
    items_.emplace_back(item);
    Changed(Property::Items);
}

// As in ComboBox, the selection goes with the items and is not reported separately, so no index is
// left pointing past the end.
void ListBox::ClearItems() {
    items_.clear();
    itemIndex_ = -1;
    Changed(Property::Items);
}

// Follows the same rule as ComboBox: anything outside the list becomes -1 before it is compared
// with the present index.
void ListBox::SetItemIndex(int index) {
    if (index < 0 || index >= int(items_.size())) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    Changed(Property::ItemIndex);
}

bool ListBox::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "ItemHeight") return v.ToInt([&](int n) { SetItemHeight(n); });
    if (name == "IntegralHeight") return v.ToBool([&](bool on) { SetIntegralHeight(on); });
    if (name == "ImeMode") return v.ToEnum(kImeModes, [&](ImeMode m) { SetImeMode(m); });
    return Control::SetLayoutProperty(name, v);
}

Memo::Memo(std::string name) : Control(Kind::Memo, std::move(name)) {
    SetTabStop(true);
    SetColor(ColorWindow);
}

// Rebuilds the text that Text() returns, so it must run after each change of lines_. The break
// goes between lines, not after the last: "a" and "b" give "a\r\nb". The lines "a" and "" give
// "a\r\n", which SetText would read back as the single line "a".
void Memo::Join() {
    text_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) text_ += "\r\n";
        text_ += lines_[i];
    }
    Changed(Property::Caption);
}

void Memo::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Join();
}

// Joins the whole text again and reports it on each call; for many lines at once SetLines does
// that a single time.
void Memo::AddLine(std::string_view line) {
    lines_.emplace_back(line);
    Join();
}

const std::string& Memo::Text() const { return text_; }

// The lines are collected aside and handed over at the end, so the memo's old text stays intact
// while it is being read, even if text is a view of it.
void Memo::SetText(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Takes "\r\n" as one break by stepping over the "\n"; otherwise an empty line would
            // follow each line. "a\r\n\r\nb" gives "a", "" and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // A text ending in a line break has no empty last line, as in a text box.
    if (!line.empty()) lines.push_back(line);
    SetLines(std::move(lines));
}

void Memo::SetReadOnly(bool on) {
    readOnly_ = on;
    Changed(Property::ReadOnly);
}

void Memo::SetScrollBars(ScrollBars s) {
    scrollBars_ = s;
    Changed(Property::Appearance);
}

void Memo::SetWordWrap(bool on) {
    wordWrap_ = on;
    Changed(Property::Appearance);
}

bool Memo::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "ReadOnly") return v.ToBool([&](bool on) { SetReadOnly(on); });
    if (name == "WordWrap") return v.ToBool([&](bool on) { SetWordWrap(on); });
    if (name == "ScrollBars")
        return v.ToEnum<ScrollBars>({{"None", ScrollBars::None}, {"Horizontal", ScrollBars::Horizontal},
                                     {"Vertical", ScrollBars::Vertical}, {"Both", ScrollBars::Both}},
                                    [&](ScrollBars bars) { SetScrollBars(bars); });
    return Control::SetLayoutProperty(name, v);
}

ProgressBar::ProgressBar(std::string name) : Control(Kind::ProgressBar, std::move(name)) {}

// A maximum below the minimum is raised to it, which std::clamp needs: (10, 5) becomes the range
// 10 to 10, and the position 10. The position is set directly so that range and position are
// reported together, once.
void ProgressBar::SetRange(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    position_ = std::clamp(position_, min_, max_);
    Changed(Property::Progress);
}

void ProgressBar::SetPosition(int pos) {
    pos = std::clamp(pos, min_, max_);
    if (position_ == pos) return;
    position_ = pos;
    Changed(Property::Progress);
}

// Each value is applied at once against the others as they stand, so a layout should give the
// range before the position. With the default range of 0 to 100, a Position of 150 is held at 100,
// and a later Max of 200 does not bring it back.
bool ProgressBar::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Min") return v.ToInt([&](int n) { SetRange(n, max_); });
    if (name == "Max") return v.ToInt([&](int n) { SetRange(min_, n); });
    if (name == "Position") return v.ToInt([&](int n) { SetPosition(n); });
    return Control::SetLayoutProperty(name, v);
}

GroupBox::GroupBox(std::string name) : Control(Kind::GroupBox, std::move(name)) {}

Image::Image(std::string name) : Control(Kind::Image, std::move(name)) {}

void Image::LoadPicture(std::string_view resourceName) {
    picture_ = resourceName;
    Changed(Property::Picture);
}

void Image::SetStretch(bool on) {
    stretch_ = on;
    Changed(Property::Appearance);
}

void Image::SetTransparent(bool on) {
    transparent_ = on;
    Changed(Property::Appearance);
}

bool Image::SetLayoutProperty(std::string_view name, const LayoutValue& v) {
    if (name == "Picture") return v.ToText([&](std::string_view t) { LoadPicture(t); });
    if (name == "Stretch") return v.ToBool([&](bool on) { SetStretch(on); });
    if (name == "Transparent") return v.ToBool([&](bool on) { SetTransparent(on); });
    return Control::SetLayoutProperty(name, v);
}

namespace {

// Gives each control class a plain function with one common signature, so that the table below can
// hold them as function pointers. The parent owns the new child; the pointer returned is just for
// reaching it.
template <class T>
Control* AddOf(Control& parent, std::string name) {
    return &parent.Add<T>(std::move(name));
}

// Every kind a layout can make, by the name layouts use; a new kind adds its row.
struct LayoutKind {
    std::string_view name;
    Control* (*add)(Control& parent, std::string name);
};
constexpr LayoutKind kLayoutKinds[] = {
    {"Panel", AddOf<Panel>},       {"Bevel", AddOf<Bevel>},       {"Label", AddOf<Label>},
    {"Button", AddOf<Button>},     {"Edit", AddOf<Edit>},         {"RadioButton", AddOf<RadioButton>},
    {"CheckBox", AddOf<CheckBox>}, {"ComboBox", AddOf<ComboBox>}, {"ListBox", AddOf<ListBox>},
    {"Memo", AddOf<Memo>},         {"ProgressBar", AddOf<ProgressBar>}, {"GroupBox", AddOf<GroupBox>},
    {"Image", AddOf<Image>},
};

}  // namespace

// Kind names are compared exactly. For an unknown kind nothing is added, so the caller has to test
// for nullptr.
Control* AddControlOfKind(Control& parent, std::string_view kind, std::string name) {
    for (const LayoutKind& k : kLayoutKinds)
        if (k.name == kind) return k.add(parent, std::move(name));
    return nullptr;
}

}  // namespace ui
