// The stop request of a console program: the console's control events only store the
// request; the program asks for it at its safe points.
#include <windows.h>

#include <atomic>

#include "platform/Platform.h"

namespace platform {

namespace {

std::atomic<int> requested{0};

int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            return InterruptSignalInt;
        default:  // the console closed, log-off, shut-down
            return InterruptSignalHangUp;
    }
}

// Runs on a thread the system starts for the event.
BOOL WINAPI OnConsoleControl(DWORD event) {
    const int signal = SignalOf(event);
    int none = 0;
    if (!requested.compare_exchange_strong(none, signal)) ExitProcess(static_cast<UINT>(128 + signal));
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // The console is going: the system ends the process when this handler returns, so it
    // waits here (within the system's few seconds) for the run to reach its safe point.
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void CatchInterruptions() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

int InterruptionSignal() { return requested.load(); }

bool StandardOutputClosed() {
    // A pipe whose reader has gone: peeking at it from the writing end fails with
    // ERROR_BROKEN_PIPE. Consoles and files are never closed under the program.
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_PIPE) return false;
    DWORD available = 0;
    return !PeekNamedPipe(out, nullptr, 0, nullptr, &available, nullptr) && GetLastError() == ERROR_BROKEN_PIPE;
}

}  // namespace platform
