# The two commands of the README, the sanitizer build and the fuzzers. Each installs what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# How long each fuzzer runs in `make fuzz`; `make test` runs each for 20 s.
FUZZ_SECONDS ?= 300
TEST_FUZZ_SECONDS ?= 20
JOBS       ?= $(shell nproc)
CMAKE_GEN  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: play screenshots test test-all asan fuzz deps configure build bench clean

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt:
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j $(JOBS)

# With a display, the game in its window with the real microphone; without one, the scripted tour on a virtual
# display, which writes its screenshots and events and says where.
play: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		echo "hush: opening the game (WASD or arrows walk, the mouse looks, C or Ctrl ducks, E acts, Esc pauses, F11 fullscreen)"; \
		$(BUILD)/hush --events $(BUILD)/play-events.jsonl; \
	else \
		echo "hush: no display here (DISPLAY is not set): playing the scripted tour under Xvfb instead;" \
		     "screenshots in $(BUILD)/tour/, events in $(BUILD)/play-events.jsonl"; \
		scripts/run-tour $(BUILD) $(BUILD)/tour $(BUILD)/play-events.jsonl && ls $(BUILD)/tour; \
	fi

# The scripted tour under Xvfb, writing the pictures the README shows.
screenshots: build
	@scripts/run-tour $(BUILD) docs/images $(BUILD)/screenshots-events.jsonl
	@echo "hush: screenshots in docs/images/: $$(cd docs/images && ls *.png | tr '\n' ' ')"

# Every test of the Release build (the rendering ones on a virtual display of their own, the chaos player's
# short runs among them), then each fuzzer for TEST_FUZZ_SECONDS. The whole suite under ASan/UBSan is `make asan`
# (and `make test-all` runs both): a second full build, which would take make test past 20 minutes on two cores.
test: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 600
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

test-all: test asan

# The leak check does not follow the dynamic TLS of libraries loaded at run time (intercept_tls_get_addr=0): with a
# window (GL's drivers are loaded then) it found a block with bounds of garbage now and then, when the machine was
# busy, and the run died in the check ("Tracer caught signal 11").
asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DHUSH_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		ctest -j $(JOBS) --output-on-failure --timeout 900

# The libFuzzer harnesses of tests/fuzz, built with clang in a tree of their own (-O1 without debug information:
# quick to build; a fault's input is kept to replay), each run for FUZZ_SECONDS from its seed corpus; any crash,
# hang or sanitizer report fails.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DHUSH_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Google Benchmark programs, then the whole headless game's cost (callgrind counts and pinned wall times).
bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done
	@echo "== bench/game_cost.sh"; bash bench/game_cost.sh $(BUILD)

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
