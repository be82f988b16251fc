# Entry points for people and CI. Each target installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build play menu test bench fuzz clean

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

bench: build
	@scripts/run-benchmarks $(BUILD)

fuzz:
	@scripts/install-deps fuzz
	@scripts/run-fuzzers

clean:
	@rm -rf $(BUILD)
