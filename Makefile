# Two commands do everything: `make demo` and `make test`.
# Each first checks the Debian packages it needs and installs the missing ones
# (as root) or prints the apt-get line to run.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
CMAKE_ARGS ?=
# How long `make fuzz` runs the fuzz target, and how long `make test` does.
FUZZ_SECONDS      ?= 300
FUZZ_TEST_SECONDS ?= 60

PACKAGES := cmake g++ make pkg-config libncurses-dev libgtest-dev libbenchmark-dev tmux \
            clang libclang-rt-14-dev

# The Windows build's own list, so that `make test` never installs Wine.
WINDOWS_PACKAGES := $(shell grep -v '^\#' tools/windows-packages)
# One Wine prefix under the Windows build tree for the whole run (the
# toolchain file points ctest at the same one).
WINEPREFIX_DIR = $(abspath $(WINDOWS_BUILD))/wine-prefix
WINE_ENV = WINEPREFIX=$(WINEPREFIX_DIR) WINEDEBUG=-all

# Inputs of at most 4 KiB (a few thousand keys), a hang after 30 s, and room
# for the few-MiB saved games a 2-core 24 GiB machine can spare.
FUZZ_FLAGS = -max_len=4096 -timeout=30 -rss_limit_mb=4096 -print_final_stats=1

.PHONY: all deps build asan fuzz-build fuzz test unit-test demo bench install clean \
        windows-deps windows test-windows

all: build

deps:
	@./tools/ensure-packages $(PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSGEDIT_SANITIZE=ON $(CMAKE_ARGS)

asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target sgedit_unit_tests

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DSGEDIT_FUZZ=ON -DSGEDIT_BENCH=OFF $(CMAKE_ARGS)

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target sgedit_fuzz

# The whole program under libFuzzer for FUZZ_SECONDS, from the seeds in
# fuzz/corpus and what earlier runs found ($(FUZZ_BUILD)/corpus). A finding
# stops it with the input saved in $(FUZZ_BUILD)/findings/.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/findings
	./$(FUZZ_BUILD)/sgedit_fuzz -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) \
	  -artifact_prefix=$(FUZZ_BUILD)/findings/ $(FUZZ_BUILD)/corpus fuzz/corpus

# The fuzz target for FUZZ_TEST_SECONDS from the seeds alone (so that it
# takes as long every time), then every test of the normal build (unit and
# end-to-end), then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer; ctest's summary is the last thing printed.
test: build asan fuzz-build
	rm -rf $(FUZZ_BUILD)/test-corpus && mkdir -p $(FUZZ_BUILD)/test-corpus $(FUZZ_BUILD)/findings
	./$(FUZZ_BUILD)/sgedit_fuzz -max_total_time=$(FUZZ_TEST_SECONDS) $(FUZZ_FLAGS) \
	  -artifact_prefix=$(FUZZ_BUILD)/findings/ $(FUZZ_BUILD)/test-corpus fuzz/corpus
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

windows-deps:
	@./tools/ensure-packages $(WINDOWS_PACKAGES)

$(WINDOWS_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

# Cross-compiles for 64-bit Windows: static programs that need no DLL.
windows: windows-deps $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The cross-compiled tests under Wine. The wineserver is started and warmed
# first (a cold one makes every test wait seconds) and stopped at the end,
# whatever the tests gave; one that is still running in this prefix is
# kept. Its output goes to a log: the server outlives the command and would
# otherwise hold make's output open.
test-windows: windows
	@mkdir -p $(WINEPREFIX_DIR)
	$(WINE_ENV) wineserver -p >$(WINDOWS_BUILD)/wine.log 2>&1 || true
	$(WINE_ENV) wine wineboot >>$(WINDOWS_BUILD)/wine.log 2>&1
	$(WINE_ENV) ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS); \
	  status=$$?; $(WINE_ENV) wineserver -k; exit $$status

demo: build
	rm -rf demo
	./$(BUILD)/sgedit-mkdemo demo
	cd demo && ../$(BUILD)/sgedit

bench: build
	./$(BUILD)/bench/sgedit-bench --benchmark_counters_tabular=true

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) demo
