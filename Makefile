# Parlex: build, run and test. See README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
DEVICE     ?= $(or $(PARLEX_DEVICE),$(HOME)/.local/share/parlex/demo-device)
# `make run` shows a 480x800 screen at 192 dpi, zoomed to fit a laptop's
# screen; either may be set in the environment instead.
RUN_SCREEN ?= $(or $(PARLEX_SCREEN),480x800@192)
RUN_ZOOM   ?= $(or $(PARLEX_ZOOM),0.9)

.PHONY: all deps configure build run demo-device test test-release test-asan bench accept-refs screenshots clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPARLEX_SANITIZE=ON -DPARLEX_BENCHMARKS=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# A demo device is made once; delete the folder to start over.
demo-device: build
	@if [ ! -f "$(DEVICE)/device.db" ]; then \
	  PARLEX_DEVICE="$(DEVICE)" $(BUILD)/parlex-device init --demo; fi

run: demo-device
	@scripts/run-demo.sh "$(BUILD)" "$(DEVICE)" "$(RUN_SCREEN)" "$(RUN_ZOOM)"

test: deps test-release test-asan

# Benchmarks run alone, after the tests, and a run that misses a goal is
# repeated up to three times: the machines are shared and noisy. Here they
# report their figures and any missed goal without failing the test run;
# `make bench` fails on a missed goal.
test-release: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300 -LE bench
	cd $(BUILD) && ctest --output-on-failure -V -L bench --repeat until-pass:3 \
	  || echo "BENCHMARK GOALS MISSED: see the GOAL MISSED lines above"

test-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest -j $(JOBS) --output-on-failure --timeout 600 -LE nosanitize

# Writes the scenario tests' frames as their new references. Look at every
# changed PNG under tests/skin/scenario/refs before committing it.
accept-refs: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && PARLEX_ACCEPT_REFS=1 ctest --output-on-failure -R scenario

# The README's screenshots, made by the program on a fresh demo device.
screenshots: build
	scripts/make-screenshots.sh $(BUILD) docs

bench: build
	cd $(BUILD) && ctest --output-on-failure -V -L bench --repeat until-pass:3

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
