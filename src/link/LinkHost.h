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
    // How often every wait of the link (a command's reply, the library's open, the pause
    // after a close, the restart; link/Wait.h) calls WhileCommandWaits, in milliseconds;
    // 0: never (the wait is not interrupted). Asked when a BaseLink is made and when a
    // wait begins.
    virtual int CommandWaitIntervalMs() const { return 0; }
    // Runs while a command waits (the application processes its window messages here, so
    // that its windows never stop answering). It must not talk to the base. False: the
    // user has chosen to end the program; the command stops waiting and ends unanswered,
    // as on a closed connection.
    virtual bool WhileCommandWaits() { return true; }
    // True once the user has chosen to end the program: no new connection is opened.
    // Asked without processing any message.
    virtual bool StopRequested() const { return false; }
};

// nullptr puts the do-nothing host back.
void SetLinkHost(LinkHost* host);
LinkHost& CurrentLinkHost();
