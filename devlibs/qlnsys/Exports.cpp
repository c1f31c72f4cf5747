// The exported functions of the device access library. The wizard calls them from its
// one user-interface thread; the library keeps one connection and one account.
#include <algorithm>
#include <cstring>
#include <string>

#include "BaseSettings.h"
#include "DebugTrace.h"
#include "DeviceLibraries.h"
#include "LoginAccount.h"
#include "OsVersion.h"
#include "TelnetCodec.h"
#include "TelnetSession.h"
#include "common/Socket.h"
#include "platform/Platform.h"

namespace {

// How long a plain read waits for the base when nothing is waiting. The wait ends as
// soon as a byte arrives, so it adds no latency; it only bounds how often a caller's
// polling loop wakes while the base is silent (10 ms: about 0.5% of a core, see
// docs/benchmarks.md), and stays far below the callers' time-outs of 500 ms and more.
// A caller that knows its time-out uses QlnTelnet_RecvBufferWait and wakes only when
// data comes or its time is up.
constexpr int kReceiveWaitMs = 10;
// The part of a wait of leftMs that QlnTelnet_RecvBufferWait asks the system for at
// once. A poll may end late by a share of its length (Linux: 0.1 %, 0.5 % for a niced
// process, at most 100 ms; 30 ms on a 30 s time-out), so a long wait is asked for in
// parts that stop short of its end by more than that, and the last few milliseconds on
// their own: a 30 s wait costs three wake-ups and still ends within a fraction of a
// millisecond.
int WaitPartMs(int leftMs) { return leftMs > 64 ? leftMs - leftMs / 64 : leftMs; }

struct DeviceAccess {
    qlnsys::DebugTrace trace;
    qlnsys::BaseSettings settings;
    qlnsys::LoginAccount account;
    qlnsys::TelnetSession session{trace};
};

DeviceAccess& Device() {
    static DeviceAccess device;
    return device;
}

bool CopyOut(const std::string& text, char* buf, int size) {
    if (buf == nullptr || size <= 0 || text.size() >= static_cast<std::size_t>(size)) return false;
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return true;
}

// Copies as much as fits, always terminated.
void CopyCut(const std::string& text, char* buf, int size) {
    if (buf == nullptr || size <= 0) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// Waits for the login prompt on a fresh connection, answering nothing.
bool SeesLoginPrompt(devlibs::TcpSocket& socket, int timeoutMs) {
    qlnsys::TelnetDecoder decoder;
    std::string text, ignored;
    const uint32_t start = platform::TickCount();
    for (;;) {
        const int left = timeoutMs - static_cast<int>(platform::TickCount() - start);
        if (left <= 0 || socket.WaitReadable(left) != devlibs::TcpSocket::Wait::Ready) return false;
        char chunk[512];
        const int n = socket.Receive(chunk, sizeof chunk);
        if (n <= 0) return false;
        decoder.Feed(std::string_view(chunk, static_cast<std::size_t>(n)), &text, &ignored);
        if (text.find("ogin:") != std::string::npos) return true;
        if (text.size() > 4096) text.erase(0, text.size() - 16);
    }
}

}  // namespace

extern "C" {

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_SetIPAddress(const char* address) {
    const bool ok = Device().settings.SetAddress(address);
    Device().trace.Line(ok ? std::string("address set: ") + address : "address refused");
    return ok ? 1 : 0;
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_GetIPAddress(char* buf, int size) {
    const std::string address = Device().settings.Address();
    return (!address.empty() && CopyOut(address, buf, size)) ? 1 : 0;
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_SetAccount(const char* id, const char* pw) {
    const bool ok = Device().account.Set(id, pw);
    Device().trace.Line(ok ? "account set" : "account refused");
    return ok ? 1 : 0;
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_GetAccount(char* id, char* pw, int size) {
    const auto& account = Device().account;
    if (!account.IsSet() || id == nullptr || pw == nullptr || size <= 0) return 0;
    CopyCut(account.Id(), id, size);
    CopyCut(account.MaskedPassword(), pw, size);
    return 1;
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Connect(void) {
    auto& device = Device();
    const std::string address = device.settings.Address();
    if (address.empty()) return QLN_CONNECT_NO_ADDRESS;
    if (!device.account.IsSet()) return QLN_CONNECT_NO_ACCOUNT;
    return device.session.Open(address, device.settings.Port(), device.account.Id(), device.account.Password(),
                               qlnsys::SessionTimeouts{});
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_SendBuffer(const char* bytes, int len) {
    if (bytes == nullptr || len < 0) return -1;
    return Device().session.Send(std::string_view(bytes, static_cast<std::size_t>(len)));
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_RecvBuffer(char* buf, int len) {
    return Device().session.Receive(buf, len, kReceiveWaitMs);
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_RecvBufferWait(char* buf, int len, int waitMs) {
    const uint32_t start = platform::TickCount();
    for (int left = std::max(waitMs, 0);;) {
        const int n = Device().session.Receive(buf, len, WaitPartMs(left));
        if (n != 0) return n;
        // Nothing yet (or telnet negotiation only): wait on for the rest of the time.
        left = waitMs - static_cast<int>(platform::TickCount() - start);
        if (left <= 0) return 0;
    }
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Disconnect(void) {
    auto& session = Device().session;
    const bool wasOpen = session.IsOpen();
    session.Close();
    return wasOpen ? 1 : 0;
}

DEVLIB_EXPORT int DEVLIB_CALL QlnGetOsVersion(void) { return qlnsys::CurrentOsCode(); }

DEVLIB_EXPORT int DEVLIB_CALL QlnIsTCPIPEnable(void) { return devlibs::IsTcpIpUsable() ? 1 : 0; }

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_DebugMode(int on) { return Device().trace.SetEnabled(on != 0) ? 1 : 0; }

// Giving up and renewing the PC's address lease is the system's business, not a
// set-up library's: nothing is done and 0 says so.
DEVLIB_EXPORT int DEVLIB_CALL QlnIPRelease(void) { return 0; }
DEVLIB_EXPORT int DEVLIB_CALL QlnIPRenew(void) { return 0; }

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Quit(void) {
    auto& device = Device();
    device.session.Close();
    device.account.Forget();
    device.settings.Forget();
    device.trace.SetEnabled(false);
    return 1;
}

DEVLIB_EXPORT int DEVLIB_CALL QlnIPAdapter(int index, char* buf, int size) {
    std::string address;
    return (devlibs::AdapterAddress(index, &address) && CopyOut(address, buf, size)) ? 1 : 0;
}

DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Probe(int timeoutMs) {
    auto& device = Device();
    const std::string address = device.settings.Address();
    if (address.empty() || timeoutMs <= 0) return 0;
    const uint32_t start = platform::TickCount();
    devlibs::TcpSocket socket;
    if (!socket.Connect(address.c_str(), device.settings.Port(), timeoutMs)) return 0;
    const int left = timeoutMs - static_cast<int>(platform::TickCount() - start);
    return SeesLoginPrompt(socket, left) ? 1 : 0;
}

}  // extern "C"
