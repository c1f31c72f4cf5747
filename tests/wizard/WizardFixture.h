// The wizard in the headless front-end: a fresh application shell per test, a test clock
// on which every wait and pause passes at once, a private configuration directory (the
// registry values and the status library's values), and, when a test asks for one, a
// varnox-basesim on loopback with the real run-time libraries pointed at it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PageFrame.h"
#include "state/WizardState.h"
#include "support/LibraryBinding.h"
#include "support/TempDir.h"
#include "support/TestClock.h"
#include "ui/headless/HeadlessFrontEnd.h"

namespace support {
class SimulatedBase;
}
namespace testclock = support::testclock;

class WizardFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- A base on loopback (Linux) ----
    // Starts the simulator with the installation's service account and these options,
    // then binds both libraries and points them at it.
    void StartBase(std::vector<std::string> options);
    // Binds the libraries to a loopback port where nothing listens.
    void PointAtClosedPort();
    // What the base received, one entry per record: "login Admin", "login Admin refused",
    // "restart", or the command line itself (bytes as received).
    std::vector<std::string> BaseEvents() const;
    // The base's saved configuration file (key=value lines).
    std::string BaseStateFile() const;

    // ---- Observing the wizard ----
    std::vector<std::string> MessageTexts() const;
    // Each position pbarSetting moved to, in order.
    std::vector<int> barPositions;
    // Reads the registry value "Dialup"; nullopt when it was never written.
    static std::optional<int32_t> StoredDialup();

    std::filesystem::path TempDir() const { return tempDir_->Path(); }

    // ---- A user who will not wait ----
    // From now on, at every point where the wizard processes messages, clicks every
    // control of every form that is up (the modal one excepted: a prompt shown in the
    // meantime is answered by the script), types into its fields and presses Enter,
    // Escape, Tab and the frame's accelerators. Counts what the wizard took.
    void ClickAtEveryPump();
    int stormAttempts = 0;
    int stormAccepted = 0;
    std::vector<std::string> stormTaken;  // "form.control" of each input taken

    ui::headless::HeadlessFrontEnd front;
    std::shared_ptr<support::SimulatedBase> base;  // shared: no complete type needed here

private:
    void BindLibraries(int port);
    std::unique_ptr<support::TempDir> tempDir_;
    support::LibraryBinding libraries_;
};

// The factory login's password command as the base records it: every byte of the fields
// masked, the commas kept.
std::string MaskedPasswordCommand(size_t passwordLength);
