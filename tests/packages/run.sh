#!/usr/bin/env bash
# Both packages, built from the existing builds (build/linux, build/windows) and tested as
# their users get them: the Debian package under lintian, installed with apt-get and purged
# (deb.sh); the Windows installer under wine (msi.sh).
set -euo pipefail
cd "$(dirname "$0")"
./deb.sh
./msi.sh
