#include "link/Transport.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "link/LinkHost.h"
#include "link/Wait.h"
#include "platform/Platform.h"
#include "state/WizardState.h"

namespace {

template <typename Fn>
bool Lookup(platform::Library* lib, const char* name, Fn& slot) {
    void* address = platform::FindExport(lib, name);
    if (address == nullptr) return false;
    slot = reinterpret_cast<Fn>(address);
    return true;
}

// Looked up in this order; the first missing export ends the binding. The waiting
// receive is looked up last and may be missing.
bool LookupAll(platform::Library* lib, DeviceLibraryEntries& e) {
    const bool all =
           Lookup(lib, "QlnTelnet_SetIPAddress", e.QlnTelnet_SetIPAddress) &&
           Lookup(lib, "QlnTelnet_GetIPAddress", e.QlnTelnet_GetIPAddress) &&
           Lookup(lib, "QlnTelnet_SetAccount", e.QlnTelnet_SetAccount) &&
           Lookup(lib, "QlnTelnet_GetAccount", e.QlnTelnet_GetAccount) &&
           Lookup(lib, "QlnTelnet_Connect", e.QlnTelnet_Connect) &&
           Lookup(lib, "QlnTelnet_SendBuffer", e.QlnTelnet_SendBuffer) &&
           Lookup(lib, "QlnTelnet_RecvBuffer", e.QlnTelnet_RecvBuffer) &&
           Lookup(lib, "QlnTelnet_Disconnect", e.QlnTelnet_Disconnect) &&
           Lookup(lib, "QlnGetOsVersion", e.QlnGetOsVersion) &&
           Lookup(lib, "QlnIsTCPIPEnable", e.QlnIsTCPIPEnable) &&
           Lookup(lib, "QlnTelnet_DebugMode", e.QlnTelnet_DebugMode) &&
           Lookup(lib, "QlnIPRelease", e.QlnIPRelease) &&
           Lookup(lib, "QlnIPRenew", e.QlnIPRenew) &&
           Lookup(lib, "QlnTelnet_Quit", e.QlnTelnet_Quit) &&
           Lookup(lib, "QlnIPAdapter", e.QlnIPAdapter);
    if (all && !Lookup(lib, "QlnTelnet_RecvBufferWait", e.QlnTelnet_RecvBufferWait))
        e.QlnTelnet_RecvBufferWait = UnboundDeviceEntries().QlnTelnet_RecvBufferWait;
    return all;
}

bool LookupAll(platform::Library* lib, StatusLibraryEntries& e) {
    return Lookup(lib, "VxtSetProgress", e.VxtSetProgress) &&
           Lookup(lib, "VxtGetProgress", e.VxtGetProgress) &&
           Lookup(lib, "VxtSetAppInfo", e.VxtSetAppInfo) &&
           Lookup(lib, "VxtGetAppInfo", e.VxtGetAppInfo) &&
           Lookup(lib, "VxtCheckDriver", e.VxtCheckDriver) &&
           Lookup(lib, "VxtGetCaps", e.VxtGetCaps) &&
           Lookup(lib, "VxtGetMode", e.VxtGetMode) &&
           Lookup(lib, "VxtGetEntries", e.VxtGetEntries) &&
           Lookup(lib, "VxtGetString", e.VxtGetString) &&
           Lookup(lib, "VxtGetInfo", e.VxtGetInfo) &&
           Lookup(lib, "VxtReboot", e.VxtReboot) &&
           Lookup(lib, "VxtTelnet_Open", e.VxtTelnet_Open) &&
           Lookup(lib, "VxtTelnet_Close", e.VxtTelnet_Close) &&
           Lookup(lib, "VxtTelnet_Quit", e.VxtTelnet_Quit);
}

// Loads fileName and fills entries, or leaves both untouched and returns false.
template <typename Entries>
bool Load(const char* fileName, platform::Library*& handle, Entries& entries) {
    if (handle != nullptr) return true;  // already bound: binding twice would leak it
    platform::Library* lib = platform::OpenLibrary(fileName);
    if (lib == nullptr) return false;
    Entries bound{};
    if (!LookupAll(lib, bound)) {
        platform::CloseLibrary(lib);
        return false;
    }
    handle = lib;
    entries = bound;
    return true;
}

}  // namespace

// What the open's thread and the waiting thread share. The thread holds its own copy of
// what it may call, so that unbinding the transport's entries meanwhile changes nothing
// for it.
struct Transport::OpenRun {
    VxtTelnet_Open_t open = nullptr;
    VxtTelnet_Close_t close = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    // Under the mutex:
    int result = OpenStopped;
    bool givenUp = false;
    // The unbinding asked for while the open ran: quit and free once it has returned.
    QlnTelnet_Quit_t deviceQuit = nullptr;
    VxtTelnet_Quit_t statusQuit = nullptr;
    platform::Library* deviceLibrary = nullptr;
    platform::Library* statusLibrary = nullptr;

    // On the open's thread. Done is set only when, under the mutex, nothing is left to
    // do: what the waiting side hands over before that is carried out here.
    void Run() {
        started.store(true, std::memory_order_release);
        const int opened = open();
        bool closeLeft = opened == 1 || opened == 2;
        std::unique_lock<std::mutex> lock(mutex);
        result = opened;
        while (givenUp) {
            // Nobody waits for this connection any more: closed at once; then what the
            // waiting side could not do while the library was busy here.
            const bool closeNow = closeLeft;
            closeLeft = false;
            platform::Library* const status = std::exchange(statusLibrary, nullptr);
            platform::Library* const device = std::exchange(deviceLibrary, nullptr);
            if (!closeNow && status == nullptr && device == nullptr) break;
            lock.unlock();
            if (closeNow) close();
            if (status != nullptr) {
                statusQuit();
                platform::CloseLibrary(status);
            }
            if (device != nullptr) {
                deviceQuit();
                // The library's own time, not the program's clock (the waiting side's).
                std::this_thread::sleep_for(std::chrono::milliseconds(DeviceLibraryQuitPauseMs));
                platform::CloseLibrary(device);
            }
            lock.lock();
        }
        done.store(true, std::memory_order_release);
    }
};

Transport::Transport()
    : device_(UnboundDeviceEntries()),
      status_(UnboundStatusEntries()),
      refusedDevice_(RefusedDeviceEntries()),
      refusedStatus_(UnboundStatusEntries()) {}

// The program's end: a library still busy with an open is left to the process's end.
Transport::~Transport() {
    JoinFinishedOpen();
    if (openThread_.joinable()) openThread_.detach();
}

bool Transport::Opening() const { return open_ && !open_->done.load(std::memory_order_acquire); }

int Transport::BindDevice(int load) {
    if (load) return Load(AppStrings[AppDeviceLibrary], deviceLibrary_, device_) ? 1 : 0;
    if (deviceLibrary_ == nullptr) return 1;
    if (open_) {
        std::unique_lock<std::mutex> lock(open_->mutex);
        if (!open_->done.load(std::memory_order_acquire)) {
            open_->givenUp = true;
            open_->deviceQuit = device_.QlnTelnet_Quit;
            open_->deviceLibrary = deviceLibrary_;
            deviceLibrary_ = nullptr;
            device_ = UnboundDeviceEntries();
            return 1;
        }
    }
    device_.QlnTelnet_Quit();
    platform::SleepMs(DeviceLibraryQuitPauseMs);
    device_ = UnboundDeviceEntries();
    platform::CloseLibrary(deviceLibrary_);
    deviceLibrary_ = nullptr;
    return 1;
}

int Transport::BindStatus(int load) {
    if (load) return Load(AppStrings[AppStatusLibrary], statusLibrary_, status_) ? 1 : 0;
    if (statusLibrary_ == nullptr) return 1;
    if (open_) {
        std::unique_lock<std::mutex> lock(open_->mutex);
        if (!open_->done.load(std::memory_order_acquire)) {
            open_->givenUp = true;
            open_->statusQuit = status_.VxtTelnet_Quit;
            open_->statusLibrary = statusLibrary_;
            statusLibrary_ = nullptr;
            status_ = UnboundStatusEntries();
            return 1;
        }
    }
    status_.VxtTelnet_Quit();
    status_ = UnboundStatusEntries();
    platform::CloseLibrary(statusLibrary_);
    statusLibrary_ = nullptr;
    return 1;
}

void Transport::JoinFinishedOpen() {
    if (openThread_.joinable() && !Opening()) openThread_.join();
}

void Transport::GiveUpOpen() {
    if (!open_) return;
    std::unique_lock<std::mutex> lock(open_->mutex);
    open_->givenUp = true;
    if (!open_->done.load(std::memory_order_acquire)) {
        // Still in the library, maybe for good: its thread goes on alone once it runs.
        // (Only a thread that has not started yet is at risk when detached: see
        // openThread_.)
        lock.unlock();
        while (!open_->started.load(std::memory_order_acquire)) std::this_thread::yield();
        if (openThread_.joinable()) openThread_.detach();
        return;
    }
    // Returned meanwhile: what it opened is this thread's to close.
    const int opened = open_->result;
    lock.unlock();
    JoinFinishedOpen();
    open_.reset();
    if (opened == 1 || opened == 2) status_.VxtTelnet_Close();
}

int Transport::Open() {
    // A second open while one runs, or one given up still running: refused.
    if (Opening()) return OpenStopped;
    JoinFinishedOpen();  // a given-up one that has returned since
    open_.reset();
    // A Yes to the cancel question while the status line was set or during the pause
    // after a close: no new login.
    if (CurrentLinkHost().StopRequested()) return OpenStopped;
    auto run = std::make_shared<OpenRun>();
    run->open = status_.VxtTelnet_Open;
    run->close = status_.VxtTelnet_Close;
    // Started before it counts as running: a thread that could not be made leaves no
    // open that would refuse every later call.
    openThread_ = std::thread([run] { run->Run(); });
    open_ = run;
    WaitEnd end = WaitEnd::Done;
    try {
        WaitFor wait;
        wait.done = [&run] { return run->done.load(std::memory_order_acquire); };
        end = WaitAnswering(wait);
    } catch (...) {
        GiveUpOpen();
        throw;
    }
    if (end != WaitEnd::Done) {
        GiveUpOpen();
        return OpenStopped;
    }
    const int result = run->result;  // written before done, read after it
    JoinFinishedOpen();
    open_.reset();
    return result;
}

Transport& LinkTransport() {
    static Transport* transport = new Transport;  // never destroyed: an open may outlive main
    return *transport;
}

int BindDeviceLibrary(int load) { return LinkTransport().BindDevice(load); }

int BindStatusLibrary(int load) { return LinkTransport().BindStatus(load); }
