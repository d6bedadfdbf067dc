# Two commands do everything: `make demo` and `make test`.
# Each first checks the Debian packages it needs and installs the missing ones
# (as root) or prints the apt-get line to run.
# Windows: `make windows` (sgedit.exe and its zip, cross-compiled) and
# `make test-windows` (its tests under Wine).
# Speed: `make bench` (the scans in-process, Google Benchmark) and
# `make bench-process` (the whole editor on a pseudo-terminal beside `cat`).
# Power cuts at every step of every commit, repair and restore, many states
# each: `make crash-test`.

BUILD         ?= build
FUZZ_BUILD    ?= build-fuzz
RELEASE_BUILD ?= build-release
BENCH_BUILD   ?= build-bench
WINDOWS_BUILD ?= build-windows
JOBS          ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX        ?= /usr/local
CMAKE_ARGS    ?=
# How long `make fuzz` runs the fuzz target, and how long `make test` does.
FUZZ_SECONDS      ?= 300
FUZZ_TEST_SECONDS ?= 10

# What each kind of build needs. "clang-runtime" stands for the sanitizer and
# libFuzzer runtime of the machine's clang (tools/ensure-packages finds it).
BUILD_PACKAGES   := cmake g++ make libncurses-dev libxxhash-dev libgtest-dev dpkg-dev
TEST_PACKAGES    := $(BUILD_PACKAGES) tmux jq clang clang-runtime clang-format clang-tidy groff-base \
                    mandoc lintian
BENCH_PACKAGES   := $(BUILD_PACKAGES) libbenchmark-dev
PACKAGE_PACKAGES := $(BUILD_PACKAGES)

# The Windows build's own lists, so that `make test` never installs Wine
# (about 900 MB) and `make windows` needs only the cross compiler: mingw-w64
# with the posix thread model, which GoogleTest's threads need, and
# GoogleTest's sources, built with it. The tests run under Wine (wine64 holds
# the 64-bit launcher, wine the wineserver and wineboot) and in tmux.
WINDOWS_PACKAGES      := cmake make g++-mingw-w64-x86-64-posix libxxhash-dev googletest
WINDOWS_TEST_PACKAGES := $(WINDOWS_PACKAGES) wine wine64 tmux
# One Wine prefix under the Windows build tree for the whole run (the
# toolchain file points ctest at the same one).
WINEPREFIX_DIR = $(abspath $(WINDOWS_BUILD))/wine-prefix
WINE_ENV = WINEPREFIX=$(WINEPREFIX_DIR) WINEDEBUG=-all

# Inputs of at most 4 KiB (a few thousand keys), a hang after 30 s, and room
# for the few-MiB saved games a 2-core 24 GiB machine can spare.
FUZZ_FLAGS = -max_len=4096 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1

# -Werror is for the project's own checks: `make test` and CI set WERROR=ON.
WERROR ?=

# The project's own builds of the editor (build/, which `make package` packs,
# build-release/ and build-bench/) carry Debian's hardening flags, from
# dpkg-buildflags; a plain cmake build has only the flags its user gives.
HARDENING = -DSGEDIT_HARDENING=ON

.PHONY: all deps-build deps-test deps-bench deps-package build demo test lint asan fuzz-build fuzz \
        bench bench-build bench-process release package dist install clean windows-deps windows-test-deps \
        windows test-windows crash-test

all: build

deps-build:
	@./tools/ensure-packages $(BUILD_PACKAGES)
deps-test:
	@./tools/ensure-packages $(TEST_PACKAGES)
deps-bench:
	@./tools/ensure-packages $(BENCH_PACKAGES)
deps-package:
	@./tools/ensure-packages $(PACKAGE_PACKAGES)

# The project's own trees are unity builds (the sources of a target compiled a
# few at a time as one), which halves their build time, and keep only line
# tables for debug information, which saves a quarter more: backtraces and the
# sanitizers' reports still give file and line (for a debugger's view of
# variables, configure a Debug tree). A user's or packager's cmake builds one
# source at a time with the build type's own flags.
UNITY = -DCMAKE_UNITY_BUILD=ON

# The normal build: the editor, sgedit-mkdemo and every test.
$(BUILD)/CMakeCache.txt: | deps-build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(UNITY) $(HARDENING) \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" $(CMAKE_ARGS)

# A tree configured before the hardening flags came in is given them.
build: deps-build $(BUILD)/CMakeCache.txt
	@grep -q '^SGEDIT_HARDENING:BOOL=ON$$' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) $(HARDENING)
ifneq ($(WERROR),)
	@grep -q '^SGEDIT_WERROR:BOOL=$(WERROR)$$' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DSGEDIT_WERROR=$(WERROR)
endif
	MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j $(JOBS)

# Only the editor and sgedit-mkdemo, and a fresh demo/ each time: what an
# earlier run changed is gone.
demo: deps-build $(BUILD)/CMakeCache.txt
	MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j $(JOBS) --target sgedit sgedit-mkdemo
	rm -rf demo
	./$(BUILD)/sgedit-mkdemo demo
	cd demo && ../$(BUILD)/sgedit

# clang++ with AddressSanitizer and UndefinedBehaviorSanitizer: the unit
# tests, the platform tests, the libFuzzer target and the editor (with
# sgedit-mkdemo, for its one end-to-end run), from one set of objects.
$(FUZZ_BUILD)/CMakeCache.txt: | deps-test
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DSGEDIT_FUZZ=ON -DSGEDIT_WERROR=ON $(UNITY) \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG" $(CMAKE_ARGS)

asan fuzz-build: deps-test $(FUZZ_BUILD)/CMakeCache.txt
	MAKEFLAGS=--no-print-directory cmake --build $(FUZZ_BUILD) -j $(JOBS) --target sgedit_unit_tests sgedit_platform_tests sgedit_fuzz \
	  sgedit sgedit-mkdemo

# The whole program under libFuzzer for FUZZ_SECONDS, from the seeds in
# fuzz/corpus and what earlier runs found ($(FUZZ_BUILD)/corpus). A finding
# stops it with the input saved in $(FUZZ_BUILD)/findings/.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/findings
	./$(FUZZ_BUILD)/sgedit_fuzz -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
	  -artifact_prefix=$(FUZZ_BUILD)/findings/ $(FUZZ_BUILD)/corpus fuzz/corpus

# Every test of the normal build (unit, end-to-end, the man page and the
# package), the unit tests again under the sanitizers, and the fuzz target for
# FUZZ_TEST_SECONDS from the seeds alone, as sgedit-fuzz-seeds writes them
# (so that the time goes to new inputs; every input of fuzz/corpus is
# replayed by a unit test in both trees). The two builds run side by side, so
# that neither's serial steps leave a core idle, and so do the three runs
# (tools/run-tests); ctest's summary of the normal build is the last thing
# printed.
test: deps-test
	@$(MAKE) --no-print-directory -j 2 build fuzz-build WERROR=ON JOBS=$(JOBS)
	./tools/lint $(BUILD) $(JOBS)
	rm -rf $(FUZZ_BUILD)/test-corpus $(FUZZ_BUILD)/test-seeds
	mkdir -p $(FUZZ_BUILD)/test-corpus $(FUZZ_BUILD)/test-seeds $(FUZZ_BUILD)/findings
	./$(BUILD)/sgedit-fuzz-seeds $(FUZZ_BUILD)/test-seeds
	./tools/run-tests $(BUILD) $(FUZZ_BUILD) $(JOBS) \
	  ./$(FUZZ_BUILD)/sgedit_fuzz -max_total_time=$(FUZZ_TEST_SECONDS) $(FUZZ_FLAGS) \
	  -artifact_prefix=$(FUZZ_BUILD)/findings/ $(FUZZ_BUILD)/test-corpus $(FUZZ_BUILD)/test-seeds

# The power loss tests with CRASH_STATES crash states at every crash point
# (make test tries up to 6), drawn from CRASH_SEED: a new seed each time
# unless one is given, printed so that a failure can be replayed.
CRASH_STATES ?= 300
CRASH_SEED   ?= $(shell date +%s)
crash-test: deps-build $(BUILD)/CMakeCache.txt
	MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j $(JOBS) --target sgedit_unit_tests
	SGEDIT_POWER_LOSS_STATES=$(CRASH_STATES) SGEDIT_POWER_LOSS_SEED=$(CRASH_SEED) \
	  ./$(BUILD)/tests/sgedit_unit_tests --gtest_filter='*PowerLoss*'

# clang-format's formatting (.clang-format) over every tracked C++ file, and
# clang-tidy's checks (.clang-tidy) over the sources of src/ and testing/ as
# $(BUILD) compiles them; make test runs it after its builds.
lint: deps-test $(BUILD)/CMakeCache.txt
	./tools/lint $(BUILD) $(JOBS)

# The benchmarks live in a tree of their own, optimised like a release.
$(BENCH_BUILD)/CMakeCache.txt: | deps-bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSGEDIT_BENCH=ON \
	  -DSGEDIT_WERROR=ON $(HARDENING) $(CMAKE_ARGS)

windows-deps:
	@./tools/ensure-packages $(WINDOWS_PACKAGES)
windows-test-deps:
	@./tools/ensure-packages $(WINDOWS_TEST_PACKAGES)

$(WINDOWS_BUILD)/CMakeCache.txt: | windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSGEDIT_WERROR=ON $(CMAKE_ARGS)

# Cross-compiles for 64-bit Windows: $(WINDOWS_BUILD)/sgedit.exe, static
# (it needs no DLL), its tests, and sgedit-VERSION-windows.zip with the
# editor, the README and the licence.
windows: windows-deps $(WINDOWS_BUILD)/CMakeCache.txt
	MAKEFLAGS=--no-print-directory cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The cross-compiled tests under Wine. The wineserver is started and warmed
# first (a cold one makes every test wait seconds; one already running in
# this prefix is used) and stopped at the end, whatever the tests gave. The
# end-to-end tests run sgedit.exe in tmux, after the unit tests and one at a
# time: every Wine process of the prefix goes through the one wineserver,
# and with hundreds of unit tests at it the console's drawing and its size
# arrive late enough to fail a test that waits seconds for them. The
# server's output goes to a log: the server outlives the command and would
# otherwise hold make's output open.
test-windows: windows-test-deps windows
	@mkdir -p $(WINEPREFIX_DIR)
	$(WINE_ENV) wineserver -p >$(WINDOWS_BUILD)/wine.log 2>&1 || true
	$(WINE_ENV) wine wineboot >>$(WINDOWS_BUILD)/wine.log 2>&1
	$(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS) -LE e2e; \
	  units=$$?; \
	  $(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -L e2e; \
	  e2e=$$?; $(WINE_ENV) wineserver -k; [ $$units = 0 ] && [ $$e2e = 0 ]

bench-build: deps-bench $(BENCH_BUILD)/CMakeCache.txt
	MAKEFLAGS=--no-print-directory cmake --build $(BENCH_BUILD) -j $(JOBS) --target sgedit sgedit-bench sgedit-process-bench

bench: bench-build
	./$(BENCH_BUILD)/bench/sgedit-bench --benchmark_counters_tabular=true

# The whole editor as a user feels it: the editor on an 80x25 pseudo-terminal
# opening generated 256 MiB and 1 GiB saved games (records first, and random
# filler before the records; until the menu shows, and until the digest worked
# out behind it is done) and searching them for a character, each timing
# beside `cat` of the same file and one thread's pread of it; medians, spread,
# ratios and peak memory. The editor, cat and the pread run pinned to the same
# two cores (the first two this process may use, or BENCH_CORES=N,N). The games
# (one at a time, up to 1 GiB) go to $(BENCH_BUILD)/bench-process and are removed.
BENCH_RUNS ?= 11
BENCH_CORES ?=
bench-process: bench-build
	./$(BENCH_BUILD)/bench/sgedit-process-bench ./$(BENCH_BUILD)/sgedit $(BENCH_BUILD)/bench-process \
	  --runs $(BENCH_RUNS) $(if $(BENCH_CORES),--cores $(BENCH_CORES))

# The editor alone, as a user or packager builds it: Release, no tests, so
# neither GoogleTest nor the test tools are needed. CI adds -Werror.
release:
	@./tools/ensure-packages cmake g++ make libncurses-dev libxxhash-dev dpkg-dev
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(HARDENING) \
	  $(CMAKE_ARGS)
	MAKEFLAGS=--no-print-directory cmake --build $(RELEASE_BUILD) -j $(JOBS)

# A .deb and a .tar.gz of the editor and its man page, in $(BUILD)/packages/.
package: deps-package build
	cd $(BUILD) && cpack -G "DEB;TGZ" -B packages

# The source release: $(BUILD)/sgedit-VERSION.tar.gz of the files git
# tracks, as the working tree holds them (tools/make-dist), with the version
# of CMakeLists.txt's project(), which the editor and the packages also carry.
dist: deps-build $(BUILD)/CMakeCache.txt
	MAKEFLAGS=--no-print-directory cmake --build $(BUILD) --target dist

# What `cmake --install` puts in place: the editor, its man page, the
# copyright file and the changelog.
install: deps-build $(BUILD)/CMakeCache.txt
	MAKEFLAGS=--no-print-directory cmake --build $(BUILD) -j $(JOBS) --target sgedit sgedit_man_page sgedit_changelog
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD) $(BENCH_BUILD) $(WINDOWS_BUILD) demo
