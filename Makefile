# The commands of the README; each installs missing packages first.
.PHONY: deps demo test plain bench fuzz fuzz-smoke exhaustive package mutants

# windows: the mingw-w64 cross build, its tests under Wine (docs/windows.md); nosimd: the
# scalar paths of the text scanning, with the tests of values and of their order only.
PRESETS_TEST ?= dev asan tsan windows nosimd
# Compilers of the plain builds: the whole tree in Release without a preset, as a packager builds
# it (warnings are errors here, for us).
PLAIN_COMPILERS ?= gcc clang
# Seconds per fuzz target: the smoke run of `make test`, and a session of `make fuzz`
# (FUZZ_JOBS targets at once).
FUZZ_SMOKE_SECONDS ?= 10
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1

deps:
	@scripts/install-deps

demo: deps
	cmake --preset release
	cmake --build --preset release --target krstv_demo
	./build/release/examples/krstv_demo

test: deps
	@set -e; for p in $(PRESETS_TEST); do \
	    echo "=== $$p ==="; \
	    cmake --preset $$p; \
	    cmake --build --preset $$p; \
	    ctest --preset $$p; \
	done
	@$(MAKE) --no-print-directory plain
	@$(MAKE) --no-print-directory fuzz-smoke

# The whole tree (library, tests, benchmarks, examples) built without a preset in Release with
# each of PLAIN_COMPILERS (part of `make test`; its tests ran in the presets).
plain: deps
	@set -e; for c in $(PLAIN_COMPILERS); do \
	    echo "=== plain $$c ==="; \
	    case $$c in gcc) cxx=g++ ;; clang) cxx=clang++ ;; *) cxx=$$c ;; esac; \
	    cmake -S . -B build/plain-$$c -G Ninja -DCMAKE_BUILD_TYPE=Release \
	        -DCMAKE_CXX_COMPILER=$$cxx -DKRSTV_WERROR=ON; \
	    cmake --build build/plain-$$c; \
	done

# The Debian packages libkrstv1 and libkrstv-dev in build/packages/.
package: deps
	scripts/make-packages build/package build/packages

# The benchmark table of docs/bench.md; also written to build/release/bench.json.
bench: deps
	cmake --preset release
	cmake --build --preset release --target krstv_bench
	./build/release/bench/krstv_bench --json=build/release/bench.json

# Every fuzz target for FUZZ_SMOKE_SECONDS from its committed corpus (part of `make test`).
fuzz-smoke: deps
	@echo "=== fuzz ==="
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run-fuzzers -n -t $(FUZZ_SMOKE_SECONDS)

# A fuzzing session: FUZZ_SECONDS per target, FUZZ_JOBS targets at once; failing inputs land in
# fuzz/found/<target>/.
fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run-fuzzers -t $(FUZZ_SECONDS) -j $(FUZZ_JOBS)

# Every 32-bit integer and every float through convert(convert2str(v)); minutes, not in CI.
exhaustive: deps
	cmake --preset release
	cmake --build --preset release --target KRGenRoundTripExhaustive
	./build/release/tests/reliability/KRGenRoundTripExhaustive

# Small deliberate faults planted in the order of canonical texts and the value types one at a
# time, each built and tested in build/mutants/; ends with "N of M caught" (minutes, not in CI).
mutants: deps
	scripts/mutants
