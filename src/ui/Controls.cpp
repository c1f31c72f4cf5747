#include "ui/Controls.h"

#include <algorithm>

namespace ui {

namespace {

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

}  // namespace

Panel::Panel(std::string name) : Control(Kind::Panel, std::move(name)) {}

void Panel::SetBevel(BevelCut outer, BevelCut inner, int width) {
    bevelOuter_ = outer;
    bevelInner_ = inner;
    bevelWidth_ = width;
    Changed(Property::Appearance);
}

Bevel::Bevel(std::string name) : Control(Kind::Bevel, std::move(name)) {}

void Bevel::SetShape(BevelShape shape, BevelCut style) {
    shape_ = shape;
    style_ = style;
    Changed(Property::Appearance);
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

std::string Label::DisplayText() const { return showAccelChar_ ? StripAccelerators(Text()) : Text(); }

void Label::SetLayout(TextLayout layout) {
    layout_ = layout;
    Changed(Property::Appearance);
}

Button::Button(std::string name) : Control(Kind::Button, std::move(name)) { SetTabStop(true); }

Edit::Edit(std::string name) : Control(Kind::Edit, std::move(name)) {
    SetTabStop(true);
    SetColor(ColorWindow);
}

void Edit::SetMaxLength(int n) {
    maxLength_ = std::max(0, n);
    Changed(Property::MaxLength);
}

void Edit::SetPasswordChar(char32_t c) {
    passwordChar_ = c;
    Changed(Property::Appearance);
}

std::string Edit::DisplayText() const {
    if (!passwordChar_) return Text();
    std::string masked;
    for (std::size_t i = CharCount(Text()); i > 0; --i) AppendUtf8(masked, passwordChar_);
    return masked;
}

void Edit::SetReadOnly(bool on) {
    readOnly_ = on;
    Changed(Property::ReadOnly);
}

RadioButton::RadioButton(std::string name) : Control(Kind::RadioButton, std::move(name)) { SetTabStop(true); }

void RadioButton::SetChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    Changed(Property::Checked);
    if (!on || !Parent()) return;
    // One group per parent: the other options of the same parent go off.
    for (auto& sibling : Parent()->Children()) {
        if (sibling.get() == this || sibling->GetKind() != Kind::RadioButton) continue;
        static_cast<RadioButton&>(*sibling).SetChecked(false);
    }
}

CheckBox::CheckBox(std::string name) : Control(Kind::CheckBox, std::move(name)) { SetTabStop(true); }

void CheckBox::SetChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    Changed(Property::Checked);
}

ComboBox::ComboBox(std::string name) : Control(Kind::ComboBox, std::move(name)) {
    SetTabStop(true);
    SetColor(ColorWindow);
}

void ComboBox::SetStyle(ComboStyle s) {
    style_ = s;
    Changed(Property::Appearance);
}

void ComboBox::AddItem(std::string_view item) {
    items_.emplace_back(item);
    Changed(Property::Items);
}

void ComboBox::ClearItems() {
    items_.clear();
    itemIndex_ = -1;
    Changed(Property::Items);
}

void ComboBox::SetItemIndex(int index) {
    if (index < 0 || index >= int(items_.size())) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    Changed(Property::ItemIndex);
}

const std::string& ComboBox::Text() const {
    static const std::string none;
    return itemIndex_ < 0 ? none : items_[std::size_t(itemIndex_)];
}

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

void ListBox::ClearItems() {
    items_.clear();
    itemIndex_ = -1;
    Changed(Property::Items);
}

void ListBox::SetItemIndex(int index) {
    if (index < 0 || index >= int(items_.size())) index = -1;
    if (itemIndex_ == index) return;
    itemIndex_ = index;
    Changed(Property::ItemIndex);
}

Memo::Memo(std::string name) : Control(Kind::Memo, std::move(name)) {
    SetTabStop(true);
    SetColor(ColorWindow);
}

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

void Memo::AddLine(std::string_view line) {
    lines_.emplace_back(line);
    Join();
}

const std::string& Memo::Text() const { return text_; }

void Memo::SetText(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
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

ProgressBar::ProgressBar(std::string name) : Control(Kind::ProgressBar, std::move(name)) {}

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

}  // namespace ui
