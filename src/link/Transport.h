// The two run-time libraries as the link reaches them: one object, owned by the link,
// that binds and unbinds them, makes every call into them, and runs the one call that
// blocks for seconds (the status library's open: the TCP connect and the login) on a
// thread of its own.
//
// While that open runs, the libraries are the open thread's alone: every other call is
// refused (it fails as an unbound entry does, a receive as on a closed connection), so
// a message handler that runs during the open's wait cannot reach a library that is
// busy on another thread. The open is given up, never waited out, when the wizard is
// being ended or an exception leaves its wait: the thread then closes what it opened
// itself, and an unbinding asked for meanwhile is carried out by it once the library
// has returned. Until then the libraries stay loaded and refuse every call.
#pragma once

#include <memory>
#include <thread>
#include <utility>

#include "link/Binding.h"

namespace platform {
struct Library;
}

// What Open returns when no open was made or it was given up: the wizard is being ended.
constexpr int OpenStopped = 0;

class Transport {
public:
    Transport();
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // load != 0: loads the library named in AppStrings and binds every export, all or
    // nothing; 1 on success, 0 with nothing left loaded. load == 0: tells a loaded
    // library to quit and frees it; always 1. While an open runs, the unbinding is left
    // to the open's thread (the entries are unbound at once).
    int BindDevice(int load);
    int BindStatus(int load);

    // One call to the device or status library: the entry as bound, or its refusal while
    // an open runs.
    template <class Fn, class... Args>
    auto Device(Fn DeviceLibraryEntries::*entry, Args... args) {
        return (Refusing() ? refusedDevice_.*entry : device_.*entry)(args...);
    }
    template <class Fn, class... Args>
    auto Status(Fn StatusLibraryEntries::*entry, Args... args) {
        return (Refusing() ? refusedStatus_.*entry : status_.*entry)(args...);
    }

    // The status library's open (VxtTelnet_Open) on the open thread, this thread waiting
    // for it the link's way (link/Wait.h: the host's callback at its interval, on the
    // program's clock). Not started at all when the host reports the stop (OpenStopped);
    // given up when the wait is stopped (OpenStopped) or left by an exception (which goes
    // on), the thread then closing what it opened.
    int Open();
    // True while an open's thread has not returned from the library (also one given up).
    bool Opening() const;

    // For tests that plug their own fakes in: the bound entries themselves.
    DeviceLibraryEntries& DeviceEntriesForTesting() { return device_; }
    StatusLibraryEntries& StatusEntriesForTesting() { return status_; }

private:
    struct OpenRun;
    bool Refusing() const { return Opening(); }
    // Leaves the running open to its thread: it closes what it opens.
    void GiveUpOpen();
    // Joins the open's thread once it has nothing left to do (done): at once, as it is
    // only returning.
    void JoinFinishedOpen();

    DeviceLibraryEntries device_;
    StatusLibraryEntries status_;
    const DeviceLibraryEntries refusedDevice_;
    const StatusLibraryEntries refusedStatus_;
    platform::Library* deviceLibrary_ = nullptr;
    platform::Library* statusLibrary_ = nullptr;
    std::shared_ptr<OpenRun> open_;
    // The latest open's thread, joined as soon as it is known to be done, or at the next
    // open. It is not detached at its start: a detached thread of the MinGW thread
    // library, created while its creator polls without sleeping, may end under wine
    // without having run at all, and the open's wait would then never end. One given up
    // while still in the library is detached once it runs, and left to finish alone.
    std::thread openThread_;
};

// The link's transport, for the whole program.
Transport& LinkTransport();
