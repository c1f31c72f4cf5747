#include "ui/StaleInput.h"

namespace ui {

namespace {

// Input queued before the mark comes up as soon as the program processes its messages
// again; a mark older than this has done its work. Far below the half turn of the
// counters (2^31 ms, 24.8 days), beyond which a difference of two stamps reads backwards.
constexpr uint32_t MarkLifetimeMs = 10 * 60 * 1000;

}  // namespace

void StaleInputMark::Set(uint32_t inputTime, uint32_t tick) {
    before_ = inputTime;
    setAt_ = tick;
    set_ = true;
}

bool StaleInputMark::Stale(uint32_t inputTime, uint32_t tick) {
    if (!set_) return false;
    if (tick - setAt_ < MarkLifetimeMs && int32_t(inputTime - before_) < 0) return true;
    // Input from after the mark, or the mark long past: what was queued before it has
    // come up (the system hands input over in the order it was made).
    set_ = false;
    return false;
}

}  // namespace ui
