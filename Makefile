# Thin wrapper over the CMake presets.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: build run test asan clean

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

clean:
	rm -rf build
