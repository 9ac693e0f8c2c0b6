# The commands of the README; each installs missing packages first.
.PHONY: deps demo test plain bench fuzz fuzz-smoke exhaustive package docs docs-test \
    abi-check abi-baseline abi-selftest check-packages wheel mutants torture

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
# The preset whose Python package Sphinx reads for the Python reference; `make test` gives it
# dev, which it has built already (release where dev is not among its presets).
DOCS_PYTHON_PRESET ?= release
# Seconds of `make torture` on each build of the Python extension.
TORTURE_SECONDS ?= 600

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
	@$(MAKE) --no-print-directory docs-test DOCS_PYTHON_PRESET=$(if $(filter dev,$(PRESETS_TEST)),dev,release)
	@$(MAKE) --no-print-directory abi-check check-packages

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

# The reference documentation of the public headers in build/docs/html, the guide as its main
# page, and that of the Python package (Sphinx, docs/python/) in build/docs/html/python. Any
# warning fails it (after all are listed), an undocumented public name among them.
docs: deps
	@echo "=== docs ==="
	@rm -rf build/docs
	@mkdir -p build/docs/include
	@v=$$(sed -n 's/^project(KRStv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt); \
	    sed -e "s/@PROJECT_VERSION@/$$v/" -e "s/@PROJECT_VERSION_MAJOR@/$${v%%.*}/" \
	        -e "s/@PROJECT_VERSION_MINOR@/$$(echo $$v | cut -d. -f2)/" \
	        -e "s/@PROJECT_VERSION_PATCH@/$${v##*.}/" include/KRStvVersion.h.in \
	        > build/docs/include/KRStvVersion.h; \
	    { cat docs/Doxyfile; echo "PROJECT_NUMBER = $$v"; \
	      echo "INPUT += build/docs/include/KRStvVersion.h"; \
	      for i in $$(sed -n 's/^INPUT *+*= *//p' docs/Doxyfile) build/docs/include; do \
	          if [ ! -d "$$i" ]; then i=$$(dirname "$$i"); fi; \
	          echo "STRIP_FROM_PATH += $$i"; echo "STRIP_FROM_INC_PATH += $$i"; \
	      done; } | doxygen -
	@echo "=== docs: Python ==="
	cmake --preset $(DOCS_PYTHON_PRESET)
	cmake --build --preset $(DOCS_PYTHON_PRESET) --target krstv_python
	env -u LD_LIBRARY_PATH PYTHONPATH=build/$(DOCS_PYTHON_PRESET)/python PYTHONDONTWRITEBYTECODE=1 \
	    /usr/bin/python3 -m sphinx -b html -E -W --keep-going -q -d build/docs/python-doctrees \
	    docs/python build/docs/html/python

# The reference as it was written and as a browser shows it: every page read for escaped markup,
# dead anchors and missing headers, then the guide, the search, the class index and one class
# page in headless Chromium (part of `make test`).
docs-test: docs
	scripts/check-docs-html build/docs/html

# The Debian packages libkrstv1, libkrstv-dev, krstv-tools and python3-krstv in build/packages/.
package: deps
	scripts/make-packages build/package build/packages

# The libraries of the package build (Release with debug information) against the ABI
# baselines in abi/ (part of `make test`); abi-baseline rewrites the baselines from that build,
# which is done together with raising the SOVERSION, or before the first release.
abi-check: package
	scripts/abi-check build/package

abi-baseline: package
	scripts/abi-check --baseline build/package

# The ABI check on changes planted one at a time in copies of the tree in build/abi-selftest/: a
# member in tail padding, two virtual functions swapped, an enumerator's value, a parameter type
# must fail it, an added function must pass; ends with a table (minutes, not in CI).
abi-selftest: deps
	scripts/abi-selftest -j 6

# lintian on every package in build/packages/ (part of `make test`).
check-packages: package
	scripts/check-packages build/packages

# The wheel krstv-<version>-cp311-cp311-linux_<machine>.whl in build/packages/: the Python
# package with the three shared libraries, for Debian's /usr/bin/python3.
wheel: deps
	cmake --preset release
	cmake --build --preset release --target krstv_python
	scripts/make-wheel build/release build/packages

# The benchmark tables of docs/bench.md: the C++ one (also written to build/release/bench.json,
# and drawn as docs/bench.svg), with Qt 6 installed for the rows that stand beside it, then the
# Python one from pytest-benchmark on Debian's interpreter (its JSON in
# build/release/bench-python.json).
bench:
	@scripts/install-deps --bench
	cmake --preset release
	cmake --build --preset release --target krstv_bench krstv_python
	./build/release/bench/krstv_bench --json=build/release/bench.json
	/usr/bin/python3 bench/chart.py build/release/bench.json docs/bench.svg
	env -u LD_LIBRARY_PATH PYTHONPATH=build/release/python PYTHONDONTWRITEBYTECODE=1 \
	    /usr/bin/python3 -m pytest -q -p no:cacheprovider python/bench \
	    --benchmark-json=build/release/bench-python.json
	/usr/bin/python3 python/bench/rows.py build/release/bench-python.json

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

# The Python package's torture (python/tests/torture.py) under ASan and UBSan for
# TORTURE_SECONDS on each build of the extension, then 10 interpreter exits with daemon threads
# each; `make test` runs it shortly. Prints the seed of each run.
torture: deps
	cmake --preset asan
	cmake --build --preset asan --target krstv_python krstv_python_plain
	KRSTV_TORTURE_SECONDS=$(TORTURE_SECONDS) ctest --preset asan -R '^python_torture_sanitized' -V

# Every 32-bit integer and every float through convert(convert2str(v)); minutes, not in CI.
exhaustive: deps
	cmake --preset release
	cmake --build --preset release --target KRGenRoundTripExhaustive
	./build/release/tests/reliability/KRGenRoundTripExhaustive

# Small deliberate faults planted one at a time, each built and tested in build/mutants/: in the
# order of canonical texts, the value types, the readers of numbers and the handle map, and in
# the data layer (json/, tools/krstv/, python/; scripts/mutants.d/); ends with "N of M caught"
# for each folder (an hour and more, not in CI). MUTANTS_ARGS="-g json/" for one folder.
mutants: deps
	scripts/mutants $(MUTANTS_ARGS)
