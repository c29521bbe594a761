# make demo   build everything and fly the default flight over every panel
#             into out/demo/ (open out/demo/index.html)
# make test   every test: native, native under ASan+UBSan, win32 under Wine
# make bench  the performance benchmarks (logic frame, drawing, images, memory)
#
# BUILD=dir keeps a build tree apart (its .gau files go to dir/dist/gauges);
# TESTS=regex runs only the matching test programs;
# MODULES="a;b" builds and tests only those modules.

BUILD ?= build
JOBS  ?= $(shell nproc)
ifeq ($(BUILD),build)
DIST  ?= $(CURDIR)/dist/gauges
else
DIST  ?= $(abspath $(BUILD))/dist/gauges
endif
CTEST_FILTER := $(if $(TESTS),-R '$(TESTS)',)
# MODULES="a;b" builds and tests only those modules.
MODULE_FLAG := -DGAUGE_ONLY_MODULES="$(MODULES)"

NATIVE := $(BUILD)/native
ASAN   := $(BUILD)/asan
WIN32  := $(BUILD)/win32
ART    := $(abspath $(NATIVE))/art/gauge_art

.PHONY: all bootstrap native asan win32 test test-native test-asan test-win32 test-browser demo bench clean

all: native win32

bootstrap:
	@./scripts/bootstrap

native: bootstrap
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(MODULE_FLAG) >/dev/null
	@cmake --build $(NATIVE) -j$(JOBS)

asan: native
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DGAUGE_SANITIZE=ON -DGAUGE_ART_TOOL=$(ART) $(MODULE_FLAG) >/dev/null
	@cmake --build $(ASAN) -j$(JOBS)

win32: native
	@cmake -S . -B $(WIN32) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-win32.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DGAUGE_ART_TOOL=$(ART) -DGAUGE_DIST_DIR=$(DIST) $(MODULE_FLAG) >/dev/null
	@cmake --build $(WIN32) -j$(JOBS)

test-native: native
	@echo "== native tests"
	@ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS) $(CTEST_FILTER)

test-asan: asan
	@echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS) $(CTEST_FILTER)

test-win32: win32
	@echo "== win32 tests under Wine"
	@./scripts/wine-ctest $(WIN32) $(CTEST_FILTER)

# The viewer end to end in Debian's Chromium (Playwright from package-lock.json).
test-browser: native
	@echo "== viewer tests in Chromium"
	@GAUGEBENCH=$(abspath $(NATIVE))/host/cli/gaugebench node --test tests/browser/

test: test-native test-asan test-win32 test-browser

demo: native win32
	@rm -rf out/demo
	@$(NATIVE)/host/cli/gaugebench run --out out/demo

bench: native
	@cmake --build $(NATIVE) -j$(JOBS) --target gauge_benchmarks
	@$(NATIVE)/benchmarks/gauge_benchmarks $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) dist
