# The README's commands. Every target that builds runs the setup first, so a fresh Debian
# machine needs nothing else.
BUILD ?= build
BUILD_TYPE ?= Dev
JOBS ?= $(shell nproc)
VAULT ?=

.PHONY: setup configure build run test bench clean

setup:
	@bash scripts/setup

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) ; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/Tovel/tovel $(VAULT)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVEL_BUILD_TESTS=OFF -DTOVEL_BUILD_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	cd build-bench/bench && ./tovel-bench --benchmark_out=../report.txt --benchmark_out_format=console $(BENCH_ARGS)
	@echo "report: build-bench/report.txt"

clean:
	rm -rf $(BUILD) build-bench
