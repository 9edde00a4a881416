# The README's commands. Every target that builds runs the setup first, so a fresh Debian
# machine needs nothing else.
#   make run   the optimised (Release) program alone, in its own folder RUN_BUILD, then starts it
#   make test  the Dev build (light optimisation, quick to compile) in BUILD, then every test
#   make bench the benchmarks (Release) in build-bench, then their report
BUILD ?= build
BUILD_TYPE ?= Dev
RUN_BUILD ?= build-release
JOBS ?= $(shell nproc)
VAULT ?=

.PHONY: setup configure build run test bench clean

# The desktop entry that setup installs points at the program `make run` builds.
setup:
	@RUN_BUILD=$(RUN_BUILD) bash scripts/setup

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) ; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: setup
	@if [ ! -f $(RUN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVEL_BUILD_TESTS=OFF ; fi
	cmake --build $(RUN_BUILD) --target tovel -j $(JOBS)
	$(RUN_BUILD)/src/Tovel/tovel $(if $(VAULT),"$(VAULT)")

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVEL_BUILD_TESTS=OFF -DTOVEL_BUILD_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	cd build-bench/bench && ./tovel-bench --benchmark_out=../report.txt --benchmark_out_format=console $(BENCH_ARGS)
	@echo "report: build-bench/report.txt"

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-bench
