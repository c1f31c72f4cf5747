# The steps of the test command and what each needs, for `make -j` (scripts/test.sh): a
# step starts as soon as what it needs is there, beside whatever else runs.
#
# The four builds go one after the other (each uses every core); each build's tests start
# as soon as it is done, beside the next build. Most tests wait more than they compute (on
# windows, sockets and the simulator), so they run side by side. The end-to-end suites
# drive real windows against time limits and so get the processor first; then the builds,
# on which the sanitizer tests and the fuzz runs wait (at a lower priority than the tests
# beside them, a build with every object cached took minutes instead of seconds); then
# the tests that drive no windows.
#
# The end-to-end suites run in halves, each half with its own X display, work folder and
# simulators (and under wine its own prefix, a copy of the one made at the start: one wine
# server per desktop), in two lanes; the MSI's test, which shows windows only twice, runs
# beside them. No more suites drive windows at once: with four, on two cores, Orca was
# seen to miss a short-lived window. A test step that fails is shown and counted at the
# end, and the steps queued after it in its lane still run.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
STEP := scripts/test-step.sh
TEST := scripts/test-step.sh --continue
BUILD = nice -n 5 bash -c 'cmake --preset $$0 >/dev/null && cmake --build --preset $$0 -j $(JOBS)'
# The tests that drive no windows, after the builds.
QUIET = nice -n 10
# The deb package's test, which shows the installed wizard's window once against a time
# limit, beside the builds: at the priority of the tests that drive no windows, its X
# server and wizard were seen to starve (the display did not answer within the wizard's
# 5 s).
ASIDE = nice -n 5
WINE_COPY = $(CURDIR)/build/wineprefix-

# Each suite's halves: the second half's cases, and the first half every other case of the
# suite (so that a case added to a suite runs in the first). The two lanes, about the same
# time each (some 350-390 s in a whole run on a 2-core machine): the GTK suite's first
# half, the off-path script, the Windows suite's second half; and the Orca walks, the
# Windows suite's first half.
GTK_E2E_2 := orca
WIN_E2E_2 := second_instance a11y dpi_192 text_scale c_locale c_locale_runner runner_plan too_large

STEPS := linux-build linux-tests gtk-e2e-1 gtk-e2e-2 gtk-offpath ansible deb \
  windows-build wine-prefix wine-unit win-e2e-1 win-e2e-2 msi \
  asan-build asan-tests fuzz-runs-1 fuzz-runs-2 tsan-build tsan-tests
.PHONY: all $(STEPS)
all: $(STEPS)

# ---- builds, one after the other ------------------------------------------------------------
linux-build:
	@$(STEP) $@ $(BUILD) linux
windows-build: | linux-build
	@$(STEP) $@ $(BUILD) windows
asan-build: | windows-build
	@$(STEP) $@ $(BUILD) asan
tsan-build: | asan-build
	@$(STEP) $@ $(BUILD) tsan

# ---- the linux build's tests ----------------------------------------------------------------
# The unit tests mostly wait on sockets and the simulator: four to a core.
linux-tests: linux-build
	@$(TEST) $@ $(QUIET) ctest --preset linux -j $$(($(JOBS) * 4)) -LE e2e --output-on-failure
# The desktop wizard under Xvfb, and Ansible's playbook on eight simulated bases at once.
# Run directly, not through ctest: a skip (exit 77) fails the step, as it would hide a
# missing piece.
gtk-e2e-1: linux-build
	@$(TEST) $@ ./tests/gtk/run.sh --except $(GTK_E2E_2)
gtk-e2e-2: linux-build
	@$(TEST) $@ ./tests/gtk/run.sh $(GTK_E2E_2)
gtk-offpath: linux-build | gtk-e2e-1
	@$(TEST) $@ bash -c './tests/gtk/offpath.sh && ./tests/gtk/deadends.sh'
ansible: linux-build
	@$(TEST) $@ $(QUIET) ./tests/ansible/run.sh
# The Debian package: lintian, installed with apt-get, run, purged.
deb: linux-build
	@$(TEST) $@ $(ASIDE) ./tests/packages/deb.sh

# ---- the Windows build's tests, under wine --------------------------------------------------
# wineboot takes about half a minute, which nothing native waits for. The tests' prefix
# is copied once no server runs in it (the one scripts/wine-env.sh starts for the program
# it runs would wait for a first program for ever: it is ended); the C locale's prefix of
# the Windows suite is made here too, ahead of its cases.
wine-prefix:
	@$(STEP) $@ bash -c './scripts/wine-env.sh wineserver -k && WINEPREFIX=$$PWD/build/wineprefix wineserver -w && \
	  for copy in e2e-1 e2e-2 msi; do rm -rf "$(WINE_COPY)$$copy" && cp -a build/wineprefix "$(WINE_COPY)$$copy"; done && \
	  tests/win32e2e/clocale-prefix.sh'
wine-unit: windows-build wine-prefix
	@$(TEST) $@ $(QUIET) ./scripts/wine-env.sh ctest --preset windows -j $(JOBS)
win-e2e-1: windows-build wine-prefix linux-build | gtk-e2e-2
	@$(TEST) $@ env WINEPREFIX=$(WINE_COPY)e2e-1 ./tests/win32e2e/run.sh --except $(WIN_E2E_2)
win-e2e-2: windows-build wine-prefix linux-build | gtk-offpath
	@$(TEST) $@ env WINEPREFIX=$(WINE_COPY)e2e-2 ./tests/win32e2e/run.sh $(WIN_E2E_2)
# The MSI: installed, started and uninstalled under wine.
msi: windows-build wine-prefix linux-build
	@$(TEST) $@ env WINEPREFIX=$(WINE_COPY)msi ./tests/packages/msi.sh

# ---- the sanitizer builds' tests ------------------------------------------------------------
asan-tests: asan-build
	@$(TEST) $@ $(QUIET) ctest --preset asan -j $$(($(JOBS) * 2)) --output-on-failure
# Every fuzz target from its seeds for a fixed number of executions (the long campaign is
# scripts/fuzz.sh without --runs), in two steps side by side (a fuzz target runs on one
# core): the profile reader, which takes about as long as all the others, and the others.
FUZZ_1 := profile
fuzz-runs-1: asan-build
	@$(TEST) $@ $(QUIET) ./scripts/fuzz.sh --built --runs 10000 $(FUZZ_1)
fuzz-runs-2: asan-build
	@$(TEST) $@ $(QUIET) ./scripts/fuzz.sh --built --runs 10000 --except $(FUZZ_1)
# The link's open thread under ThreadSanitizer: the link's and the pages' unit tests.
tsan-tests: tsan-build
	@$(TEST) $@ $(QUIET) ctest --preset tsan --output-on-failure
