# make demo   build what the demo needs (modules, .gau files, gaugebench) and
#             fly the default flight over every panel into out/demo/
#             (open out/demo/index.html)
# make test   every test: native, native under ASan+UBSan, win32 under Wine,
#             the viewer in Chromium, clang, the fuzzers' smoke runs and the
#             format of the C++ lines changed (scripts/check-format); the
#             stages run side by side, each into BUILD/logs/STAGE.log, printed
#             whole when it ends, with a summary at the end
# make bench  the performance benchmarks (logic frame, drawing, images, memory)
# make release        the .gau files built from clean and packed for a panel
#                     builder: dist/release/<project>-<version>.zip and the
#                     symbols zip (see README.md, "Release")
# make release-check  the release built twice in two temporary folders: the
#                     same bytes (not part of make test: it takes minutes)
#
# BUILD=dir keeps a build tree apart (its .gau files go to dir/dist/gauges);
# TESTS=regex runs only the matching test programs;
# MODULES="a;b" builds and tests only those modules;
# WERROR=OFF builds past a compiler warning; FORMAT_BASE=REV checks the
# format of every line changed since REV, not only the uncommitted ones.

BUILD ?= build
JOBS  ?= $(shell nproc)
ifeq ($(BUILD),build)
DIST  ?= $(CURDIR)/dist/gauges
else
DIST  ?= $(abspath $(BUILD))/dist/gauges
endif
CTEST_FILTER := $(if $(TESTS),-R '$(TESTS)',)
# scripts/check-format reads it from the environment.
export FORMAT_BASE
# MODULES="a;b" builds and tests only those modules.
MODULE_FLAG := -DGAUGE_ONLY_MODULES="$(MODULES)"
# Every tree treats compiler warnings as errors (WERROR=OFF to build past one).
WERROR ?= ON
WARNING_FLAG := -DGAUGE_WERROR=$(WERROR)

NATIVE := $(BUILD)/native
ASAN   := $(BUILD)/asan
WIN32  := $(BUILD)/win32
CLANG  := $(BUILD)/clang
FUZZ   := $(BUILD)/fuzz
# make fuzz runs each harness this long (seconds); make test a few seconds each.
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 3
ART    := $(abspath $(NATIVE))/art/gauge_art
# The native tree draws every module's artwork once; the other trees
# (sanitizer, win32, clang, fuzzing) embed those very files instead of
# drawing them again.
ART_FLAGS := -DGAUGE_ART_TOOL=$(ART) -DGAUGE_ART_DIR=$(abspath $(NATIVE))/art

# Ninja when present (it schedules the whole tree at once; make recurses
# folder by folder), and ccache when present, so that objects compiled once
# are reused by every later build and tree (CCACHE_DISABLE=1 turns it off).
# Both are looked up when a recipe runs, after bootstrap has installed them.
GENERATOR = $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
LAUNCHER  = $(foreach lang,C CXX,-DCMAKE_$(lang)_COMPILER_LAUNCHER=$(if $(shell command -v ccache 2>/dev/null),ccache,))
export CCACHE_BASEDIR ?= $(CURDIR)

# $(call configure,TREE,ARGS): (re)configure a build tree; a tree another
# generator made is set up afresh (its cache only: outputs stay). A tree
# configured with these very arguments is left to its build, which runs
# CMake again itself when a CMakeLists.txt or a globbed folder changed.
define configure
	$(shell mkdir -p $(1))$(file >$(1)/.configure-wanted,$(GENERATOR) $(LAUNCHER) $(2))
	@if [ -f $(1)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=$(GENERATOR)' $(1)/CMakeCache.txt; then \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles $(1)/.configured-with; fi
	@if [ ! -f $(1)/CMakeCache.txt ] || ! cmp -s $(1)/.configure-wanted $(1)/.configured-with; then \
	  rm -f $(1)/.configured-with; \
	  cmake -S . -B $(1) -G '$(GENERATOR)' $(LAUNCHER) $(2) >/dev/null && cp $(1)/.configure-wanted $(1)/.configured-with; \
	fi
endef
NATIVE_ARGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo $(MODULE_FLAG) $(WARNING_FLAG)
ASAN_ARGS   := -DCMAKE_BUILD_TYPE=Debug -DGAUGE_SANITIZE=ON $(ART_FLAGS) $(MODULE_FLAG) $(WARNING_FLAG)
WIN32_ARGS  := -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-win32.cmake -DCMAKE_BUILD_TYPE=Release \
               -DGAUGE_DIST_DIR=$(DIST) $(ART_FLAGS) $(MODULE_FLAG) $(WARNING_FLAG)
CLANG_ARGS  := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
               $(ART_FLAGS) $(MODULE_FLAG) $(WARNING_FLAG)
# The fuzzing tree builds every module: it reuses the native artwork only
# when the native tree drew all of it.
FUZZ_ARGS   := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
               -DGAUGE_FUZZ=ON $(WARNING_FLAG) $(if $(MODULES),-DGAUGE_ART_TOOL=$(ART) -DGAUGE_ART_DIR=,$(ART_FLAGS))

# make test builds each tree once and then runs its stage without building
# again: NATIVE_BUILT=1 (the native tree is built), NO_BUILD=1 (the tree of
# a test stage is built), GAUGE_BOOTSTRAPPED=1 (bootstrap has run).
BOOTSTRAP  := $(if $(GAUGE_BOOTSTRAPPED),,bootstrap)
NATIVE_DEP := $(if $(NATIVE_BUILT)$(NO_BUILD),,native)
built       = $(if $(NO_BUILD),,$(1))

.PHONY: all bootstrap native asan win32 demo-native demo-win32 test test-native test-asan test-win32 test-browser demo bench clean \
        clang test-clang fuzzers fuzz test-fuzz soak test-flightgear release release-check

all: native win32

bootstrap:
	@./scripts/bootstrap

native: $(BOOTSTRAP)
	$(call configure,$(NATIVE),$(NATIVE_ARGS))
	@cmake --build $(NATIVE) -j$(JOBS)

asan: $(NATIVE_DEP)
	$(call configure,$(ASAN),$(ASAN_ARGS))
	@cmake --build $(ASAN) -j$(JOBS)

win32: $(NATIVE_DEP)
	$(call configure,$(WIN32),$(WIN32_ARGS))
	@cmake --build $(WIN32) -j$(JOBS)

# What the demo needs and no more (the "deliverables" target of each tree):
# natively the modules and gaugebench, for win32 the .gau files; no tests.
demo-native: $(BOOTSTRAP)
	$(call configure,$(NATIVE),$(NATIVE_ARGS))
	@cmake --build $(NATIVE) -j$(JOBS) --target deliverables

demo-win32: $(if $(NATIVE_BUILT),,demo-native)
	$(call configure,$(WIN32),$(WIN32_ARGS))
	@cmake --build $(WIN32) -j$(JOBS) --target deliverables

test-native: $(call built,native)
	@echo "== native tests"
	@ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS) $(CTEST_FILTER)

test-asan: $(call built,asan)
	@echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS) $(CTEST_FILTER)

test-win32: $(call built,win32)
	@echo "== win32 tests under Wine"
	@./scripts/wine-ctest $(WIN32) -LE soak $(CTEST_FILTER)

# The viewer end to end in Debian's Chromium (Playwright from package-lock.json).
test-browser: $(call built,native)
	@echo "== viewer tests in Chromium"
	@GAUGEBENCH=$(abspath $(NATIVE))/host/cli/gaugebench GAUGE_MODULE_MANIFEST=$(abspath $(NATIVE))/gauges/modules.list \
	  node --test tests/browser/

# The same sources built by clang, with their tests.
clang: $(NATIVE_DEP)
	$(call configure,$(CLANG),$(CLANG_ARGS))
	@cmake --build $(CLANG) -j$(JOBS)

test-clang: $(call built,clang)
	@echo "== native tests, built by clang"
	@ctest --test-dir $(CLANG) --output-on-failure -j$(JOBS) $(CTEST_FILTER)

# libFuzzer harnesses (fuzz/): make fuzz runs each for FUZZ_SECONDS, and
# make test runs each for FUZZ_SMOKE_SECONDS over its seed corpus.
fuzzers: $(NATIVE_DEP)
	$(call configure,$(FUZZ),$(FUZZ_ARGS))
	@cmake --build $(FUZZ) -j$(JOBS) --target fuzzers soak

fuzz: fuzzers
	@./fuzz/run $(FUZZ) $(FUZZ_SECONDS)

test-fuzz: $(call built,fuzzers)
	@echo "== fuzzing smoke runs, $(FUZZ_SMOKE_SECONDS) s each"
	@./fuzz/run --smoke $(FUZZ) $(FUZZ_SMOKE_SECONDS)

# Ten hours of simulated flight over every panel under ASan, with the peak
# memory at each hour; then a thousand aircraft changes of each .gau file
# under Wine (make test runs a hundred).
soak: fuzzers win32
	@$(FUZZ)/fuzz/soak
	@echo "== a thousand aircraft changes of each module under Wine"
	@./scripts/wine-ctest $(WIN32) -L soak


# Every stage above, side by side (see scripts/test-all).
test: $(BOOTSTRAP)
	@MAKE="$(MAKE)" ./scripts/test-all $(BUILD)

# The .gau files are built while the flight (which needs only the native
# tree) goes on; their build's output is shown when it fails.
demo: demo-native
	@mkdir -p $(BUILD)/logs
	@$(MAKE) --no-print-directory GAUGE_BOOTSTRAPPED=1 NATIVE_BUILT=1 demo-win32 >$(BUILD)/logs/demo-win32.log 2>&1 & win32=$$!; \
	rm -rf out/demo; $(NATIVE)/host/cli/gaugebench run --out out/demo; flight=$$?; \
	if ! wait $$win32; then cat $(BUILD)/logs/demo-win32.log; \
	  echo "make demo: the win32 deliverables did not build (log: $(BUILD)/logs/demo-win32.log)"; exit 1; fi; \
	exit $$flight

bench: native
	@cmake --build $(NATIVE) -j$(JOBS) --target gauge_benchmarks
	@$(NATIVE)/benchmarks/gauge_benchmarks $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) dist

# The gauges on a real FlightGear flight (installs FlightGear; not in make test).
test-flightgear: native
	@./scripts/test-flightgear $(NATIVE)

# A release of the win32 modules (scripts/release, scripts/release-check).
release: $(BOOTSTRAP)
	@./scripts/release dist/release

release-check: $(BOOTSTRAP)
	@./scripts/release-check
