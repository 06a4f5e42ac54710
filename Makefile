# The two everyday commands: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= fuzz-build
# Seconds of fresh fuzzing per target for `make fuzz` (0: replay the corpora only).
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
DEMO ?= $(BUILD)/demo
ARGS ?=

# The targets `make run` builds: the program and its modules.
RUN_TARGETS ?= kestro

.PHONY: all deps run-deps build program run test check asan bench fuzz crash load package clean format format-check

all: build

deps:
	@bash scripts/install-deps.sh

run-deps:
	@bash scripts/install-deps.sh run

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program, quietly: the build's output is shown when it fails. A
# build folder that is configured already keeps its configuration. The
# first build, which takes minutes, says so in one line.
program: run-deps
	@mkdir -p $(BUILD); log=$(BUILD)/program-build.log; \
	[ -e $(BUILD)/bin/kestro ] || \
	  echo "Building kestro in $(BUILD)/ (the first build takes a few minutes)..." >&2; \
	{ [ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo; } >$$log 2>&1 && \
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS) >>$$log 2>&1 || { cat $$log; exit 1; }

# Runs the program on a demo vault and configuration folder under the build
# folder; the real home is never touched.
run: program
	@bash scripts/demo.sh $(BUILD)/kestro $(DEMO) $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The quick loop: the in-process tests and those that run the program,
# without the browser, the window and the system tests.
check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300 -L '^(unit|process)$$'

# tests/sanitizer/ubsan.supp silences one false report inside the JavaScript
# engine (see the file).
asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTRO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizer/ubsan.supp \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# The libFuzzer targets of fuzz/ (clang, ASan, UBSan): each replays its
# committed corpus, then fuzzes for FUZZ_SECONDS.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The long form of the crash-safety test: CRASH_ROUNDS kills per writer.
CRASH_ROUNDS ?= 1000
crash: build
	@cd $(BUILD) && KESTRO_CRASH_ROUNDS=$(CRASH_ROUNDS) ../tests/isolated.sh ./system_tests --gtest_filter='CrashSafety.*'

# The long form of the load tests: LOAD_SECONDS of web load, MCP_CALLS
# MCP calls.
LOAD_SECONDS ?= 180
MCP_CALLS ?= 50000
load: build
	@cd $(BUILD) && KESTRO_LOAD_SECONDS=$(LOAD_SECONDS) KESTRO_MCP_CALLS=$(MCP_CALLS) ../tests/isolated.sh ./system_tests --gtest_filter='WebLoad.*:McpLoad.*'

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target bench_tools
	@bash bench/run.sh $(BUILD)

# The Debian package, kestro_<version>_<arch>.deb in the build folder.
package: build
	@cd $(BUILD) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls $(BUILD)/kestro_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# The C and C++ files the committed .clang-format covers: everything tracked
# except third-party code.
FORMAT_FILES = git ls-files -z -- '*.c' '*.h' '*.cpp' '*.hpp' ':!third_party/'

format:
	@$(FORMAT_FILES) | xargs -0 clang-format -i

# Fails, listing the files, when one differs from the committed style.
format-check: deps
	@bad=$$($(FORMAT_FILES) | xargs -0 -P 4 -n 20 sh -c 'for f; do clang-format --dry-run --Werror "$$f" >/dev/null 2>&1 || echo "$$f"; done' sh); \
	if [ -n "$$bad" ]; then echo "format-check: these files differ from .clang-format (make format):"; echo "$$bad"; exit 1; fi
