#include "RestartWatch.h"

namespace vxstat {

namespace {

constexpr int kProbeMs = 300;
// A base that restarts without hanging up is probed after this long all the same.
constexpr uint32_t kGoingDownLimitMs = 10000;
// Bytes read off the old connection per poll, so a chatty base cannot hold the caller.
constexpr int kDrainLimit = 4096;

}  // namespace

void RestartWatch::Started(uint32_t now) {
    phase_ = Phase::GoingDown;
    since_ = now;
}

bool RestartWatch::OldConnectionGone(const QlnsysCalls& qln) {
    char buf[256];
    for (int drained = 0; drained < kDrainLimit;) {
        const int n = qln.receive(buf, sizeof buf);
        if (n < 0) return true;
        if (n == 0) return false;
        drained += n;
    }
    return false;
}

int RestartWatch::Poll(const QlnsysCalls& qln, uint32_t now) {
    if (phase_ == Phase::GoingDown) {
        // Probing before the base went down would find the old shell still answering.
        if (!OldConnectionGone(qln) && now - since_ < kGoingDownLimitMs) return 1;
        qln.disconnect();
        phase_ = Phase::ComingUp;
    }
    if (phase_ == Phase::ComingUp) {
        if (qln.probe(kProbeMs) != 1) return 1;
        phase_ = Phase::Idle;
    }
    return 0;
}

}  // namespace vxstat
