# Drumtide: the two set-up commands are `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
HOME_DIR ?= $(if $(DRUMTIDE_HOME),$(DRUMTIDE_HOME),$(HOME)/Drumtide)

.PHONY: all deps configure build test run bench clean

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
