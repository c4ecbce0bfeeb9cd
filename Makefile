# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README: `make run` and `make test`; `make bench` for the benchmarks.
# Each installs what is missing first (scripts/deps.sh), then configures and builds.
# `make fuzz` runs every fuzz target for a minute (clang preset).
# `make install` puts the program under PREFIX (default /usr/local; DESTDIR is honoured);
# `make uninstall` removes it again.
PRESET ?= default
ARGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: run test bench bench-store fuzz build deps install uninstall check-reproducible deb format format-check clean

deps:
	@bash scripts/deps.sh

build: deps
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./build/$(PRESET)/bin/larkbell $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

install: build
	cmake --install build/$(PRESET) --prefix $(PREFIX)

# Removes what the last `make install` put under PREFIX (its manifest in the build folder).
uninstall:
	cmake -DMANIFEST=build/$(PRESET)/install_manifest.txt -DPREFIX=$(PREFIX) -P cmake/Uninstall.cmake

# Turns the benchmarks on in the build (they stay on for later builds) and runs the process
# benchmark; the other clients it measures are installed for it alone.
bench:
	@bash scripts/deps.sh --bench
	cmake --preset $(PRESET) -DLARKBELL_BUILD_BENCH=ON
	cmake --build --preset $(PRESET) -j $(JOBS) --target larkbell_bench larkbell_check_bench
	./build/$(PRESET)/bin/larkbell_bench $(ARGS)

fuzz: deps
	bash scripts/fuzz 60

# The remembered mailbox: whole `larkbell --check` runs beside fetchmail -c and poplib.
bench-store: deps
	cmake --preset $(PRESET) -DLARKBELL_BUILD_BENCH=ON
	cmake --build --preset $(PRESET) -j $(JOBS) --target larkbell_store_bench
	./build/$(PRESET)/bin/larkbell_store_bench $(ARGS)

# The Debian package, in build/deb/, checked by lintian.
deb:
	@bash scripts/deps.sh --deb
	bash scripts/build_deb

# Two builds of the committed source in different folders must give equal binaries.
check-reproducible: deps
	JOBS=$(JOBS) bash scripts/check_reproducible

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

format-check:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run -Werror

clean:
	rm -rf build
