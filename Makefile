# Thin wrapper over CMake. `make run` starts the editor on the example
# project, `make test` runs
# every test, `make bench` measures the terminal path
# (start-up and idle, single keystrokes, the project list build, a search
# across every card against grep, the compile, FileView's paging on a
# 1 MB and a 1 GB file, and the project check and publish), then saves
# killed at random moments.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run read test bench fuzz clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The editor runs on a fresh copy of the example project in a scratch
# directory, so that nothing it writes lands in the source tree. Only the
# editor and its help file are built for it, not the tests.
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target corvane help_file
	rm -rf $(BUILD)/run
	mkdir -p $(BUILD)/run
	cp -R examples/tour/. $(BUILD)/run/
	cd $(BUILD)/run && ../corvane TOUR

# The tour compiled in a scratch copy, as `make run` copies it, and opened
# in the reading program.
read: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target cvread project_compiler
	rm -rf $(BUILD)/read
	mkdir -p $(BUILD)/read
	cp -R examples/tour/. $(BUILD)/read/
	cd $(BUILD)/read && ../project_compiler TOUR && ../cvread TOUR

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The benchmarks build in a folder of their own, so `build/` stays as the
# tests left it.
BENCH_BUILD ?= build-bench
# Kills during saves that the bench makes (the tests make a few).
CRASH_TRIALS ?= 240
bench: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BENCH=ON -DCORVANE_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target corvane startup_bench keystroke_bench list_bench search_bench compile_bench fileview_bench publish_bench
	$(BENCH_BUILD)/startup_bench $(BENCH_BUILD)/corvane
	$(BENCH_BUILD)/keystroke_bench $(BENCH_BUILD)/corvane
	$(BENCH_BUILD)/list_bench
	$(BENCH_BUILD)/search_bench
	$(BENCH_BUILD)/compile_bench
	$(BENCH_BUILD)/fileview_bench
	$(BENCH_BUILD)/publish_bench
	cmake --build $(BUILD) -j $(JOBS) --target corvane_tests
	CRASH_TRIALS=$(CRASH_TRIALS) $(BUILD)/corvane_tests --gtest_filter='CrashDuringSaves.*'

# The fuzz targets (clang's libFuzzer) in a folder of their own, each run
# for FUZZ_SECONDS on its seed corpus, FUZZ_PARALLEL at a time.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PARALLEL ?= $(JOBS)
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
