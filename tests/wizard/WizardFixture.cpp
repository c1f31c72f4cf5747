/*
 * Gives each wizard test its own temporary directory, headless front-end, test clock and fresh
 * application shell, and takes them down again afterwards. SetUp has to run first, because the
 * simulator, the ini file and the configuration path all live under the directory it creates. With
 * VARNOX_WITH_BASE, starting a base leads on to binding the libraries to its port and storing the
 * service account for the wizard. Tests then drive the pages and compare what the hooks and the
 * simulator's transcript recorded.
 */
#include "WizardFixture.h"

#include <filesystem>
#include <fstream>


#include "app/Parent.h"
#include "common/Environment.h"
#include "app/Splash.h"
#include "link/Binding.h"
#include "link/CommandChannel.h"
#include "link/LinkHost.h"
#include "platform/Platform.h"
#include "store/Registry.h"
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/UserInput.h"

#ifdef VARNOX_WITH_BASE
#include "common/AccountScramble.h"
#include "support/SimulatedBase.h"
#endif

namespace {

#ifdef VARNOX_WITH_BASE
// The service account the simulator is started with and VARNOX.INI names (runs with a
// base only).
const char ServiceId[] = "svc01";
const char ServicePassword[] = "Pass-01";
#endif

void SetEnv(const char* name, const char* value) { devlibs::SetEnvVar(name, value); }

}  // namespace

// Both fields get the same number of asterisks, so a comparison checks the password's length and
// not its text: 3 gives "admin ,***,***".
std::string MaskedPasswordCommand(size_t passwordLength) {
    const std::string mask(passwordLength, '*');
    return "admin ," + mask + "," + mask;
}

void WizardFixture::SetUp() {
    tempDir_ = std::make_unique<support::TempDir>("varnox-wizard");
    SetEnv("VARNOX_CONFIG_DIR", (TempDir() / "config").string().c_str());
    front.Install();
    testclock::Install();
    ResetApplicationShell();
    ui::App().SetTitle(AppStrings[AppTitle]);
    RegisterLinkHost();
    front.OnPropertyChanged = [this](ui::Control& control, ui::Property property) {
        // The name check also guards the cast to ProgressBar below.
        if (property != ui::Property::Progress || control.Name() != "pbarSetting") return;
        // Range changes are reported too; only a move of the bar counts.
        const int position = static_cast<ui::ProgressBar&>(control).Position();
        // The bar counts as starting at 0, so reports of 0, 0, 10, 10, 20 leave 10, 20. A move
        // backwards is recorded too.
        if (position != (barPositions.empty() ? 0 : barPositions.back())) barPositions.push_back(position);
    };
}

// The directory goes last, since the simulator was started on it and VARNOX_CONFIG_DIR points into
// it until cleared.
void WizardFixture::TearDown() {
    ResetApplicationShell();
    front.ClearScript();
    SetLinkHost(nullptr);
    libraries_.Release();
    base.reset();
    SetEnv("VARNOX_CONFIG_DIR", nullptr);
    testclock::Remove();
    tempDir_.reset();
}

// Replaces the OnPump handler. The counters are not reset here, so a test can compare totals
// between two stages of a run.
void WizardFixture::ClickAtEveryPump() {
    front.OnPump = [this] {
        static bool storming = false;  // an input taken could pump again
        if (storming) return;
        storming = true;
        auto note = [this](bool taken, const ui::Form& form, const std::string& what) {
            ++stormAttempts;
            if (!taken) return;
            ++stormAccepted;
            stormTaken.push_back(form.Name() + "." + what);
        };
        ui::Application& app = ui::App();
        const std::vector<ui::Form*> forms = app.Forms();  // a copy: input may add forms
        for (ui::Form* form : forms) {
            if (!form->Visible() || form == app.ModalForm()) continue;
            std::vector<ui::Control*> controls;
            // The form itself is walked but not listed, so it gets the keys below but no click.
            std::vector<ui::Control*> pending{form};
            while (!pending.empty()) {
                ui::Control* c = pending.back();
                pending.pop_back();
                for (auto& child : c->Children()) {
                    controls.push_back(child.get());
                    pending.push_back(child.get());
                }
            }
            for (ui::Control* c : controls) {
                // Asked at each control's turn, since an earlier input in this pass may have
                // hidden it.
                if (!c->Showing()) continue;
                if (auto* edit = dynamic_cast<ui::Edit*>(c))
                    note(ui::input::TypeText(*edit, "x"), *form, c->Name() + " typed");
                else
                    note(ui::input::Click(*c), *form, c->Name());
            }
            note(ui::input::PressEnter(*form), *form, "Enter");
            note(ui::input::PressEscape(*form), *form, "Escape");
            note(ui::input::PressTab(*form), *form, "Tab");
            // With Enter, Escape and Tab this makes seven attempts per form, even for one that
            // shows no controls.
            for (char key : {'N', 'P', 'S', 'C'})
                note(ui::input::PressAccelerator(*form, key), *form, std::string("Alt+") + key);
        }
        // Any exit added to the pass must clear the flag too, or later pumps would return at once.
        storming = false;
    };
}

#ifdef VARNOX_WITH_BASE

// A failed ASSERT leaves only this function, so callers check HasFatalFailure before going on.
void WizardFixture::StartBase(std::vector<std::string> options) {
    options.insert(options.end(), {"--service-account", std::string(ServiceId) + ":" + ServicePassword});
    base = std::make_shared<support::SimulatedBase>(TempDir());
    ASSERT_TRUE(base->Start(options)) << "simulator did not start";
    BindLibraries(base->Port());
}

// The stopped simulator stays in base until a later StartBase replaces it.
void WizardFixture::PointAtClosedPort() {
    // A port that was free a moment ago: nothing listens there now.
    StartBase({});
    if (HasFatalFailure()) return;
    const int port = base->Port();
    base->Stop();
    BindLibraries(port);
}

// The simulator gets the account in plain form on its command line, while WizardState and the ini
// file both get the scrambled form.
void WizardFixture::BindLibraries(int port) {
    ASSERT_EQ(libraries_.PointAt(port), "");

    // The installation's service account, where the wizard reads it before each probe.
    std::string id, password;
    ASSERT_TRUE(devlibs::Scramble(ServiceId, &id));
    ASSERT_TRUE(devlibs::Scramble(ServicePassword, &password));
    CopyText(WizardState.ServiceAccount.Id, id.c_str());
    CopyText(WizardState.ServiceAccount.Password, password.c_str());
    const std::filesystem::path ini = TempDir() / AppStrings[AppIniFile];
    // The temporary stream closes at the end of this statement, so the file is complete before
    // IniPath names it.
    std::ofstream(ini, std::ios::binary) << "[VARNOX]\r\nServiceId=" << id << "\r\nServicePassword=" << password
                                         << "\r\n";
    CopyText(WizardState.IniPath, ini.string().c_str());
}

// Without a base the list is empty, so a count taken beforehand is 0.
std::vector<std::string> WizardFixture::BaseEvents() const {
    return base ? base->ReadTranscript().Events() : std::vector<std::string>{};
}

std::string WizardFixture::BaseStateFile() const {
    return support::ReadWholeFile(TempDir() / "state");
}

#else

void WizardFixture::StartBase(std::vector<std::string>) { GTEST_SKIP() << "the simulator is a Linux program"; }
void WizardFixture::PointAtClosedPort() { GTEST_SKIP() << "the simulator is a Linux program"; }
void WizardFixture::BindLibraries(int) {}
std::vector<std::string> WizardFixture::BaseEvents() const { return {}; }
std::string WizardFixture::BaseStateFile() const { return {}; }

#endif

std::vector<std::string> WizardFixture::MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : front.MessageBoxes()) texts.push_back(box.Text);
    return texts;
}

// Only a result of 1 counts as a stored value, which keeps a stored 0 distinct from nullopt.
std::optional<int32_t> WizardFixture::StoredDialup() {
    int32_t value = 0;
    if (ReadRegistryDword(AppStrings[AppRegistrySubkey], "", "Dialup", &value, -1) != 1) return std::nullopt;
    return value;
}
