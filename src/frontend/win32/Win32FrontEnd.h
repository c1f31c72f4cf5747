// The Win32 front-end: real windows and controls made from the form model, with the
// Unicode API. The model is in 96-DPI pixels; each form is scaled to the DPI of the
// monitor it is on. Texts are UTF-8 in the model and UTF-16 at the API.
//
// Input takes the model's own path (ui::input): a native click, a typed text, a chosen
// item, Tab, Enter, Escape, Alt+letter and the close box become the same calls the
// headless front-end makes, so every event fires as the model defines it.
#pragma once

#include "ui/FrontEnd.h"

namespace ui::win32 {

class Win32FrontEnd final : public FrontEnd {
public:
    // module (an HINSTANCE): where the picture resources ("BG00", "PAGEICON", ...) are looked for.
    explicit Win32FrontEnd(void* module);
    ~Win32FrontEnd() override;
    // Installs this front-end into App() (removed again on destruction).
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
    bool ProcessOne() override;
    void InputHoldEnded() override;
    void WaitForInput() override;
    Size ScreenSize() override;
    Rect WorkArea() override;
    void SetCursor(Cursor cursor) override;
    FrameExtents Frame(const Form& form) override;

private:
    bool installed_ = false;
};

}  // namespace ui::win32
