// The Win32 front-end with real windows: a handler that throws inside a window procedure
// is stopped there, shown in the error box by the message loop, and the program still
// answers afterwards. Needs a display (with-xvfb.sh gives wine one); skipped without.
#include <windows.h>
#undef MessageBox

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/win32/Win32FrontEnd.h"
#include "platform/win32/Utf16.h"
#include "ui/Ui.h"

namespace {

using namespace ui;

std::wstring ClassName(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

std::string TextOf(HWND hwnd) {
    std::wstring text(size_t(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return platform::Utf16ToUtf8(text);
}

std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
            return TRUE;
        },
        LPARAM(&out));
    return out;
}

HWND ChildWithText(HWND parent, const std::string& text) {
    for (HWND child : Children(parent))
        if (TextOf(child) == text) return child;
    return nullptr;
}

// Answers the system's message boxes by OK, from a timer their modal loop dispatches,
// and keeps what each said and whether it had an icon.
struct BoxAnswerer {
    static inline std::vector<std::string> texts;
    static inline int withIcon = 0;
    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND box, LPARAM) -> BOOL {
                if (ClassName(box) != L"#32770" || !IsWindowVisible(box)) return TRUE;
                std::string text;
                bool icon = false;
                for (HWND child : Children(box)) {
                    if (ClassName(child) != L"Static") continue;
                    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                        icon = true;
                    else if (!TextOf(child).empty())
                        text = TextOf(child);
                }
                HWND ok = GetDlgItem(box, IDOK);
                if (!ok) return TRUE;
                texts.push_back(text);
                withIcon += icon ? 1 : 0;
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(ok));
                return TRUE;
            },
            0);
    }
};

constexpr const char* Layout =
    "object frmBoundary: Form\n"
    "  Caption = 'FormTitle'\n  Left = 100\n  Top = 100\n  ClientWidth = 300\n  ClientHeight = 120\n"
    "  object txtName: Edit\n    Left = 8\n    Top = 8\n    Width = 120\n    Height = 21\n  end\n"
    "  object btnThrow: Button\n    Left = 8\n    Top = 40\n    Width = 75\n    Height = 25\n"
    "    Caption = 'Throw'\n  end\n"
    "  object btnEnd: Button\n    Left = 100\n    Top = 40\n    Width = 75\n    Height = 25\n"
    "    Caption = 'End'\n  end\n"
    "end\n";

// What the system sends a form when one of its buttons is clicked.
void SendClick(HWND form, HWND button, bool post = false) {
    const WPARAM wParam = MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED);
    if (post)
        PostMessageW(form, WM_COMMAND, wParam, LPARAM(button));
    else
        SendMessageW(form, WM_COMMAND, wParam, LPARAM(button));
}

TEST(Win32BoundaryTest, HandlerExceptionInAWindowProcedureIsShownAndTheProgramAnswersAfter) {
    win32::Win32FrontEnd frontEnd(GetModuleHandleW(nullptr));
    frontEnd.Install();
    App().SetTitle("BoxTitle");
    auto& form = App().CreateForm<Form>("frmBoundary");
    std::string error;
    ASSERT_TRUE(BuildFormFromText(form, Layout, &error)) << error;
    HWND window = FindWindowW(nullptr, L"FormTitle");
    if (!window) {
        App().Reset();
        GTEST_SKIP() << "no windows without a display";
    }
    auto& edit = form.Get<Edit>("txtName");
    form.Get<Button>("btnThrow").OnClick = [] { throw std::runtime_error("clicked and broke"); };
    form.Get<Button>("btnEnd").OnClick = [] { App().Terminate(); };
    edit.OnChange = [] { throw std::runtime_error("typed and broke"); };
    form.Show();
    App().ProcessMessages();
    const UINT_PTR answering = SetTimer(nullptr, 0, 50, BoxAnswerer::Look);

    HWND throwButton = ChildWithText(window, "Throw");
    ASSERT_NE(throwButton, nullptr);
    SendClick(window, throwButton);
    EXPECT_TRUE(BoxAnswerer::texts.empty());  // carried, not shown inside the procedure
    App().ProcessMessages();
    EXPECT_EQ(BoxAnswerer::texts, (std::vector<std::string>{"clicked and broke"}));
    EXPECT_EQ(BoxAnswerer::withIcon, 1);

    // Typing into the field: the model takes the text, its change handler throws while
    // the front-end marks the change as the control's own. That mark must not stay, or
    // the program's selection would never reach the field again.
    HWND field = nullptr;
    for (HWND child : Children(window))
        if (ClassName(child) == L"Edit") field = child;
    ASSERT_NE(field, nullptr);
    SetWindowTextW(field, L"typed");
    App().ProcessMessages();
    EXPECT_EQ(BoxAnswerer::texts, (std::vector<std::string>{"clicked and broke", "typed and broke"}));
    EXPECT_EQ(edit.Text(), "typed");
    edit.SetSelection(1, 3);
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 4u);

    // The loop still answers: a click on End ends it.
    HWND endButton = ChildWithText(window, "End");
    ASSERT_NE(endButton, nullptr);
    SendClick(window, endButton, true);
    App().Run();
    EXPECT_TRUE(App().Terminated());
    EXPECT_EQ(BoxAnswerer::texts.size(), 2u);

    KillTimer(nullptr, answering);
    App().Reset();
}

}  // namespace
