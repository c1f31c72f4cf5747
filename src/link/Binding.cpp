/*
 * Builds entry tables of harmless stubs, so code calling through the transport needs no null
 * checks. The refused table starts as the unbound one and differs only in its two receives.
 */
#include "link/Binding.h"

#include "link/Transport.h"

namespace {

// One template fits every signature, since the arguments are ignored; a send returning 0 counts as
// failed in the command channel.
template <typename... Args>
int DEVLIB_CALL Unbound(Args...) {
    return 0;
}

// The waiting receive of a library that has none: its plain receive (the unbound stub
// until a library is bound).
int DEVLIB_CALL ReceiveWithoutWait(char* buf, int len, int /*waitMs*/) {
    return LinkTransport().Device(&DeviceLibraryEntries::QlnTelnet_RecvBuffer, buf, len);
}

// A receive of 0 would keep the command channel polling until its time-out; -1 ends the command at
// once.
int DEVLIB_CALL Closed(char*, int) { return -1; }
int DEVLIB_CALL ClosedWait(char*, int, int) { return -1; }

}  // namespace

DeviceLibraryEntries UnboundDeviceEntries() {
    // Filled by position, in the struct's field order; a field left out at the end would be a null
    // pointer.
    return {Unbound<const char*>, Unbound<char*, int>, Unbound<const char*, const char*>,
            Unbound<char*, char*, int>, Unbound<>, Unbound<const char*, int>,
            Unbound<char*, int>, Unbound<>, Unbound<>, Unbound<>, Unbound<int>,
            Unbound<>, Unbound<>, Unbound<>, Unbound<int, char*, int>, ReceiveWithoutWait};
}

StatusLibraryEntries UnboundStatusEntries() {
    return {Unbound<int, int>, Unbound<int>, Unbound<int, int>, Unbound<int>, Unbound<>,
            Unbound<>, Unbound<>, Unbound<>, Unbound<int, char*, int>, Unbound<int>,
            Unbound<>, Unbound<>, Unbound<>, Unbound<>};
}

DeviceLibraryEntries RefusedDeviceEntries() {
    DeviceLibraryEntries entries = UnboundDeviceEntries();
    entries.QlnTelnet_RecvBuffer = Closed;
    entries.QlnTelnet_RecvBufferWait = ClosedWait;
    return entries;
}

