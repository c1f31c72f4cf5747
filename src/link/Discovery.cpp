/*
 * Learns whether the base's administrator password is set by logging in and reading the outcome.
 * ProbeSecurity puts up the busy window and hands one ProbeFindings to RunProbe, which reads the
 * state over the service login and then has TryDefaultLogin try the factory account. There a
 * refusal counts as an answer: accepted means no password, refused means one is set. A password
 * named beforehand is kept at file level and tried ahead of the factory login.
 */
#include "link/Discovery.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "link/LinkHost.h"
#include "state/MessageText.h"
#include "state/WizardState.h"

namespace {

// Messages of the probe; %s is the product name.
constexpr const char* NoticeAccessing = "%sにアクセスしています。";
constexpr const char* StatusReading = "設定値の取得";
constexpr const char* FailServiceLogin = "%sに接続できませんでした。";
constexpr const char* FailStateQuery = "%sへのコマンド送信に失敗しました。\nコマンド：設定値取得";
constexpr const char* FailAccount = "%sへの接続に失敗しました(ID・パスワード未設定)。";
constexpr const char* FailAddress = "%sが見つかりません(IPアドレスエラー)。";
constexpr const char* FailGeneral = "%sに接続できませんでした(一般エラー)。";

// A scrambled field of the service account, exactly as held: it may fill its buffer
// without a terminator and may end in any byte.
template <size_t N>
std::string_view HeldField(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

int Fail(LinkHost& host, const char* message) {
    host.ShowFailure(WithProductName(message).c_str());
    return SecurityProbeFailed;
}

// Kept from probe to probe until replaced; empty skips the extra login.
std::string knownAdminPassword;
bool knownAdminPasswordAccepted = false;

int TryDefaultLogin(BaseLink& base, LinkHost& host, ProbeFindings& found) {
    if (!knownAdminPassword.empty()) {
        const ConnectResult known = base.Connect("Admin", knownAdminPassword, false);
        // Accepted and refused logins are both closed here, because the factory login below
        // connects through the same BaseLink.
        if (known == ConnectOk || known == ConnectRefused) base.Close();
        // Any other result, even an address failure, is dropped without a message; the factory
        // login that follows decides what is reported.
        if (known == ConnectOk) {
            knownAdminPasswordAccepted = true;
            return SecurityPasswordSet;
        }
    }
    const ConnectResult login = base.Connect(DefaultAccount.Id, DefaultAccount.Password, false);
    // A refusal is a finding, so FailedAt stays None for it.
    if (login != ConnectOk && login != ConnectRefused) {
        found.FailedAt = ProbeStage::FactoryLogin;
        found.Login = login;
    }
    switch (login) {
        case ConnectOk:
            base.Close();
            return SecurityNoPassword;
        case ConnectRefused:
            base.Close();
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
void RunProbe(BaseLink& base, LinkHost& host, ProbeFindings& found) {
    const ServiceAccountRecord& service = WizardState.ServiceAccount;
    const ConnectResult login = base.Connect(HeldField(service.Id), HeldField(service.Password), true);
    if (login != ConnectOk) {
        found.FailedAt = ProbeStage::ServiceLogin;
        found.Login = login;
        found.Security = Fail(host, FailServiceLogin);
        return;
    }
    host.SetBusyStatus(StatusReading);
    if (!base.ReadState(true, found.State)) {
        // The message comes first, while the connection is still open; then close it.
        found.FailedAt = ProbeStage::StateQuery;
        found.Security = Fail(host, FailStateQuery);
        base.Close();
        return;
    }
    found.StateRead = true;
    // The service connection has to end first: TryDefaultLogin connects again on this same object.
    base.Close();
    found.Security = TryDefaultLogin(base, host, found);
}

}  // namespace

void ProbeAdministratorPasswordFirst(std::string password) { knownAdminPassword = std::move(password); }

bool ProbeAcceptedAdministratorPassword() { return knownAdminPasswordAccepted; }

ProbeFindings ProbeSecurity() {
    // Cleared before the no-device return too, so an earlier probe's acceptance is not reported
    // for this one.
    knownAdminPasswordAccepted = false;
    ProbeFindings found;
    if (WizardState.NoDeviceMode) {
        found.Security = SecurityNoPassword;
        return found;
    }
    LinkHost& host = CurrentLinkHost();
    host.SetWaitCursor(true);
    host.ShowBusy(WithProductName(NoticeAccessing).c_str());
    BaseLink base;
    // RunProbe records a failure in found and returns normally, so the busy window and cursor are
    // also reset after a failed probe.
    RunProbe(base, host, found);
    host.HideBusy();
    host.SetWaitCursor(false);
    return found;
}
