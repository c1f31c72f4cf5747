// Input from before the end of a hold (Application::HoldInput): keys and clicks the
// system queued while the program was blocked in a call belong to the operation that
// has ended, and are dropped when they come up instead of going to whatever is shown
// next. A front-end marks the moment the hold ended (FrontEnd::InputHoldEnded) and asks
// about each key or button press as it comes up.
//
// Times are 32-bit millisecond counters that wrap: the input's own stamp (the system's
// tick counter on Windows, the display server's time under X) and the tick counter read
// when asking.
#pragma once

#include <cstdint>

namespace ui {

class StaleInputMark {
public:
    // The hold ended when the input's clock read inputTime and the tick counter tick.
    void Set(uint32_t inputTime, uint32_t tick);
    // Whether input stamped inputTime, coming up now (the tick counter reads tick), was
    // made before the mark.
    bool Stale(uint32_t inputTime, uint32_t tick);
    bool IsSet() const { return set_; }

private:
    bool set_ = false;
    uint32_t before_ = 0;
    uint32_t setAt_ = 0;
};

}  // namespace ui
