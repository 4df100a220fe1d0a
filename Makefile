# Vellumar: `make run` starts the program, `make test` builds and runs every test.
# Both run scripts/setup.sh first when the machine is not yet set up.

JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all setup setup-packages setup-libraries setup-prefix setup-converters build build-win build-native build-i686 test run bench clean

all: build

# `make setup` sets up everything, its parts side by side; a build alone
# needs only a part of it (see scripts/setup.sh).
setup setup-packages setup-libraries setup-prefix setup-converters:
	@part=$(patsubst setup-%,%,$(filter-out setup,$@)); \
	if ! bash scripts/setup.sh --check $$part; then \
	  if [ "$$(id -u)" -eq 0 ]; then bash scripts/setup.sh $$part; else sudo bash scripts/setup.sh $$part; fi; \
	fi

build/win/build.ninja: | setup-libraries
	cmake -S . -B build/win $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine-test.sh

build/native/build.ninja: | setup-packages
	cmake -S . -B build/native $(CMAKE_GEN) -DVL_SANITIZE=ON

build/i686/build.ninja: | setup-libraries
	cmake -S . -B build/i686 $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DVL_PORTABLE_ONLY=ON

build-win: build/win/build.ninja
	cmake --build build/win -j $(JOBS)

build-native: build/native/build.ninja
	cmake --build build/native -j $(JOBS)

build-i686: build/i686/build.ninja
	cmake --build build/i686 -j $(JOBS)

build: build-native build-win build-i686

test: setup build
	bash scripts/run-tests.sh

run: setup build-win
	bash scripts/run.sh

bench: setup
	bash scripts/run-bench.sh

clean:
	rm -rf build
