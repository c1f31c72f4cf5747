// Per-kind work outside the control classes (a front-end's native windows, say) goes
// through a visitor: Control::Accept calls the Visit for the control's own class. A new
// control kind adds one Visit here, and the compiler then names every visitor that has
// to learn about it.
//
// Code that cares about a few kinds only uses VisitAs with one lambda per kind and a
// fallback taking Control&:
//
//   ui::VisitAs(control,
//       [&](ui::Edit& edit) { ... },
//       [&](ui::Memo& memo) { ... },
//       [](ui::Control&) {});
#pragma once

#include <type_traits>
#include <utility>

namespace ui {

class Control;
class Form;
class Panel;
class Bevel;
class Label;
class Button;
class Edit;
class RadioButton;
class CheckBox;
class ComboBox;
class ListBox;
class Memo;
class ProgressBar;
class GroupBox;
class Image;

class ControlVisitor {
public:
    virtual ~ControlVisitor() = default;
    virtual void Visit(Form&) = 0;
    virtual void Visit(Panel&) = 0;
    virtual void Visit(Bevel&) = 0;
    virtual void Visit(Label&) = 0;
    virtual void Visit(Button&) = 0;
    virtual void Visit(Edit&) = 0;
    virtual void Visit(RadioButton&) = 0;
    virtual void Visit(CheckBox&) = 0;
    virtual void Visit(ComboBox&) = 0;
    virtual void Visit(ListBox&) = 0;
    virtual void Visit(Memo&) = 0;
    virtual void Visit(ProgressBar&) = 0;
    virtual void Visit(GroupBox&) = 0;
    virtual void Visit(Image&) = 0;
};

namespace detail {

template <class... F>
struct Overloads : F... {
    using F::operator()...;
};

// Hands each kind to the best-matching overload: the one for its own class, else the
// Control& fallback.
template <class F>
class CallVisitor final : public ControlVisitor {
public:
    explicit CallVisitor(F& f) : f_(f) {}
    void Visit(Form& c) override { f_(c); }
    void Visit(Panel& c) override { f_(c); }
    void Visit(Bevel& c) override { f_(c); }
    void Visit(Label& c) override { f_(c); }
    void Visit(Button& c) override { f_(c); }
    void Visit(Edit& c) override { f_(c); }
    void Visit(RadioButton& c) override { f_(c); }
    void Visit(CheckBox& c) override { f_(c); }
    void Visit(ComboBox& c) override { f_(c); }
    void Visit(ListBox& c) override { f_(c); }
    void Visit(Memo& c) override { f_(c); }
    void Visit(ProgressBar& c) override { f_(c); }
    void Visit(GroupBox& c) override { f_(c); }
    void Visit(Image& c) override { f_(c); }

private:
    F& f_;
};

}  // namespace detail

// Calls the overload for the control's class. Include "ui/Controls.h" and "ui/Form.h"
// where this is used (the overloads need the complete classes).
template <class C, class... F>
void VisitAs(C& control, F&&... overloads) {
    detail::Overloads<std::decay_t<F>...> call{std::forward<F>(overloads)...};
    detail::CallVisitor<decltype(call)> visitor(call);
    control.Accept(visitor);
}

}  // namespace ui
