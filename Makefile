# Two commands do everything: `make demo` and `make test`.
# Each first checks the Debian packages it needs and installs the missing ones
# (as root) or prints the apt-get line to run.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
CMAKE_ARGS ?=

PACKAGES := cmake g++ make pkg-config libncurses-dev libgtest-dev libbenchmark-dev tmux

.PHONY: all deps build asan test unit-test demo bench install clean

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

# Every test of the normal build (unit and end-to-end), then the unit tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

demo: build
	rm -rf demo
	./$(BUILD)/sgedit-mkdemo demo
	cd demo && ../$(BUILD)/sgedit

bench: build
	./$(BUILD)/bench/sgedit-bench --benchmark_counters_tabular=true

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) demo
