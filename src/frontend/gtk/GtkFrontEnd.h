// The GTK 3 front-end: real windows made from the form model, placed at the layouts'
// positions and sizes (each container is a GtkFixed), drawn with the layouts' fonts,
// colours and bevels. Texts are UTF-8 on both sides.
//
// Input takes the model's own path (ui::input): a click, a typed text, a chosen item,
// Tab, Enter, Escape, the arrows in a group of options, Alt+letter and the window
// manager's close become the same calls the headless front-end makes, so every event
// fires as the model defines it; GTK's own focus chain and mnemonics are not used.
//
// Everything runs on the one thread: ProcessOne dispatches one pending event of the GLib
// main context, WaitForInput blocks in it.
#pragma once

#include "ui/FrontEnd.h"

namespace ui::gtk {

class GtkFrontEnd final : public FrontEnd {
public:
    // Opens the display (GTK takes its own options out of argc/argv). Check Opened()
    // before using the front-end.
    GtkFrontEnd(int* argc, char*** argv);
    ~GtkFrontEnd() override;
    bool Opened() const { return opened_; }
    // Installs this front-end into App() (removed again on destruction) and makes it the
    // one a second copy of the program brings forward.
    void Install();

    void CreatePeer(Control& control) override;
    void DestroyPeer(Control& control) override;
    void PropertyChanged(Control& control, Property property) override;
    void ShowForm(Form& form, bool modal) override;
    void HideForm(Form& form) override;
    void ModalStarted(Form& form) override;
    void ModalEnded(Form& form) override;
    void FocusChanged(Control* focused) override;
    void Repaint(Control& control, RepaintMode kind) override;
    ModalResult MessageBox(const MessageBoxRequest& request) override;
    void ProcessingMessages() override;
    bool ProcessOne() override;
    void InputHoldEnded() override;
    void WaitForInput() override;
    Size ScreenSize() override;
    Rect WorkArea() override;
    void SetCursor(Cursor cursor) override;
    FrameExtents Frame(const Form& form) override;

private:
    bool opened_ = false;
    bool installed_ = false;
    // Events dispatched since the loop last fell idle: a batch that never ends (an
    // animation) still lets ProcessMessages return.
    int batch_ = 0;
};

}  // namespace ui::gtk
