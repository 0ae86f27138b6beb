# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: build run test asan windows fuzz bench instructions package clean

build:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# Runs tkcell in the example folder: answer the prompt with  series.buf
run: build
	cd examples && ../build/release/tkcell

test:
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test -j $(JOBS)

asan:
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The Windows tkcell.exe, cross-built with mingw-w64 and tested under wine
# (needs g++-mingw-w64-x86-64-posix, wine and the host test build).
windows: test
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	tests/windows/test.sh build/test build/windows

# libFuzzer targets under ASan and UBSan (clang), FUZZ_SECONDS each.
FUZZ_SECONDS ?= 30
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	tests/fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# Speed and memory against grep and a plain read loop (see bench/RESULTS.md).
bench:
	bench/run.sh

# The deterministic figure CI checks: instructions of a run against two greps.
instructions:
	bench/instructions.sh

# tkcell_<version>_amd64.deb in build/package and
# tkcell-<version>-windows-x86_64.zip in build/windows-package.
package:
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cd build/package && cpack
	cmake --preset windows-package
	cmake --build --preset windows-package -j $(JOBS)
	cd build/windows-package && cpack
	@ls build/package/*.deb build/windows-package/*.zip

clean:
	rm -rf build
