# The two commands of the README; each installs missing packages first.
.PHONY: deps demo test

PRESETS_TEST ?= dev asan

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
