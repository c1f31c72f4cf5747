#include "link/Discovery.h"

#include <cstring>
#include <string>

#include "link/Binding.h"
#include "link/DeviceStateQuery.h"
#include "link/LinkHost.h"
#include "platform/Platform.h"
#include "state/MessageText.h"
#include "state/WizardState.h"

namespace {

// Messages of the probe; %s is the product name.
constexpr const char* NoticeAccessing = "%sにアクセスしています。";
constexpr const char* StatusSearching = "%sの検索";
constexpr const char* StatusReading = "設定値の取得";
constexpr const char* FailServiceLogin = "%sに接続できませんでした。";
constexpr const char* FailStateQuery = "%sへのコマンド送信に失敗しました。\nコマンド：設定値取得";
constexpr const char* FailAccount = "%sへの接続に失敗しました(ID・パスワード未設定)。";
constexpr const char* FailAddress = "%sが見つかりません(IPアドレスエラー)。";
constexpr const char* FailGeneral = "%sに接続できませんでした(一般エラー)。";

// Copies an account field byte for byte: the scrambled service account is handed to
// the library exactly as held, so no character-aware cutting may touch it.
template <size_t N>
void CopyAccountField(char (&dst)[N], const char* src, size_t srcSize) {
    size_t n = strnlen(src, srcSize);
    if (n > N - 1) n = N - 1;
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void UseServiceAccount() {
    const ServiceAccountRecord& account = WizardState.ServiceAccount;
    CopyAccountField(WizardState.LoginId, account.Id, sizeof account.Id);
    CopyAccountField(WizardState.LoginPassword, account.Password, sizeof account.Password);
}

void UseDefaultAccount() {
    CopyAccountField(WizardState.LoginId, DefaultAccount.Id, sizeof WizardState.LoginId);
    CopyAccountField(WizardState.LoginPassword, DefaultAccount.Password,
                     sizeof WizardState.LoginPassword);
}

// The address the library holds wins; only when it has none is the factory one given.
bool SettleBaseAddress() {
    char* address = WizardState.BaseAddress;
    int size = static_cast<int>(sizeof WizardState.BaseAddress);
    int known = Qln.QlnTelnet_GetIPAddress(address, size);
    address[size - 1] = '\0';
    if (known == 1) return true;
    CopyText(WizardState.BaseAddress, FactoryBaseAddress);
    return Qln.QlnTelnet_SetIPAddress(address) == 1;
}

void ApplyOverrides() {
    WizardState.BaseType = Overridden(WizardState.BaseType, WizardState.BaseTypeOverride);
    WizardState.ModemType = Overridden(WizardState.ModemType, WizardState.ModemTypeOverride);
}

int Fail(LinkHost& host, const char* message) {
    host.ShowFailure(WithProductName(message).c_str());
    return SecurityProbeFailed;
}

int TryDefaultLogin(LinkHost& host) {
    UseDefaultAccount();
    switch (ConnectBase(0)) {
        case ConnectOk:
            CloseBase();
            return SecurityNoPassword;
        case ConnectRefused:
            CloseBase();
            return SecurityPasswordSet;
        case ConnectAccountFailed:
            return Fail(host, FailAccount);
        case ConnectAddressFailed:
            return Fail(host, FailAddress);
        default:
            return Fail(host, FailGeneral);
    }
}

// The probe proper, with the busy window up: service login, state query, factory login.
int RunProbe(LinkHost& host) {
    UseServiceAccount();
    if (ConnectBase(1) != ConnectOk) return Fail(host, FailServiceLogin);
    host.SetBusyStatus(StatusReading);
    if (!QueryDeviceState(1)) {
        // The message comes first, while the connection is still open; then close it.
        Fail(host, FailStateQuery);
        CloseBase();
        return SecurityProbeFailed;
    }
    CloseBase();
    return TryDefaultLogin(host);
}

}  // namespace

int ConnectBase(int showSearch) {
    if (WizardState.NoDeviceMode) return ConnectOk;
    if (!SettleBaseAddress()) return ConnectAddressFailed;
    if (showSearch) CurrentLinkHost().SetBusyStatus(WithProductName(StatusSearching).c_str());
    if (Qln.QlnTelnet_SetAccount(WizardState.LoginId, WizardState.LoginPassword) != 1)
        return ConnectAccountFailed;
    switch (Vxt.VxtTelnet_Open()) {
        case 1:
        case 2:
            return ConnectOk;
        case QLN_CONNECT_REFUSED:
            return ConnectRefused;
        default:
            return ConnectFailed;
    }
}

void CloseBase() {
    Vxt.VxtTelnet_Close();
    platform::SleepMs(CloseBasePauseMs);
}

int ProbeSecurity() {
    if (WizardState.NoDeviceMode) {
        ApplyOverrides();
        return SecurityNoPassword;
    }
    LinkHost& host = CurrentLinkHost();
    host.SetWaitCursor(true);
    host.ShowBusy(WithProductName(NoticeAccessing).c_str());
    int result = RunProbe(host);
    host.HideBusy();
    host.SetWaitCursor(false);
    return result;
}
