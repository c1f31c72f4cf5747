// Test clocks through the platform's clock seam (platform::SetClockForTesting).
#pragma once

#include <cstdint>

namespace support::testclock {

// The tick counter runs on real time plus every sleep, which returns at once: waits pass
// instantly while the command channel's idle times still end.
void Install(uint32_t origin = 0);
// Every sleep really lasts 1/divisor of its time while the tick counter counts it whole:
// the same waits in the same order, in a fraction of the time.
void InstallShortened(uint32_t divisor);
// The tick counter runs factor times faster than real time and every sleep returns at
// once: the command channel's time-outs (taken on the tick counter) end in a fraction of
// their time, while the libraries and the base keep real time.
void InstallFast(uint32_t factor);
// A clock that stands still but for the sleeps: each returns at once and moves the tick
// counter on by its whole time. SleptMs tells how much was slept since the clock was
// installed or ResetSleptMs was called.
void InstallManual(uint32_t origin = 0);
uint32_t SleptMs();
void ResetSleptMs();
// Real sleeps and the system's counter again.
void Remove();

// The long runs keep their real waits unless VARNOX_TEST_WAITS=short: the real waits
// are checked once (the linux test preset), the other runs shorten them.
bool RealWaitsWanted();
// The real waits, or the shortened clock when the run asks for it.
void UseRunWaits();

}  // namespace support::testclock
