/*
 * Replaces the platform's tick counter and sleep with a pair that share the state below. Sleep
 * adds the time it did not really wait to skipped, and Tick adds that to the scaled real time, so
 * a sleep counts in full however short it was. The install functions differ only in the start,
 * divisor and speed they set.
 */
#include "support/TestClock.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/Platform.h"

namespace support::testclock {
namespace {

uint32_t origin = 0;
uint32_t divisor = 0;  // 0: sleeps return at once
uint32_t speed = 1;    // real milliseconds count this many times (0: the clock stands still)
uint64_t skipped = 0;  // sleep time that did not really pass
uint64_t sleptMark = 0;  // skipped at the last ResetSleptMs
std::chrono::steady_clock::time_point started;

uint32_t Tick() {
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // The sum is made in 64 bits and cut to 32, so the counter wraps: an origin of 0xFFFFFFF0 plus
    // 0x20 gives 0x10.
    return static_cast<uint32_t>(origin + static_cast<uint64_t>(real.count()) * speed + skipped);
}

void Sleep(uint32_t ms) {
    // With divisor 10, Sleep(25) waits 2 ms and adds 23 to skipped, so the ticks still move by 25.
    const uint32_t real = divisor ? ms / divisor : 0;
    if (real) std::this_thread::sleep_for(std::chrono::milliseconds(real));
    skipped += ms - real;
}

void Start(uint32_t start, uint32_t by, uint32_t factor = 1) {
    origin = start;
    divisor = by;
    speed = factor;
    skipped = 0;
    sleptMark = 0;
    started = std::chrono::steady_clock::now();
    platform::SetClockForTesting(Tick, Sleep);
}

}  // namespace

void Install(uint32_t start) { Start(start, 0); }

void InstallShortened(uint32_t by) { Start(0, by); }

void InstallFast(uint32_t factor) { Start(0, 0, factor); }

void InstallManual(uint32_t start) { Start(start, 0, 0); }

// Counts only the skipped part of sleeps, so under InstallShortened it is less than the time asked
// for.
uint32_t SleptMs() { return static_cast<uint32_t>(skipped - sleptMark); }

void ResetSleptMs() { sleptMark = skipped; }

void Remove() { platform::SetClockForTesting(nullptr, nullptr); }

bool RealWaitsWanted() {
    const char* waits = std::getenv("VARNOX_TEST_WAITS");
    return !(waits && std::strcmp(waits, "short") == 0);
}

void UseRunWaits() {
    if (RealWaitsWanted()) {
        Remove();
    } else {
        InstallShortened(10);
    }
}

}  // namespace support::testclock
