// What the link needs from the application while it talks to the base: the busy window,
// the wait cursor and the failure message box. The application registers its own host;
// until then (and in tests that do not care) a host that does nothing is in place.
// Texts are UTF-8.
#pragma once

struct LinkHost {
    virtual ~LinkHost() = default;
    // Puts up the busy window with notice, unless one is already up.
    virtual void ShowBusy(const char* notice) { (void)notice; }
    // The busy window's status line; nothing when no busy window is up.
    virtual void SetBusyStatus(const char* status) { (void)status; }
    virtual void HideBusy() {}
    // true: hourglass; false: the normal arrow.
    virtual void SetWaitCursor(bool wait) { (void)wait; }
    // A failure message: modal, program title as caption, exclamation icon, OK.
    virtual void ShowFailure(const char* text) { (void)text; }
    // Called while a command waits for the base's reply, at least every
    // WhileWaitingEveryMs: the application processes its messages there, so that its
    // windows never stop answering. False: the user has chosen to end the program; the
    // command stops waiting and ends unanswered, as on a closed connection.
    virtual bool WhileWaiting() { return true; }
    static constexpr int WhileWaitingEveryMs = 200;
};

// nullptr puts the do-nothing host back.
void SetLinkHost(LinkHost* host);
LinkHost& CurrentLinkHost();
