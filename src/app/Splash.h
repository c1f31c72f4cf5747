// The busy window: a small window that asks the user to wait while the base is being
// talked to, with the hourglass cursor; and a wait that keeps the windows responsive.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/Controls.h"
#include "ui/Form.h"

class TfrmSplash : public ui::Form {
public:
    TfrmSplash();

    ui::Image& imgIcon;
    ui::Label& lblNotice;
    ui::Bevel& bvlStat;
    ui::Label& lblStat;
};

// The busy window while it is up, else nullptr.
extern TfrmSplash* frmSplash;

// Puts up the busy window with notice (and the request to wait beneath it) unless one
// is up already; sets the hourglass either way. Texts are UTF-8.
void ShowBusy(std::string_view notice);
// The busy window's status line; does nothing (and processes no messages) without one.
void SetBusyStatus(std::string_view status);
// Back to the arrow cursor; removes the busy window if one is up.
void HideBusy();

// Waits durationMs while processing window messages at the link's interval (the link's
// one wait, link/Wait.h, on the program's clock). The elapsed time is measured as a
// difference of tick counts, so a wrap of the counter during the wait changes nothing;
// 0 returns at once.
void WaitPumping(uint32_t durationMs);

// While the base is waited on (a command's reply, the library's open, the pause after a
// close, the restart, the wireless pause) the wizard processes its window messages this often, in milliseconds. At 50 ms a
// screen reader's question about the busy window, a repaint or a close request is
// answered within a tenth of a second; at 200 ms a screen reader needed about 10 s to read
// the busy window. A wait costs a wake-up per interval (docs/benchmarks.md).
constexpr int BusyMessageIntervalMs = 50;

// Makes the busy window, the cursor and the message box the link's host.
void RegisterLinkHost();
