# Entry points: make run, make test, make bench, make fuzz. Each installs what is missing first.
BUILD_DIR    ?= build
SAN_DIR      ?= build-asan
FUZZ_DIR     ?= build-fuzz
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build run test test-plain test-sanitize bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/src/quonda $(ARGS)

# Every test, then every test again under the address and undefined-behaviour sanitizers.
test: test-plain test-sanitize

test-plain: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUONDA_SANITIZE=ON >/dev/null
	@cmake --build $(SAN_DIR) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(SAN_DIR) --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# Each fuzz target for FUZZ_SECONDS seconds, seeded from fuzz/corpus/<target>, with the extra
# libFuzzer flags of fuzz/<target>.flags if there is one.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUONDA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j$(JOBS)
	@for f in $(FUZZ_DIR)/fuzz/*_fuzzer; do \
	  name=$$(basename $$f); work=$(FUZZ_DIR)/corpus/$$name; mkdir -p $$work; \
	  flags=$$(cat fuzz/$$name.flags 2>/dev/null); \
	  echo "== $$name for $(FUZZ_SECONDS)s $$flags"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$flags $$work fuzz/corpus/$$name || exit 1; \
	done

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR) $(FUZZ_DIR)
