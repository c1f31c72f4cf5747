/*
 * Turns layout text, embedded or passed in, into the controls and property settings of a Form. The
 * text is cut into statements, and a stack of open objects tells which control a property or a new
 * child belongs to. Values are parsed into a LayoutValue and handed to that control's
 * SetLayoutProperty. Names of other controls are only collected on the way and looked up after the
 * whole text, base layouts included, has been read. The first error stops the build with a message
 * giving source and line; whatever was built by then stays on the form.
 */
#include "ui/Layout.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "ui/Form.h"
#include "ui/LayoutValue.h"
#include "ui/detail/EmbeddedLayouts.h"

namespace ui {

namespace {

// ---- Values ---------------------------------------------------------------------------

using Value = LayoutValue;
using Type = LayoutValue::Type;

// The cast matters: std::isalnum is undefined for a negative char, which a non-ASCII byte can be.
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A cursor that moves once through the text after a property's '='. Call Read first, then Done to
// learn whether anything is left over. It holds a view, so the text must outlive it, and Read
// needs a fresh Value because texts and set items are appended to what is there.
class ValueReader {
public:
    explicit ValueReader(std::string_view s) : s_(s) {}

    // The first character alone picks the kind of value. Reading stops where that value ends, so
    // "10 20" succeeds here as 10 and is left for Done to refuse.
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
        // Neither an empty run nor a lone '-' counts as a number.
        if (i_ == start || (i_ == start + 1 && s_[start] == '-')) return false;
        // The copy supplies the terminating zero that strtol needs and a string_view lacks. A
        // number too large for long comes back as the nearest limit.
        out = std::strtol(std::string(s_.substr(start, i_ - start)).c_str(), nullptr, 10);
        return true;
    }
    bool ReadNumber(Value& v, std::string& err) {
        v.type = Type::Number;
        return ReadInt(v.number) || Fail(err, "bad number");
    }
    // 'quoted'#10'text': pieces side by side, optionally joined by '+'.
    bool ReadText(Value& v, std::string& err) {
        v.type = Type::Text;
        for (;;) {
            Skip();
            if (AtEnd()) return true;
            char c = s_[i_];
            // A '+' adds nothing to the text. It has to be accepted because Build leaves it in
            // place when it joins continued lines.
            if (c == '+') {
                ++i_;
                continue;
            }
            if (c == '#') {
                ++i_;
                long code = 0;
                // The range 1 to 127 keeps each code a single ASCII byte and keeps zero bytes out
                // of the text: 'a'#10'b' gives three characters.
                if (!ReadInt(code) || code < 1 || code > 127) return Fail(err, "bad #character");
                v.text += char(code);
            } else if (c == '\'') {
                ++i_;
                for (;;) {
                    if (AtEnd()) return Fail(err, "unterminated text");
                    if (s_[i_] == '\'') {
                        // A doubled quote stands for one quote inside the text, so 'It''s' reads
                        // as It's; a single one closes the piece.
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
                // Any other character ends the value without being consumed; Done then decides
                // whether it may stand there.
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
        // Without an opening bracket after it, Rgb is an ordinary identifier like any other.
        if (v.text != "Rgb" || AtEnd() || s_[i_] != '(') {
            v.type = Type::Ident;
            return true;
        }
        ++i_;
        long part[3];
        for (int k = 0; k < 3; ++k) {
            Skip();
            if (!ReadInt(part[k]) || part[k] < 0 || part[k] > 255) return Fail(err, "bad Rgb()");
            Skip();
            // In Rgb(1, 2, 3) a comma must follow the first two parts and the closing bracket the
            // third.
            char expect = k < 2 ? ',' : ')';
            if (AtEnd() || s_[i_] != expect) return Fail(err, "bad Rgb()");
            ++i_;
        }
        v.type = Type::Colour;
        v.number = long(Rgb(int(part[0]), int(part[1]), int(part[2])));
        return true;
    }
    bool ReadSet(Value& v, std::string& err) {
        v.type = Type::Set;
        ++i_;
        for (;;) {
            Skip();
            if (AtEnd()) return Fail(err, "unterminated set");
            if (s_[i_] == ']') {
                ++i_;
                return true;
            }
            // Commas are merely skipped, so [] is an empty set and [A, B,] holds the same two
            // items as [A, B].
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            std::string item;
            if (!ReadIdentText(item)) return Fail(err, "bad set item");
            v.items.push_back(item);
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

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
    // The character that stopped the word stays at the front of the rest, where callers test it:
    // "Width=10" gives "Width" and "=10", "Ok: Button" gives "Ok" and ": Button". The rest is a
    // view into the argument.
    return {std::string(s.substr(0, i)), Trim(s.substr(i))};
}

// Builds one layout onto a form. Call Build, then ResolveReferences on the outermost builder only;
// a builder made for a base layout passes its unresolved references up instead.
class Builder {
public:
    Builder(Form& form, std::string source) : form_(form), source_(std::move(source)) {}

    bool Build(std::string_view text, int depth, std::string& err) {
        // Depth is 0 for the form's own text and grows by one per base, so a chain of four bases
        // is accepted. The limit also ends the recursion of a layout that inherits from itself.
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
                // "Text = 'a' +" followed by "'b'" reaches Statement as "Text = 'a' + 'b'", under
                // the number of the last line. A blank or comment-only line also ends the
                // continuation.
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

    // Running last lets a property name a control declared further down or in a derived layout. A
    // target that a derived layout has deleted is reported as not found.
    bool ResolveReferences(std::string& err) {
        for (auto& [property, target, set, line] : refs_) {
            Control* c = form_.FindDescendant(target);
            if (!c) return Error(line, property + " names no control '" + target + "'", err);
            set(*c);
        }
        return true;
    }

private:
    static std::string_view StripComment(std::string_view s) {
        bool quoted = false;
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            // A doubled quote flips the state twice and so leaves it unchanged; slashes inside
            // 'a//b' are kept. The state starts afresh on each line, as a quoted piece can't span
            // lines.
            if (s[i] == '\'') quoted = !quoted;
            if (!quoted && s[i] == '/' && s[i + 1] == '/') return s.substr(0, i);
        }
        return s;
    }

    // Returns false in every case so that callers can report and fail in one statement.
    bool Error(int line, const std::string& what, std::string& err) const {
        err = source_ + " line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool Statement(std::string_view line, int lineNo, int depth, std::vector<Control*>& stack, bool& rootDone,
                   std::string& err) {
        auto [word, rest] = FirstWord(line);
        // The keywords are tested before properties, so none of them can serve as a property name.
        if (word == "end") {
            if (stack.empty()) return Error(lineNo, "'end' without object", err);
            stack.pop_back();
            // Closing the outermost object completes the form; from here a further object is
            // refused by Root and a property has no object to go to.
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
                // Reopens a control that already exists, usually from the base layout, so that
                // following properties override its values. It is searched for on the whole form,
                // not just under the open object.
                c = form_.FindDescendant(name);
                if (!c) return Error(lineNo, "no inherited control '" + name + "'", err);
            } else {
                // Names must be unique across the form, not just within a parent, because
                // references, 'inherited' and 'delete' find controls by name alone.
                if (form_.FindDescendant(name)) return Error(lineNo, "duplicate name '" + name + "'", err);
                c = AddControlOfKind(*stack.back(), kind, name);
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
            // The base is built completely on the same form before the derived statements run;
            // they rely on its controls being there to change, reopen or delete.
            if (!baseBuilder.Build(base, depth + 1, err)) return false;
            // The base builder is about to go out of scope, and its references must wait until the
            // derived layout has made its changes.
            for (auto& ref : baseBuilder.refs_) refs_.push_back(std::move(ref));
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
        // Names of other controls are looked up once the whole form is built.
        v.resolveLater = [this, name, lineNo](const std::string& target, std::function<void(Control&)> set) {
            // The line number is stored along with the name because a missing target shows up only
            // after reading has moved on.
            refs_.push_back({name, target, std::move(set), lineNo});
        };
        // The control decides both whether it knows the property and whether the value suits it;
        // the one message covers both cases. The value's resolveLater must be set before this
        // call.
        if (!c.SetLayoutProperty(name, v))
            return Error(lineNo, std::string("property '") + name + "' not valid for " + KindName(c.GetKind()) +
                                     " '" + c.Name() + "' with this value", err);
        return true;
    }

    struct Reference {
        std::string property;
        std::string target;
        std::function<void(Control&)> set;
        int line;
    };
    Form& form_;
    std::string source_;
    std::vector<Reference> refs_;
};

// References are resolved only if the text was read without error. The caller's error string is
// written on failure only, and may be null.
bool Build(Form& form, std::string_view text, std::string source, std::string* error) {
    std::string err;
    Builder builder(form, std::move(source));
    bool ok = builder.Build(text, 0, err) && builder.ResolveReferences(err);
    if (!ok && error) *error = err;
    return ok;
}

}  // namespace

// Accepts either an Rgb(...) value, already packed into the number, or one of the colour names
// listed here.
bool LayoutValue::AsColor(Color& out) const {
    if (type == Type::Colour) {
        out = Color(number);
        return true;
    }
    return ToEnum<Color>({{"Black", ColorBlack}, {"White", ColorWhite}, {"ButtonFace", ColorButtonFace},
                          {"Window", ColorWindow}, {"WindowText", ColorWindowText}},
                         [&](Color c) { out = c; });
}

bool BuildForm(Form& form, std::string_view layoutName, std::string* error) {
    std::string_view text = FindLayout(layoutName);
    // An empty text means not found, so an embedded layout of zero length would be reported as
    // missing too.
    if (text.empty()) {
        if (error) *error = "no layout '" + std::string(layoutName) + "'";
        return false;
    }
    return Build(form, text, std::string(layoutName) + ".layout", error);
}

bool BuildFormFromText(Form& form, std::string_view text, std::string* error) {
    return Build(form, text, "layout", error);
}

// Compares names exactly and returns a view of the embedded text without copying it, or an empty
// view when no name matches.
std::string_view FindLayout(std::string_view name) {
    for (std::size_t i = 0; i < detail::kEmbeddedLayoutCount; ++i) {
        const auto& l = detail::kEmbeddedLayouts[i];
        if (name == l.Name) return {l.Text, l.Size};
    }
    return {};
}

// The names come in the order of the embedded table, unsorted.
std::vector<std::string> LayoutNames() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < detail::kEmbeddedLayoutCount; ++i) names.emplace_back(detail::kEmbeddedLayouts[i].Name);
    return names;
}

}  // namespace ui
