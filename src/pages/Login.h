// The administrator password prompt. Registration on a base that already has an
// administrator password asks for it here, at the moment it has to log in. The password
// serves that login only: it stays in memory (LoginPassword), is never shown and never
// stored.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Controls.h"
#include "ui/Form.h"

class TfrmLogin : public ui::Form {
public:
    TfrmLogin();

    ui::GroupBox& boxLogin;
    ui::Image& imgIcon1;
    ui::Label& lblLogin;
    ui::Label& lblPW;
    ui::Edit& txtPW;
    ui::Button& btnOK;
    ui::Button& btnCancel;
    // The note that the base refused the password entered last; hidden at a first asking.
    ui::Label& lblRefused;

    void FormCreate();
    // The prompt is back because the base refused the password: says so beside the buttons.
    void ShowRefusal();
    void btnOKClick();
    void btnCancelClick();

    // For a program acting as the user.
    // Types the password and clicks OK; false when either could not be done. A password
    // the prompt refuses keeps it up (with its message).
    bool AnswerPassword(const std::string& password);
    // Clicks Cancel: the registration is abandoned.
    bool Cancel();
};

// The dialog while it is up, else nullptr: there is never a second one.
extern TfrmLogin* frmLogin;
// 1 when the last showing ended with a valid password, else 0.
extern int32_t PromptAccepted;

// Text of the note on a prompt shown again after the base refused the password.
std::string AdminPasswordRefusedNote();

// Shows the prompt modally. 1: a valid password was confirmed and is in LoginPassword;
// 0: cancelled or closed (LoginPassword unchanged), or a prompt is already up.
// afterRefusal: the base has just refused the password entered at the last asking; the
// prompt says so, so that the user can tell a mistyped password from a click that did
// nothing.
int AskAdminPassword(bool afterRefusal = false);
