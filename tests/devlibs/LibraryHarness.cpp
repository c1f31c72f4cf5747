/*
 * Loads the two device libraries at run time, fills their tables of function pointers, and gives
 * the tests a loopback server to talk to. Load has to succeed before a pointer is called, and
 * Unload lets the library shut down before its code is released. The server listens and learns its
 * port in the constructor, then accepts one client and runs the script on its own thread. That
 * thread appends to the received bytes while a mark records how far the script has matched, so a
 * test joins it before reading them.
 */
#include "LibraryHarness.h"

#include <algorithm>
#include <initializer_list>

namespace devtest {

namespace {

// Stores the pointer even when it is null and reports that without ending the test, so the
// remaining lookups still run. The cast is unchecked: Fn must match the signature of the export.
template <typename Fn>
bool Bind(platform::Library* lib, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(platform::FindExport(lib, name));
    EXPECT_NE(*out, nullptr) << "export missing: " << name;
    return *out != nullptr;
}

// Every export is looked up (and each missing one reported), not just those up to the
// first one missing.
bool AllBound(std::initializer_list<bool> bound) {
    // The whole braced list has been evaluated before this runs, so stopping at the first false
    // skips no lookup.
    return std::all_of(bound.begin(), bound.end(), [](bool b) { return b; });
}

}  // namespace

bool Qlnsys::Load() {
    lib = platform::OpenLibrary("QLNSYS.dll");
    EXPECT_NE(lib, nullptr) << "cannot load QLNSYS.dll as " << platform::NativeLibraryName("QLNSYS.dll");
    // EXPECT does not leave the function, so this return keeps the lookups away from a null
    // library. When only an export is missing, lib stays set and Unload still closes it.
    if (lib == nullptr) return false;
    // The wizard's lookup order, then the waiting receive it takes when it is there.
    return AllBound({
        Bind(lib, "QlnTelnet_SetIPAddress", &SetIPAddress),
        Bind(lib, "QlnTelnet_GetIPAddress", &GetIPAddress),
        Bind(lib, "QlnTelnet_SetAccount", &SetAccount),
        Bind(lib, "QlnTelnet_GetAccount", &GetAccount),
        Bind(lib, "QlnTelnet_Connect", &Connect),
        Bind(lib, "QlnTelnet_SendBuffer", &SendBuffer),
        Bind(lib, "QlnTelnet_RecvBuffer", &RecvBuffer),
        Bind(lib, "QlnTelnet_Disconnect", &Disconnect),
        Bind(lib, "QlnGetOsVersion", &GetOsVersion),
        Bind(lib, "QlnIsTCPIPEnable", &IsTCPIPEnable),
        Bind(lib, "QlnTelnet_DebugMode", &DebugMode),
        Bind(lib, "QlnIPRelease", &IPRelease),
        Bind(lib, "QlnIPRenew", &IPRenew),
        Bind(lib, "QlnTelnet_Quit", &Quit),
        Bind(lib, "QlnIPAdapter", &IPAdapter),
        Bind(lib, "QlnTelnet_RecvBufferWait", &RecvBufferWait),
    });
}

void Qlnsys::Unload() {
    if (lib == nullptr) return;
    // Quit is null if its lookup failed. It has to run before CloseLibrary, after which none of
    // the bound pointers may be called.
    if (Quit) Quit();
    platform::CloseLibrary(lib);
    lib = nullptr;
}

// Takes one byte at a time so that nothing behind text is consumed and the next call starts right
// there. On a timeout or a close it returns what it has, so callers compare the result.
std::string Qlnsys::ReadUntil(const std::string& text, int timeoutMs) {
    std::string got;
    const uint32_t start = platform::TickCount();
    while (got.find(text) == std::string::npos && platform::TickCount() - start < static_cast<uint32_t>(timeoutMs)) {
        char c = 0;
        const int n = RecvBuffer(&c, 1);
        // A negative count ends the reading; zero means nothing has arrived yet and the loop polls
        // again.
        if (n < 0) break;
        if (n > 0) got.push_back(c);
    }
    return got;
}

bool VxStat::Load() {
    lib = platform::OpenLibrary("VxStat.dll");
    EXPECT_NE(lib, nullptr) << "cannot load VxStat.dll as " << platform::NativeLibraryName("VxStat.dll");
    if (lib == nullptr) return false;
    return AllBound({
        Bind(lib, "VxtSetProgress", &SetProgress),
        Bind(lib, "VxtGetProgress", &GetProgress),
        Bind(lib, "VxtSetAppInfo", &SetAppInfo),
        Bind(lib, "VxtGetAppInfo", &GetAppInfo),
        Bind(lib, "VxtCheckDriver", &CheckDriver),
        Bind(lib, "VxtGetCaps", &GetCaps),
        Bind(lib, "VxtGetMode", &GetMode),
        Bind(lib, "VxtGetEntries", &GetEntries),
        Bind(lib, "VxtGetString", &GetString),
        Bind(lib, "VxtGetInfo", &GetInfo),
        Bind(lib, "VxtReboot", &Reboot),
        Bind(lib, "VxtTelnet_Open", &TelnetOpen),
        Bind(lib, "VxtTelnet_Close", &TelnetClose),
        Bind(lib, "VxtTelnet_Quit", &TelnetQuit),
    });
}

void VxStat::Unload() {
    if (lib == nullptr) return;
    if (TelnetQuit) TelnetQuit();
    platform::CloseLibrary(lib);
    lib = nullptr;
}

// Earlier values are not saved and the destructor removes both variables, so two overrides must
// not overlap.
BaseAddressOverride::BaseAddressOverride(uint16_t port) {
    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", "127.0.0.1");
    devlibs::SetEnvVar("VARNOX_BASE_PORT", std::to_string(port).c_str());
}

BaseAddressOverride::~BaseAddressOverride() {
    devlibs::SetEnvVar("VARNOX_BASE_ADDRESS", nullptr);
    devlibs::SetEnvVar("VARNOX_BASE_PORT", nullptr);
}

ScriptedServer::ScriptedServer(Script script) {
    // Port 0 lets the system choose a free port. If listening fails, the port stays 0 and no
    // thread starts, which leaves Join with nothing to do.
    if (!listener_.Listen("127.0.0.1", 0)) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1";
        return;
    }
    // Read before the thread starts, so Port is valid as soon as the constructor returns. A client
    // that connects before Accept runs waits in the listen queue.
    port_ = listener_.LocalPort();
    thread_ = std::thread([this, script] {
        // The limit lets Join return even when the test never connects.
        peer_ = listener_.Accept(10000);
        if (!peer_.IsOpen()) return;
        script(*this);
        // Collects what the client sends after the script's last step and gives it up to 2 seconds
        // to hang up first.
        DrainUntilClosed(2000);
        peer_.Close();
    });
}

// Destroying a std::thread that is still joinable ends the program, and the thread uses the other
// members until it finishes.
ScriptedServer::~ScriptedServer() { Join(); }

void ScriptedServer::Join() {
    if (thread_.joinable()) thread_.join();
}

void ScriptedServer::DrainUntilClosed(int timeoutMs) {
    const uint32_t start = platform::TickCount();
    while (peer_.IsOpen()) {
        // The timeout covers the whole drain, not each read: with 2000 ms given and 1500 ms gone,
        // the next wait is at most 500 ms.
        const int left = timeoutMs - static_cast<int>(platform::TickCount() - start);
        if (left <= 0 || peer_.WaitReadable(left) != devlibs::TcpSocket::Wait::Ready) return;
        char buf[1024];
        const int n = peer_.Receive(buf, sizeof buf);
        if (n <= 0) return;
        received.append(buf, static_cast<std::size_t>(n));
    }
}

bool ScriptedServer::WaitFor(const std::string& text, int timeoutMs) {
    const uint32_t start = platform::TickCount();
    for (;;) {
        // Bytes already received are searched before more are read. Starting at the mark keeps a
        // second wait for "\r" from matching the first one again: in "svc\r\0pw\r\0" the first
        // match at 3 sets the mark to 4, and the next match is at 7.
        const auto at = received.find(text, mark_);
        if (at != std::string::npos) {
            mark_ = at + text.size();
            return true;
        }
        const int left = timeoutMs - static_cast<int>(platform::TickCount() - start);
        if (left <= 0 || peer_.WaitReadable(left) != devlibs::TcpSocket::Wait::Ready) return false;
        char buf[1024];
        const int n = peer_.Receive(buf, sizeof buf);
        if (n <= 0) return false;
        received.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace devtest
