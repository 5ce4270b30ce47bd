# Drumtide: the two set-up commands are `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
HOME_DIR ?= $(if $(DRUMTIDE_HOME),$(DRUMTIDE_HOME),$(HOME)/Drumtide)

.PHONY: all deps configure build test run bench clean fuzz configure-asan test-asan test-tsan soak format lint lint-quick

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
	  ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD) "$(HOME_DIR)"

bench: build
	@scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# `make format` formats every C++ file by .clang-format; `make lint` checks
# the format, the layers' include directions and clang-tidy's findings;
# `make lint-quick` the first two only (CI runs it: clang-tidy alone takes
# over five minutes on two cores).
format:
	@scripts/install-deps.sh lint
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

lint: configure
	@scripts/install-deps.sh lint
	@scripts/lint.sh $(BUILD)

lint-quick:
	@scripts/install-deps.sh lint
	@scripts/lint.sh --quick

# Hardening runs, each in a build folder of its own.  `make fuzz` builds the
# libFuzzer targets with clang and runs each for FUZZ_SECONDS seconds;
# `make test-asan` runs every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, `make test-tsan` the threaded parts under
# ThreadSanitizer.  Test programs that were not built register as
# "<name>_NOT_BUILT" tests, which ctest leaves out here.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
TEST_PROGRAMS := $(patsubst tests/%/,test_%,$(filter-out tests/support/,$(sort $(dir $(wildcard tests/*/*.cpp)))))
THREAD_TESTS := $(filter test_controls test_sound test_render test_sequencer,$(TEST_PROGRAMS))
# Allocation stacks are unwound in full (fast_unwind_on_malloc=0), so that a
# leak inside a system library without frame pointers still names that
# library and its suppression matches.
SANITIZER_ENV = QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/sanitizers/lsan.supp \
  TSAN_OPTIONS=second_deadlock_stack=1:suppressions=$(CURDIR)/sanitizers/tsan.supp

fuzz:
	@scripts/install-deps.sh fuzz
	@if [ ! -f $(FUZZ_BUILD)/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DDRUMTIDE_SANITIZE=address,undefined -DDRUMTIDE_FUZZ=ON; fi
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run-fuzzers.sh $(FUZZ_BUILD)

configure-asan: deps
	@if [ ! -f $(ASAN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMTIDE_SANITIZE=address,undefined; fi

test-asan: configure-asan
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(TEST_PROGRAMS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -E '_NOT_BUILT$$'

test-tsan: deps
	@if [ ! -f $(TSAN_BUILD)/build.ninja ]; then \
	  cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUMTIDE_SANITIZE=thread; fi
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(THREAD_TESTS)
	cd $(TSAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -E '_NOT_BUILT$$'

# The soak: an hour of a 50-pattern song on repeat, offline, with edits,
# kit switches and Stop/Play, under AddressSanitizer (leaks reported at the
# end).  SOAK_SECONDS shortens it.  The sanitizer's quarantine of freed
# memory is kept small so the resident memory printed is the program's.
soak: configure-asan
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target bench_soakbench drumtide-assets
	$(SANITIZER_ENV) ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=1 \
	  $(ASAN_BUILD)/bench/bench_soakbench $(ASAN_BUILD)/assets

# The Debian package.  `make package` configures BUILD for the /usr prefix,
# since the launcher, the desktop entry and the Help menu's home page hold
# the paths they are installed at, builds what the package holds and leaves
# BUILD/drumtide_VERSION-1_ARCH.deb.  `make package-check` installs that
# package on this machine (as root), checks what it put in place, starts its
# programs under Xvfb and removes it again.
PACKAGE_CONFIG = -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_DOCDIR=share/doc/drumtide \
  -DDRUMTIDE_HOME_PAGE=file:///usr/share/doc/drumtide/README.md
PACKAGE_TARGETS = drumtide drumtide-render drumtide-assets drumtide-man

.PHONY: package package-check

package: configure
	@scripts/install-deps.sh package
	cmake -S . -B $(BUILD) $(PACKAGE_CONFIG) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target $(PACKAGE_TARGETS)
	rm -f $(BUILD)/drumtide_*.deb
	cd $(BUILD) && cpack -G DEB

package-check: package
	@scripts/package-check.sh $(BUILD)
