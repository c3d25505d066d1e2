# Thin wrapper over CMake + Ninja: the commands a developer and CI type.
BUILD ?= build
ASAN_BUILD ?= $(BUILD)-asan
PREFIX ?= /usr/local
B := $(abspath $(BUILD))
A := $(abspath $(ASAN_BUILD))
# Beside the build directory however BUILD is spelt (relative, or with a trailing slash).
F := $(B)-fuzz
CONFIGURE = cmake -S . -G Ninja -Wno-dev

.PHONY: all deps run test bench fuzz install format clean

all: deps
	@test -f $(B)/build.ninja || $(CONFIGURE) -B $(B) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(B)

deps:
	@sh tools/install-deps build

run: all
	cd examples && PATH="$(B):$(CURDIR)/examples:$$PATH" $(B)/vurudoza vurudoza.asc

test: deps
	@sh tools/install-deps test
	@test -f $(B)/build.ninja || $(CONFIGURE) -B $(B) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(B)
	ctest --test-dir $(B) --output-on-failure -j4
	@test -f $(A)/build.ninja || $(CONFIGURE) -B $(A) -DCMAKE_BUILD_TYPE=Debug -DVZ_SANITIZE=ON
	cmake --build $(A)
	ctest --test-dir $(A) --output-on-failure -j4

bench: all
	@sh tools/install-deps bench
	cmake --build $(B) --target vurudoza_bench vurudoza_figures
	sh bench/run $(B)

fuzz:
	@sh tools/install-deps fuzz
	@test -f $(F)/build.ninja || CC=clang CXX=clang++ $(CONFIGURE) -B $(F) -DVZ_FUZZ=ON
	cmake --build $(F)
	sh tests/fuzz/run $(F) $(FUZZ_SECONDS)

install: all
	cmake --install $(B) --prefix $(PREFIX)

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(B) $(A) $(F)
