# Entry points for people and CI. Each target installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build play menu test sanitize tsan bench fuzz clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillmark resources
	@$(BUILD)/src/app/quillmark play --ui terminal --resources $(BUILD)/resources $(ARGS)

menu: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quillmark resources
	@$(BUILD)/src/app/quillmark --resources $(BUILD)/resources $(ARGS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# The suite under the sanitizers, each in its own build folder (debug information, light
# optimisation, no benchmarks; warnings are the normal build's business, the sanitizers make gcc's
# noisy): `sanitize` runs every test under AddressSanitizer and UndefinedBehaviorSanitizer, `tsan`
# the threaded suites (the server, the online client, and the flow suite with the save worker and
# the game loader) under ThreadSanitizer. A first report fails the test that made it.
# SANITIZE_TESTS narrows `sanitize` to a ctest pattern (CI uses it to fit its time).
SANITIZE_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQM_BUILD_BENCH=OFF -DQM_WERROR=OFF $(CMAKE_FLAGS)
SANITIZE_TESTS ?= .
TSAN_SUITES ?= ^(server|online|flow)$$
# The slow-disk shim of the end-to-end tests is preloaded ahead of the runtime: allowed. Leaks of
# the system libraries are suppressed (scripts/sanitizers/lsan.supp); the tests that open SDL's
# offscreen video driver run without the leak check, because the graphics driver it loads leaks and
# is unloaded before the check, so its leaks cannot be told from ours (memory errors are still caught).
SANITIZER_SUPPRESSIONS = $(CURDIR)/scripts/sanitizers
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 \
  LSAN_OPTIONS=suppressions=$(SANITIZER_SUPPRESSIONS)/lsan.supp UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
SANITIZE_UNLEAKCHECKED = ^(OffscreenRender|WideOffscreenRender|ScreenshotTest|ContinueScreen|Pacing|ReadingBack|WindowKeyboard|WindowSettings|WindowSignInAgain|Moments/ContinueAt)\.
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(SANITIZER_SUPPRESSIONS)/tsan.supp

sanitize: deps
	@cmake -S . -B build-sanitize -DQM_SANITIZE=address,undefined $(SANITIZE_FLAGS) >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	@$(ASAN_ENV) ctest --test-dir build-sanitize --output-on-failure -j $(JOBS) --timeout 1200 \
	  -R '$(SANITIZE_TESTS)' -E '$(SANITIZE_UNLEAKCHECKED)'
	@$(ASAN_ENV) ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 ctest --test-dir build-sanitize \
	  --output-on-failure -j $(JOBS) --timeout 1200 -R '$(SANITIZE_UNLEAKCHECKED)'

tsan: deps
	@cmake -S . -B build-tsan -DQM_SANITIZE=thread $(SANITIZE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_server test_online test_flow quillmark-server resources
	@$(TSAN_ENV) ctest --test-dir build-tsan --output-on-failure -j $(JOBS) --timeout 1200 -L '$(TSAN_SUITES)'

bench: build
	@scripts/run-benchmarks $(BUILD)

fuzz:
	@scripts/install-deps fuzz
	@scripts/run-fuzzers

clean:
	@rm -rf $(BUILD) build-sanitize build-tsan
