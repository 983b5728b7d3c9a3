# The two commands: `make run` builds and starts Vantle, `make test` builds and runs every test.
BUILD ?= build
GENERATOR ?= Ninja
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench install clean format ci-timing

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G $(GENERATOR) $(CMAKE_FLAGS); fi

build: configure
	@cmake --build $(BUILD)

run: build
	@$(BUILD)/vantle

test: build
	@scripts/run-tests.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/*Bench; do echo "== $$b"; $$b || exit 1; done

ci-timing:
	@scripts/ci-timing.sh

install: build
	@cmake --install $(BUILD)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD)
