// Input queued before the end of a hold is dropped when it comes up; what the user does
// afterwards goes through, also when the counters have wrapped or nothing was held for
// weeks.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "ui/StaleInput.h"

namespace {

using ui::StaleInputMark;

constexpr uint32_t Day = 24u * 60 * 60 * 1000;

TEST(StaleInputTest, InputFromBeforeTheEndOfAHoldIsDroppedWhatComesAfterGoesThrough) {
    // The counters just before their wrap, the input's clock a little behind the ticks.
    for (const uint32_t end : {1000u, 0xFFFFFFF0u}) {
        StaleInputMark mark;
        EXPECT_FALSE(mark.Stale(end - 5, end)) << end;  // no hold has ended yet
        mark.Set(end, end + 7);
        EXPECT_TRUE(mark.Stale(end - 30, end + 8)) << end;
        EXPECT_TRUE(mark.Stale(end - 1, end + 9)) << end;
        EXPECT_FALSE(mark.Stale(end + 20, end + 27)) << end;  // past the wrap for the second
    }
}

// The mark of the last hold must not judge input that comes weeks later: a signed
// difference of the stamps turns over after 2^31 ms (24.8 days), and then everything
// the user does would look older than the mark and be dropped, until the next hold.
TEST(StaleInputTest, AMarkLeftLongAgoDropsNothing) {
    const std::vector<uint32_t> idle{Day, 24 * Day + 1, 0x80000000u, 0x80000001u, 30 * Day, 0xFFFFFFFFu};
    for (const uint32_t start : {1000u, 0xFFFFFFF0u}) {
        for (const uint32_t gap : idle) {
            StaleInputMark mark;
            mark.Set(start, start + 3);
            const uint32_t now = start + gap;
            EXPECT_FALSE(mark.Stale(now, now + 3)) << "a key " << gap << " ms after the hold, from " << start;
            EXPECT_FALSE(mark.Stale(now + 500, now + 503)) << "the key after it";
        }
    }
}

// Once something from after the mark has come up, everything queued before it has come
// up too (the system hands input over in the order it was made): the mark is done with.
TEST(StaleInputTest, TheMarkIsClearedOnceNotNeeded) {
    StaleInputMark mark;
    mark.Set(5000, 9000);
    EXPECT_TRUE(mark.Stale(4990, 9001));
    EXPECT_TRUE(mark.IsSet());
    EXPECT_FALSE(mark.Stale(5010, 9002));
    EXPECT_FALSE(mark.IsSet());
    EXPECT_FALSE(mark.Stale(4990, 9003));  // (the system never hands such a one over late)
}

}  // namespace
