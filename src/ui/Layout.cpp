#include "ui/Layout.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "ui/Form.h"
#include "ui/detail/EmbeddedLayouts.h"

namespace ui {

namespace {

// ---- Values ---------------------------------------------------------------------------

struct Value {
    enum Type { Int, Str, Ident, Set, Colour } type = Int;
    long number = 0;
    std::string text;               // Str, Ident
    std::vector<std::string> set;   // Set
};

bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

class ValueReader {
public:
    explicit ValueReader(std::string_view s) : s_(s) {}

    bool Read(Value& v, std::string& err) {
        Skip();
        if (AtEnd()) return Fail(err, "missing value");
        char c = s_[i_];
        if (c == '\'' || c == '#') return ReadText(v, err);
        if (c == '[') return ReadSet(v, err);
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) return ReadNumber(v, err);
        if (IsIdentChar(c)) return ReadIdent(v, err);
        return Fail(err, "unreadable value");
    }
    bool Done() {
        Skip();
        return AtEnd();
    }

private:
    bool AtEnd() const { return i_ >= s_.size(); }
    void Skip() {
        while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    static bool Fail(std::string& err, const char* what) {
        err = what;
        return false;
    }
    bool ReadInt(long& out) {
        std::size_t start = i_;
        if (!AtEnd() && s_[i_] == '-') ++i_;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        if (i_ == start || (i_ == start + 1 && s_[start] == '-')) return false;
        out = std::strtol(std::string(s_.substr(start, i_ - start)).c_str(), nullptr, 10);
        return true;
    }
    bool ReadNumber(Value& v, std::string& err) {
        v.type = Value::Int;
        return ReadInt(v.number) || Fail(err, "bad number");
    }
    // 'quoted'#10'text': pieces side by side, optionally joined by '+'.
    bool ReadText(Value& v, std::string& err) {
        v.type = Value::Str;
        for (;;) {
            Skip();
            if (AtEnd()) return true;
            char c = s_[i_];
            if (c == '+') {
                ++i_;
                continue;
            }
            if (c == '#') {
                ++i_;
                long code = 0;
                if (!ReadInt(code) || code < 1 || code > 127) return Fail(err, "bad #character");
                v.text += char(code);
            } else if (c == '\'') {
                ++i_;
                for (;;) {
                    if (AtEnd()) return Fail(err, "unterminated text");
                    if (s_[i_] == '\'') {
                        if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                            v.text += '\'';
                            i_ += 2;
                            continue;
                        }
                        ++i_;
                        break;
                    }
                    v.text += s_[i_++];
                }
            } else {
                return true;
            }
        }
    }
    bool ReadIdentText(std::string& out) {
        std::size_t start = i_;
        while (!AtEnd() && IsIdentChar(s_[i_])) ++i_;
        out = std::string(s_.substr(start, i_ - start));
        return !out.empty();
    }
    bool ReadIdent(Value& v, std::string& err) {
        ReadIdentText(v.text);
        Skip();
        if (v.text != "Rgb" || AtEnd() || s_[i_] != '(') {
            v.type = Value::Ident;
            return true;
        }
        ++i_;
        long part[3];
        for (int k = 0; k < 3; ++k) {
            Skip();
            if (!ReadInt(part[k]) || part[k] < 0 || part[k] > 255) return Fail(err, "bad Rgb()");
            Skip();
            char expect = k < 2 ? ',' : ')';
            if (AtEnd() || s_[i_] != expect) return Fail(err, "bad Rgb()");
            ++i_;
        }
        v.type = Value::Colour;
        v.number = long(Rgb(int(part[0]), int(part[1]), int(part[2])));
        return true;
    }
    bool ReadSet(Value& v, std::string& err) {
        v.type = Value::Set;
        ++i_;
        for (;;) {
            Skip();
            if (AtEnd()) return Fail(err, "unterminated set");
            if (s_[i_] == ']') {
                ++i_;
                return true;
            }
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            std::string item;
            if (!ReadIdentText(item)) return Fail(err, "bad set item");
            v.set.push_back(item);
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

// ---- Properties -----------------------------------------------------------------------

template <class E>
using Names = std::initializer_list<std::pair<const char*, E>>;

template <class E>
bool Pick(const Value& v, Names<E> names, E& out) {
    if (v.type != Value::Ident) return false;
    for (auto& [name, e] : names)
        if (v.text == name) {
            out = e;
            return true;
        }
    return false;
}

bool AsBool(const Value& v, bool& out) {
    if (v.type != Value::Ident || (v.text != "True" && v.text != "False")) return false;
    out = v.text == "True";
    return true;
}

bool AsInt(const Value& v, int& out) {
    if (v.type != Value::Int) return false;
    out = int(v.number);
    return true;
}

bool AsColor(const Value& v, Color& out) {
    if (v.type == Value::Colour) {
        out = Color(v.number);
        return true;
    }
    return Pick<Color>(v, {{"Black", ColorBlack}, {"White", ColorWhite}, {"ButtonFace", ColorButtonFace},
                           {"Window", ColorWindow}, {"WindowText", ColorWindowText}}, out);
}

constexpr Names<BevelCut> kBevelCuts{{"None", BevelCut::None}, {"Lowered", BevelCut::Lowered},
                                     {"Raised", BevelCut::Raised}};
constexpr Names<ImeMode> kImeModes{{"DontCare", ImeMode::DontCare}, {"Closed", ImeMode::Closed},
                                   {"Disabled", ImeMode::Disabled}};

// Sets one property; false when the control has no such property or the value does not
// fit it. Label.FocusControl is left to the caller (it names a control built later).
bool SetProperty(Control& c, const std::string& name, const Value& v) {
    int n = 0;
    bool b = false;
    Color col = 0;
    Kind kind = c.GetKind();
    auto is = [&](const char* prop, Kind k) { return name == prop && kind == k; };

    if (name == "Left") return AsInt(v, n) && (c.SetLeft(n), true);
    if (name == "Top") return AsInt(v, n) && (c.SetTop(n), true);
    if (name == "Width") return AsInt(v, n) && (c.SetWidth(n), true);
    if (name == "Height") return AsInt(v, n) && (c.SetHeight(n), true);
    if (name == "Caption" || name == "Text") return v.type == Value::Str && (c.SetText(v.text), true);
    if (name == "Hint") return v.type == Value::Str && (c.SetHint(v.text), true);
    if (name == "Enabled") return AsBool(v, b) && (c.SetEnabled(b), true);
    if (name == "Visible" && kind != Kind::Form) return AsBool(v, b) && (c.SetVisible(b), true);
    if (name == "TabOrder") return AsInt(v, n) && (c.SetTabOrder(n), true);
    if (name == "TabStop") return AsBool(v, b) && (c.SetTabStop(b), true);
    if (name == "Color") return AsColor(v, col) && (c.SetColor(col), true);
    if (name == "ParentColor") return AsBool(v, b) && (c.SetParentColor(b), true);
    if (name.rfind("Font.", 0) == 0) {
        Font f = c.GetFont();
        std::string part = name.substr(5);
        if (part == "Name" && v.type == Value::Str) f.Name = v.text;
        else if (part == "Height" && AsInt(v, n) && n > 0) f.Height = n;
        else if (part == "Color" && AsColor(v, col)) f.TextColor = col;
        else if (part == "Charset" && Pick<Charset>(v, {{"Default", Charset::Default},
                                                         {"ShiftJis", Charset::ShiftJis},
                                                         {"Ansi", Charset::Ansi}}, f.CharSet)) {}
        else if (part == "Style" && v.type == Value::Set) {
            f.Bold = false;
            for (auto& item : v.set) {
                if (item != "Bold") return false;
                f.Bold = true;
            }
        } else {
            return false;
        }
        c.SetFont(f);
        return true;
    }

    if (kind == Kind::Form) {
        auto& form = static_cast<Form&>(c);
        if (name == "ClientWidth") return AsInt(v, n) && (form.SetClientSize(n, form.ClientSize().Height), true);
        if (name == "ClientHeight") return AsInt(v, n) && (form.SetClientSize(form.ClientSize().Width, n), true);
        BorderStyle bs{};
        if (name == "BorderStyle")
            return Pick<BorderStyle>(v, {{"None", BorderStyle::None}, {"Single", BorderStyle::Single},
                                         {"Dialog", BorderStyle::Dialog}, {"Sizeable", BorderStyle::Sizeable}}, bs) &&
                   (form.SetBorderStyle(bs), true);
        if (name == "BorderIcons" && v.type == Value::Set) {
            unsigned icons = 0;
            for (auto& item : v.set) {
                if (item == "SystemMenu") icons |= IconSystemMenu;
                else if (item == "Minimize") icons |= IconMinimize;
                else if (item == "Maximize") icons |= IconMaximize;
                else return false;
            }
            form.SetBorderIcons(icons);
            return true;
        }
        FormPosition pos{};
        if (name == "Position")
            return Pick<FormPosition>(v, {{"Designed", FormPosition::Designed},
                                          {"ScreenCenter", FormPosition::ScreenCenter}}, pos) &&
                   (form.SetPosition(pos), true);
        return false;
    }
    if (kind == Kind::Panel) {
        auto& p = static_cast<Panel&>(c);
        BevelCut cut{};
        if (name == "BevelOuter") return Pick(v, kBevelCuts, cut) && (p.SetBevel(cut, p.BevelInner(), p.BevelWidth()), true);
        if (name == "BevelInner") return Pick(v, kBevelCuts, cut) && (p.SetBevel(p.BevelOuter(), cut, p.BevelWidth()), true);
        if (name == "BevelWidth") return AsInt(v, n) && (p.SetBevel(p.BevelOuter(), p.BevelInner(), n), true);
        return false;
    }
    if (kind == Kind::Bevel) {
        auto& bv = static_cast<Bevel&>(c);
        BevelShape shape{};
        BevelCut cut{};
        if (name == "Shape")
            return Pick<BevelShape>(v, {{"Box", BevelShape::Box}, {"Frame", BevelShape::Frame}}, shape) &&
                   (bv.SetShape(shape, bv.Style()), true);
        if (name == "Style") return Pick(v, kBevelCuts, cut) && (bv.SetShape(bv.Shape(), cut), true);
        return false;
    }
    if (kind == Kind::Label) {
        auto& l = static_cast<Label&>(c);
        TextLayout layout{};
        if (name == "WordWrap") return AsBool(v, b) && (l.SetWordWrap(b), true);
        if (name == "ShowAccelChar") return AsBool(v, b) && (l.SetShowAccelChar(b), true);
        if (name == "Layout")
            return Pick<TextLayout>(v, {{"Top", TextLayout::Top}, {"Center", TextLayout::Center},
                                        {"Bottom", TextLayout::Bottom}}, layout) &&
                   (l.SetLayout(layout), true);
        return false;
    }
    if (kind == Kind::Button) {
        auto& btn = static_cast<Button&>(c);
        ModalResult mr{};
        if (name == "Default") return AsBool(v, b) && (btn.SetDefault(b), true);
        if (name == "Cancel") return AsBool(v, b) && (btn.SetCancel(b), true);
        if (name == "ModalResult")
            return Pick<ModalResult>(v, {{"None", ModalResult::None}, {"Ok", ModalResult::Ok},
                                         {"Cancel", ModalResult::Cancel}, {"Yes", ModalResult::Yes},
                                         {"No", ModalResult::No}}, mr) &&
                   (btn.SetModalResult(mr), true);
        return false;
    }
    ImeMode ime{};
    if (kind == Kind::Edit) {
        auto& e = static_cast<Edit&>(c);
        if (name == "MaxLength") return AsInt(v, n) && (e.SetMaxLength(n), true);
        if (name == "PasswordChar")
            return v.type == Value::Str && v.text.size() == 1 && (e.SetPasswordChar(char32_t(v.text[0])), true);
        if (name == "ImeMode") return Pick(v, kImeModes, ime) && (e.SetImeMode(ime), true);
        if (name == "ReadOnly") return AsBool(v, b) && (e.SetReadOnly(b), true);
        return false;
    }
    if (is("Checked", Kind::RadioButton)) return AsBool(v, b) && (static_cast<RadioButton&>(c).SetChecked(b), true);
    if (is("Checked", Kind::CheckBox)) return AsBool(v, b) && (static_cast<CheckBox&>(c).SetChecked(b), true);
    if (is("Style", Kind::ComboBox)) {
        ComboStyle s{};
        return Pick<ComboStyle>(v, {{"DropDown", ComboStyle::DropDown}, {"DropDownList", ComboStyle::DropDownList}}, s) &&
               (static_cast<ComboBox&>(c).SetStyle(s), true);
    }
    if (kind == Kind::ListBox) {
        auto& l = static_cast<ListBox&>(c);
        if (name == "ItemHeight") return AsInt(v, n) && (l.SetItemHeight(n), true);
        if (name == "IntegralHeight") return AsBool(v, b) && (l.SetIntegralHeight(b), true);
        if (name == "ImeMode") return Pick(v, kImeModes, ime) && (l.SetImeMode(ime), true);
        return false;
    }
    if (kind == Kind::Memo) {
        auto& m = static_cast<Memo&>(c);
        ScrollBars sb{};
        if (name == "ReadOnly") return AsBool(v, b) && (m.SetReadOnly(b), true);
        if (name == "WordWrap") return AsBool(v, b) && (m.SetWordWrap(b), true);
        if (name == "ScrollBars")
            return Pick<ScrollBars>(v, {{"None", ScrollBars::None}, {"Horizontal", ScrollBars::Horizontal},
                                        {"Vertical", ScrollBars::Vertical}, {"Both", ScrollBars::Both}}, sb) &&
                   (m.SetScrollBars(sb), true);
        return false;
    }
    if (kind == Kind::ProgressBar) {
        auto& p = static_cast<ProgressBar&>(c);
        if (name == "Min") return AsInt(v, n) && (p.SetRange(n, p.Max()), true);
        if (name == "Max") return AsInt(v, n) && (p.SetRange(p.Min(), n), true);
        if (name == "Position") return AsInt(v, n) && (p.SetPosition(n), true);
        return false;
    }
    if (kind == Kind::Image) {
        auto& img = static_cast<Image&>(c);
        if (name == "Picture") return v.type == Value::Str && (img.LoadPicture(v.text), true);
        if (name == "Stretch") return AsBool(v, b) && (img.SetStretch(b), true);
        if (name == "Transparent") return AsBool(v, b) && (img.SetTransparent(b), true);
        return false;
    }
    return false;
}

Control* AddControl(Control& parent, const std::string& kind, const std::string& name) {
    if (kind == "Panel") return &parent.Add<Panel>(name);
    if (kind == "Bevel") return &parent.Add<Bevel>(name);
    if (kind == "Label") return &parent.Add<Label>(name);
    if (kind == "Button") return &parent.Add<Button>(name);
    if (kind == "Edit") return &parent.Add<Edit>(name);
    if (kind == "RadioButton") return &parent.Add<RadioButton>(name);
    if (kind == "CheckBox") return &parent.Add<CheckBox>(name);
    if (kind == "ComboBox") return &parent.Add<ComboBox>(name);
    if (kind == "ListBox") return &parent.Add<ListBox>(name);
    if (kind == "Memo") return &parent.Add<Memo>(name);
    if (kind == "ProgressBar") return &parent.Add<ProgressBar>(name);
    if (kind == "GroupBox") return &parent.Add<GroupBox>(name);
    if (kind == "Image") return &parent.Add<Image>(name);
    return nullptr;
}

// ---- The builder ----------------------------------------------------------------------

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits "word rest" into the first word and the rest.
std::pair<std::string, std::string_view> FirstWord(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != ':' && s[i] != '=') ++i;
    return {std::string(s.substr(0, i)), Trim(s.substr(i))};
}

class Builder {
public:
    Builder(Form& form, std::string source) : form_(form), source_(std::move(source)) {}

    bool Build(std::string_view text, int depth, std::string& err) {
        if (depth > 4) return Error(0, "inheritance too deep", err);
        std::vector<Control*> stack;
        int lineNo = 0;
        bool rootDone = false;
        std::size_t pos = 0;
        std::string pending;  // a statement continued on the next line by a final '+'
        while (pos <= text.size()) {
            std::size_t eol = text.find('\n', pos);
            if (eol == std::string_view::npos) eol = text.size();
            std::string_view raw = text.substr(pos, eol - pos);
            pos = eol + 1;
            ++lineNo;
            std::string_view line = Trim(StripComment(raw));
            if (!pending.empty()) {
                pending += ' ';
                pending += line;
            } else if (!line.empty() && line.back() == '+') {
                pending = line;
            }
            if (!pending.empty()) {
                if (!line.empty() && line.back() == '+') continue;
                std::string joined = std::move(pending);
                pending.clear();
                if (!Statement(joined, lineNo, depth, stack, rootDone, err)) return false;
                continue;
            }
            if (line.empty()) continue;
            if (!Statement(line, lineNo, depth, stack, rootDone, err)) return false;
        }
        if (!stack.empty()) return Error(lineNo, "missing 'end'", err);
        if (!rootDone) return Error(lineNo, "no form object", err);
        return true;
    }

    bool ResolveReferences(std::string& err) {
        for (auto& [label, target, line] : focusRefs_) {
            Control* c = form_.FindDescendant(target);
            if (!c) return Error(line, "FocusControl names no control '" + target + "'", err);
            label->SetFocusControl(c);
        }
        return true;
    }

private:
    static std::string_view StripComment(std::string_view s) {
        bool quoted = false;
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i] == '\'') quoted = !quoted;
            if (!quoted && s[i] == '/' && s[i + 1] == '/') return s.substr(0, i);
        }
        return s;
    }

    bool Error(int line, const std::string& what, std::string& err) const {
        err = source_ + " line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool Statement(std::string_view line, int lineNo, int depth, std::vector<Control*>& stack, bool& rootDone,
                   std::string& err) {
        auto [word, rest] = FirstWord(line);
        if (word == "end") {
            if (stack.empty()) return Error(lineNo, "'end' without object", err);
            stack.pop_back();
            if (stack.empty()) rootDone = true;
            return true;
        }
        if (word == "object" || word == "inherited") {
            auto [name, afterName] = FirstWord(rest);
            std::string kind;
            if (!afterName.empty()) {
                if (afterName.front() != ':') return Error(lineNo, "expected ':' after the name", err);
                kind = std::string(Trim(afterName.substr(1)));
            }
            if (name.empty()) return Error(lineNo, "missing name", err);
            if (stack.empty()) return Root(word == "inherited", kind, lineNo, depth, stack, rootDone, err);
            Control* c = nullptr;
            if (word == "inherited") {
                c = form_.FindDescendant(name);
                if (!c) return Error(lineNo, "no inherited control '" + name + "'", err);
            } else {
                if (form_.FindDescendant(name)) return Error(lineNo, "duplicate name '" + name + "'", err);
                c = AddControl(*stack.back(), kind, name);
                if (!c) return Error(lineNo, "unknown kind '" + kind + "'", err);
            }
            stack.push_back(c);
            return true;
        }
        if (word == "delete") {
            if (stack.empty()) return Error(lineNo, "'delete' outside the form", err);
            std::string name(Trim(rest));
            Control* c = form_.FindDescendant(name);
            if (!c) return Error(lineNo, "no control '" + name + "' to delete", err);
            c->Parent()->Remove(*c);
            return true;
        }
        if (stack.empty()) return Error(lineNo, "property outside an object", err);
        if (rest.empty() || rest.front() != '=') return Error(lineNo, "expected 'Name = value'", err);
        return Property(*stack.back(), word, rest.substr(1), lineNo, err);
    }

    bool Root(bool inherited, const std::string& kind, int lineNo, int depth, std::vector<Control*>& stack,
              bool& rootDone, std::string& err) {
        if (rootDone) return Error(lineNo, "a second form object", err);
        if (inherited) {
            std::string_view base = FindLayout(kind);
            if (base.empty()) return Error(lineNo, "no base layout '" + kind + "'", err);
            Builder baseBuilder(form_, kind + ".layout");
            if (!baseBuilder.Build(base, depth + 1, err)) return false;
            focusRefs_.insert(focusRefs_.end(), baseBuilder.focusRefs_.begin(), baseBuilder.focusRefs_.end());
        } else if (kind != "Form") {
            return Error(lineNo, "the outer object must be a Form", err);
        }
        stack.push_back(&form_);
        return true;
    }

    bool Property(Control& c, const std::string& name, std::string_view valueText, int lineNo, std::string& err) {
        Value v;
        ValueReader reader(valueText);
        std::string why;
        if (!reader.Read(v, why)) return Error(lineNo, name + ": " + why, err);
        if (!reader.Done()) return Error(lineNo, name + ": unexpected text after the value", err);
        if (name == "FocusControl" && c.GetKind() == Kind::Label && v.type == Value::Ident) {
            focusRefs_.push_back({static_cast<Label*>(&c), v.text, lineNo});
            return true;
        }
        if (!SetProperty(c, name, v))
            return Error(lineNo, std::string("property '") + name + "' not valid for " + KindName(c.GetKind()) +
                                     " '" + c.Name() + "' with this value", err);
        return true;
    }

    struct FocusRef {
        Label* label;
        std::string target;
        int line;
    };
    Form& form_;
    std::string source_;
    std::vector<FocusRef> focusRefs_;
};

bool Build(Form& form, std::string_view text, std::string source, std::string* error) {
    std::string err;
    Builder builder(form, std::move(source));
    bool ok = builder.Build(text, 0, err) && builder.ResolveReferences(err);
    if (!ok && error) *error = err;
    return ok;
}

}  // namespace

bool BuildForm(Form& form, std::string_view layoutName, std::string* error) {
    std::string_view text = FindLayout(layoutName);
    if (text.empty()) {
        if (error) *error = "no layout '" + std::string(layoutName) + "'";
        return false;
    }
    return Build(form, text, std::string(layoutName) + ".layout", error);
}

bool BuildFormFromText(Form& form, std::string_view text, std::string* error) {
    return Build(form, text, "layout", error);
}

std::string_view FindLayout(std::string_view name) {
    for (std::size_t i = 0; i < detail::kEmbeddedLayoutCount; ++i) {
        const auto& l = detail::kEmbeddedLayouts[i];
        if (name == l.Name) return {l.Text, l.Size};
    }
    return {};
}

std::vector<std::string> LayoutNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < detail::kEmbeddedLayoutCount; ++i) names.emplace_back(detail::kEmbeddedLayouts[i].Name);
    return names;
}

}  // namespace ui
