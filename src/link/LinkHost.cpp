/*
 * Holds the current host; SilentHost stands in for null, so callers need no check.
 */
#include "link/LinkHost.h"

namespace {
LinkHost SilentHost;
LinkHost* Registered = &SilentHost;
}  // namespace

void SetLinkHost(LinkHost* host) {
    Registered = host != nullptr ? host : &SilentHost;
}

LinkHost& CurrentLinkHost() {
    return *Registered;
}
