// The exports of the two run-time libraries, QLNSYS.dll (device access) and VxStat.dll
// (status), as the libraries define them and as the wizard looks them up by name.
// Every export is a plain C function returning int; the typedefs below are the pointer
// types the wizard's binding code stores.
//
// Texts are zero-terminated byte strings (Shift-JIS where they are wizard texts).
#pragma once

#ifdef _WIN32
#define DEVLIB_CALL __stdcall  // the only convention the 32-bit callers knew; no-op on x64
#ifdef DEVLIB_BUILDING
#define DEVLIB_EXPORT __declspec(dllexport)
#else
#define DEVLIB_EXPORT __declspec(dllimport)
#endif
#else
#define DEVLIB_CALL
#define DEVLIB_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- QLNSYS.dll: device access --------------------------------------------------------

// Codes of QlnGetOsVersion (see docs/devlibs.md for the table).
enum {
    QLN_OS_UNSUPPORTED = 0,
    QLN_OS_WIN95 = 1,
    QLN_OS_WINNT = 3,
    QLN_OS_WIN98 = 4,
    QLN_OS_WIN2000 = 6,
    QLN_OS_WINME = 7,
    QLN_OS_WINXP = 8,
    QLN_OS_VISTA = 9,
    QLN_OS_WIN7 = 10,
    QLN_OS_WIN8 = 11,
    QLN_OS_WIN10 = 12,
    QLN_OS_WIN11 = 13,
    QLN_OS_LINUX = 50,
    QLN_OS_OTHER_UNIX = 51,
    QLN_OS_UNKNOWN = 99
};

// Results of QlnTelnet_Connect (and so of VxtTelnet_Open).
enum {
    QLN_CONNECT_OK = 1,
    QLN_CONNECT_NO_ADDRESS = -1,      // no base address known
    QLN_CONNECT_UNREACHABLE = -2,     // TCP connect failed or timed out
    QLN_CONNECT_TIMEOUT = -3,         // the base stopped answering during login
    QLN_CONNECT_REFUSED = -4,         // "Login incorrect" or closed during login
    QLN_CONNECT_NO_ACCOUNT = -5,      // no account set
    QLN_CONNECT_PROTOCOL = -6         // unexpected answer or socket error
};

// 1 when address is a dotted IPv4 address (it then replaces the configured one for this
// process), else 0 and nothing changes.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_SetIPAddress(const char* address);
// 1 and the dotted address in buf (size bytes); 0 when no address is known or buf is
// too small.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_GetIPAddress(char* buf, int size);
// id is a plain account name or the scrambled form of the service account (first byte
// '~'); so is pw. 1 = accepted, 0 = refused (null, too long, or a bad scrambled form).
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_SetAccount(const char* id, const char* pw);
// 1 with the account's ID in id and a fixed mask ("********", or "" when the password is
// empty) in pw, both cut to size bytes; the password itself never leaves the library.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_GetAccount(char* id, char* pw, int size);
// Opens the telnet connection and logs in: QLN_CONNECT_* (1 = logged in at the prompt).
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Connect(void);
// Number of bytes taken (len) or -1 when no connection is open or the send failed.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_SendBuffer(const char* bytes, int len);
// Number of shell-output bytes put into buf (at most len), 0 when nothing arrived
// within a few milliseconds, -1 when no connection is open or it has closed.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_RecvBuffer(char* buf, int len);
// The same, but when nothing is waiting it waits up to waitMs for data (0: not at all)
// and returns the moment some is readable. A caller with a time-out passes the time it
// has left, so it wakes once when the base stays silent instead of every few ms.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_RecvBufferWait(char* buf, int len, int waitMs);
// 1 when a connection was closed, 0 when none was open.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Disconnect(void);
DEVLIB_EXPORT int DEVLIB_CALL QlnGetOsVersion(void);
// 1 when the system's TCP/IP stack is usable.
DEVLIB_EXPORT int DEVLIB_CALL QlnIsTCPIPEnable(void);
// on != 0: trace to "QLNSYS.LOG" beside the library (never a password). Returns the
// previous setting.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_DebugMode(int on);
// Releasing or renewing the PC's DHCP lease is not done by this library: both return 0.
DEVLIB_EXPORT int DEVLIB_CALL QlnIPRelease(void);
DEVLIB_EXPORT int DEVLIB_CALL QlnIPRenew(void);
// Closes any connection and forgets the account. Returns 1.
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Quit(void);
// The IPv4 address of the PC's index-th network adapter (0-based, loopback skipped) as
// dotted text into buf: 1, or 0 when there is no such adapter.
DEVLIB_EXPORT int DEVLIB_CALL QlnIPAdapter(int index, char* buf, int size);

// Not bound by the wizard: VxStat.dll's restart check. Connects to the base address
// and port and waits up to timeoutMs in all for the login prompt, then hangs up.
// 1 = the base answers, 0 = it does not (or no address is known).
DEVLIB_EXPORT int DEVLIB_CALL QlnTelnet_Probe(int timeoutMs);

typedef int(DEVLIB_CALL* QlnTelnet_SetIPAddress_t)(const char* address);
typedef int(DEVLIB_CALL* QlnTelnet_GetIPAddress_t)(char* buf, int size);
typedef int(DEVLIB_CALL* QlnTelnet_SetAccount_t)(const char* id, const char* pw);
typedef int(DEVLIB_CALL* QlnTelnet_GetAccount_t)(char* id, char* pw, int size);
typedef int(DEVLIB_CALL* QlnTelnet_Connect_t)(void);
typedef int(DEVLIB_CALL* QlnTelnet_SendBuffer_t)(const char* bytes, int len);
typedef int(DEVLIB_CALL* QlnTelnet_RecvBuffer_t)(char* buf, int len);
typedef int(DEVLIB_CALL* QlnTelnet_RecvBufferWait_t)(char* buf, int len, int waitMs);
typedef int(DEVLIB_CALL* QlnTelnet_Disconnect_t)(void);
typedef int(DEVLIB_CALL* QlnGetOsVersion_t)(void);
typedef int(DEVLIB_CALL* QlnIsTCPIPEnable_t)(void);
typedef int(DEVLIB_CALL* QlnTelnet_DebugMode_t)(int on);
typedef int(DEVLIB_CALL* QlnIPRelease_t)(void);
typedef int(DEVLIB_CALL* QlnIPRenew_t)(void);
typedef int(DEVLIB_CALL* QlnTelnet_Quit_t)(void);
typedef int(DEVLIB_CALL* QlnIPAdapter_t)(int index, char* buf, int size);
typedef int(DEVLIB_CALL* QlnTelnet_Probe_t)(int timeoutMs);

// ---- VxStat.dll: status ----------------------------------------------------------------

// Indexes 0..15 are valid. Set returns 1 when stored, 0 otherwise; Get returns the stored
// value, 0 when none was stored.
DEVLIB_EXPORT int DEVLIB_CALL VxtSetProgress(int index, int value);
DEVLIB_EXPORT int DEVLIB_CALL VxtGetProgress(int index);
DEVLIB_EXPORT int DEVLIB_CALL VxtSetAppInfo(int index, int value);
DEVLIB_EXPORT int DEVLIB_CALL VxtGetAppInfo(int index);
// No driver is involved: 1.
DEVLIB_EXPORT int DEVLIB_CALL VxtCheckDriver(void);
// Capability bits: 1 shell connection, 2 restart, 4 restart state.
DEVLIB_EXPORT int DEVLIB_CALL VxtGetCaps(void);
// 1 while the shell connection is open, else 0.
DEVLIB_EXPORT int DEVLIB_CALL VxtGetMode(void);
// Number of value indexes (16).
DEVLIB_EXPORT int DEVLIB_CALL VxtGetEntries(void);
// String 0 is the library version ("1.0"): copied into buf (size bytes); returns its
// length, or -1 for an unknown index or a null/too small buffer.
DEVLIB_EXPORT int DEVLIB_CALL VxtGetString(int index, char* buf, int size);
// what 4: non-zero while the base restarts (1), 0 once it answers again. Other values: 0.
DEVLIB_EXPORT int DEVLIB_CALL VxtGetInfo(int what);
// Sends "reboot" over the open shell; 1 when sent, 0 when no shell is open.
DEVLIB_EXPORT int DEVLIB_CALL VxtReboot(void);
// Opens the shell connection through QLNSYS: 1 open, -4 login refused, other failure.
DEVLIB_EXPORT int DEVLIB_CALL VxtTelnet_Open(void);
DEVLIB_EXPORT int DEVLIB_CALL VxtTelnet_Close(void);
DEVLIB_EXPORT int DEVLIB_CALL VxtTelnet_Quit(void);

typedef int(DEVLIB_CALL* VxtSetProgress_t)(int index, int value);
typedef int(DEVLIB_CALL* VxtGetProgress_t)(int index);
typedef int(DEVLIB_CALL* VxtSetAppInfo_t)(int index, int value);
typedef int(DEVLIB_CALL* VxtGetAppInfo_t)(int index);
typedef int(DEVLIB_CALL* VxtCheckDriver_t)(void);
typedef int(DEVLIB_CALL* VxtGetCaps_t)(void);
typedef int(DEVLIB_CALL* VxtGetMode_t)(void);
typedef int(DEVLIB_CALL* VxtGetEntries_t)(void);
typedef int(DEVLIB_CALL* VxtGetString_t)(int index, char* buf, int size);
typedef int(DEVLIB_CALL* VxtGetInfo_t)(int what);
typedef int(DEVLIB_CALL* VxtReboot_t)(void);
typedef int(DEVLIB_CALL* VxtTelnet_Open_t)(void);
typedef int(DEVLIB_CALL* VxtTelnet_Close_t)(void);
typedef int(DEVLIB_CALL* VxtTelnet_Quit_t)(void);

#ifdef __cplusplus
}
#endif
