# Thin wrapper over CMake + Ninja: the commands a developer and CI type.
# `make` and `make install` only name missing Debian packages; run, test, bench, deb and fuzz
# install them when run as root.
BUILD ?= build
ASAN_BUILD ?= $(BUILD)-asan
PREFIX ?= /usr/local
DESTDIR ?=
B := $(abspath $(BUILD))
A := $(abspath $(ASAN_BUILD))
# Beside the build directory however BUILD is spelt (relative, or with a trailing slash).
F := $(B)-fuzz
D := $(B)-deb
C := $(B)-clang
CONFIGURE = cmake -S . -G Ninja -Wno-dev -DVZ_WERROR=ON
# The developer's build starts fastest: the C++ runtime and terminfo linked in.
DEV = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_STATIC_RUNTIME=ON
# It is configured once with the tests off; test and bench switch their part on.
configure = test -f $(B)/build.ninja || $(CONFIGURE) -B $(B) $(DEV) -DBUILD_TESTING=OFF
switch_on = grep -qs '^$(1):BOOL=ON' $(B)/CMakeCache.txt || cmake -S . -B $(B) -D$(1)=ON

.PHONY: all run test bench fuzz deb clang install docs format clean

all:
	@sh dev/install-deps --check build
	@$(configure)
	cmake --build $(B)

run:
	@sh dev/install-deps build
	@$(MAKE) --no-print-directory all
	cd examples && PATH="$(B):$(CURDIR)/examples:$$PATH" $(B)/vurudoza vurudoza.asc

# make test JOBS=8 builds and runs the tests eight at a time; by default one per core. It ends
# with one line that sums up both runs of the tests: "make test: N passed, N failed".
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
TALLY = $(B)/test-tally

test:
	@sh dev/install-deps build test
	@$(configure)
	@$(call switch_on,BUILD_TESTING)
	cmake --build $(B) -j $(JOBS)
	@rm -f $(TALLY)
	@sh tests/ctest_counted.sh $(B) $(JOBS) $(TALLY)
	@test -f $(A)/build.ninja || $(CONFIGURE) -B $(A) -DCMAKE_BUILD_TYPE=Debug -DVZ_SANITIZE=ON
	cmake --build $(A) -j $(JOBS)
	@sh tests/ctest_counted.sh $(A) $(JOBS) $(TALLY)
	@$(MAKE) --no-print-directory deb
	@$(MAKE) --no-print-directory clang
	@sh tests/ctest_counted.sh --sum $(TALLY)

bench:
	@sh dev/install-deps build bench
	@$(configure)
	@$(call switch_on,VZ_BENCH)
	cmake --build $(B) --target vurudoza_bench vurudoza_figures
	sh bench/run $(B)

# A packager's build (dev/build-deb says how it is configured), checked, then built afresh
# beside it to show that it comes out byte for byte the same.
deb:
	@sh dev/install-deps build deb
	sh dev/build-deb $(D)
	sh tests/package_check.sh $(D)/vurudoza_*.deb $(D)-again

# Everything built once more with clang, so its warnings are errors too.
clang:
	@sh dev/install-deps build test
	@test -f $(C)/build.ninja || CC=clang CXX=clang++ $(CONFIGURE) -B $(C) \
	  -DCMAKE_BUILD_TYPE=Debug -DVZ_STATIC_RUNTIME=ON
	cmake --build $(C) -j $(JOBS)

fuzz:
	@sh dev/install-deps build fuzz
	@test -f $(F)/build.ninja || CC=clang CXX=clang++ $(CONFIGURE) -B $(F) -DVZ_FUZZ=ON
	cmake --build $(F)
	sh tests/fuzz/run $(F) $(FUZZ_SECONDS)

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(B) --prefix $(PREFIX) --strip

# The README's picture of the screen, taken from the shell in an emulated terminal.
docs:
	@sh dev/install-deps build test
	@$(configure)
	@$(call switch_on,BUILD_TESTING)
	cmake --build $(B) --target vurudoza screen-svg
	$(B)/screen-svg docs/screen.svg docs/screen.txt

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(B) $(A) $(F) $(D) $(D)-again $(C)
