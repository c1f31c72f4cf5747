// One property value of a layout file, as the layout reader (Layout.cpp) parsed it, and
// the conversions the controls use in their SetLayoutProperty. Each converter hands the
// value to `set` and returns true, or returns false when the value does not fit.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Types.h"

namespace ui {

class Control;

// Layout names of an enumeration's values: {{"None", BevelCut::None}, ...}.
template <class E>
using EnumNames = std::initializer_list<std::pair<const char*, E>>;

struct LayoutValue {
    enum class Type { Number, Text, Ident, Set, Colour };
    Type type = Type::Number;
    long number = 0;               // Number, Colour
    std::string text;              // Text, Ident
    std::vector<std::string> items;  // Set: [Bold, Italic]
    // Set by the reader: queues a name to be looked up once the whole form is built.
    std::function<void(const std::string& name, std::function<void(Control&)> set)> resolveLater;

    template <class F>
    bool ToInt(F&& set) const {
        if (type != Type::Number) return false;
        set(int(number));
        return true;
    }
    // True or False.
    template <class F>
    bool ToBool(F&& set) const {
        if (type != Type::Ident || (text != "True" && text != "False")) return false;
        set(text == "True");
        return true;
    }
    template <class F>
    bool ToText(F&& set) const {
        if (type != Type::Text) return false;
        set(std::string_view(text));
        return true;
    }
    // Rgb(r, g, b) or a colour name (White, Black, ButtonFace, Window, WindowText).
    template <class F>
    bool ToColor(F&& set) const {
        Color c = 0;
        if (!AsColor(c)) return false;
        set(c);
        return true;
    }
    template <class E, class F>
    bool ToEnum(EnumNames<E> names, F&& set) const {
        if (type != Type::Ident) return false;
        for (auto& [name, value] : names)
            if (text == name) {
                set(value);
                return true;
            }
        return false;
    }
    // Another control of the form, by name; `set` runs when the form is complete (the
    // control may be declared further down).
    bool ToControl(std::function<void(Control&)> set) const {
        if (type != Type::Ident || !resolveLater) return false;
        resolveLater(text, std::move(set));
        return true;
    }

    bool AsColor(Color& out) const;
};

}  // namespace ui
