# The two commands: `make run` builds the program alone and starts it, `make test` builds everything,
# runs every test, and runs every fuzz target for a short time (FUZZ_SECONDS each, three at a time)
# so that a target that no longer builds or fails at once is caught.
BUILD ?= build
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
GENERATOR ?= Ninja
CMAKE_FLAGS ?=
PREFIX ?=

.PHONY: all deps configure build program run test fuzz bench install clean format ci-timing

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G $(GENERATOR) $(CMAKE_FLAGS); fi

# Everything: the program, its tests and benchmarks.
build: configure
	@cmake --build $(BUILD)

# Only what the program needs: the `vantle` launcher, `vantle-app` and their libraries.
program: configure
	@cmake --build $(BUILD) --target vantle

run: program
	@exec $(BUILD)/vantle

test: build
	@status=0; fuzz=0; FUZZ_OPT=-O0 FUZZ_SEED=1 FUZZ_JOBS=3 scripts/fuzz.sh $(FUZZ_SECONDS) $(FUZZ_BUILD) || fuzz=1; \
	scripts/run-tests.sh $(BUILD) || status=1; \
	if [ $$fuzz -ne 0 ]; then status=1; echo "make test: the fuzz run failed"; \
	  cat $(FUZZ_BUILD)/fuzz-failures.txt 2>/dev/null || true; fi; exit $$status

fuzz: deps
	@scripts/fuzz.sh 600 $(FUZZ_BUILD)-long

bench: build
	@for b in $(BUILD)/bench/*Bench; do echo "== $$b"; $$b || exit 1; done

ci-timing:
	@scripts/ci-timing.sh

# `make install PREFIX=/opt/vantle` installs into that prefix instead of CMake's default.
install: configure
	@cmake --build $(BUILD) --target vantle vantle-icons
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(FUZZ_BUILD) $(FUZZ_BUILD)-long
