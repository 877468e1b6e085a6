# Halvorstine — top-level commands. See README.md.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
CMAKE_FLAGS ?=

# Debian packages the build, the tests and the benchmarks need (python3-png: the tests decode the editor's
# PNG with it; xdotool: the first-run wizard test clicks through a real window with it).
PACKAGES := cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libpng-dev \
	libstb-dev libsndfile1-dev libx11-dev libxtst-dev libfftw3-dev libexpat1-dev libkissfft-dev libzita-convolver-dev \
	xvfb xauth fonts-league-spartan fonts-liberation2 imagemagick sox python3-png xdotool

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build test test-plain test-asan test-tsan demo bench clean install-presets

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -q && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q --no-install-recommends $$missing; \
	else \
	  echo "All build dependencies are installed."; \
	fi

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Release -DHALVORSTINE_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# Every test, plain and then under AddressSanitizer + UndefinedBehaviorSanitizer.
test: test-plain test-asan

# The concurrency tests under ThreadSanitizer.
test-tsan:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Release -DHALVORSTINE_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L concurrency

# The factory bank into the product folder (the settings store's "Path" when set, else
# $${XDG_DATA_HOME:-~/.local/share}/Quorvane/Halvorstine), as the effect itself finds it. The copy goes to a
# temporary name in that folder first and is renamed over the old bank, so an instance starting meanwhile
# reads the old bank or the new one, never half of one.
FACTORY_BANK_TOOL := $(BUILD)/tools/factory-bank/halvorstine-factory-bank
FACTORY_BANK := $(BUILD)/presets/Factory Bank.hvp
install-presets: configure
	cmake --build $(BUILD) -j $(JOBS) --target halvorstine_factory_bank_file
	@folder="$$("$(FACTORY_BANK_TOOL)" --product-folder)" || exit 1; \
	mkdir -p "$$folder" || exit 1; \
	tmp="$$(mktemp "$$folder/.Factory Bank.hvp.XXXXXX")" || exit 1; \
	if cp "$(FACTORY_BANK)" "$$tmp" && chmod 644 "$$tmp" && mv -f "$$tmp" "$$folder/Factory Bank.hvp"; then \
	  echo "Installed $$folder/Factory Bank.hvp"; \
	else \
	  rm -f "$$tmp"; exit 1; \
	fi

# The demo: a generated drum-and-noise signal rendered through the factory bank's "Drum Bus Punch".
DEMO_DIR := $(BUILD)/demo
DEMO_PROGRAM ?= 2
demo: deps build install-presets
	@mkdir -p "$(DEMO_DIR)"
	$(BUILD)/halvorstine-host generate "$(DEMO_DIR)/input.wav" --seconds 8
	$(BUILD)/halvorstine-host render "$(DEMO_DIR)/input.wav" "$(DEMO_DIR)/output.wav" \
	  --bank "$(FACTORY_BANK)" --program $(DEMO_PROGRAM)
	@echo "Rendered $(DEMO_DIR)/input.wav through factory program $(DEMO_PROGRAM) into $(DEMO_DIR)/output.wav"
	@# The editor with the analyser over the rendered signal; the first-run wizard (a home without a
	@# default bank) closed without answers, so nothing is written.
	$(BUILD)/halvorstine-host editor --png "$(DEMO_DIR)/editor.png" --bank "$(FACTORY_BANK)" --program $(DEMO_PROGRAM) \
	  --input "$(DEMO_DIR)/input.wav" --gui kGUIAnalyser=1 --gui kGUIWizardOpen=0

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DHALVORSTINE_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD)
