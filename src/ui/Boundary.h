// The edge between a toolkit's C code and the model, for the front-ends.
//
// Every function a toolkit calls back (a GTK signal handler, an idle or timer callback,
// a Win32 window or dialog procedure, a hook) runs the model's handlers, and a handler
// may throw. An exception must not unwind through the toolkit's frames: the callback
// runs its body through CallFromToolkit, which stops the exception there and carries it
// to the message loop (Application::CarryException); the loop shows it and goes on.
//
// Flags a front-end sets around a native call ("the program is setting this widget
// itself") are ScopedFlag, so that a handler that throws in between cannot leave them set.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "ui/Application.h"

namespace ui {

// Runs body; an exception stops here, is carried to the message loop, and onException is
// returned to the toolkit instead (the answer that does least: "handled", "not drawn").
template <class R, class Body>
R CallFromToolkit(R onException, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        App().CarryException(std::current_exception());
        return onException;
    }
}

template <class Body>
void CallFromToolkit(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        App().CarryException(std::current_exception());
    }
}

namespace detail {

template <auto Callback, auto OnException>
struct ToolkitCallback;

template <class R, class... Args, R (*Callback)(Args...), auto OnException>
struct ToolkitCallback<Callback, OnException> {
    static R Call(Args... args) noexcept {
        if constexpr (std::is_void_v<R>)
            CallFromToolkit([&] { Callback(args...); });
        else
            return CallFromToolkit(R(OnException), [&] { return Callback(args...); });
    }
};

}  // namespace detail

// The callback as the toolkit gets it: the same signature, with the boundary around it.
// For a C calling convention that is the compiler's default (GTK's callbacks):
//   g_signal_connect(w, "clicked", G_CALLBACK(Guarded<OnClicked>), nullptr);
//   g_signal_connect(w, "delete-event", G_CALLBACK((Guarded<OnDelete, TRUE>)), nullptr);
template <auto Callback, auto OnException = 0>
constexpr auto Guarded = &detail::ToolkitCallback<Callback, OnException>::Call;

// Sets a flag to a value for the life of the guard and then puts back what it was, also
// when an exception passes.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& flag, T value) : flag_(flag), saved_(flag) { flag_ = value; }
    ~ScopedValue() { flag_ = saved_; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& flag_;
    T saved_;
};

class ScopedFlag : public ScopedValue<bool> {
public:
    explicit ScopedFlag(bool& flag) : ScopedValue<bool>(flag, true) {}
};

}  // namespace ui
