# The two commands of the README, and the sanitizer build. Each installs what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# How long each fuzzer runs in `make fuzz`; `make test` runs each for 20 s.
FUZZ_SECONDS ?= 300
JOBS       ?= $(shell nproc)
CMAKE_GEN  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: play test asan fuzz deps configure build bench clean

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

# Until the game has a window, playing means a headless run that says what it did.
play: build
	@echo "hush: there is no window yet: running the game headless for 30 s (events in $(BUILD)/play-events.jsonl)"
	@$(BUILD)/hush --headless --seconds 30 --events $(BUILD)/play-events.jsonl

test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600
	@$(MAKE) --no-print-directory asan

asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DHUSH_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j $(JOBS) --output-on-failure --timeout 900
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20

# The libFuzzer harnesses of tests/fuzz, built with clang in a tree of their own, each run for FUZZ_SECONDS from its
# seed corpus; any crash, hang or sanitizer report fails.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DHUSH_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Google Benchmark programs, then the whole headless game's cost (callgrind counts and pinned wall times).
bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done
	@echo "== bench/game_cost.sh"; bash bench/game_cost.sh $(BUILD)

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
