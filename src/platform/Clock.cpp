// Tick counter and sleep with their test seam, and the two local-time texts.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Native.h"
#include "platform/Platform.h"

namespace platform {
namespace {

TickFn testTick = nullptr;
SleepFn testSleep = nullptr;

// The end-to-end test scripts run whole programs with their waits shortened, the way the
// unit tests' shortened clock does: with VARNOX_TEST_CLOCK=waits/N in its environment a
// program's every sleep really lasts 1/N of its time (at least a millisecond) while the
// tick counter counts it whole. The wireless pause, the restart wait and the polls keep
// their order, their limits and their messages, in a fraction of the time. The name and
// the form of the value are the scripts' alone, so nothing in a user's setup turns it on;
// a program that takes it says so on standard error, and any other value is refused there
// and leaves the real clock.
constexpr char TestClockVariable[] = "VARNOX_TEST_CLOCK";
constexpr uint32_t TestClockMaxDivisor = 100;

uint32_t DivisorFrom(const char* value) {
    if (value == nullptr || std::strncmp(value, "waits/", 6) != 0) return 0;
    char* end = nullptr;
    const unsigned long divisor = std::strtoul(value + 6, &end, 10);
    if (end == value + 6 || *end != '\0' || divisor < 2 || divisor > TestClockMaxDivisor) return 0;
    return static_cast<uint32_t>(divisor);
}

struct ShortenedClock {
    ShortenedClock() {
        const char* value = std::getenv(TestClockVariable);
        if (value == nullptr) return;
        divisor = DivisorFrom(value);
        if (divisor) {
            std::fprintf(stderr, "%s=%s: every wait lasts 1/%u of its time (a test run)\n", TestClockVariable, value,
                         static_cast<unsigned>(divisor));
        } else {
            std::fprintf(stderr, "%s=%s ignored (waits/N, N from 2 to %u): the clock runs in real time\n",
                         TestClockVariable, value, static_cast<unsigned>(TestClockMaxDivisor));
        }
    }
    uint32_t divisor = 0;              // 0: real time
    std::atomic<uint32_t> skipped{0};  // sleep time that did not really pass
};

// Read on the first use of the clock, by whichever thread comes first.
ShortenedClock& EnvironmentClock() {
    static ShortenedClock clock;
    return clock;
}

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

uint32_t TickCount() {
    if (testTick) return testTick();
    return native::TickCount() + EnvironmentClock().skipped.load(std::memory_order_relaxed);
}

void SleepMs(uint32_t ms) {
    if (testSleep) {
        testSleep(ms);
        return;
    }
    ShortenedClock& clock = EnvironmentClock();
    if (clock.divisor == 0 || ms == 0) {
        native::SleepMs(ms);
        return;
    }
    // At least a millisecond: a wait that polls in short steps must not spin.
    const uint32_t real = ms / clock.divisor > 0 ? ms / clock.divisor : 1;
    native::SleepMs(real);
    clock.skipped.fetch_add(ms - real, std::memory_order_relaxed);
}

void SetClockForTesting(TickFn tick, SleepFn sleep) {
    // Both or neither: a fake tick with a real sleep would make waits hang or race.
    const bool both = tick != nullptr && sleep != nullptr;
    testTick = both ? tick : nullptr;
    testSleep = both ? sleep : nullptr;
}

std::string FormatLocalTime(const LocalTime& t, TimePattern pattern) {
    const std::string date = native::DateSeparator();
    const std::string time = native::TimeSeparator();
    char year[16];
    std::snprintf(year, sizeof year, "%04d", t.year);
    std::string text = year + date + TwoDigits(t.month) + date + TwoDigits(t.day);
    text += pattern == TimePattern::ReportLog ? " " : "-";
    text += TwoDigits(t.hour) + time + TwoDigits(t.minute) + time + TwoDigits(t.second);
    return text;
}

}  // namespace platform
