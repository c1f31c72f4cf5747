// Tick counter and sleep with their test seam, and the two local-time texts.
#include <cstdio>

#include "platform/Native.h"
#include "platform/Platform.h"

namespace platform {
namespace {

TickFn testTick = nullptr;
SleepFn testSleep = nullptr;

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

uint32_t TickCount() { return testTick ? testTick() : native::TickCount(); }

void SleepMs(uint32_t ms) {
    if (testSleep) {
        testSleep(ms);
    } else {
        native::SleepMs(ms);
    }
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
