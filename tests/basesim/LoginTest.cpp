// The login dialogue: accounts accepted and refused, no echo and no record of passwords.
#include <gtest/gtest.h>

#include "SimHarness.h"

namespace basesim_test {
namespace {

const std::string kWelcome = "\r\nVARNOX base station command shell\r\n\r\n>";
const std::string kRefused = "\r\nLogin incorrect\r\n";

TEST(BasesimLogin, AcceptsTheServiceAccountAndAdminWithTheCurrentPassword) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* id;
        const char* password;
        bool ok;
    };
    const std::vector<std::string> fresh = {"--service-account", "svc01:Hq7pass"};
    const std::vector<std::string> secured = {"--service-account", "svc01:Hq7pass", "--admin-password", "Adm1nPw"};
    const Case cases[] = {
        {"new base: Admin with empty password", fresh, "Admin", "", true},
        {"new base: Admin with a password", fresh, "Admin", "Adm1nPw", false},
        {"secured base: Admin with empty password", secured, "Admin", "", false},
        {"secured base: Admin with its password", secured, "Admin", "Adm1nPw", true},
        {"service account", secured, "svc01", "Hq7pass", true},
        {"service account, wrong password", secured, "svc01", "Adm1nPw", false},
        {"IDs are case-sensitive", fresh, "admin", "", false},
        {"unknown ID", fresh, "guest", "", false},
    };
    for (const Case& c : cases) {
        // A new simulator for each case, so its transcript holds this one login and nothing from
        // earlier cases.
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.Started()) << c.what;
        RawClient client(sim.Port());
        // The exact bytes after the password also show that it was not echoed.
        EXPECT_EQ(client.Login(c.id, c.password), c.ok ? kWelcome : kRefused) << c.what;
        if (!c.ok) {
            // One refusal ends the connection; there is no second try on it.
            EXPECT_TRUE(client.WaitClosed()) << c.what;
        }
        // The whole list is compared, so one attempt must leave exactly one event, such as "login
        // guest refused".
        EXPECT_EQ(sim.ReadTranscript().Events(),
                  std::vector<std::string>{std::string("login ") + c.id + (c.ok ? "" : " refused")})
            << c.what;
        // An empty password is skipped: searching for an empty string succeeds at position 0, so
        // the check would fail every time.
        if (*c.password) {
            EXPECT_EQ(sim.TranscriptText().find(c.password), std::string::npos) << c.what;
        }
    }
}

TEST(BasesimLogin, EmptyIdAsksAgainAndTypedAheadPasswordIsTaken) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    RawClient client(sim.Port());
    client.ReadUntil("login: ");
    client.Send("\r\n");
    // An empty ID gets the login prompt again, with no password prompt and no refusal in between.
    EXPECT_EQ(client.ReadUntil("login: "), "\r\nlogin: ");
    // ID and (empty) password in one write, before the password prompt was seen.
    client.Send("Admin\r\n\r\n");
    // The ID is echoed, but nothing stands between the password prompt and the welcome, although
    // both lines were sent at once.
    EXPECT_EQ(client.ReadUntil("\r\n>"), "Admin\r\nPassword: " + kWelcome);
    // The empty ID leaves no login record.
    EXPECT_EQ(sim.TranscriptValues(Kind::Login), std::vector<std::string>{"Admin"});
}

}  // namespace
}  // namespace basesim_test
