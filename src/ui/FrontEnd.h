// What a front-end (headless, Win32, GTK) provides to the form model. Each form and
// control gets one native peer; the model tells the front-end what changed and the
// front-end reads the new value back from the model. User input flows the other way,
// through the functions of UserInput.h.
#pragma once

#include <string>

#include "ui/Control.h"
#include "ui/Types.h"

namespace ui {

class Form;

// What a front-end puts onto a native control once it is made, in this order; the
// properties not listed (Appearance, the hint, the colours...) each front-end applies in
// its own way when it makes the window.
inline constexpr Property PropertiesShownOnCreation[] = {
    Property::Bounds,   Property::FontStyle, Property::Caption, Property::Enabled,
    Property::Checked,  Property::Items,     Property::ItemIndex, Property::Progress,
    Property::Picture,  Property::ReadOnly,  Property::MaxLength, Property::Visible,
};

// The front-end's record of a control (its native handles), made on first use and kept
// in the control's NativePeer slot; the front-end deletes it when the peer is destroyed.
template <class Peer>
Peer& NativePeerFor(Control& control) {
    auto* peer = static_cast<Peer*>(control.NativePeer());
    if (!peer) {
        peer = new Peer;
        peer->control = &control;
        control.SetNativePeer(peer);
    }
    return *peer;
}

struct MessageBoxRequest {
    std::string Text;
    std::string Caption;
    MsgIcon Icon = MsgIcon::None;
    MsgButtons Buttons = MsgButtons::Ok;
    Form* Owner = nullptr;  // parent window, or nullptr
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Native peers. CreatePeer is called parent first (a form before its controls),
    // when a form is made and when a control is added to one; DestroyPeer children
    // first.
    virtual void CreatePeer(Control& control) = 0;
    virtual void DestroyPeer(Control& control) = 0;
    virtual void PropertyChanged(Control& control, Property property) = 0;

    // A form became visible (modal: inside ShowModal) or hidden; its Visible property
    // has already changed.
    virtual void ShowForm(Form& form, bool modal) = 0;
    virtual void HideForm(Form& form) = 0;
    // While a modal form is up the other forms take no input.
    virtual void ModalStarted(Form& /*form*/) {}
    virtual void ModalEnded(Form& /*form*/) {}
    virtual void FocusChanged(Control* /*focused*/) {}

    // An explicit repaint request of the program.
    virtual void Repaint(Control& control, RepaintMode kind) = 0;

    // A modal message box; returns the button chosen.
    virtual ModalResult MessageBox(const MessageBoxRequest& request) = 0;

    // Application::ProcessMessages is about to process the pending messages.
    virtual void ProcessingMessages() {}
    // The program has let go of the user's input (the outermost hold ended). Keys and
    // clicks the system queued before this moment, while the program was blocked in a
    // call, belong to the operation just ended: they are dropped when they come up, never
    // delivered to whatever is shown next.
    virtual void InputHoldEnded() {}
    // Dispatches one pending input event; false when none is pending.
    virtual bool ProcessOne() = 0;
    // Blocks until input may be pending. A front-end that will never get any more input
    // (a headless script that has run out) terminates the application instead.
    virtual void WaitForInput() = 0;

    virtual Size ScreenSize() = 0;
    // The part of the screen where windows go (the screen less the desktop's panels), in
    // the same units as ScreenSize; the whole screen unless the front-end knows better.
    virtual Rect WorkArea() {
        const Size screen = ScreenSize();
        return {0, 0, screen.Width, screen.Height};
    }
    virtual void SetCursor(Cursor cursor) = 0;
    // What a form's border and title bar add to its client area.
    virtual FrameExtents Frame(const Form& form) = 0;
};

}  // namespace ui
