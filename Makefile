# Entry points: make run, make test, make bench, make fuzz, make format, make install. Each
# installs what is missing first.
BUILD_DIR    ?= build
SAN_DIR      ?= build-asan
FUZZ_DIR     ?= build-fuzz
JOBS         ?= $(shell nproc)
FUZZ_SECONDS ?= 60
PREFIX       ?= /usr/local
DEB_DIR      ?= build-deb
DIST_DIR     ?= dist
WIN_DIR      ?= build-windows
WIN_DEPS     ?= build-windows-deps
VERSION      := $(shell sed -n '/^project.Quonda/s/.*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

.PHONY: all deps build run test test-plain test-sanitize bench bench-startup bench-sync fuzz format install deb windows test-windows clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	$(BUILD_DIR)/src/quonda $(ARGS)

# Every test, then every test again under the address and undefined-behaviour sanitizers.
test: test-plain test-sanitize

test-plain: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DQUONDA_SANITIZE=ON
	@cmake --build $(SAN_DIR) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(SAN_DIR) --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# Start-up time of the program against a minimal Qt window and one with a Japanese label, exec to
# first window, on Xvfb; STARTUP_ARGS="--last-file FILE" starts the program on a task list.
bench-startup: build
	bench/startup/run.sh $(STARTUP_ARGS)

# The sync's figures on a local Radicale and Xandikos at SYNC_TASKS tasks (default 10,000), each
# a whole quonda-cli process beside its floor in the same run (one calendar-query with all data,
# a bare sync-collection REPORT, PUTs one at a time), and the window's start-up beside the
# Japanese-label window; a table at the end.
SYNC_TASKS ?= 10000
bench-sync: build
	bench/sync/run.sh --tasks $(SYNC_TASKS) --build $(BUILD_DIR)

# Each fuzz target for FUZZ_SECONDS seconds, seeded from fuzz/corpus/<target>, with the extra
# libFuzzer flags of fuzz/<target>.flags if there is one.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUONDA_FUZZ=ON
	@cmake --build $(FUZZ_DIR) -j$(JOBS)
	@for f in $(FUZZ_DIR)/fuzz/*_fuzzer; do \
	  name=$$(basename $$f); work=$(FUZZ_DIR)/corpus/$$name; mkdir -p $$work; \
	  flags=$$(cat fuzz/$$name.flags 2>/dev/null); \
	  echo "== $$name for $(FUZZ_SECONDS)s $$flags"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $$flags $$work fuzz/corpus/$$name || exit 1; \
	done

# Formats every C++ source git knows of with the checked-in style (.clang-format).
format: deps
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# The program, its desktop entry, the task-file type and the icons under PREFIX (staged under
# DESTDIR when given); the desktop's databases are refreshed for a real install only.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"
	@if [ -z "$(DESTDIR)" ]; then \
	  update-mime-database "$(PREFIX)/share/mime" 2>/dev/null || true; \
	  update-desktop-database "$(PREFIX)/share/applications" 2>/dev/null || true; \
	  gtk-update-icon-cache -q -t "$(PREFIX)/share/icons/hicolor" 2>/dev/null || true; \
	fi

# The Debian package, quonda_<version>_<arch>.deb in DIST_DIR. Built from a copy of the files git
# knows of (committed or not), since dpkg-buildpackage writes its results beside the source.
deb: deps
	@rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/quonda $(DIST_DIR)
	@git ls-files -co --exclude-standard -z | tar --null -T - -cf - | tar -xf - -C $(DEB_DIR)/quonda
	cd $(DEB_DIR)/quonda && dpkg-buildpackage -us -uc -b -j$(JOBS)
	@mv -f $(DEB_DIR)/quonda_*.deb $(DIST_DIR)/
	@ls $(DIST_DIR)/quonda_*.deb

# The Windows (x86-64) build, cross-compiled with Debian's mingw-w64: both programs and the
# tests in WIN_DIR, and the installer, DIST_DIR/quonda-<version>-setup.exe. Qt and the
# libraries come from ../shared/windows when it is there, else from Debian's sources, built once
# into WIN_DEPS (scripts/install-deps-windows.sh).
windows:
	@bash scripts/install-deps-windows.sh $(WIN_DEPS)
	@PKG_CONFIG_LIBDIR=$(CURDIR)/$(WIN_DEPS)/libs/lib/pkgconfig cmake -S . -B $(WIN_DIR) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/$(WIN_DEPS)/qt/lib/cmake/Qt6/qt.toolchain.cmake \
	  -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw64-posix.cmake \
	  -DQUONDA_MINGW_PREFIXES="$(CURDIR)/$(WIN_DEPS)/qt;$(CURDIR)/$(WIN_DEPS)/libs" \
	  -DCMAKE_PREFIX_PATH=$(CURDIR)/$(WIN_DEPS)/libs \
	  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
	  -DQUONDA_WINE_DEPS=$(CURDIR)/$(WIN_DEPS) -DQUONDA_DIST_DIR=$(CURDIR)/$(DIST_DIR)
	@cmake --build $(WIN_DIR) -j$(JOBS)
	@cmake --build $(WIN_DIR) --target installer

# The Windows build's tests under wine: a fresh wine prefix for the run (scripts/wine-run.sh);
# then the installer end to end in a prefix of its own (install, use, uninstall).
test-windows: windows
	scripts/wine-run.sh --session $(WIN_DIR) ctest --test-dir $(WIN_DIR) --output-on-failure -j$(JOBS)
	python3 tests/windows/install_e2e.py $(DIST_DIR)/quonda-$(VERSION)-setup.exe $(WIN_DIR)/install-e2e

clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR) $(FUZZ_DIR) $(DEB_DIR) $(DIST_DIR) $(WIN_DIR)
